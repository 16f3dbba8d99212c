"""Reference renderer for brimsol-render, written from the rendering rules alone.

Every function below is a direct transcription of one rule of the renderer, in the
order in which the rule states its arithmetic.  Python floats are IEEE doubles and
math.sin is the C library's sin, so the samples computed here are bit-exact twins of
what the program must produce.  It uses the standard library only.

Entry points:
    render_table(rows, duration, harmonic_n, volume_adjust, cwd) -> bytes of the wave file
    cell_accepted(column, text, cwd) -> bool
    read_table_csv(path) -> list of rows (each a list of 54 texts)
"""

import csv
import io
import math
import os
import struct

# ---------------------------------------------------------------------------
# Constants
# ---------------------------------------------------------------------------

SAMPLE_RATE = 96000.0
FULL_SCALE = 32767.0
LOWER_CLAMP = -32768.0
PI = 3.141592653589793
TWO_PI = 6.283185307179586
HARMONIC_COUNT = 25
MAX_WAVE_READ_BYTES = 2000000

COL_WAVE_FILE = 0
COL_MAIN_VOLUME = 1
COL_AM = 2
COL_FM = 3
COL_MAIN_FREQUENCY = 4
COL_FIRST_HARMONIC = 5
COLUMN_COUNT = 54

assert PI == math.pi


def header_texts():
    texts = ["Wave file name", "Main Volume", "AM modulation", "FM modulation",
             "Main Frequency"]
    texts += ["harmonic %d" % k for k in range(2, HARMONIC_COUNT + 1)]
    texts += ["phase %d" % k for k in range(1, HARMONIC_COUNT + 1)]
    assert len(texts) == COLUMN_COUNT
    return texts


HEADERS = header_texts()


def startup_table():
    """Rows 1 and 2 of the table as the program starts it (row 0 is the header)."""
    row1 = [""] * COLUMN_COUNT
    row1[COL_WAVE_FILE] = "sine.wav"
    row2 = [""] * COLUMN_COUNT
    row2[COL_WAVE_FILE] = "blank"
    return [row1, row2]


def harmonic_column(k):
    """Column of the amplitude of partial k, k = 2 .. 25 (one-based partial numbers)."""
    return COL_FIRST_HARMONIC + k - 2


def phase_column(k):
    """Column of the phase of partial k, k = 1 .. 25."""
    return COL_FIRST_HARMONIC + HARMONIC_COUNT + k - 2


# ---------------------------------------------------------------------------
# Integer conversions
# ---------------------------------------------------------------------------

def trunc(x):
    """Truncation toward zero of a double to an integer."""
    return int(x)


def ieee_div(a, b):
    """a / b with IEEE semantics for a zero divisor (Python raises instead)."""
    if b == 0.0:
        if a == 0.0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    return a / b


def i16(x):
    assert -32768 <= x <= 32767, x
    return x


# ---------------------------------------------------------------------------
# Tone table: cell texts
# ---------------------------------------------------------------------------

def is_plain_number(text):
    """True when every character is one of 0123456789. (the empty text passes)."""
    return all(ch in "0123456789." for ch in text)


def plain_value(text):
    """Value of the longest leading part made of digits with at most one point;
    0 when that part holds no digit.  Used by the cell check."""
    part = []
    seen_point = False
    for ch in text:
        if ch in "0123456789":
            part.append(ch)
        elif ch == "." and not seen_point:
            seen_point = True
            part.append(ch)
        else:
            break
    s = "".join(part)
    if not any(c in "0123456789" for c in s):
        return 0.0
    return float(s)


C_SPACE = " \t\n\v\f\r"


def number_from_text(text):
    """Leading white space skipped; the longest prefix of the form
    [sign] digits-with-at-most-one-point [e|E [sign] digits] gives the value;
    a text without such a prefix gives 0."""
    i = 0
    n = len(text)
    while i < n and text[i] in C_SPACE:
        i += 1
    start = i
    if i < n and text[i] in "+-":
        i += 1
    mantissa_digits = 0
    while i < n and text[i] in "0123456789":
        i += 1
        mantissa_digits += 1
    if i < n and text[i] == ".":
        i += 1
        while i < n and text[i] in "0123456789":
            i += 1
            mantissa_digits += 1
    if mantissa_digits == 0:
        return 0.0
    end = i
    if i < n and text[i] in "eE":
        j = i + 1
        if j < n and text[j] in "+-":
            j += 1
        exp_digits = 0
        while j < n and text[j] in "0123456789":
            j += 1
            exp_digits += 1
        if exp_digits > 0:
            end = j
    return float(text[start:end])


def cell_accepted(column, text, cwd):
    """The per-column cell check of the table."""
    if column in (COL_WAVE_FILE, COL_AM, COL_FM):
        if ascii_lower(text) in ("blank", "sine.wav"):
            return True
        return text != "" and os.path.exists(os.path.join(cwd, text))
    if not is_plain_number(text):
        return False
    v = plain_value(text)
    if column == COL_MAIN_FREQUENCY:
        return 0.00001 <= v < 50000.0
    if column == COL_MAIN_VOLUME or (
            COL_FIRST_HARMONIC <= column < COL_FIRST_HARMONIC + HARMONIC_COUNT - 1):
        return 0.0 <= v < 32767.0
    return v <= TWO_PI


# ---------------------------------------------------------------------------
# Table file (CSV)
# ---------------------------------------------------------------------------

def read_table_csv(path):
    """Rows 1, 2, ... of a table file, each padded to the 54 columns."""
    with open(path, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-8")
    if text.startswith("\ufeff"):
        text = text[1:]
    records = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    header = records[0]
    if header != HEADERS[:len(header)] or not header:
        raise ValueError("bad header")
    rows = []
    for rec in records[1:]:
        if len(rec) > len(header):
            raise ValueError("record longer than the header")
        rows.append(rec + [""] * (COLUMN_COUNT - len(rec)))
    return rows


# ---------------------------------------------------------------------------
# Wave file reader
# ---------------------------------------------------------------------------

def u16(b, off):
    return struct.unpack_from("<H", b, off)[0]


def u32(b, off):
    return struct.unpack_from("<I", b, off)[0]


class ReadFailure(Exception):
    pass


def find_chunk(data, ckid, pos, parent_end):
    """Search forward from pos, inside the parent, for the first chunk with id ckid.
    Other chunks are stepped over by their size plus a pad byte for odd sizes.
    Returns (offset of the chunk's data, its size)."""
    while True:
        if pos >= parent_end:
            raise ReadFailure("chunk not found")
        if pos + 8 > len(data):
            raise ReadFailure("chunk not found")
        cid = data[pos:pos + 4]
        size = u32(data, pos + 4)
        if cid == ckid:
            return pos + 8, size
        pos = pos + 8 + size + (size & 1)


def read_data_bytes(path):
    """Open a wave file for reading and take the first (at most 2,000,000) bytes of its
    data chunk.  Any failure gives no bytes."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return b""
    try:
        # ParseWaveHeader: the RIFF chunk at the start of the file.
        if len(data) < 12:
            raise ReadFailure("short")
        if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
            raise ReadFailure("not RIFF/WAVE")
        riff_data_offset = 8
        riff_end = riff_data_offset + u32(data, 4)
        first_sub_chunk = riff_data_offset + 4
        # The "fmt " chunk, at least 16 bytes.
        fmt_off, fmt_size = find_chunk(data, b"fmt ", first_sub_chunk, riff_end)
        if fmt_size < 16:
            raise ReadFailure("fmt too short")
        pos = fmt_off
        if pos + 16 > len(data):
            raise ReadFailure("short fmt read")
        format_tag = u16(data, pos)
        pos += 16
        if format_tag != 1:
            # The extra size follows the first 16 bytes, whatever the chunk's size.
            if pos + 2 > len(data):
                raise ReadFailure("short extra size read")
            extra = u16(data, pos)
            pos += 2
            if pos + extra > len(data):
                raise ReadFailure("short extra read")
        # EnterDataChunk: a second search from the first sub-chunk.
        data_off, data_size = find_chunk(data, b"data", first_sub_chunk, riff_end)
        # ReadDataBytes: min(size, cap) bytes, or nothing when the file ends first.
        n = min(data_size, MAX_WAVE_READ_BYTES)
        if data_off + n > len(data):
            raise ReadFailure("data chunk longer than the file")
        return data[data_off:data_off + n]
    except ReadFailure:
        return b""


# ---------------------------------------------------------------------------
# Sample sources
# ---------------------------------------------------------------------------

class SampleSource:
    def __init__(self, samples):
        self.samples = samples          # None: absent
        self.sample_count = 0 if samples is None else len(samples)

    @property
    def present(self):
        return self.samples is not None


ABSENT = SampleSource(None)


def load_sample_source(name, cwd):
    """An empty name gives an absent source; any other name a present source with the
    data bytes taken two at a time as little-endian int16 (an odd last byte ignored)."""
    if name == "":
        return SampleSource(None)
    raw = read_data_bytes(os.path.join(cwd, name))
    count = len(raw) // 2
    samples = list(struct.unpack_from("<%dh" % count, raw, 0)) if count else []
    return SampleSource(samples)


def peak_magnitude(source):
    if not source.present or source.sample_count == 0:
        return 0
    return max(abs(s) for s in source.samples)


# ---------------------------------------------------------------------------
# Voice renderer
# ---------------------------------------------------------------------------

class VoiceParams:
    def __init__(self):
        self.harmonic_count = HARMONIC_COUNT
        self.frequencies = [0.0] * HARMONIC_COUNT
        self.amplitudes = [0.0] * HARMONIC_COUNT
        self.phases = [0.0] * HARMONIC_COUNT
        self.shape = ABSENT
        self.shape_peak = 0
        self.amplitude_modulation = ABSENT
        self.frequency_modulation = ABSENT
        self.volume_adjust = 1.0


def render_voice(mix, p):
    """Add one voice into mix (a list of ints) in place."""
    L = len(mix)
    Ld = float(L)
    # An AM or FM source with no samples acts as an absent source.
    am = p.amplitude_modulation
    am_on = am.present and am.sample_count > 0
    fm = p.frequency_modulation
    fm_on = fm.present and fm.sample_count > 0
    shape = p.shape
    shape_on = shape.present
    peak = float(p.shape_peak)
    va = p.volume_adjust
    for k in range(p.harmonic_count):
        amplitude = p.amplitudes[k]
        if not amplitude > 0.0:
            continue
        X = ieee_div(SAMPLE_RATE, p.frequencies[k])
        Y = X
        c = 0.0
        phase = p.phases[k]
        # Frequency modulation is ignored when the base period is infinite.
        fm_here = fm_on and not math.isinf(X)
        for i in range(L):
            di = float(i)
            # Amplitude.
            A = amplitude
            if am_on:
                n = am.sample_count
                j = trunc((di / Ld) * float(n))
                if j >= n:
                    j = n - 1
                s = float(am.samples[j])
                A = A + (s / FULL_SCALE) * A
            # Cycle: only tested while the current period is greater than 0.
            if i > 0 and Y > 0.0 and (di - c) >= Y:
                c = c + Y
            # Frequency modulation.
            if fm_here:
                n = fm.sample_count
                j = trunc((di / Ld) * float(n))
                if j >= n:
                    j = n - 1
                s = float(fm.samples[j])
                Y = (s / FULL_SCALE) * X + X
            # A period that is not greater than 0 (or not a number): no contribution.
            if not Y > 0.0:
                continue
            # Contribution.
            if shape_on:
                if p.shape_peak == 0:
                    v = 0.0
                else:
                    n = shape.sample_count
                    j = trunc(((di - c) / Y) * float(n))
                    if j >= n:
                        j = n - 1
                    s = float(shape.samples[j])
                    w = (A * s) / peak
                    # Saturate to the 16-bit range, then truncate.
                    if w > FULL_SCALE:
                        w = FULL_SCALE
                    elif w < LOWER_CLAMP:
                        w = LOWER_CLAMP
                    v = float(i16(trunc(w)))
            else:
                x = (di - c) / Y
                v = math.sin((x + x) * PI + phase) * A
            # Mixing.
            m = float(mix[i])
            t = (m + 0.5) + v * va
            if math.isnan(t):
                continue
            if t > FULL_SCALE:
                t = FULL_SCALE
            elif t < LOWER_CLAMP:
                t = LOWER_CLAMP
            mix[i] = i16(trunc(t))


# ---------------------------------------------------------------------------
# Make Wave File
# ---------------------------------------------------------------------------

def find_last_used_row(rows):
    """rows[0] is table row 1.  Returns the last row (1-based) whose wave file name is
    not "blank" as a whole text ignoring ASCII case, or 0."""
    r = len(rows)          # row count - 1
    while r > 0 and ascii_lower(rows[r - 1][COL_WAVE_FILE]) == "blank":
        r -= 1
    return r


def ascii_lower(text):
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in text)


def is_sine_name(text):
    """First 8 characters "sine.wav" or first 6 "kludge", ignoring ASCII case."""
    t = ascii_lower(text)
    return t[:8] == "sine.wav" or t[:6] == "kludge"


def sample_count_for(duration):
    return trunc(duration * SAMPLE_RATE + 0.5)


def row_voice(row, harmonic_n, volume_adjust, cwd):
    p = VoiceParams()
    name = row[COL_WAVE_FILE]
    if not is_sine_name(name):
        p.shape = load_sample_source(name, cwd)
        p.shape_peak = peak_magnitude(p.shape)
    p.amplitude_modulation = load_sample_source(row[COL_AM], cwd)
    p.frequency_modulation = load_sample_source(row[COL_FM], cwd)
    N = harmonic_n
    f0 = number_from_text(row[COL_MAIN_FREQUENCY])
    p.frequencies[0] = f0
    p.amplitudes[0] = number_from_text(row[COL_MAIN_VOLUME])
    for k in range(1, HARMONIC_COUNT):
        p.amplitudes[k] = number_from_text(row[COL_FIRST_HARMONIC + k - 1])
        p.frequencies[k] = ((N + k) * f0) / N
    for k in range(HARMONIC_COUNT):
        p.phases[k] = number_from_text(row[COL_FIRST_HARMONIC + HARMONIC_COUNT + k - 1])
    p.volume_adjust = volume_adjust
    return p


def render_samples(rows, duration, harmonic_n, volume_adjust, cwd):
    mix = [0] * sample_count_for(duration)
    last = find_last_used_row(rows)
    for r in range(1, last + 1):
        render_voice(mix, row_voice(rows[r - 1], harmonic_n, volume_adjust, cwd))
    return mix


# ---------------------------------------------------------------------------
# Wave file writer
# ---------------------------------------------------------------------------

def wave_file_bytes(samples):
    data = struct.pack("<%dh" % len(samples), *samples)
    n = len(data)
    riff_size = 48 + n + (n & 1)
    out = bytearray()
    out += b"RIFF" + struct.pack("<I", riff_size) + b"WAVE"
    out += b"fmt " + struct.pack("<I", 16)
    out += struct.pack("<HHIIHH", 1, 1, 96000, 192000, 2, 16)
    out += b"fact" + struct.pack("<I", 4) + struct.pack("<I", 0)
    out += b"data" + struct.pack("<I", n)
    out += data
    if n & 1:
        out += b"\0"
    assert len(out) == 56 + n + (n & 1)
    return bytes(out)


def render_table(rows, duration, harmonic_n, volume_adjust, cwd):
    return wave_file_bytes(render_samples(rows, duration, harmonic_n, volume_adjust, cwd))


# ---------------------------------------------------------------------------
# Self-check with the worked examples of the rules
# ---------------------------------------------------------------------------

def _partial(freq, amp, phase=0.0, shape=None, peak=0, am=None, fm=None, va=1.0):
    p = VoiceParams()
    p.harmonic_count = 1
    p.frequencies = [freq]
    p.amplitudes = [amp]
    p.phases = [phase]
    p.shape = ABSENT if shape is None else SampleSource(shape)
    p.shape_peak = peak
    p.amplitude_modulation = ABSENT if am is None else SampleSource(am)
    p.frequency_modulation = ABSENT if fm is None else SampleSource(fm)
    p.volume_adjust = va
    return p


def self_check():
    def run(count, p, start=None):
        mix = list(start) if start is not None else [0] * count
        render_voice(mix, p)
        return mix

    assert run(6, _partial(1000.0, 10000.0)) == [0, 654, 1305, 1951, 2588, 3214]
    assert run(8, _partial(24000.0, 1000.0, shape=[1000, 2000, 3000, 4000], peak=4000)) \
        == [250, 500, 750, 1000] * 2
    assert run(4, _partial(192000.0, 1000.0, shape=[1, 2, 3, 4], peak=4)) \
        == [250, 1000, 1000, 1000]
    assert run(3, _partial(0.0, 1000.0, 0.5)) == [479] * 3
    assert run(2, _partial(0.0, 1000.0, PI / 2), [32000, -32000]) == [32767, -30999]
    assert run(2, _partial(0.0, 1000.0, PI / 2, va=-1.0), [32000, -32000]) == [31000, -32768]
    assert run(2, _partial(1000.0, 10000.0), [-3, 5])[0] == -2
    assert run(2, _partial(1000.0, 10000.0), [5, 5])[0] == 5
    assert run(8, _partial(0.0, 1000.0, PI / 2, am=[0, 32767, -32767, -32768])) \
        == [1000, 1000, 2000, 2000, 0, 0, 0, 0]
    assert run(10, _partial(24000.0, 1000.0, fm=[32767])) \
        == [0, 707, 1000, 707, 0, -706, -999, -706, 0, 707]
    # Saturating shaped contribution: 65534 becomes 32767.
    assert run(3, _partial(1000.0, 32767.0, shape=[32767], peak=32767, am=[32767])) \
        == [32767] * 3
    assert run(4, _partial(48000.0, 1000.0, shape=[-32768, 16384], peak=32768)) \
        == [-999, 500, -999, 500]
    # A period that is not positive leaves the samples alone.
    assert run(3, _partial(1000.0, 1000.0, PI / 2, fm=[-32767]), [-3, -3, -3]) == [-3] * 3
    assert number_from_text("") == 0.0 and number_from_text("abc") == 0.0
    assert number_from_text(".5") == 0.5 and number_from_text("12abc") == 12.0
    assert number_from_text("1.2.3") == 1.2 and number_from_text(" -1e3x") == -1000.0
    assert number_from_text("2e") == 2.0 and number_from_text("2e+") == 2.0
    assert plain_value("1.2.3") == 1.2 and plain_value(".") == 0.0
    assert sample_count_for(0.001) == 96 and sample_count_for(1.0) == 96000
    hdr = wave_file_bytes([0] * 96000)[:56]
    assert hdr.hex() == ("52494646" "30ee0200" "57415645" "666d7420" "10000000" "01000100"
                         "00770100" "00ee0200" "02001000" "66616374" "04000000" "00000000"
                         "64617461" "00ee0200")
    assert is_sine_name("SINE.WAV") and is_sine_name("Sine.wav2") and is_sine_name("Kludge1")
    assert not is_sine_name("sine")
    assert find_last_used_row([["x"], ["blank"], ["y"], ["blank"], ["BLANK"]]) == 3
    assert find_last_used_row([["blank "]]) == 1


if __name__ == "__main__":
    self_check()
    print("reference self-check passed")
