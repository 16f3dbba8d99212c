"""write_wave and report: the programs' wave files and brimsol-render --report."""

import subprocess

import numpy as np
import pytest

import brimsol
from conftest import run_render

CHORD = ("Wave file name,Main Volume,AM modulation,FM modulation,Main Frequency,harmonic 2\n"
         "sine.wav,9000,,,440,3000\nsine.wav,6000,,,659.25,1000\n")


@pytest.fixture
def chord(render_program, tmp_path):
    (tmp_path / "chord.csv").write_text(CHORD)
    return tmp_path, run_render(["chord.csv", "-d", "0.25"], str(tmp_path))


def test_the_module_is_the_programs_version(render_program):
    version = subprocess.run([render_program, "--version"], stdout=subprocess.PIPE, check=True)
    assert version.stdout.decode().split()[-1] == brimsol.__version__


def test_write_wave_writes_the_programs_file_byte_for_byte(chord):
    folder, expected = chord
    samples = brimsol.render(brimsol.Table.read(folder / "chord.csv"), duration=0.25)
    brimsol.write_wave(folder / "mine.wav", samples)
    assert (folder / "mine.wav").read_bytes() == expected.wave
    for name in ("16-bit", "16", "16-BIT"):  # the forms the programs take
        brimsol.write_wave(folder / "named.wav", samples, format=name)
        assert (folder / "named.wav").read_bytes() == expected.wave


@pytest.mark.parametrize("count", [0, 1, 2, 4095, 96001])
def test_the_header_holds_the_rate_and_the_sizes(tmp_path, count):
    samples = (np.arange(count) % 65536 - 32768).astype(np.int16)
    brimsol.write_wave(tmp_path / "w.wav", samples, sample_rate=44100)
    data = (tmp_path / "w.wav").read_bytes()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE"
    assert int.from_bytes(data[24:28], "little") == 44100
    assert int.from_bytes(data[28:32], "little") == 88200
    assert int.from_bytes(data[4:8], "little") == 48 + 2 * count
    # The programs' finished files hold a fact value of 0, whatever the sample count.
    assert data[36:40] == b"fact" and int.from_bytes(data[44:48], "little") == 0
    assert data[48:52] == b"data" and int.from_bytes(data[52:56], "little") == 2 * count
    assert data[56:] == samples.astype("<i2").tobytes()


@pytest.mark.parametrize("samples,format,error", [
    (np.zeros(4, np.float32), None, TypeError),
    (np.zeros(4, np.int32), None, TypeError),
    (np.zeros(4, np.int32), "16-bit", TypeError),
    (np.zeros(4, np.int16), "pcm16", ValueError),
    (np.zeros((2, 2), np.int16), None, ValueError),
])
def test_samples_are_never_converted_to_fit_a_format(tmp_path, samples, format, error):
    with pytest.raises(error):
        brimsol.write_wave(tmp_path / "w.wav", samples, format=format)
    assert not (tmp_path / "w.wav").exists()


def test_a_failed_write_keeps_the_old_file(tmp_path):
    (tmp_path / "w.wav").write_bytes(b"old")
    (tmp_path / "other.wav").hardlink_to(tmp_path / "w.wav")
    with pytest.raises(OSError, match="Cannot write file"):
        brimsol.write_wave(tmp_path / "w.wav", np.zeros(10, np.int16))
    assert (tmp_path / "w.wav").read_bytes() == b"old"
    brimsol.write_wave(tmp_path / "w.wav", np.zeros(10, np.int16), replace_linked=True)
    assert (tmp_path / "other.wav").read_bytes() == b"old"
    assert len((tmp_path / "w.wav").read_bytes()) == 76


def parse_report(text):
    result = {}
    for line in text.splitlines():
        key, _, value = line.partition(": ")
        if key.startswith("spectral_peak_"):
            frequency, _, level = value.partition(" Hz ")
            result[key] = (float(frequency), float(level.split()[0]))
        elif key in ("peak_dbfs", "rms_dbfs", "crest_db", "loudness_lufs"):
            result[key] = float(value)
        else:
            result[key] = int(value)
    return result


def comparable(report):
    """The report with a crest factor of nan (silence) as a text, so that reports compare."""
    return {key: "nan" if value != value else value for key, value in report.items()}


@pytest.mark.parametrize("volume_adjust", [1, 4, 0])
def test_report_gives_the_keys_of_brimsol_render_report(render_program, tmp_path, volume_adjust):
    (tmp_path / "chord.csv").write_text(CHORD)
    expected = run_render(["chord.csv", "-d", "0.25", "--report", "--volume-adjust",
                           str(volume_adjust)], str(tmp_path))
    assert expected.returncode == 0, expected.stderr
    samples = brimsol.render(brimsol.Table.read(tmp_path / "chord.csv"), duration=0.25,
                             volume_adjust=volume_adjust)
    assert comparable(brimsol.report(samples)) == comparable(parse_report(expected.stdout))
    assert brimsol.report(samples)["samples"] == 24000
