"""Reference renderer for brimsol-render, written from the rendering rules alone.

Every function below is a direct transcription of one rule of the renderer, in the
order in which the rule states its arithmetic.  Python floats are IEEE doubles and
math.sin is the C library's sin, so the samples computed here are bit-exact twins of
what the program must produce.  It uses the standard library only.

Entry points:
    render_table(rows, duration, harmonic_n, volume_adjust, cwd, settings=None)
        -> bytes of the wave file (settings: a Settings; None renders as the classic program)
    cell_accepted(column, text, cwd) -> bool
    read_table_csv(path) -> list of rows (each a list of 54 texts)
    parse_wave_file(data) -> (rate, format, samples) of a file this program writes

The sound settings beyond the table (rate, format, mix, dither, fades) follow these rules,
double precision throughout, the C library's cos and sin, pi = 3.141592653589793:
1. Rate R.  The sample count is trunc(duration x R + 0.5); a partial's base period is R / f.
   Everything else of the voice arithmetic is as at 96000 Hz, with R in place of 96000.
2. Fades.  Lin = trunc(fadeIn x R / 1000 + 0.5) and Lout likewise, each cut to the sample
   count when it is longer.  At index i, right after the AM step: if i < Lin,
   A = A x g(i / Lin); then with j = count - 1 - i, if j < Lout, A = A x g(j / Lout); where
   g(x) = 0.5 - 0.5 cos(pi x) (raised cosine) or g(x) = x (linear), x a double division.
3. Classic mix: the rounding and saturation into 16 bits after every partial.  Written as
   16-bit unchanged, as 24-bit each sample x 256, as float each sample / 32768.
4. Precise mix: a double accumulator per sample starts at 0; every contribution
   w = v x volumeAdjust is added in the classic order (rows, then partials, each sample),
   skipping a w that is not a number.  After the last row each sample is quantised once:
   16-bit: q = acc (+ d); 24-bit: q = acc x 256 (+ d); not a number gives 0; q is clamped to
   the format's range and rounded to the nearest integer, ties to even.  Float: acc / 32768,
   not a number gives 0, clamped to the largest finite float, rounded to float32 (nearest,
   ties to even); no dither.  Float samples may lie beyond +-1.0.
5. TPDF dither: d_i = (u(2i) + u(2i+1)) - 1, u(n) = (z(n) >> 11) x 2^-53, z(n) SplitMix64 at
   counter n from the seed.
6. Files: 16-bit is the 56-byte header at rate R, fact 0.  24-bit: a 40-byte "fmt " of
   WAVE_FORMAT_EXTENSIBLE with the PCM sub-format, "fact" holding the sample count, "data"
   with its pad byte when odd.  Float: an 18-byte "fmt " of WAVE_FORMAT_IEEE_FLOAT, "fact"
   holding the sample count, "data".  The RIFF size is the file's length less 8.
"""

import csv
import fractions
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

FORMAT_16 = "16-bit"
FORMAT_24 = "24-bit"
FORMAT_FLOAT = "32-bit float"
MIX_CLASSIC = "classic"
MIX_PRECISE = "precise"
DITHER_NONE = "none"
DITHER_TPDF = "TPDF"
SHAPE_COSINE = "raised cosine"
SHAPE_LINEAR = "linear"

PCM24_MIN = -8388608
PCM24_MAX = 8388607
FLOAT32_MAX = float.fromhex("0x1.fffffep+127")
MASK64 = (1 << 64) - 1


class Settings:
    """The sound settings beyond the table; the defaults render as the classic program."""

    def __init__(self, sample_rate=96000, sample_format=FORMAT_16, mix=MIX_CLASSIC,
                 dither=DITHER_NONE, dither_seed=1, fade_in_ms=0.0, fade_out_ms=0.0,
                 fade_shape=SHAPE_COSINE):
        self.sample_rate = sample_rate
        self.sample_format = sample_format
        self.mix = mix
        self.dither = dither
        self.dither_seed = dither_seed
        self.fade_in_ms = fade_in_ms
        self.fade_out_ms = fade_out_ms
        self.fade_shape = fade_shape

    def __repr__(self):
        return ("Settings(%d Hz, %s, %s mix, dither %s seed %d, fades %r/%r ms %s)" % (
            self.sample_rate, self.sample_format, self.mix, self.dither, self.dither_seed,
            self.fade_in_ms, self.fade_out_ms, self.fade_shape))


CLASSIC = Settings()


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

# The records of the sound settings that may stand before the header, by name in lower
# case, with the Settings attribute each one sets.
SETTING_RECORDS = {
    "sample rate (hz)": "sample_rate", "sample format": "sample_format", "mix": "mix",
    "dither": "dither", "dither seed": "dither_seed", "fade in (ms)": "fade_in_ms",
    "fade out (ms)": "fade_out_ms", "fade shape": "fade_shape",
}
SETTING_VALUES = {
    "sample_format": (FORMAT_16, FORMAT_24, FORMAT_FLOAT), "mix": (MIX_CLASSIC, MIX_PRECISE),
    "dither": (DITHER_NONE, DITHER_TPDF), "fade_shape": (SHAPE_COSINE, SHAPE_LINEAR),
}


def table_records(path):
    """All records of a table file (CSV, UTF-8, an optional byte order mark)."""
    with open(path, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-8")
    if text.startswith("\ufeff"):
        text = text[1:]
    return list(csv.reader(io.StringIO(text, newline=""), strict=True))


def leading_setting_records(records):
    """The sound setting records before the header: (count, {attribute: value text})."""
    found = {}
    n = 0
    while n < len(records) and records[n] and ascii_lower(records[n][0]) in SETTING_RECORDS:
        found[SETTING_RECORDS[ascii_lower(records[n][0])]] = records[n][1]
        n += 1
    return n, found


def settings_from_texts(texts, base=None):
    """A Settings from value texts by attribute (names and values in any ASCII case), over
    base (the defaults when None)."""
    st = Settings() if base is None else Settings(**vars(base))
    for attr, text in texts.items():
        if attr in SETTING_VALUES:
            matches = [v for v in SETTING_VALUES[attr] if ascii_lower(v) == ascii_lower(text)]
            if not matches:
                raise ValueError("%s: %r" % (attr, text))
            setattr(st, attr, matches[0])
        elif attr in ("sample_rate", "dither_seed"):
            setattr(st, attr, int(text))
        else:
            setattr(st, attr, float(text))
    return st


def read_table_settings(path):
    """The Settings that the table file's sound setting records give."""
    return settings_from_texts(leading_setting_records(table_records(path))[1])


def read_table_csv(path):
    """Rows 1, 2, ... of a table file, each padded to the 54 columns; the sound setting
    records before the header are skipped (read_table_settings reads them)."""
    records = table_records(path)
    records = records[leading_setting_records(records)[0]:]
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


def fade_gain(shape, x):
    if shape == SHAPE_LINEAR:
        return x
    return 0.5 - 0.5 * math.cos(PI * x)


def fade_length(ms, rate, count):
    n = trunc(ms * float(rate) / 1000.0 + 0.5)
    return min(max(n, 0), count)


def render_voice(mix, p, rate=SAMPLE_RATE, fades=None, precise=False):
    """Add one voice into mix in place: a list of ints (the classic mix) or, with precise,
    a list of float accumulators.  fades: None or (Lin, Lout, shape)."""
    L = len(mix)
    Ld = float(L)
    rate = float(rate)
    # An AM or FM source with no samples acts as an absent source.
    am = p.amplitude_modulation
    am_on = am.present and am.sample_count > 0
    fm = p.frequency_modulation
    fm_on = fm.present and fm.sample_count > 0
    shape = p.shape
    shape_on = shape.present
    peak = float(p.shape_peak)
    va = p.volume_adjust
    fade_in, fade_out, fade_shape = fades if fades is not None else (0, 0, SHAPE_COSINE)
    for k in range(p.harmonic_count):
        amplitude = p.amplitudes[k]
        if not amplitude > 0.0:
            continue
        X = ieee_div(rate, p.frequencies[k])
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
            # Fades, right after the amplitude.
            if i < fade_in:
                A = A * fade_gain(fade_shape, float(i) / float(fade_in))
            if L - 1 - i < fade_out:
                A = A * fade_gain(fade_shape, float(L - 1 - i) / float(fade_out))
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
            if precise:
                # One accumulator per sample; a contribution that is no number is skipped.
                w = v * va
                if not math.isnan(w):
                    mix[i] = mix[i] + w
                continue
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
# Precise mix: dither and the one rounding
# ---------------------------------------------------------------------------

def splitmix64(seed, n):
    """z(n): SplitMix64 at counter n from seed."""
    z = (seed + (n + 1) * 0x9E3779B97F4A7C15) & MASK64
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
    return z ^ (z >> 31)


def dither_uniform(seed, n):
    return float(splitmix64(seed, n) >> 11) * 2.0 ** -53


def tpdf(seed, i):
    return (dither_uniform(seed, 2 * i) + dither_uniform(seed, 2 * i + 1)) - 1.0


def quantise_integer(q, low, high):
    """Not a number gives 0; clamped to [low, high]; rounded to nearest, ties to even
    (Python's round of a float)."""
    if math.isnan(q):
        q = 0.0
    if q < low:
        q = float(low)
    elif q > high:
        q = float(high)
    return round(q)


def round_to_float32(x):
    """The float32 nearest to the finite double x, ties to even, as a double: computed from
    the exact value with fractions, not by the C library's conversion."""
    if x == 0.0:
        return x
    a = abs(x)
    exponent = math.frexp(a)[1] - 1          # a = 1.f x 2^exponent
    quantum_exp = max(exponent, -126) - 23   # 24 significant bits; subnormals below 2^-126
    quantum = fractions.Fraction(2) ** quantum_exp
    rounded = float(round(fractions.Fraction(a) / quantum) * quantum)  # round: ties to even
    return math.copysign(rounded, x)


def quantise_float(acc):
    q = acc / 32768.0
    if math.isnan(q):
        q = 0.0
    if q > FLOAT32_MAX:
        q = FLOAT32_MAX
    elif q < -FLOAT32_MAX:
        q = -FLOAT32_MAX
    return round_to_float32(q)


def output_samples(mix, settings):
    """The file's samples from the mix: ints in the format's units, or floats."""
    fmt = settings.sample_format
    if settings.mix == MIX_CLASSIC:
        if fmt == FORMAT_16:
            return list(mix)
        if fmt == FORMAT_24:
            return [m * 256 for m in mix]
        return [float(m) / 32768.0 for m in mix]
    dither = settings.dither == DITHER_TPDF and fmt != FORMAT_FLOAT
    seed = settings.dither_seed
    out = []
    for i, acc in enumerate(mix):
        d = tpdf(seed, i) if dither else 0.0
        if fmt == FORMAT_16:
            out.append(quantise_integer(acc + d if dither else acc, -32768, 32767))
        elif fmt == FORMAT_24:
            q = acc * 256.0
            out.append(quantise_integer(q + d if dither else q, PCM24_MIN, PCM24_MAX))
        else:
            out.append(quantise_float(acc))
    return out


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


def sample_count_for(duration, rate=SAMPLE_RATE):
    return trunc(duration * float(rate) + 0.5)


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


def render_samples(rows, duration, harmonic_n, volume_adjust, cwd, settings=None):
    """The file's samples: ints, or floats for the float format."""
    st = settings if settings is not None else CLASSIC
    rate = st.sample_rate
    count = sample_count_for(duration, rate)
    precise = st.mix == MIX_PRECISE
    mix = [0.0] * count if precise else [0] * count
    fades = None
    if st.fade_in_ms > 0.0 or st.fade_out_ms > 0.0:
        fades = (fade_length(st.fade_in_ms, rate, count),
                 fade_length(st.fade_out_ms, rate, count), st.fade_shape)
    last = find_last_used_row(rows)
    for r in range(1, last + 1):
        render_voice(mix, row_voice(rows[r - 1], harmonic_n, volume_adjust, cwd),
                     rate, fades, precise)
    return output_samples(mix, st)


# ---------------------------------------------------------------------------
# Wave file writer
# ---------------------------------------------------------------------------

PCM_GUID = bytes.fromhex("0100000000001000800000aa00389b71")
FLOAT_GUID = bytes.fromhex("0300000000001000800000aa00389b71")
HEADER_BYTES = {FORMAT_16: 56, FORMAT_24: 80, FORMAT_FLOAT: 58}
SAMPLE_BYTES = {FORMAT_16: 2, FORMAT_24: 3, FORMAT_FLOAT: 4}


def wave_file_bytes(samples, rate=96000, fmt=FORMAT_16):
    count = len(samples)
    if fmt == FORMAT_16:
        data = struct.pack("<%dh" % count, *samples)
        fmt_body = struct.pack("<HHIIHH", 1, 1, rate, 2 * rate, 2, 16)
        fact = 0
    elif fmt == FORMAT_24:
        data = b"".join(struct.pack("<i", s)[:3] for s in samples)
        fmt_body = struct.pack("<HHIIHHHHI", 0xFFFE, 1, rate, 3 * rate, 3, 24, 22, 24, 4)
        fmt_body += PCM_GUID
        fact = count
    else:
        data = struct.pack("<%df" % count, *samples)   # each sample is a float32 already
        fmt_body = struct.pack("<HHIIHHH", 3, 1, rate, 4 * rate, 4, 32, 0)
        fact = count
    n = len(data)
    body = b"WAVE"
    body += b"fmt " + struct.pack("<I", len(fmt_body)) + fmt_body
    body += b"fact" + struct.pack("<I", 4) + struct.pack("<I", fact)
    body += b"data" + struct.pack("<I", n) + data
    if n & 1:
        body += b"\0"
    out = b"RIFF" + struct.pack("<I", len(body)) + body
    assert len(out) == HEADER_BYTES[fmt] + n + (n & 1)
    return out


def parse_wave_file(data):
    """(rate, format, samples) of a mono file of one of the three formats, read by walking
    its chunks."""
    assert data[0:4] == b"RIFF" and data[8:12] == b"WAVE"
    pos = 12
    rate = fmt = None
    samples = None
    while pos + 8 <= len(data):
        cid = data[pos:pos + 4]
        size = u32(data, pos + 4)
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate, _, align, bits = struct.unpack_from("<HHIIHH", body, 0)
            if tag == 0xFFFE:
                tag = u16(body, 24)
            assert channels == 1
            fmt = {(1, 16): FORMAT_16, (1, 24): FORMAT_24, (3, 32): FORMAT_FLOAT}[(tag, bits)]
        elif cid == b"data":
            width = SAMPLE_BYTES[fmt]
            count = size // width
            if fmt == FORMAT_16:
                samples = list(struct.unpack_from("<%dh" % count, body, 0))
            elif fmt == FORMAT_24:
                samples = [int.from_bytes(body[3 * i:3 * i + 3], "little", signed=True)
                           for i in range(count)]
            else:
                samples = list(struct.unpack_from("<%df" % count, body, 0))
        pos += 8 + size + (size & 1)
    return rate, fmt, samples


def render_table(rows, duration, harmonic_n, volume_adjust, cwd, settings=None):
    st = settings if settings is not None else CLASSIC
    samples = render_samples(rows, duration, harmonic_n, volume_adjust, cwd, st)
    return wave_file_bytes(samples, st.sample_rate, st.sample_format)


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
    self_check_settings()


def self_check_settings():
    """Worked examples of the rate, fade, precise mix, dither and file rules."""
    import random
    # SplitMix64's published outputs.
    assert [splitmix64(0, n) for n in range(3)] == [
        0xE220A8397B1DCDAF, 0x6E789E6AA1B965F4, 0x06C45D188009454F]
    assert [splitmix64(1234567, n) for n in range(5)] == [
        6457827717110365317, 3203168211198807973, 9817491932198370423,
        4593380528125082431, 16408922859458223821]
    assert all(-1.0 < tpdf(7, i) < 1.0 for i in range(1000))
    # The one rounding: ties to even, clamps, not a number.
    assert [quantise_integer(q, -32768, 32767) for q in
            (0.5, 1.5, 2.5, -0.5, -1.5, -2.3, 40000.0, -1e300, math.nan, math.inf)] == \
        [0, 2, 2, 0, -2, -2, 32767, -32768, 0, 32767]
    # float32 rounding from the exact value agrees with the C library's conversion.
    rng = random.Random(5)
    for _ in range(20000):
        x = rng.uniform(-1, 1) * 2.0 ** rng.randint(-160, 127)
        assert round_to_float32(x) == struct.unpack("<f", struct.pack("<f", x))[0], x
    assert round_to_float32(1.0 + 2.0 ** -24) == 1.0
    assert round_to_float32(1.0 + 3 * 2.0 ** -24) == 1.0 + 2.0 ** -22
    assert quantise_float(1e300) == FLOAT32_MAX and quantise_float(-math.inf) == -FLOAT32_MAX
    assert quantise_float(math.nan) == 0.0 and quantise_float(65536.0) == 2.0
    # Rate and fades.
    assert sample_count_for(0.001, 44100) == 44 and sample_count_for(1000.0, 384000) == 384000000
    assert fade_length(10.0, 48000, 4800) == 480 and fade_length(1e6, 384000, 7) == 7
    assert fade_length(1.0, 44100, 100) == 44
    assert fade_gain(SHAPE_COSINE, 0.0) == 0.0 and fade_gain(SHAPE_COSINE, 1.0) == 1.0
    mix = [0] * 6
    render_voice(mix, _partial(0.0, 1000.0, PI / 2), 96000, (4, 0, SHAPE_LINEAR))
    assert mix == [0, 250, 500, 750, 1000, 1000]
    mix = [0] * 5
    render_voice(mix, _partial(0.0, 1000.0, PI / 2), 96000, (2, 2, SHAPE_COSINE))
    assert mix[0] == 0 and mix[-1] == 0 and mix[2] == 1000
    # The precise mix does not lift negative samples: -2.3 stays -2 (the classic mix gives -1).
    acc = [0.0]
    render_voice(acc, _partial(0.0, 2.3, -PI / 2), 96000, None, True)
    assert output_samples(acc, Settings(mix=MIX_PRECISE)) == [-2]
    classic = [0]
    render_voice(classic, _partial(0.0, 2.3, -PI / 2))
    assert classic == [-1]
    # At 48000 Hz a 12000 Hz partial has a period of 4 samples.
    mix = [0] * 8
    render_voice(mix, _partial(12000.0, 1000.0, shape=[1000, 2000, 3000, 4000], peak=4000),
                 48000)
    assert mix == [250, 500, 750, 1000] * 2
    # The three files.
    f16 = wave_file_bytes([1, -2], 44100, FORMAT_16)
    assert f16[:56].hex() == ("52494646" "34000000" "57415645" "666d7420" "10000000"
                              "01000100" "44ac0000" "88580100" "02001000" "66616374"
                              "04000000" "00000000" "64617461" "04000000")
    f24 = wave_file_bytes([PCM24_MIN, PCM24_MAX, 1], 48000, FORMAT_24)
    assert len(f24) == 80 + 9 + 1 and u32(f24, 4) == len(f24) - 8 and f24[-1] == 0
    assert f24[12:20] == b"fmt (\0\0\0" and u16(f24, 20) == 0xFFFE and u16(f24, 36) == 22
    assert f24[44:60] == PCM_GUID and f24[60:72] == b"fact\4\0\0\0\3\0\0\0"
    assert f24[80:89].hex() == "000080ffff7f010000"
    ff = wave_file_bytes([0.5, -3.5], 8000, FORMAT_FLOAT)
    assert len(ff) == 58 + 8 and u32(ff, 16) == 18 and u16(ff, 20) == 3 and u16(ff, 36) == 0
    assert ff[38:50] == b"fact\4\0\0\0\2\0\0\0"
    for data, rate, fmt in ((f16, 44100, FORMAT_16), (f24, 48000, FORMAT_24),
                            (ff, 8000, FORMAT_FLOAT)):
        assert parse_wave_file(data)[:2] == (rate, fmt)
    assert parse_wave_file(f24)[2] == [PCM24_MIN, PCM24_MAX, 1]
    assert parse_wave_file(ff)[2] == [0.5, -3.5]


if __name__ == "__main__":
    self_check()
    print("reference self-check passed")
