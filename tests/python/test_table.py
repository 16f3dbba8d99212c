"""Table: the programs' reader and writer, rows with named fields, every cell checked."""

import os
import random
import subprocess

import numpy as np
import pytest

import brimsol
from conftest import run_render

driver = pytest.importorskip("driver")
ref = driver.ref


def test_a_table_the_program_wrote_round_trips_to_the_same_bytes(render_program, tmp_path):
    (tmp_path / "template.csv").write_bytes(
        subprocess.run([render_program, "--template"], check=True, stdout=subprocess.PIPE).stdout)
    table = brimsol.Table.read(tmp_path / "template.csv")
    table.write(tmp_path / "again.csv")
    assert (tmp_path / "again.csv").read_bytes() == (tmp_path / "template.csv").read_bytes()


@pytest.mark.parametrize("seed", range(12))
def test_random_tables_read_as_the_reference_reads_them_and_write_back_unchanged(tmp_path, seed):
    rng = random.Random(seed)
    lib = driver.build_library(rng)
    kind, rows, header_len, argv = driver.random_table(rng, lib, seed)
    path = tmp_path / "table.csv"
    path.write_bytes(driver.table_csv(rng, rows, header_len))
    table = brimsol.Table.read(path)
    assert [list(row.cells) for row in table.rows] == ref.read_table_csv(str(path))
    table.write(tmp_path / "first.csv")
    first = (tmp_path / "first.csv").read_bytes()
    assert table.to_csv() == first
    brimsol.Table.read(tmp_path / "first.csv").write(tmp_path / "second.csv")
    assert (tmp_path / "second.csv").read_bytes() == first
    assert brimsol.Table.read(tmp_path / "second.csv") == table


def test_settings_are_attributes_and_are_written_as_records(tmp_path):
    table = brimsol.Table([brimsol.Row(frequency=440, volume=1000)], duration=2.5,
                          harmonic_n=3, volume_adjust=-0.5, play_wave_file=False)
    table.write(tmp_path / "t.csv")
    text = (tmp_path / "t.csv").read_text()
    assert text.startswith("Duration (in seconds),2.5\nMain Freq starts at harmonic N,3\n"
                           "Volume Adjust,-0.5\nPlay Wave File,no\nWave file name,")
    again = brimsol.Table.read(tmp_path / "t.csv")
    assert (again.duration, again.harmonic_n, again.volume_adjust, again.play_wave_file) == \
        (2.5, 3, -0.5, False)
    again.duration = "2s"
    assert again.duration == 2.0
    again.duration = None
    assert again.duration is None and "Duration" not in again.to_csv().decode()


@pytest.mark.parametrize("attribute,value,message", [
    ("duration", 0, "duration: Please enter a number between 0.001 and 1000."),
    ("duration", "abc", "duration: Please enter a number."),
    ("harmonic_n", 101, "harmonic_n: Please enter an integer between 1 and 100."),
    ("volume_adjust", float("inf"), "volume_adjust: Please enter a number."),
])
def test_a_bad_setting_is_refused_with_the_fields_message(attribute, value, message):
    table = brimsol.Table()
    with pytest.raises(ValueError) as raised:
        setattr(table, attribute, value)
    assert str(raised.value) == message


FREQUENCY_RULE = "Main Frequency takes a number from 0.00001 to below 50000 (Hz)"
VOLUME_RULE = "Main Volume takes a number from 0 to below 32767 (amplitude, full scale 32767)"
PHASE_RULE = "phase 2 takes a number from 0 to 6.283185307179586 (radians, 2 pi)"

BAD_CELLS = [
    ("a frequency of 50000", "frequency", 50000, '"50000"', FREQUENCY_RULE),
    ("a frequency below the lowest", "frequency", 0.000009, '"0.000009"', FREQUENCY_RULE),
    ("a frequency with a unit", "frequency", "440Hz", '"440Hz"', FREQUENCY_RULE),
    ("a volume of full scale", "volume", 32767, '"32767"', VOLUME_RULE),
    ("a negative volume", "volume", -5, '"-5"', VOLUME_RULE),
    ("a volume that is not a number", "volume", float("nan"), '"nan"', VOLUME_RULE),
    ("a volume in exponent form", "volume", "1e3", '"1e3"', VOLUME_RULE),
]


@pytest.mark.parametrize("name,field,value,shown,rule", BAD_CELLS,
                         ids=[c[0] for c in BAD_CELLS])
def test_a_bad_cell_raises_with_the_programs_rule(name, field, value, shown, rule):
    row = brimsol.Row(frequency=440, volume=1000)
    with pytest.raises(ValueError) as raised:
        setattr(row, field, value)
    header = "Main Frequency" if field == "frequency" else "Main Volume"
    assert str(raised.value) == 'column "%s": %s is not accepted. %s.' % (header, shown, rule)
    assert (row.frequency, row.volume) == (440.0, 1000.0)


def test_a_bad_phase_in_an_array_changes_nothing_and_names_the_column():
    row = brimsol.Row(frequency=440, volume=1000, phases=[1.0, 0.5])
    with pytest.raises(ValueError) as raised:
        row.phases = [1.0, 6.2832]
    assert str(raised.value) == 'column "phase 2": "6.2832" is not accepted. %s.' % PHASE_RULE
    assert list(row.phases[:2]) == [1.0, 0.5]


def test_from_rows_names_the_row_of_a_bad_cell():
    with pytest.raises(ValueError) as raised:
        brimsol.Table.from_rows([440, 60000], [[1000], [1000]])
    assert str(raised.value) == 'row 2, column "Main Frequency": "60000" is not accepted. %s.' \
        % FREQUENCY_RULE


def test_a_file_with_a_bad_cell_raises_brimsol_renders_message(render_program, tmp_path, monkeypatch):
    (tmp_path / "bad.csv").write_text("Wave file name,Main Volume,AM modulation,FM modulation,"
                                      "Main Frequency\nsine.wav,100,,,440\nsine.wav,100,,,abc\n")
    expected = run_render(["bad.csv"], str(tmp_path))
    assert expected.returncode == 2
    monkeypatch.chdir(tmp_path)
    with pytest.raises(ValueError) as raised:
        brimsol.Table.read("bad.csv")
    assert str(raised.value) == expected.error()
    with pytest.raises(FileNotFoundError):
        brimsol.Table.read("missing.csv")


def test_from_rows_keeps_every_number_exactly_and_renders_as_its_file(render_program, tmp_path):
    rng = np.random.default_rng(5)
    frequency = rng.uniform(0.00001, 20000, 6)
    frequency[0] = 1e-5
    amplitudes = rng.uniform(0, 3000, (6, 25))
    amplitudes[:, 10:] = 0
    phases = rng.uniform(0, 2 * np.pi, (6, 25))
    table = brimsol.Table.from_rows(frequency, amplitudes, phases, duration=0.05)
    for row, f, a, p in zip(table.rows, frequency, amplitudes, phases):
        assert row.frequency == f
        assert np.array_equal(row.amplitudes, a) and np.array_equal(row.phases, p)
        assert row.volume == a[0]
    table.write(tmp_path / "t.csv")
    expected = run_render(["t.csv"], str(tmp_path))
    assert brimsol.render(table).tobytes() == expected.data


def test_a_new_row_is_a_silent_sine_voice():
    row = brimsol.Row()
    assert row.cells == ("sine.wav",) + ("",) * 53
    assert row.frequency == 0.0 and not row.amplitudes.any()


def test_rows_have_named_fields_and_cells_by_header():
    row = brimsol.Row(shape="shape.wav", frequency=261.63, amplitudes=[4000, 1500, 0, 300],
                      am="am.wav")
    assert row.shape == "shape.wav" and row.am == "am.wav" and row.fm == ""
    assert row["Main Volume"] == "4000" and row["harmonic 2"] == "1500"
    assert row["harmonic 3"] == "" and row[brimsol.HEADERS.index("harmonic 4")] == "300"
    assert row.amplitudes.shape == (25,) and row.amplitudes.dtype == np.float64
    with pytest.raises(ValueError):
        row.amplitudes[1] = 5  # a copy, read-only, so that the change is not lost silently
    row["harmonic 3"] = "12.5"
    assert row.amplitudes[2] == 12.5


def test_writing_into_another_folder_keeps_the_names_naming_the_same_files(tmp_path):
    (tmp_path / "waves").mkdir()
    (tmp_path / "out").mkdir()
    table = brimsol.Table([brimsol.Row(shape="waves/shape.wav", frequency=100, volume=10)],
                          folder=tmp_path)
    table.write(tmp_path / "out" / "t.csv")
    assert table.rows[0].shape == "../waves/shape.wav"
    assert table.folder == str(tmp_path / "out")
    assert brimsol.Table.read(tmp_path / "out" / "t.csv").rows[0].shape == "../waves/shape.wav"


def test_a_failed_write_leaves_the_old_file_and_raises_the_programs_message(tmp_path):
    (tmp_path / "t.csv").write_text("old")
    (tmp_path / "link.csv").hardlink_to(tmp_path / "t.csv")
    with pytest.raises(OSError) as raised:
        brimsol.Table([brimsol.Row(frequency=1, volume=1)]).write(tmp_path / "t.csv")
    assert str(raised.value).startswith("Cannot write file %s: " % (tmp_path / "t.csv"))
    assert (tmp_path / "t.csv").read_text() == "old"
    with pytest.raises(OSError):
        brimsol.Table().write(tmp_path / "no such folder" / "t.csv")


def test_cells_that_are_not_utf8_keep_their_bytes(tmp_path):
    data = b"Wave file name,Main Volume\n" + b"caf\xe9.wav,100\n"
    (tmp_path / "t.csv").write_bytes(data)
    table = brimsol.Table.read(tmp_path / "t.csv")
    table.write(tmp_path / "again.csv")
    assert b"caf\xe9.wav,100," in (tmp_path / "again.csv").read_bytes()
