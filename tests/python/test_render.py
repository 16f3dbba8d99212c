"""render() against brimsol-render: the same samples as its data chunk, the same warnings."""

import os
import random
import warnings

import numpy as np
import pytest

import brimsol
from conftest import run_render

driver = pytest.importorskip("driver")
ref = driver.ref

RANDOM_TABLES = 48
SEED = 0xB517


def keywords_of(argv):
    """brimsol-render's options as render()'s keywords, the texts as given."""
    names = {"--duration": "duration", "--harmonic-n": "harmonic_n",
             "--volume-adjust": "volume_adjust"}
    return {names[argv[i]]: argv[i + 1] for i in range(0, len(argv), 2)}


def option_warning_as_keyword(message):
    for option, keyword in (("--duration", "duration"), ("--harmonic-n", "harmonic_n"),
                            ("--volume-adjust", "volume_adjust")):
        if message.startswith(option + ": "):
            return keyword + message[len(option):]
    return message


@pytest.fixture(scope="module")
def differential_tables(tmp_path_factory):
    """The differential driver's random tables and its catalogue, each in a folder of its own
    with the driver's wave files: (folder, kind, options)."""
    workdir = tmp_path_factory.mktemp("differential")
    rng = random.Random(SEED)
    lib = driver.build_library(rng)
    cases = []

    def add(kind, rows, header_len, argv, every_optional):
        d = os.path.join(workdir, "t%02d" % len(cases))
        os.makedirs(d)
        files = dict(lib)
        for name in driver.OPTIONAL_FILES:
            if every_optional or rng.random() < 0.4:
                files[name] = driver.optional_file(rng, name)
        driver.write_files(d, files)
        with open(os.path.join(d, "table.csv"), "wb") as f:
            f.write(driver.table_csv(rng, rows, header_len))
        cases.append((d, kind, argv))

    for index in range(RANDOM_TABLES):
        kind, rows, header_len, argv = driver.random_table(rng, lib, index)
        add(kind, rows, header_len, argv, False)
    for kind, rows, argv in driver.catalogue_tables(rng, lib):
        add(kind, rows, ref.COLUMN_COUNT, argv, True)
    return cases


@pytest.mark.parametrize("index", range(RANDOM_TABLES + 4),
                         ids=lambda i: "differential table %d" % i)
def test_a_render_is_the_data_chunk_of_brimsol_renders_file(render_program, differential_tables,
                                                              index, monkeypatch):
    folder, kind, argv = differential_tables[index]
    expected = run_render(["table.csv"] + argv, folder)
    assert expected.returncode == 0, expected.stderr
    # "blank" and "sine.wav" rows are opened by their bare names, from the current folder.
    monkeypatch.chdir(folder)
    table = brimsol.Table.read("table.csv")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        samples = brimsol.render(table, **keywords_of(argv))
    assert samples.dtype == np.int16
    assert samples.tobytes() == expected.data, "%s table, options %r" % (kind, argv)
    assert [str(w.message) for w in caught] == [option_warning_as_keyword(m)
                                                for m in expected.warnings()]
    assert all(w.category is brimsol.BrimsolWarning for w in caught)


@pytest.fixture(scope="module")
def setting_folder(tmp_path_factory):
    """A table of a sine voice, a shaped voice with AM and one with FM, with settings records,
    and the table without them."""
    d = tmp_path_factory.mktemp("settings")
    rng = random.Random(7)
    lib = driver.build_library(rng)
    driver.write_files(str(d), lib)
    rows = [["sine.wav", "3000", "", "", "440", "1200", "800"] + [""] * 24 + ["1.5", "0.25"],
            ["shape_a.wav", "2500", "mod_a.wav", "", "261.63", "900"],
            ["sine.wav", "2000", "", "mod_ramp.wav", "97.5", "", "700", "300"]]
    body = ",".join(ref.HEADERS) + "\n" + "\n".join(
        ",".join(r + [""] * (ref.COLUMN_COUNT - len(r))) for r in rows) + "\n"
    (d / "plain.csv").write_text(body)
    (d / "stored.csv").write_text("Duration (in seconds),0.0625\nMain Freq starts at harmonic N,"
                                  "3\nVolume Adjust,-0.75\nPlay Wave File,no\n" + body)
    return d


SETTING_CASES = [
    ("defaults", {}),
    ("a duration as a number", {"--duration": 0.03125}),
    ("a duration as text with a unit", {"--duration": "0.05s"}),
    ("a duration in exponent form", {"--duration": "2.5e-2"}),
    ("the shortest duration", {"--duration": 0.001}),
    ("a duration of an odd sample count", {"--duration": 0.0123456789}),
    ("a harmonic number of 2", {"--harmonic-n": 2, "--duration": 0.02}),
    ("the highest harmonic number", {"--harmonic-n": 100, "--duration": 0.02}),
    ("a harmonic number with a fraction as text", {"--harmonic-n": "7.7", "--duration": 0.02}),
    ("a negative volume adjustment", {"--volume-adjust": -1, "--duration": 0.02}),
    ("a volume adjustment of 0", {"--volume-adjust": 0, "--duration": 0.02}),
    ("a volume adjustment that clamps", {"--volume-adjust": 1e300, "--duration": 0.02}),
    ("a volume adjustment followed by text", {"--volume-adjust": "0.7x", "--duration": 0.02}),
    ("a tiny volume adjustment", {"--volume-adjust": 1e-300, "--duration": 0.02}),
    ("every setting", {"--duration": 0.04, "--harmonic-n": 4, "--volume-adjust": 0.37}),
]


@pytest.mark.parametrize("table_file", ["plain.csv", "stored.csv"])
@pytest.mark.parametrize("name,options", SETTING_CASES, ids=[c[0] for c in SETTING_CASES])
def test_every_setting_renders_as_brimsol_render_renders_it(render_program, setting_folder,
                                                             table_file, name, options):
    argv = [table_file]
    for option, value in options.items():
        argv += [option, value if isinstance(value, str) else repr(value)]
    expected = run_render(argv, str(setting_folder))
    assert expected.returncode == 0, expected.stderr
    keywords = {option[2:].replace("-", "_"): value for option, value in options.items()}
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        samples = brimsol.render(brimsol.Table.read(setting_folder / table_file), **keywords)
    assert samples.tobytes() == expected.data
    assert [str(w.message) for w in caught] == [option_warning_as_keyword(m)
                                                for m in expected.warnings()]


BAD_SETTINGS = [
    ("--duration", "0"), ("--duration", "1001"), ("--duration", "abc"), ("--duration", ""),
    ("--harmonic-n", "0"), ("--harmonic-n", "101"), ("--harmonic-n", "x"),
    ("--volume-adjust", "nan"), ("--volume-adjust", "-"),
]


@pytest.mark.parametrize("option,text", BAD_SETTINGS)
def test_a_bad_setting_raises_with_brimsol_renders_message(render_program, setting_folder,
                                                           option, text):
    expected = run_render(["plain.csv", option, text], str(setting_folder))
    assert expected.returncode == 2
    keyword = option[2:].replace("-", "_")
    with pytest.raises(ValueError) as raised:
        brimsol.render(brimsol.Table.read(setting_folder / "plain.csv"), **{keyword: text})
    assert str(raised.value) == option_warning_as_keyword(expected.error())


def test_a_bad_setting_record_raises_with_brimsol_renders_message(render_program, tmp_path, monkeypatch):
    (tmp_path / "t.csv").write_text("Volume Adjust,loud\nWave file name,Main Volume\n"
                                    "sine.wav,100\n")
    expected = run_render(["t.csv"], str(tmp_path))
    assert expected.returncode == 2
    monkeypatch.chdir(tmp_path)
    with pytest.raises(ValueError) as raised:
        brimsol.render(brimsol.Table.read("t.csv"))
    assert str(raised.value) == expected.error()
    # A keyword replaces the record, so the record is never read.
    assert len(brimsol.render(brimsol.Table.read("t.csv"), volume_adjust=1, duration=0.01)) == 960


def test_numbers_and_texts_of_a_setting_render_alike(setting_folder):
    table = brimsol.Table.read(setting_folder / "plain.csv")
    assert np.array_equal(brimsol.render(table, duration=0.02, harmonic_n=3),
                          brimsol.render(table, duration="0.02", harmonic_n="3"))
    with pytest.raises(TypeError):
        brimsol.render(table, harmonic_n=2.0)


def test_relative_names_resolve_against_the_tables_folder_or_the_folder_given(
        render_program, setting_folder, tmp_path, monkeypatch):
    expected = run_render(["plain.csv", "-d", "0.02"], str(setting_folder))
    monkeypatch.chdir(tmp_path)
    table = brimsol.Table.read(setting_folder / "plain.csv")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert brimsol.render(table, duration=0.02).tobytes() == expected.data
    # From a table built in memory the names resolve against folder=, else the current one.
    built = brimsol.Table(table.rows)
    with pytest.warns(brimsol.BrimsolWarning, match="cannot read"):
        brimsol.render(built, duration=0.02)
    assert brimsol.render(built, duration=0.02, folder=setting_folder).tobytes() == expected.data


def test_strict_raises_the_warnings_instead(setting_folder):
    table = brimsol.Table.read(setting_folder / "plain.csv")
    table.rows[1].am = "missing.wav"
    with pytest.raises(brimsol.BrimsolWarning, match='column "AM modulation": cannot read '
                                                     '"missing.wav"'):
        brimsol.render(table, duration=0.01, strict=True)
    with pytest.raises(brimsol.BrimsolWarning, match="is read as 0.7"):
        brimsol.render(brimsol.Table.read(setting_folder / "plain.csv"), duration=0.01,
                       volume_adjust="0.7x", strict=True)


@pytest.mark.parametrize("table_file", ["plain.csv", "stored.csv"])
def test_a_long_render_on_the_jobs_pool_is_the_data_chunk_too(render_program, setting_folder,
                                                               table_file, tmp_path,
                                                               monkeypatch):
    # Long enough to be shared out among the job's render threads.
    expected = run_render([table_file, "-d", "60", "--harmonic-n", "2"], str(setting_folder))
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    samples = brimsol.render(brimsol.Table.read(setting_folder / table_file), duration=60,
                             harmonic_n=2)
    assert samples.tobytes() == expected.data
    assert os.listdir(tmp_path) == []


def test_progress_is_reported_from_zero_to_one(setting_folder):
    for duration in (3, 100):  # into memory, and on the job's pool
        seen = []
        brimsol.render(brimsol.Table.read(setting_folder / "plain.csv"), duration=duration,
                       progress=seen.append)
        assert seen and seen[-1] == 1.0
        assert seen == sorted(seen) and 0.0 <= seen[0] < 1.0
