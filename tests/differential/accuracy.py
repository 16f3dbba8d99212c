#!/usr/bin/env python3
"""Accuracy of the precise mix and the fades, measured from the files against the ideal
computed here in its own code (math.sin of the tone's own phase, not the renderer's cycle
arithmetic).

    python3 accuracy.py                        # the reference renderer's files
    python3 accuracy.py --binary brimsol-render --options
                                               # brimsol-render's files, once it takes the
                                               # --sample-rate, --format, --mix, --dither,
                                               # --fade-in/--fade-out options

Checks, each on its own file:
- a -6 dBFS 997 Hz sine at 48 kHz, precise and undithered: SNR >= 91 dB at 16-bit, 138 dB
  at 24-bit, 150 dB as float; every sample within 0.501 LSB of the ideal (for float the
  LSB is the unit in the last place at the tone's peak);
- the same with TPDF dither: every sample within 1.501 LSB;
- the same table in the classic mix, 16-bit at 96 kHz: byte for byte the classic file;
- a 1 kHz, 100 ms tone with 10 ms raised-cosine fades starts and ends on 0, and its spectrum
  500 Hz from the carrier matches the raised-cosine window's within 0.5 dB.
"""

import argparse
import cmath
import math
import os
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference as ref  # noqa: E402

RATE = 48000
FREQUENCY = 997.0
AMPLITUDE = 32767.0 * 10.0 ** (-6.0 / 20.0)      # -6 dBFS
AMPLITUDE_TEXT = "%.4f" % AMPLITUDE


def tone_row(volume_text, frequency_text):
    row = [""] * ref.COLUMN_COUNT
    row[ref.COL_WAVE_FILE] = "sine.wav"
    row[ref.COL_MAIN_VOLUME] = volume_text
    row[ref.COL_MAIN_FREQUENCY] = frequency_text
    return row


class Renderer:
    """Renders a one-row table to file bytes, with the reference or with brimsol-render."""

    def __init__(self, binary):
        self.binary = binary

    def render(self, row, duration, settings):
        if self.binary is None:
            return ref.render_table([row], duration, 1, 1.0, ".", settings)
        with tempfile.TemporaryDirectory(prefix="brimsol-accuracy-") as d:
            table = os.path.join(d, "table.csv")
            with open(table, "w", encoding="utf-8", newline="") as f:
                f.write(",".join(ref.HEADERS) + "\n" + ",".join(row) + "\n")
            fmt = {ref.FORMAT_16: "16", ref.FORMAT_24: "24", ref.FORMAT_FLOAT: "float"}
            argv = [self.binary, table, "-o", os.path.join(d, "out.wav"), "--quiet",
                    "--duration", repr(duration),
                    "--sample-rate", str(settings.sample_rate),
                    "--format", fmt[settings.sample_format], "--mix", settings.mix,
                    "--dither", settings.dither.lower(),
                    "--dither-seed", str(settings.dither_seed),
                    "--fade-in", repr(settings.fade_in_ms),
                    "--fade-out", repr(settings.fade_out_ms),
                    "--fade-shape",
                    "cosine" if settings.fade_shape == ref.SHAPE_COSINE else "linear"]
            subprocess.run(argv, check=True)
            with open(os.path.join(d, "out.wav"), "rb") as f:
                return f.read()


def ideal_tone(count, rate, amplitude, frequency, gains=None):
    """The ideal samples in 16-bit units: amplitude x sin(2 pi f i / R), windowed."""
    out = []
    for i in range(count):
        x = amplitude * math.sin(2.0 * math.pi * frequency * i / rate)
        out.append(x if gains is None else x * gains[i])
    return out


def to_units(fmt):
    """Factor from 16-bit units to the format's own LSB units."""
    return {ref.FORMAT_16: 1.0, ref.FORMAT_24: 256.0, ref.FORMAT_FLOAT: 1.0 / 32768.0}[fmt]


def float32_ulp(x):
    a = abs(x)
    if a < 2.0 ** -126:
        return 2.0 ** -149
    return 2.0 ** (math.frexp(a)[1] - 1 - 23)


def measure(samples, ideal, fmt):
    """SNR in dB and the largest error in LSB. A float file's LSB is the unit in the last
    place at the tone's peak: near the zero crossings its samples are finer still, and the
    ideal's own rounding (about 1e-16 of full scale) would be many of their units."""
    k = to_units(fmt)
    lsb = 1.0
    if fmt == ref.FORMAT_FLOAT:
        lsb = float32_ulp(max(abs(x * k) for x in ideal))
    signal = 0.0
    noise = 0.0
    worst = 0.0
    for s, x in zip(samples, ideal):
        target = x * k
        e = s - target
        signal += target * target
        noise += e * e
        worst = max(worst, abs(e) / lsb)
    snr = math.inf if noise == 0.0 else 10.0 * math.log10(signal / noise)
    return snr, worst


def dft(samples, frequency, rate):
    return sum(s * cmath.exp(-2j * math.pi * frequency * i / rate)
               for i, s in enumerate(samples))


def window_spectrum(f, length, rise):
    """The Fourier transform of the raised-cosine (Tukey) window of `length` seconds with
    rises of `rise` seconds: a rectangle of length - rise convolved with the half-sine pulse
    that is the rise's derivative, so W(f) = (length - rise) sinc(f (length - rise))
    x cos(pi f rise) / (1 - (2 f rise)^2) x e^(-j pi f length)."""
    flat = length - rise
    x = f * flat
    sinc = 1.0 if x == 0.0 else math.sin(math.pi * x) / (math.pi * x)
    d = 1.0 - (2.0 * f * rise) ** 2
    pulse = math.pi / 4.0 if abs(d) < 1e-12 else math.cos(math.pi * f * rise) / d
    return flat * sinc * pulse * cmath.exp(-1j * math.pi * f * length)


def windowed_sine_spectrum(f, f0, amplitude, length, rise, rate):
    """The spectrum of amplitude x w(t) x sin(2 pi f0 t), as a DFT of its samples at `rate`
    sees it (aliases neglected)."""
    return rate * amplitude / 2j * (window_spectrum(f - f0, length, rise) -
                                    window_spectrum(f + f0, length, rise))


class Report:
    def __init__(self):
        self.failures = 0

    def check(self, ok, text):
        print(("ok   " if ok else "FAIL ") + text, flush=True)
        if not ok:
            self.failures += 1


def check_precise_sine(renderer, report):
    row = tone_row(AMPLITUDE_TEXT, "997")
    count = ref.sample_count_for(1.0, RATE)
    ideal = ideal_tone(count, RATE, float(AMPLITUDE_TEXT), FREQUENCY)
    cases = [(ref.FORMAT_16, ref.DITHER_NONE, 91.0, 0.501),
             (ref.FORMAT_24, ref.DITHER_NONE, 138.0, 0.501),
             (ref.FORMAT_FLOAT, ref.DITHER_NONE, 150.0, 0.501),
             (ref.FORMAT_16, ref.DITHER_TPDF, None, 1.501),
             (ref.FORMAT_24, ref.DITHER_TPDF, None, 1.501)]
    for fmt, dither, min_snr, max_error in cases:
        settings = ref.Settings(sample_rate=RATE, sample_format=fmt, mix=ref.MIX_PRECISE,
                                dither=dither, dither_seed=12345)
        rate, got_fmt, samples = ref.parse_wave_file(renderer.render(row, 1.0, settings))
        assert (rate, got_fmt, len(samples)) == (RATE, fmt, count)
        snr, worst = measure(samples, ideal, fmt)
        unit = "LSB (ulp at the peak)" if fmt == ref.FORMAT_FLOAT else "LSB"
        text = "precise %s, dither %s: SNR %.2f dB, largest error %.4f %s" % (
            fmt, dither, snr, worst, unit)
        ok = worst <= max_error and (min_snr is None or snr >= min_snr)
        report.check(ok, text + (" (needs >= %.0f dB, <= %.3f)" % (min_snr, max_error)
                                 if min_snr is not None else " (needs <= %.3f)" % max_error))
    # The classic mix of the same tone, for comparison: its rounding lifts negative samples.
    settings = ref.Settings(sample_rate=RATE)
    _, _, classic = ref.parse_wave_file(renderer.render(row, 1.0, settings))
    snr, worst = measure(classic, ideal, ref.FORMAT_16)
    print("     classic 16-bit at 48 kHz for comparison: SNR %.2f dB, largest error %.4f LSB"
          % (snr, worst))
    # The classic defaults give the classic file, byte for byte.
    plain = renderer.render(row, 0.25, ref.Settings())
    report.check(plain == ref.render_table([row], 0.25, 1, 1.0, "."),
                 "the classic mix at the defaults is the classic file byte for byte")


def check_fades(renderer, report):
    row = tone_row(AMPLITUDE_TEXT, "1000")
    duration, fade_ms = 0.1, 10.0
    settings = ref.Settings(sample_rate=RATE, sample_format=ref.FORMAT_FLOAT,
                            mix=ref.MIX_PRECISE, fade_in_ms=fade_ms, fade_out_ms=fade_ms)
    rate, fmt, samples = ref.parse_wave_file(renderer.render(row, duration, settings))
    count = len(samples)
    report.check(samples[0] == 0.0 and samples[-1] == 0.0,
                 "a 100 ms tone with 10 ms raised-cosine fades starts on %r and ends on %r"
                 % (samples[0], samples[-1]))
    # 16-bit too, classic and precise: the first and the last sample are 0.
    for mix in (ref.MIX_CLASSIC, ref.MIX_PRECISE):
        st = ref.Settings(sample_rate=RATE, mix=mix, fade_in_ms=fade_ms, fade_out_ms=fade_ms)
        _, _, s16 = ref.parse_wave_file(renderer.render(row, duration, st))
        report.check(s16[0] == 0 and s16[-1] == 0,
                     "16-bit, %s mix: starts on %d and ends on %d" % (mix, s16[0], s16[-1]))
    # The window in seconds: sample 0 to sample count - 1, rising over Lin samples.
    rise_samples = ref.fade_length(fade_ms, RATE, count)
    length = (count - 1) / rate
    rise = rise_samples / rate
    amplitude = float(AMPLITUDE_TEXT) / 32768.0
    for offset in (-500.0, 500.0):
        f = 1000.0 + offset
        measured = abs(dft(samples, f, rate))
        analytic = abs(windowed_sine_spectrum(f, 1000.0, amplitude, length, rise, rate))
        diff = 20.0 * math.log10(measured / analytic)
        peak = abs(dft(samples, 1000.0, rate))
        report.check(abs(diff) <= 0.5,
                     "spectrum at %g Hz: %.2f dB below the carrier, the raised-cosine "
                     "window's %.2f dB: %+.3f dB" % (
                         f, 20.0 * math.log10(peak / measured),
                         20.0 * math.log10(peak / analytic), diff))


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", help="measure brimsol-render's files instead of the reference's")
    args = ap.parse_args()
    renderer = Renderer(os.path.abspath(args.binary) if args.binary else None)
    report = Report()
    check_precise_sine(renderer, report)
    check_fades(renderer, report)
    if report.failures:
        print("%d check(s) failed" % report.failures)
        return 1
    print("all accuracy checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
