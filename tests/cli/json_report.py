#!/usr/bin/env python3
"""brimsol-render's JSON reports, read by Python's json: --report --json after a render and
on a file alone carries every key of the text report with the same values, --check --json
the keys of the text check, and names of any bytes come back through surrogateescape.

Usage: json_report.py BRIMSOL_RENDER
"""
import json
import os
import subprocess
import sys
import tempfile

RENDER = os.path.abspath(sys.argv[1])
HEADER = "Wave file name,Main Volume,AM modulation,FM modulation,Main Frequency\n"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args, cwd):
    """The program's run; the arguments are texts whose bytes are their surrogateescape."""
    argv = [RENDER.encode()] + [a.encode("utf-8", "surrogateescape") for a in args]
    return subprocess.run(argv, cwd=cwd, capture_output=True)


def text_keys(text):
    keys = {}
    for line in text.decode().splitlines():
        key, _, value = line.partition(": ")
        keys[key] = value
    return keys


def number(text):
    return None if text == "-inf" else float(text)


def compare_with_text(report, text, where):
    """Every key of the text report, with its value, in the JSON object."""
    keys = text_keys(text)
    peaks = sorted(k for k in keys if k.startswith("spectral_peak_"))
    for key, value in keys.items():
        if key in peaks:
            continue
        expected = int(value) if key in ("samples", "sample_rate", "clamped_samples") else (
            None if value in ("-inf", "nan") else float(value))
        check(key in report and report[key] == expected and type(report[key]) is type(expected),
              f"{where}: {key} is {report.get(key)!r}, the text says {value}")
    check(len(report.get("spectral_peaks", [])) == len(peaks),
          f"{where}: {len(report.get('spectral_peaks', []))} peaks against {len(peaks)}")
    for k, peak in enumerate(report.get("spectral_peaks", []), start=1):
        hz, _, db, _ = keys[f"spectral_peak_{k}"].split(" ")
        check(peak == {"frequency_hz": float(hz), "level_dbfs": number(db)},
              f"{where}: peak {k} is {peak!r}, the text says {keys[f'spectral_peak_{k}']}")
    check(len(peaks) > 0, f"{where}: no spectral peaks in the text report")
    check(len(keys) >= 8, f"{where}: the text report has only {sorted(keys)}")


with tempfile.TemporaryDirectory() as folder:
    # A name with a control character and a byte that is no UTF-8.
    odd = b"t\x01\"\\\xff.csv"
    with open(os.path.join(os.fsencode(folder), odd), "w") as f:
        f.write("Duration (in seconds),0.1\n" + HEADER + "sine.wav,10000,am.wav,,440\n"
                "sine.wav,20000,,,660\n")
    odd_name = odd.decode("utf-8", "surrogateescape")  # the program's rule for such bytes

    text = run([odd_name, "-o", "text.wav", "--report", "-q"], folder)
    check(text.returncode == 0, f"text report exits {text.returncode}: {text.stderr!r}")
    rendered = run([odd_name, "-o", "json.wav", "--report", "--json", "-q"], folder)
    check(rendered.returncode == 0, f"JSON report exits {rendered.returncode}")
    report = json.loads(rendered.stdout)
    compare_with_text(report, text.stdout, "after a render")
    check(report["table"] == odd_name and report["table"].encode("utf-8", "surrogateescape") == odd,
          f"the table's name is {report['table']!r}")
    check(report["output"] == "json.wav" and report["written"] is True,
          f"output {report['output']!r}, written {report['written']!r}")
    check(len(report["warnings"]) == 1, f"warnings: {report['warnings']!r}")
    warning = report["warnings"][0]
    check(warning["kind"] == "source" and warning["row"] == 1 and warning["file"] == "am.wav"
          and warning["table"] == odd_name and "cannot read" in warning["message"],
          f"the warning is {warning!r}")
    check(warning["message"].encode() in rendered.stderr,
          "the JSON warning's words are those on standard error")

    alone = run(["--report", "json.wav", "--json"], folder)
    check(alone.returncode == 0, f"--report FILE --json exits {alone.returncode}")
    alone_report = json.loads(alone.stdout)
    compare_with_text(alone_report, text.stdout, "a file alone")
    check(alone_report["table"] is None and alone_report["output"] == "json.wav",
          f"a file alone names {alone_report['table']!r}, {alone_report['output']!r}")

    text_check = run([odd_name, "--check", "-d", "0.25"], folder)
    json_check = run([odd_name, "--check", "-d", "0.25", "--json", "--strict"], folder)
    check(json_check.returncode == 3, f"--check --strict with a warning exits {json_check.returncode}")
    checked = json.loads(json_check.stdout)
    for key, value in text_keys(text_check.stdout).items():
        if key == "warnings":
            check(len(checked["warnings"]) == int(value), f"check: {len(checked['warnings'])} warnings")
        else:
            check(checked.get(key) == float(value), f"check: {key} {checked.get(key)!r} against {value}")
    check(checked["samples"] == 24000 and checked["written"] is False and checked["output"] is None,
          f"check: {checked!r}")
    names = sorted(os.listdir(os.fsencode(folder)))
    check(names == sorted([odd, b"text.wav", b"json.wav"]), f"files: {names!r}")

    strict = run([odd_name, "-o", "strict.wav", "--report", "--json", "--strict"], folder)
    check(strict.returncode == 3, f"--strict --report --json exits {strict.returncode}")
    refused = json.loads(strict.stdout)
    check(refused["written"] is False and len(refused["warnings"]) == 1 and "samples" not in refused,
          f"a refused render's report: {refused!r}")
    check(not os.path.exists(os.path.join(folder, "strict.wav")), "--strict left strict.wav")

for failure in failures:
    print("FAIL:", failure)
if not failures:
    print("the JSON reports parse and say what the text reports say")
sys.exit(1 if failures else 0)
