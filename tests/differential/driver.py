#!/usr/bin/env python3
"""Differential test of brimsol-render against reference.py.

Generates random tone tables and wave files from a fixed seed, renders every table
with the program and with the reference, and compares the output files byte for byte.
Also checks a few error cases of the command-line interface.

    python3 driver.py --binary build/cli/brimsol-render [--seed S] [--tables N] [--keep]
                      [--sound-settings]

--sound-settings also randomises the sound settings of every random table (sample rate,
format, mix, dither and its seed, fades and their shape) through brimsol-render's options,
and checks that the options refuse bad values and dither without the precise mix; it
draws them from a generator of their own, so the tables stay those of the plain run.
"""

import argparse
import concurrent.futures
import csv
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference as ref  # noqa: E402

DEFAULT_SEED = 0xB51501
COST_BUDGET = 2500000         # partial-samples per table, keeps the reference quick


# ---------------------------------------------------------------------------
# Wave file construction
# ---------------------------------------------------------------------------

def chunk(ckid, payload, size=None, pad=True):
    size = len(payload) if size is None else size
    out = ckid + struct.pack("<I", size) + payload
    if pad and len(payload) & 1:
        out += b"\0"
    return out


def riff(body, riff_size=None, form=b"WAVE"):
    size = 4 + len(body) if riff_size is None else riff_size
    return b"RIFF" + struct.pack("<I", size) + form + body


def fmt_payload(tag=1, channels=1, rate=96000, bits=16, extra=None):
    align = channels * max(1, bits // 8)
    p = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits)
    if extra is not None:
        p += struct.pack("<H", len(extra)) + extra
    return p


def pcm16(samples):
    return struct.pack("<%dh" % len(samples), *samples)


def simple_wave(samples_bytes, **fmt):
    return riff(chunk(b"fmt ", fmt_payload(**fmt)) + chunk(b"data", samples_bytes))


def rand_samples(rng, n, lo=-32768, hi=32767):
    return [rng.randint(lo, hi) for _ in range(n)]


def build_library(rng):
    """Wave files (and oddities) present in every table directory."""
    lib = {}
    edge = [-32768, -32767, 32767, 0, 1, -1]

    # Shapes.
    lib["shape_a.wav"] = simple_wave(pcm16(rand_samples(rng, 32) + edge))
    lib["shape_saw.wav"] = simple_wave(pcm16([(i * 1024) - 32768 for i in range(64)]))
    lib["shape_small.wav"] = simple_wave(pcm16(rand_samples(rng, 5, -300, 300)))
    lib["shape_odd.wav"] = simple_wave(bytes(rng.randrange(256) for _ in range(7)))
    lib["shape_8bit.wav"] = simple_wave(bytes(rng.randrange(256) for _ in range(33)),
                                        bits=8, rate=8000)
    lib["shape_stereo.wav"] = simple_wave(pcm16(rand_samples(rng, 40)), channels=2,
                                          rate=44100)
    lib["shape_list.wav"] = riff(
        chunk(b"LIST", b"INFOx") +                       # odd size 5, pad byte
        chunk(b"fmt ", fmt_payload()) +
        chunk(b"LIST", b"abc" + b"data" + struct.pack("<I", 2) + b"\x01\x02") +  # 13
        chunk(b"data", pcm16(rand_samples(rng, 23))))
    lib["shape_datafirst.wav"] = riff(
        chunk(b"data", bytes(rng.randrange(256) for _ in range(9))) +   # odd, pad
        chunk(b"JUNK", b"\0" * 3) +
        chunk(b"fmt ", fmt_payload(bits=24, rate=48000)))
    lib["shape_fmt18.wav"] = riff(chunk(b"fmt ", fmt_payload() + b"\0\0") +
                                  chunk(b"data", pcm16(rand_samples(rng, 17))))
    lib["shape_fmt17.wav"] = riff(chunk(b"fmt ", fmt_payload() + b"\x07") +
                                  chunk(b"data", pcm16(rand_samples(rng, 12))))
    lib["shape_float.wav"] = riff(chunk(b"fmt ", fmt_payload(tag=3, bits=32, extra=b"")) +
                                  chunk(b"data", pcm16(rand_samples(rng, 16))))
    lib["shape_adpcm.wav"] = riff(chunk(b"fmt ", fmt_payload(tag=2, bits=4,
                                                             extra=bytes(range(32)))) +
                                  chunk(b"fact", struct.pack("<I", 99)) +
                                  chunk(b"data", pcm16(rand_samples(rng, 21))))
    lib["shape_ext.wav"] = riff(chunk(b"fmt ", fmt_payload(tag=0xFFFE, bits=16,
                                                           extra=bytes(22))) +
                                chunk(b"data", pcm16(rand_samples(rng, 11))))
    # Non-PCM format whose extra bytes run past the chunk into the next chunk header.
    fp = fmt_payload(tag=3, bits=32) + struct.pack("<H", 8)
    lib["shape_extra_beyond.wav"] = riff(chunk(b"fmt ", fp) + chunk(b"JUNK", b"\0" * 4) +
                                         chunk(b"data", pcm16(rand_samples(rng, 9))))
    body = chunk(b"fmt ", fmt_payload()) + chunk(b"data", pcm16(rand_samples(rng, 10)))
    lib["shape_riffbig.wav"] = riff(body, riff_size=4 + len(body) + 1000)
    lib["shape_peakmin.wav"] = simple_wave(pcm16([100, -32768, 5000, -7, 32767]))
    lib["shape_one.wav"] = simple_wave(pcm16([12345]))
    lib["shape_one_min.wav"] = simple_wave(pcm16([-32768]))
    lib["shape_full.wav"] = simple_wave(pcm16([32767, -32767, 32767, 20000]))
    lib["shape_zero.wav"] = simple_wave(pcm16([0] * 8))
    lib["shape_empty.wav"] = simple_wave(b"")
    # Data of 5 bytes at the very end of the file, without the pad byte.
    b5 = chunk(b"fmt ", fmt_payload()) + chunk(b"data", b"\x10\x20\x30\x40\x50", pad=False)
    lib["shape_trunc_odd.wav"] = riff(b5)

    # Files that give no samples.
    lib["bad_fmt14.wav"] = riff(chunk(b"fmt ", fmt_payload()[:14]) +
                                chunk(b"data", pcm16([1000, 2000])))
    lib["bad_nofmt.wav"] = riff(chunk(b"data", pcm16([1000, 2000])))
    lib["bad_nodata.wav"] = riff(chunk(b"fmt ", fmt_payload()) + chunk(b"DATA", pcm16([5])))
    lib["bad_long.wav"] = riff(chunk(b"fmt ", fmt_payload()) +
                               chunk(b"data", pcm16([3000, 4000, 5000]), size=100))
    lib["bad_rifx.wav"] = b"RIFX" + lib["shape_a.wav"][4:]
    lib["bad_form.wav"] = lib["shape_a.wav"][:8] + b"AVI " + lib["shape_a.wav"][12:]
    lib["bad_empty.wav"] = b""
    lib["bad_short.wav"] = b"RIFF\x04\0\0\0WA"
    lib["bad_riff4.wav"] = riff(chunk(b"fmt ", fmt_payload()) + chunk(b"data", pcm16([7])),
                                riff_size=4)
    # Non-PCM "fmt " of exactly 16 bytes: the extra size comes from "da" of "data".
    lib["bad_tag3_fmt16.wav"] = riff(chunk(b"fmt ", fmt_payload(tag=3, bits=32)) +
                                     chunk(b"data", pcm16([1111, 2222])))
    lib["bad_text.txt"] = b"this is not a wave file\n"

    # Modulation sources.
    lib["mod_a.wav"] = simple_wave(pcm16(rand_samples(rng, 16)))
    lib["mod_b.wav"] = simple_wave(pcm16(rand_samples(rng, 1)))
    lib["mod_c.wav"] = simple_wave(pcm16(rand_samples(rng, 997)), rate=22050)
    lib["mod_max.wav"] = simple_wave(pcm16([32767]))
    lib["mod_m32767.wav"] = simple_wave(pcm16([-32767]))
    lib["mod_m32768.wav"] = simple_wave(pcm16([-32768]))
    lib["mod_edges.wav"] = simple_wave(pcm16([0, 32767, -32767, -32768, 100, -100,
                                              -32766, 16384]))
    lib["mod_ramp.wav"] = simple_wave(pcm16([-32768 + (65535 * i) // 49 for i in range(50)]))
    lib["mod_neg.wav"] = simple_wave(pcm16([-32766, 200, -32767, 5000, -32768, -30000,
                                            32000]))
    lib["mod_8bit.wav"] = simple_wave(bytes(rng.randrange(256) for _ in range(13)), bits=8)
    # More samples than a render of 1.45 s has: a new FM period at almost every sample.
    lib["mod_long.wav"] = simple_wave(pcm16(
        [rng.choice((-32768, -32767, -32766, 32767)) if rng.random() < 0.002 else
         rng.randint(-6000, 6000) for _ in range(150000)]))

    # Names with a meaning of their own, and names with unusual characters.
    lib["sine"] = simple_wave(pcm16(rand_samples(rng, 10)))
    lib["Kludge1"] = simple_wave(pcm16(rand_samples(rng, 6)))
    lib["KLUDGE.wav"] = simple_wave(pcm16(rand_samples(rng, 6)))
    lib["Sine.wav2"] = simple_wave(pcm16(rand_samples(rng, 6)))
    lib["blank "] = simple_wave(pcm16(rand_samples(rng, 9)))
    lib["a, b.wav"] = simple_wave(pcm16(rand_samples(rng, 7)))
    lib['q"uote.wav'] = simple_wave(pcm16(rand_samples(rng, 3)))
    lib["line\nbreak.wav"] = simple_wave(pcm16(rand_samples(rng, 4)))
    lib["waves/inner.wav"] = simple_wave(pcm16(rand_samples(rng, 14)))
    lib["waves"] = None                 # the folder itself
    return lib


# Names that only exist in some table directories.
OPTIONAL_FILES = ("sine.wav", "blank")


def optional_file(rng, name):
    return simple_wave(pcm16(rand_samples(rng, rng.randint(1, 12))))


def write_files(directory, files):
    for name, content in files.items():
        path = os.path.join(directory, name)
        if content is None:
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)


# ---------------------------------------------------------------------------
# Random tables
# ---------------------------------------------------------------------------

SINE_NAMES = ["sine.wav", "sine.wav", "SINE.WAV", "Sine.Wav", "Sine.wav2", "Kludge1",
              "KLUDGE.wav", ""]
BLANK_NAMES = ["blank", "BLANK", "Blank"]


def shape_names(lib):
    return [n for n in lib if n.startswith("shape_")] + \
        ["sine", "blank ", "a, b.wav", 'q"uote.wav', "line\nbreak.wav", "waves/inner.wav",
         "waves",
         "mod_a.wav", "mod_edges.wav"]


def bad_names(lib):
    return [n for n in lib if n.startswith("bad_")]


def mod_names(lib):
    return [n for n in lib if n.startswith("mod_")] + \
        ["shape_a.wav", "shape_odd.wav", "shape_empty.wav", "Kludge1", "sine.wav",
         "SINE.WAV", "blank", "waves", "waves/inner.wav"]


COMMON_MODS = ["mod_a.wav", "mod_c.wav", "mod_ramp.wav", "mod_edges.wav", "mod_8bit.wav",
               "mod_b.wav", "shape_a.wav", "shape_saw.wav", "waves/inner.wav"]


def mod_name(rng, lib):
    if rng.random() < 0.65:
        return rng.choice(COMMON_MODS)
    return rng.choice(mod_names(lib))


def digits_text(value, decimals):
    return ("%.*f" % (decimals, value))


def amp_text(rng, big=False, scale=12000.0):
    """A text for the Main Volume or a harmonic column: IsPlainNumber, 0 <= v < 32767."""
    r = rng.random()
    if big:
        return rng.choice(["32766", "32766.99", "30000", "25000.5", "32766.9.9"])
    if r < 0.08:
        return rng.choice(["", "0", ".", "0.0", "..", "0.", ".0"])
    if r < 0.16:
        return rng.choice([".5", "5.", "1.2.3", "12..5", "007", "00012.500", "3.4.",
                           "0." + "0" * 320 + "1", "0.000001", "32766.999999999"])
    if r < 0.3:
        return str(rng.randint(1, int(scale)))
    if r < 0.4:
        base = digits_text(rng.uniform(0, scale), rng.randint(0, 6))
        return base + "." + str(rng.randint(0, 99))     # second point: value stops there
    return digits_text(rng.uniform(0, scale), rng.randint(0, 17))


def freq_text(rng):
    """Main Frequency: IsPlainNumber and 0.00001 <= v < 50000 (or empty: 0 Hz)."""
    r = rng.random()
    if r < 0.06:
        return ""
    if r < 0.2:
        return rng.choice(["24000", "48000", "32000", "1000", "0.00001", "49999.999",
                           "440.1.2", ".75", "3.", "96", "12000", "19200"])
    if r < 0.35:
        return digits_text(10 ** rng.uniform(-5, 4.69), rng.randint(5, 12)).rstrip("0")
    return digits_text(rng.uniform(20, 5000), rng.randint(0, 9))


def phase_text(rng):
    """Phase: IsPlainNumber and v <= 2*pi."""
    r = rng.random()
    if r < 0.1:
        return rng.choice(["", ".", "0", "6.283185307179586", "3.14.15", "1.5707963267948966",
                           "6.28318530717958647692"])
    return digits_text(rng.uniform(0, 6.283185307179586), rng.randint(0, 17))


def checked(col, make):
    """A text from make() that passes the cell check of numeric column col (formatting
    can round a drawn value over a limit; such texts are drawn again)."""
    while True:
        text = make()
        if text == "" or ref.cell_accepted(col, text, "."):
            return text


def random_row(rng, lib, kind, cost):
    row = [""] * ref.COLUMN_COUNT
    if kind == "sine":
        row[0] = rng.choice(SINE_NAMES)
    elif kind == "shape":
        row[0] = rng.choice(shape_names(lib))
    elif kind == "bad":
        row[0] = rng.choice(bad_names(lib) + ["blank", "BLANK", "shape_empty.wav",
                                              "shape_zero.wav", "waves"])
    else:
        row[0] = rng.choice(SINE_NAMES + shape_names(lib))
    big = kind == "loud" or rng.random() < 0.05
    scale = rng.choice([300.0, 1500.0, 5000.0, 12000.0, 32766.0])
    row[ref.COL_MAIN_FREQUENCY] = checked(ref.COL_MAIN_FREQUENCY, lambda: freq_text(rng))
    row[ref.COL_MAIN_VOLUME] = checked(ref.COL_MAIN_VOLUME, lambda: amp_text(rng, big, scale))
    n_harm = rng.choice([0, 0, 1, 2, 3, 4, 6, 24]) if cost < 8 else rng.choice([0, 1, 2])
    if n_harm > 3:
        scale = scale / n_harm
    for k in rng.sample(range(2, ref.HARMONIC_COUNT + 1), n_harm):
        row[ref.harmonic_column(k)] = checked(
            ref.harmonic_column(k), lambda: amp_text(rng, big and rng.random() < 0.5, scale))
    for k in rng.sample(range(1, ref.HARMONIC_COUNT + 1), rng.randint(0, 10)):
        row[ref.phase_column(k)] = checked(ref.phase_column(k), lambda: phase_text(rng))
    if kind in ("mod", "mixed", "bad") or rng.random() < 0.2:
        if rng.random() < 0.7:
            row[ref.COL_AM] = mod_name(rng, lib)
        if rng.random() < 0.6:
            row[ref.COL_FM] = mod_name(rng, lib)
    if kind == "bad":
        if rng.random() < 0.5:
            row[ref.COL_AM] = rng.choice(bad_names(lib))
        if rng.random() < 0.3:
            row[ref.COL_FM] = rng.choice(bad_names(lib))
    if kind in ("mod", "mixed") and rng.random() < 0.2:
        # A 0 Hz voice under FM, with periods that become zero or negative.
        row[ref.COL_MAIN_FREQUENCY] = ""
        row[ref.COL_FM] = rng.choice(["mod_edges.wav", "mod_neg.wav", "mod_m32767.wav",
                                      "mod_m32768.wav", "mod_ramp.wav"])
    return row


def active_partials(row):
    cols = [ref.COL_MAIN_VOLUME] + [ref.harmonic_column(k) for k in range(2, 26)]
    return sum(1 for c in cols if ref.number_from_text(row[c]) > 0)


def random_options(rng, kind):
    """Option texts and values: (argv list, duration, N, volume_adjust)."""
    argv = []
    d_value = round(10 ** rng.uniform(-3, -1.3), rng.choice([3, 4, 5, 6]))
    d_value = max(d_value, 0.001)
    style = rng.random()
    if style < 0.7:
        d_text = repr(d_value)
    elif style < 0.8:
        d_text = repr(d_value) + "s"
    elif style < 0.9:
        d_text = " " + repr(d_value)
    else:
        d_text = "%.3e" % d_value
    argv += ["--duration", d_text]
    if rng.random() < 0.8:
        n = rng.choice([1, 1, 2, 3, 4, 7, 12, 50, 99, 100, rng.randint(1, 100)])
        n_text = str(n)
        if rng.random() < 0.1:
            n_text += ".7"
        argv += ["--harmonic-n", n_text]
    if kind == "loud":
        va_text = rng.choice(["1000", "-1000", "1e6", "-2.5e300", "40", "-3"])
    else:
        if rng.random() < 0.6:
            va_text = rng.choice([None, None, "1", "0.5", "-1", "0.999", "%.6f" % rng.uniform(
                -1.5, 1.5), "%.17g" % rng.uniform(-1, 1), " -0.8", "0.7x", "2"])
        else:
            va_text = rng.choice(["0", "-0.37", "2.5", "1000", "-1e5", "1e300", "1e-3",
                                  "3x", " -2", "-0.0001", "1e-300", "-1.5", "2.5"])
    if va_text is not None:
        argv += ["--volume-adjust", va_text]
    return argv


def option_values(argv):
    vals = {"--duration": "1", "--harmonic-n": "1", "--volume-adjust": "1"}
    for i in range(0, len(argv), 2):
        if argv[i] in vals:
            vals[argv[i]] = argv[i + 1]
    d = ref.number_from_text(vals["--duration"])
    n = leading_int(vals["--harmonic-n"])
    va = ref.number_from_text(vals["--volume-adjust"])
    return d, n, va


def leading_int(text):
    i = 0
    while i < len(text) and text[i] in ref.C_SPACE:
        i += 1
    j = i
    if j < len(text) and text[j] in "+-":
        j += 1
    k = j
    while k < len(text) and text[k].isdigit():
        k += 1
    return int(text[i:k])


KINDS = ["sine", "sine", "shape", "shape", "mod", "mod", "mixed", "mixed", "loud", "bad",
         "blankmix"]


def catalogue_tables(rng, lib):
    """Tables in which every file of the library serves once as a shape, once as AM and
    once as FM, each on a quiet voice of its own, so that every reading rule shows."""
    names = sorted(lib) + list(OPTIONAL_FILES) + ["SINE.WAV"]
    shape_rows, mod_rows = [], []
    for name in names:
        row = [""] * ref.COLUMN_COUNT
        row[0] = name
        row[ref.COL_MAIN_VOLUME] = "%.2f" % rng.uniform(100, 400)
        row[ref.COL_MAIN_FREQUENCY] = "%.3f" % rng.uniform(50, 3000)
        shape_rows.append(row)
        for col in (ref.COL_AM, ref.COL_FM):
            row = [""] * ref.COLUMN_COUNT
            row[0] = "sine.wav"
            row[col] = name
            row[ref.COL_MAIN_VOLUME] = "%.2f" % rng.uniform(100, 300)
            row[ref.COL_MAIN_FREQUENCY] = "%.3f" % rng.uniform(50, 3000)
            row[ref.phase_column(1)] = "%.4f" % rng.uniform(0, 6.28)
            mod_rows.append(row)
    # Partials whose periods run from 8 samples down to just above 1, where the cycle start
    # moves on several times in 8 samples, as sines and as a shape, over a buffer longer
    # than 2^17 samples (the cycle starts cross a binade) that the job cuts into chunks.
    edge_rows = []
    shape = "shape_a.wav"
    for name, main, harmonics in (("sine.wav", "12000", range(2, 9)),
                                  ("sine.wav", "20000", range(2, 5)),
                                  (shape, "12000", range(2, 7))):
        row = [""] * ref.COLUMN_COUNT
        row[0] = name
        row[ref.COL_MAIN_VOLUME] = "%.2f" % rng.uniform(1000, 4000)
        row[ref.COL_MAIN_FREQUENCY] = main
        for k in harmonics:
            row[ref.harmonic_column(k)] = "%.2f" % rng.uniform(300, 2000)
        for k in range(1, 9):
            row[ref.phase_column(k)] = "%.4f" % rng.uniform(0, 6.28)
        edge_rows.append(row)
    # FM voices of nine partials each (enough for the job to share them out in chunks)
    # over the same long buffer: a source with more samples than the buffer, with periods
    # that reach 0 and below; a full-scale ramp held over runs that chunks cut through;
    # and a short source with periods of 0 and below, with AM at -32768.
    fm_rows = []
    for main, fm, am in (("220", "mod_long.wav", "mod_edges.wav"),
                         ("9000", "mod_ramp.wav", ""),
                         ("41", "mod_neg.wav", "mod_m32768.wav")):
        row = [""] * ref.COLUMN_COUNT
        row[0] = "sine.wav"
        row[ref.COL_MAIN_VOLUME] = "%.2f" % rng.uniform(1000, 4000)
        row[ref.COL_MAIN_FREQUENCY] = main
        row[ref.COL_FM] = fm
        row[ref.COL_AM] = am
        for k in range(2, 10):
            row[ref.harmonic_column(k)] = "%.2f" % rng.uniform(300, 2000)
        for k in range(1, 10):
            row[ref.phase_column(k)] = "%.4f" % rng.uniform(0, 6.28)
        fm_rows.append(row)
    return [("catalogue-shape", shape_rows, ["--duration", "0.02"]),
            ("catalogue-mod", mod_rows, ["--duration", "0.02", "--volume-adjust", "0.5"]),
            ("edge-periods", edge_rows, ["--duration", "1.45", "--volume-adjust", "0.8"]),
            ("fm-edges", fm_rows, ["--duration", "1.45", "--volume-adjust", "0.9"])]


def random_table(rng, lib, index):
    kind = KINDS[index % len(KINDS)]
    n_rows = rng.randint(1, 5)
    rows = []
    if kind == "bad":
        # A sine voice first, so that the later rows act on negative samples too.
        rows.append(random_row(rng, lib, "sine", 0))
    for _ in range(n_rows):
        row_kind = kind
        if kind == "blankmix":
            row_kind = rng.choice(["sine", "shape", "mixed"])
        rows.append(random_row(rng, lib, row_kind, len(rows)))
    if kind == "blankmix" or rng.random() < 0.3:
        # "blank" rows in the middle (rendered) and at the end (cut off).
        for _ in range(rng.randint(1, 2)):
            row = random_row(rng, lib, "sine", 0)
            row[0] = rng.choice(BLANK_NAMES)
            rows.insert(rng.randint(0, len(rows)), row)
        for _ in range(rng.randint(0, 3)):
            row = random_row(rng, lib, "sine", 0) if rng.random() < 0.5 else \
                [""] * ref.COLUMN_COUNT
            row[0] = rng.choice(BLANK_NAMES)
            rows.append(row)
    if rng.random() < 0.04:
        rows = []
    argv = random_options(rng, kind)
    # Keep the reference quick: shorten the duration when the table is heavy.
    d, n, va = option_values(argv)
    last = ref.find_last_used_row(rows)
    partials = sum(active_partials(r) for r in rows[:last])
    if partials * ref.sample_count_for(d) > COST_BUDGET:
        d = max(0.001, round(COST_BUDGET / max(partials, 1) / 96000.0, 4))
        i = argv.index("--duration")
        argv[i + 1] = repr(d)
    elif partials * 96000 <= COST_BUDGET and rng.random() < 0.5:
        i = argv.index("--duration")
        del argv[i:i + 2]                # the default duration, 1 second
    header_len = ref.COLUMN_COUNT
    if rng.random() < 0.2:
        header_len = rng.randint(1, ref.COLUMN_COUNT - 1)
        for row in rows:
            for c in range(header_len, ref.COLUMN_COUNT):
                row[c] = ""
    return kind, rows, header_len, argv


def table_csv(rng, rows, header_len, records=()):
    """The table as CSV text in one of the forms the program must accept, after the setting
    records (CSV lines) given."""
    eol = rng.choice(["\r\n", "\n"])
    quote_all = rng.random() < 0.2

    def field(text):
        needs = any(ch in text for ch in ',"\r\n')
        if needs or quote_all or (text and rng.random() < 0.05):
            return '"' + text.replace('"', '""') + '"'
        return text

    lines = list(records) + [",".join(field(h) for h in ref.HEADERS[:header_len])]
    for row in rows:
        cells = row[:header_len]
        last_used = max([i + 1 for i, c in enumerate(cells) if c != ""] or [0])
        length = rng.choice([header_len, last_used, rng.randint(last_used, header_len)])
        cells = cells[:length]
        if not cells:
            lines.append('""')
        elif cells == [""]:
            lines.append('""')
        else:
            lines.append(",".join(field(c) for c in cells))
    text = eol.join(lines)
    if rng.random() < 0.8:
        text += eol
    data = text.encode("utf-8")
    if rng.random() < 0.15:
        data = b"\xef\xbb\xbf" + data
    return data


# ---------------------------------------------------------------------------
# Sound settings: rate, format, mix, dither, fades
# ---------------------------------------------------------------------------

# The first tables take these rates in turn, so that every run covers them; later ones
# draw from them or take any rate of the range.
SETTINGS_RATES = [44100, 48000, 384000, 8000, 96000, 22050, 192000, 88200, 11025, 384000]
FORMAT_TEXTS = {ref.FORMAT_16: ["16", "16-bit", "16-BIT"],
                ref.FORMAT_24: ["24", "24-bit", "24-Bit"],
                ref.FORMAT_FLOAT: ["float", "32-bit float", "FLOAT", "32-Bit Float"]}
MIX_TEXTS = {ref.MIX_CLASSIC: ["classic", "Classic"], ref.MIX_PRECISE: ["precise", "PRECISE"]}
DITHER_TEXTS = {ref.DITHER_NONE: ["none", "None"], ref.DITHER_TPDF: ["tpdf", "TPDF", "Tpdf"]}
SHAPE_TEXTS = {ref.SHAPE_COSINE: ["cosine", "raised cosine", "Raised Cosine", "COSINE"],
               ref.SHAPE_LINEAR: ["linear", "LINEAR"]}


def option_text(argv, option, default):
    for i in range(0, len(argv) - 1, 2):
        if argv[i] == option:
            return argv[i + 1]
    return default


def set_option(argv, option, text):
    for i in range(0, len(argv) - 1, 2):
        if argv[i] == option:
            argv[i + 1] = text
            return
    argv += [option, text]


def fade_ms_text(rng, duration_ms):
    """A fade from none to beyond the whole sound (cut to it), as the options take it."""
    r = rng.random()
    if r < 0.25:
        return rng.choice(["0", "0.0"])
    if r < 0.4:
        return repr(duration_ms)                       # the whole duration
    if r < 0.5:
        return "%.3f" % (duration_ms * rng.uniform(1.0, 3.0))     # longer: cut to it
    if r < 0.6:
        return rng.choice(["0.01", "0.02", "0.5", "1", "1000000"])
    return "%.*f" % (rng.randint(0, 4), duration_ms * rng.uniform(0.0, 1.0))


def random_sound_settings(rng, index, rows, argv):
    """Adds the sound setting options to argv (shortening the duration so the reference
    stays quick at high rates) and returns the ref.Settings they stand for."""
    if index < len(SETTINGS_RATES):
        rate = SETTINGS_RATES[index]
    elif rng.random() < 0.7:
        rate = rng.choice(SETTINGS_RATES)
    else:
        rate = rng.randint(8000, 384000)
    fmt = [ref.FORMAT_16, ref.FORMAT_24, ref.FORMAT_FLOAT][index % 3] \
        if index < 12 else rng.choice([ref.FORMAT_16, ref.FORMAT_24, ref.FORMAT_FLOAT])
    mix = [ref.MIX_CLASSIC, ref.MIX_PRECISE][(index // 3) % 2] if index < 12 else \
        rng.choice([ref.MIX_CLASSIC, ref.MIX_PRECISE, ref.MIX_PRECISE])
    dither = ref.DITHER_NONE
    if mix == ref.MIX_PRECISE and fmt != ref.FORMAT_FLOAT and rng.random() < 0.6:
        dither = ref.DITHER_TPDF
    seed = rng.choice([0, 1, 4294967295, rng.randint(0, 4294967295)])
    shape = rng.choice([ref.SHAPE_COSINE, ref.SHAPE_LINEAR])

    # The cost of the table at this rate.
    d, _, _ = option_values(argv)
    last = ref.find_last_used_row(rows)
    partials = sum(active_partials(r) for r in rows[:last])
    if partials * ref.sample_count_for(d, rate) > COST_BUDGET:
        d = max(0.001, round(COST_BUDGET / max(partials, 1) / float(rate), 4))
        set_option(argv, "--duration", repr(d))
    duration_ms = d * 1000.0

    set_option(argv, "--sample-rate", str(rate))
    set_option(argv, "--format", rng.choice(FORMAT_TEXTS[fmt]))
    if mix != ref.MIX_CLASSIC or rng.random() < 0.5:
        set_option(argv, "--mix", rng.choice(MIX_TEXTS[mix]))
    if dither != ref.DITHER_NONE or rng.random() < 0.3:
        set_option(argv, "--dither", rng.choice(DITHER_TEXTS[dither]))
    if dither != ref.DITHER_NONE or rng.random() < 0.2:
        # A seed without dither is accepted and has no effect.
        set_option(argv, "--dither-seed", str(seed))
    fade_in = fade_ms_text(rng, duration_ms)
    fade_out = fade_ms_text(rng, duration_ms)
    if fade_in not in ("0", "0.0") or rng.random() < 0.3:
        set_option(argv, "--fade-in", fade_in)
    if fade_out not in ("0", "0.0") or rng.random() < 0.3:
        set_option(argv, "--fade-out", fade_out)
    if rng.random() < 0.7:
        set_option(argv, "--fade-shape", rng.choice(SHAPE_TEXTS[shape]))
    return settings_from_options(argv)


def settings_from_options(argv, base=None):
    """The ref.Settings that the sound setting options of argv stand for, over base (the
    settings of the table's records; the defaults when None)."""
    def lookup(texts, text):
        for value, forms in texts.items():
            if text.lower() in [f.lower() for f in forms]:
                return value
        raise ValueError(text)
    st = ref.Settings() if base is None else ref.Settings(**vars(base))
    for option, attr, convert in (
            ("--sample-rate", "sample_rate", int),
            ("--format", "sample_format", lambda t: lookup(FORMAT_TEXTS, t)),
            ("--mix", "mix", lambda t: lookup(MIX_TEXTS, t)),
            ("--dither", "dither", lambda t: lookup(DITHER_TEXTS, t)),
            ("--dither-seed", "dither_seed", int),
            ("--fade-in", "fade_in_ms", float),
            ("--fade-out", "fade_out_ms", float),
            ("--fade-shape", "fade_shape", lambda t: lookup(SHAPE_TEXTS, t))):
        text = option_text(argv, option, None)
        if text is not None:
            setattr(st, attr, convert(text))
    return st


# Each sound option and the record of the table file that holds the same setting.
OPTION_RECORDS = [("--sample-rate", "Sample rate (Hz)"), ("--format", "Sample format"),
                  ("--mix", "Mix"), ("--dither", "Dither"), ("--dither-seed", "Dither seed"),
                  ("--fade-in", "Fade in (ms)"), ("--fade-out", "Fade out (ms)"),
                  ("--fade-shape", "Fade shape")]


def record_value(option, text, settings):
    """The record's form of an option's value: the formats, mixes, dithers and shapes by
    their record names, numbers as they are."""
    forms = {"--format": settings.sample_format, "--mix": settings.mix,
             "--dither": settings.dither, "--fade-shape": settings.fade_shape}
    return forms.get(option, text)


def random_case(rng, text):
    r = rng.random()
    if r < 0.2:
        return text.upper()
    if r < 0.4:
        return text.lower()
    return text


def move_to_records(rng, argv, settings):
    """Moves some sound options of argv into setting records of the table file (some stay
    as options too, with the record holding another value, which the option overrides).
    Returns the records' CSV lines, to stand before the header."""
    lines = []
    for option, name in OPTION_RECORDS:
        text = option_text(argv, option, None)
        if text is None or rng.random() < 0.5:
            continue
        value = record_value(option, text, settings)
        keep_option = rng.random() < 0.25
        if keep_option:
            # A record the option overrides: any valid value of the setting.
            value = {"--sample-rate": "44100", "--format": ref.FORMAT_24,
                     "--mix": ref.MIX_PRECISE, "--dither": ref.DITHER_NONE,
                     "--dither-seed": "7", "--fade-in": "3", "--fade-out": "0.5",
                     "--fade-shape": ref.SHAPE_LINEAR}[option]
        else:
            i = argv.index(option)
            del argv[i:i + 2]
        cells = [random_case(rng, name), random_case(rng, value)]
        cells += [""] * rng.choice([0, 0, 1, 3])   # a spreadsheet pads every record
        lines.append(",".join('"%s"' % c if "," in c else c for c in cells))
    rng.shuffle(lines)
    return lines


def settings_interface_checks(binary, d, checker):
    """Bad sound setting values and dither without the precise mix: exit 2, nothing
    written, a message naming the option."""
    cases = [
        ["--sample-rate", "7999"], ["--sample-rate", "384001"], ["--sample-rate", "abc"],
        ["--sample-rate", "44100.5"], ["--format", "32"], ["--format", "8-bit"],
        ["--mix", "fast"], ["--dither", "rpdf"], ["--dither-seed", "4294967296"],
        ["--dither-seed", "-1"], ["--fade-in", "-1"], ["--fade-out", "1000001"],
        ["--fade-in", "x"], ["--fade-shape", "square"],
        ["--dither", "tpdf"],                                   # the classic mix
        ["--dither", "tpdf", "--mix", "precise", "--format", "float"],
    ]
    for extra in cases:
        proc = run_program(binary, d, ["ok.csv", "-o", "settings.wav", "--quiet"] + extra)
        err = proc.stderr.decode(errors="replace")
        if proc.returncode != 2:
            checker.fail("options %r: exit status %d, expected 2" % (extra, proc.returncode))
        if not any(opt in err or opt[2:].replace("-", " ") in err.lower()
                   for opt in extra[::2]):
            checker.fail("options %r: the message names no setting: %r" % (extra, err))
        if os.path.exists(os.path.join(d, "settings.wav")):
            checker.fail("options %r: an output file was written" % (extra,))
            os.remove(os.path.join(d, "settings.wav"))


# ---------------------------------------------------------------------------
# Running and comparing
# ---------------------------------------------------------------------------

def reference_job(args):
    rows, duration, n, va, cwd = args[:5]
    settings = args[5] if len(args) > 5 else None
    return ref.render_table(rows, duration, n, va, cwd, settings)


def sample_summary(data):
    """(header bytes, sample count) of a file of one of the output formats."""
    try:
        _, fmt, samples = ref.parse_wave_file(data)
        return ref.HEADER_BYTES[fmt], len(samples), fmt, samples
    except (AssertionError, KeyError, struct.error, TypeError):
        return 56, (len(data) - 56) // 2, None, None


def describe_mismatch(expected, actual):
    header, _, fmt, samples = sample_summary(expected)
    if fmt is not None and fmt != ref.FORMAT_16:
        return describe_sample_mismatch(expected, actual, header, samples)
    if len(expected) != len(actual):
        msg = "length differs: expected %d bytes, got %d" % (len(expected), len(actual))
    else:
        msg = "same length %d" % len(expected)
    for off in range(min(len(expected), len(actual))):
        if expected[off] != actual[off]:
            break
    else:
        return msg + "; common part equal"
    if off < 56:
        return msg + "; header byte %d differs: expected %s, got %s" % (
            off, expected[:56].hex(), actual[:56].hex())
    idx = (off - 56) // 2
    e = struct.unpack_from("<h", expected, 56 + idx * 2)[0]
    a = struct.unpack_from("<h", actual, 56 + idx * 2)[0] \
        if 56 + idx * 2 + 2 <= len(actual) else None
    return msg + "; first differing sample %d: expected %d, got %s" % (idx, e, a)


def describe_sample_mismatch(expected, actual, header, samples):
    msg = "lengths %d and %d" % (len(expected), len(actual))
    if expected[:header] != actual[:header]:
        return msg + "; header differs: expected %s, got %s" % (
            expected[:header].hex(), actual[:header].hex())
    try:
        got = ref.parse_wave_file(actual)[2]
    except (AssertionError, KeyError, struct.error, TypeError) as e:
        return msg + "; the output does not parse: %s" % e
    for i, (e, a) in enumerate(zip(samples, got)):
        if e != a and not (e != e and a != a):
            return msg + "; first differing sample %d: expected %r, got %r" % (i, e, a)
    return msg + "; common samples equal"


def run_program(binary, cwd, argv):
    return subprocess.run([binary] + argv, cwd=cwd, capture_output=True, timeout=120)


class Checker:
    def __init__(self):
        self.failures = []

    def fail(self, msg):
        self.failures.append(msg)
        print("FAIL: " + msg, flush=True)


def differential(binary, workdir, seed, count, checker, jobs, sound_settings=False):
    rng = random.Random(seed)
    settings_rng = random.Random(seed ^ 0x5E77195)
    lib = build_library(rng)
    cases = []
    for index in range(count):
        kind, rows, header_len, argv = random_table(rng, lib, index)
        settings = None
        records = []
        if sound_settings:
            settings = random_sound_settings(settings_rng, index, rows, argv)
            records = move_to_records(settings_rng, argv, settings)
        d = os.path.join(workdir, "t%02d" % index)
        os.makedirs(d)
        files = dict(lib)
        for name in OPTIONAL_FILES:
            if rng.random() < 0.4:
                files[name] = optional_file(rng, name)
        if index == 3:
            # A data chunk beyond the read limit of 2,000,000 bytes, odd in length.
            files["mod_huge.wav"] = simple_wave(rng.randbytes(2000101))
            rows.insert(0, [""] * ref.COLUMN_COUNT)
            header_len = ref.COLUMN_COUNT
            rows[0][0] = "mod_huge.wav"
            rows[0][ref.phase_column(1)] = "1.5"
            rows[0][ref.COL_AM] = "mod_huge.wav"
            rows[0][ref.COL_MAIN_VOLUME] = "20000"
            rows[0][ref.COL_MAIN_FREQUENCY] = "0.5"
        write_files(d, files)
        for ri, row in enumerate(rows):
            for c, text in enumerate(row):
                if text != "" and not ref.cell_accepted(c, text, d):
                    raise AssertionError("generated cell fails its check: row %d col %d %r"
                                         % (ri + 1, c, text))
        table = os.path.join(d, "table.csv")
        with open(table, "wb") as f:
            f.write(table_csv(rng, rows, header_len, records))
        parsed = ref.read_table_csv(table)
        if sound_settings:
            # The records' settings, then the options over them, are those drawn.
            assert vars(settings_from_options(argv, ref.read_table_settings(table))) == \
                vars(settings), table
        padding = [""] * (ref.COLUMN_COUNT - header_len)
        assert parsed == [row[:header_len] + padding for row in rows], table
        dur, n, va = option_values(argv)
        cases.append((index, kind, d, argv, (parsed, dur, n, va, d, settings)))
    for kind, rows, argv in catalogue_tables(rng, lib):
        index = len(cases)
        d = os.path.join(workdir, "t%02d" % index)
        os.makedirs(d)
        files = dict(lib)
        for name in OPTIONAL_FILES:
            files[name] = optional_file(rng, name)
        write_files(d, files)
        table = os.path.join(d, "table.csv")
        with open(table, "wb") as f:
            f.write(table_csv(rng, rows, ref.COLUMN_COUNT))
        dur, n, va = option_values(argv)
        cases.append((index, kind, d, argv, (ref.read_table_csv(table), dur, n, va, d)))

    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(reference_job, c[4]) for c in cases]
        for (index, kind, d, argv, _), fut in zip(cases, futures):
            full_argv = ["table.csv", "-o", "out.wav", "--quiet"] + argv
            proc = run_program(binary, d, full_argv)
            expected = fut.result()
            table = os.path.join(d, "table.csv")
            label = "table %d (%s) %s, options %r" % (index, kind, table, argv)
            if proc.returncode != 0:
                checker.fail("%s: exit status %d, stderr: %s" % (
                    label, proc.returncode, proc.stderr.decode(errors="replace").strip()))
                continue
            try:
                with open(os.path.join(d, "out.wav"), "rb") as f:
                    actual = f.read()
            except OSError as e:
                checker.fail("%s: no output file (%s)" % (label, e))
                continue
            with open(os.path.join(d, "expected.wav"), "wb") as f:
                f.write(expected)
            if actual != expected:
                checker.fail("%s: %s" % (label, describe_mismatch(expected, actual)))
            else:
                print("ok   table %2d %-8s %6d samples  %s" % (
                    index, kind, sample_summary(expected)[1], " ".join(argv)), flush=True)


# ---------------------------------------------------------------------------
# Interface error cases
# ---------------------------------------------------------------------------

def write_table(path, rows, header_len=ref.COLUMN_COUNT):
    buf = io.StringIO()
    w = csv.writer(buf, lineterminator="\r\n")
    w.writerow(ref.HEADERS[:header_len])
    for row in rows:
        w.writerow(row[:header_len])
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(buf.getvalue())


def good_row():
    row = [""] * ref.COLUMN_COUNT
    row[0] = "sine.wav"
    row[ref.COL_MAIN_VOLUME] = "1000"
    row[ref.COL_MAIN_FREQUENCY] = "440"
    return row


def interface_checks(binary, workdir, checker):
    d = os.path.join(workdir, "errors")
    os.makedirs(d)
    with open(os.path.join(d, "tone.wav"), "wb") as f:
        f.write(simple_wave(pcm16([1, 2, 3])))

    # Cells that fail their column's check: exit 2, nothing written, message names them.
    bad_cells = [
        (ref.COL_MAIN_FREQUENCY, "50000"), (ref.COL_MAIN_FREQUENCY, "0.000009"),
        (ref.COL_MAIN_FREQUENCY, "."), (ref.COL_MAIN_FREQUENCY, "440Hz"),
        (ref.COL_MAIN_VOLUME, "32767"), (ref.COL_MAIN_VOLUME, "-5"),
        (ref.COL_MAIN_VOLUME, "1e3"), (ref.COL_MAIN_VOLUME, " 5"),
        (ref.COL_MAIN_VOLUME, "1,5"), (ref.harmonic_column(4), "12abc"),
        (ref.harmonic_column(25), "32767.5"), (ref.phase_column(2), "6.2832"),
        (ref.phase_column(1), "+1"), (ref.phase_column(25), "7"),
    ]
    for n, (col, text) in enumerate(bad_cells):
        assert not ref.cell_accepted(col, text, d), (col, text)
        row = good_row()
        row[col] = text
        table = os.path.join(d, "bad%02d.csv" % n)
        write_table(table, [good_row(), row])
        out = os.path.join(d, "bad%02d.wav" % n)
        proc = run_program(binary, d, [os.path.basename(table), "-o", os.path.basename(out),
                                       "--quiet", "--duration", "0.001"])
        err = proc.stderr.decode(errors="replace")
        label = "bad cell %r in column %r (%s)" % (text, ref.HEADERS[col], table)
        if proc.returncode != 2:
            checker.fail("%s: exit status %d, expected 2" % (label, proc.returncode))
        if os.path.exists(out):
            checker.fail("%s: an output file was written" % label)
        if ref.HEADERS[col] not in err or text.strip() not in err:
            checker.fail("%s: the message does not name the column and the text: %r"
                         % (label, err))

    # Names of missing files: the table still renders, with a warning naming each such cell.
    missing_files = [
        (ref.COL_WAVE_FILE, "missing.wav"), (ref.COL_WAVE_FILE, "sine"),
        (ref.COL_AM, "nofile.wav"), (ref.COL_FM, "blank2"),
    ]
    for n, (col, text) in enumerate(missing_files):
        assert not ref.cell_accepted(col, text, d), (col, text)
        row = good_row()
        row[col] = text
        table = os.path.join(d, "missing%02d.csv" % n)
        write_table(table, [good_row(), row])
        out = os.path.join(d, "missing%02d.wav" % n)
        proc = run_program(binary, d, [os.path.basename(table), "-o", os.path.basename(out),
                                       "--quiet", "--duration", "0.001"])
        err = proc.stderr.decode(errors="replace")
        label = "missing file %r in column %r (%s)" % (text, ref.HEADERS[col], table)
        if proc.returncode != 0:
            checker.fail("%s: exit status %d, expected 0" % (label, proc.returncode))
        if not os.path.exists(out):
            checker.fail("%s: no output file was written" % label)
        if "warning" not in err or ref.HEADERS[col] not in err or text not in err:
            checker.fail("%s: the warning does not name the column and the text: %r"
                         % (label, err))

    # An existing output file is left alone when the table is bad.
    write_table(os.path.join(d, "bad_keep.csv"), [["sine.wav", "32767"]])
    keep = os.path.join(d, "keep.wav")
    with open(keep, "wb") as f:
        f.write(b"previous contents")
    proc = run_program(binary, d, ["bad_keep.csv", "-o", "keep.wav", "--quiet"])
    if proc.returncode != 2:
        checker.fail("bad table over an existing output: exit status %d" % proc.returncode)
    with open(keep, "rb") as f:
        if f.read() != b"previous contents":
            checker.fail("bad table: the existing output file was changed")

    # Malformed tables.
    write_table(os.path.join(d, "ok.csv"), [good_row()])
    malformed = {
        "wide.csv": ",".join(ref.HEADERS[:3]) + "\r\nsine.wav,1,,\r\n",
        "header.csv": "Wave file name,Main Frequency\r\nsine.wav,440\r\n",
        "noheader.csv": "sine.wav,1000\r\n",
        "quote.csv": "Wave file name,Main Volume\r\n\"sine.wav,1000\r\n",
    }
    for name, text in malformed.items():
        with open(os.path.join(d, name), "w", encoding="utf-8", newline="") as f:
            f.write(text)
        proc = run_program(binary, d, [name, "-o", name + ".wav", "--quiet",
                                       "--duration", "0.001"])
        if proc.returncode != 2 or os.path.exists(os.path.join(d, name + ".wav")):
            checker.fail("malformed table %s: exit status %d (expected 2), output %s" % (
                name, proc.returncode,
                "written" if os.path.exists(os.path.join(d, name + ".wav")) else "absent"))
    proc = run_program(binary, d, ["no_such_table.csv", "-o", "x.wav", "--quiet"])
    if proc.returncode != 2:
        checker.fail("missing table file: exit status %d, expected 2" % proc.returncode)

    # Option values.
    option_cases = [
        (["--duration", "0"], "--duration", "Please enter a number between 0.001 and 1000."),
        (["--duration", "0.0009"], "--duration",
         "Please enter a number between 0.001 and 1000."),
        (["--duration", "1000.5"], "--duration",
         "Please enter a number between 0.001 and 1000."),
        (["--duration", "abc"], "--duration", "Please enter a number."),
        (["--duration", ""], "--duration", "Please enter a number."),
        (["--harmonic-n", "0"], "--harmonic-n",
         "Please enter an integer between 1 and 100."),
        (["--harmonic-n", "101"], "--harmonic-n",
         "Please enter an integer between 1 and 100."),
        (["--harmonic-n", "x"], "--harmonic-n", "Please enter an integer."),
        (["--volume-adjust", "loud"], "--volume-adjust", "Please enter a number."),
    ]
    for extra, option, message in option_cases:
        proc = run_program(binary, d, ["ok.csv", "-o", "opt.wav", "--quiet"] + extra)
        want = "brimsol-render: %s: %s" % (option, message)
        lines = [ln.rstrip("\r") for ln in proc.stderr.decode(errors="replace").split("\n")]
        if proc.returncode != 2:
            checker.fail("options %r: exit status %d, expected 2" % (extra, proc.returncode))
        if want not in lines:
            checker.fail("options %r: expected the message %r, got %r" % (
                extra, want, proc.stderr.decode(errors="replace")))
        if os.path.exists(os.path.join(d, "opt.wav")):
            checker.fail("options %r: an output file was written" % (extra,))

    # Edge values of the options that are accepted.
    for extra, (dur, n) in [(["--duration", "0.001"], (0.001, 1)),
                            (["--duration", "1e-3"], (0.001, 1)),
                            (["--duration", "0.002s", "--harmonic-n", "100"], (0.002, 100)),
                            (["--duration", "0.0015", "--harmonic-n", "3.7"], (0.0015, 3)),
                            (["--duration", "0.00102604166666666667"],
                             (0.00102604166666666667, 1))]:
        out = os.path.join(d, "edge.wav")
        proc = run_program(binary, d, ["ok.csv", "-o", "edge.wav", "--quiet"] + extra)
        if proc.returncode != 0:
            checker.fail("options %r: exit status %d, expected 0: %s" % (
                extra, proc.returncode, proc.stderr.decode(errors="replace").strip()))
            continue
        expected = ref.render_table(ref.read_table_csv(os.path.join(d, "ok.csv")),
                                    dur, n, 1.0, d)
        with open(out, "rb") as f:
            actual = f.read()
        if actual != expected:
            checker.fail("options %r: %s" % (extra, describe_mismatch(expected, actual)))
        os.remove(out)

    # The start-up table.
    proc = run_program(binary, d, ["--template"])
    if proc.returncode != 0:
        checker.fail("--template: exit status %d" % proc.returncode)
    else:
        with open(os.path.join(d, "template.csv"), "wb") as f:
            f.write(proc.stdout)
        try:
            rows = ref.read_table_csv(os.path.join(d, "template.csv"))
        except (ValueError, csv.Error, UnicodeDecodeError) as e:
            checker.fail("--template output does not parse as a table: %s" % e)
            rows = None
        if rows is not None:
            text = proc.stdout.decode("utf-8").lstrip("\ufeff")
            header = next(csv.reader(io.StringIO(text)))
            if header != ref.HEADERS:
                checker.fail("--template header row: %r" % header)
            if rows != ref.startup_table():
                checker.fail("--template rows are not the start-up table: %r" % rows)
            proc = run_program(binary, d, ["template.csv", "-o", "template.wav", "--quiet",
                                           "--duration", "0.01"])
            expected = ref.render_table(rows, 0.01, 1, 1.0, d)
            if proc.returncode != 0:
                checker.fail("rendering the template: exit status %d" % proc.returncode)
            else:
                with open(os.path.join(d, "template.wav"), "rb") as f:
                    actual = f.read()
                if actual != expected:
                    checker.fail("template: %s" % describe_mismatch(expected, actual))


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--binary", required=True, help="path of brimsol-render")
    ap.add_argument("--seed", type=int, default=DEFAULT_SEED)
    ap.add_argument("--tables", type=int, default=40)
    ap.add_argument("--jobs", type=int, default=2, help="reference processes")
    ap.add_argument("--keep", action="store_true", help="keep the work directory")
    ap.add_argument("--sound-settings", action="store_true",
                    help="randomise the sample rate, format, mix, dither and fades too")
    args = ap.parse_args()

    ref.self_check()
    binary = os.path.abspath(args.binary)
    workdir = tempfile.mkdtemp(prefix="brimsol-diff-")
    checker = Checker()
    try:
        interface_checks(binary, workdir, checker)
        if args.sound_settings:
            settings_interface_checks(binary, os.path.join(workdir, "errors"), checker)
        differential(binary, workdir, args.seed, args.tables, checker, args.jobs,
                     args.sound_settings)
    except BaseException:
        print("work directory kept: " + workdir)
        raise
    if checker.failures or args.keep:
        print("work directory kept: " + workdir)
    else:
        shutil.rmtree(workdir)
    if checker.failures:
        print("%d failure(s)" % len(checker.failures))
        return 1
    print("all checks passed (seed %d)" % args.seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
