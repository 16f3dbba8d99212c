"""Every sample format that brimsol-render writes, read by SoX (soxi) and by libsndfile
(python3-soundfile): the rate, the bits and the encoding they report, and the samples that
libsndfile reads, which must be the file's own.

    python3 formats_read_by_peers.py BRIMSOL_RENDER
"""
import os
import struct
import subprocess
import sys
import tempfile

try:
    import soundfile
except ImportError:
    # python3-soundfile is the system's: run again under the system's Python.
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

CASES = [  # (options, soxi bits, soxi encoding, soundfile subtype)
    (["--format", "16"], "16", "Signed Integer PCM", "PCM_16"),
    (["--format", "24"], "24", "Signed Integer PCM", "PCM_24"),
    (["--format", "float"], "32", "Floating Point PCM", "FLOAT"),
    (["--format", "16", "--mix", "precise", "--dither", "tpdf"], "16", "Signed Integer PCM",
     "PCM_16"),
    (["--format", "24", "--mix", "precise", "--fade-in", "3"], "24", "Signed Integer PCM",
     "PCM_24"),
    (["--format", "float", "--mix", "precise", "--fade-out", "5"], "32", "Floating Point PCM",
     "FLOAT"),
]


def own_samples(path):
    """The data chunk's samples, read by walking the chunks here."""
    data = open(path, "rb").read()
    pos, bits, tag, samples = 12, None, None, None
    while pos + 8 <= len(data):
        ckid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if ckid == b"fmt ":
            tag, bits = struct.unpack_from("<H", body, 0)[0], struct.unpack_from("<H", body, 14)[0]
        elif ckid == b"data":
            if bits == 16:
                samples = list(struct.unpack("<%dh" % (size // 2), body))
            elif bits == 24:
                samples = [int.from_bytes(body[i:i + 3], "little", signed=True)
                           for i in range(0, size, 3)]
            else:
                samples = list(struct.unpack("<%df" % (size // 4), body))
        pos += 8 + size + (size & 1)
    return samples


def soxi(path, flag):
    return subprocess.run(["soxi", flag, path], capture_output=True, text=True,
                          check=True).stdout.strip()


def main():
    binary = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as d:
        table = os.path.join(d, "t.csv")
        with open(table, "wb") as f:
            f.write(subprocess.run([binary, "--template"], capture_output=True,
                                   check=True).stdout)
        for options, bits, encoding, subtype in CASES:
            out = os.path.join(d, "out.wav")
            args = [binary, table, "-o", out, "-q", "-d", "0.0105", "--sample-rate", "44100"]
            subprocess.run(args + options, check=True)
            got = (soxi(out, "-r"), soxi(out, "-b"), soxi(out, "-e"))
            want = ("44100", bits, encoding)
            info = soundfile.info(out)
            dtype = {"PCM_16": "int16", "PCM_24": "int32", "FLOAT": "float32"}[subtype]
            data, rate = soundfile.read(out, dtype=dtype, always_2d=False)
            if subtype == "PCM_24":
                data = data >> 8
            mine = own_samples(out)
            problems = []
            if got != want:
                problems.append("soxi says %r, expected %r" % (got, want))
            if (rate, info.channels, info.subtype) != (44100, 1, subtype):
                problems.append("soundfile says %r" % ((rate, info.channels, info.subtype),))
            if list(data.tolist()) != mine:
                problems.append("soundfile reads other samples")
            if len(mine) != 463:
                problems.append("%d samples, expected 463" % len(mine))
            print("%s %s" % ("FAIL" if problems else "ok  ", " ".join(options)), *problems)
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
