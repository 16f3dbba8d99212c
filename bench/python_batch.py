#!/usr/bin/python3
"""Times 1000 small tables rendered in one Python process against 1000 runs of brimsol-render.

Makes COUNT small random tables (1 to 4 sine voices of 1 to 6 partials, 0.05 to 0.5 s each)
as table files in a scratch folder, then, interleaved REPEATS times, the fastest of each:

- python (files): one /usr/bin/python3 process that imports brimsol, reads every table,
  renders it and writes its wave file with write_wave, as a stimulus script would;
- python (arrays): the same process shape, rendering into arrays and writing nothing;
- brimsol-render: one run per table, started from this script, each writing its file.

Whole processes are timed, interpreter start and imports included. Every file of the first
kind must equal brimsol-render's byte for byte.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_batch.py --render build/cli/brimsol-render
        [--count 1000] [--repeats 3] [--folder DIR]
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

PYTHON = "/usr/bin/python3"

BATCH = r"""
import os, sys
import brimsol
folder, write = sys.argv[1], sys.argv[2] == "files"
for name in sorted(os.listdir(folder)):
    if name.endswith(".csv"):
        samples = brimsol.render(brimsol.Table.read(os.path.join(folder, name)))
        if write:
            brimsol.write_wave(os.path.join(folder, name[:-4] + ".py.wav"), samples)
"""


def make_tables(folder, count, rng):
    import brimsol
    import numpy as np
    for index in range(count):
        voices = rng.randint(1, 4)
        partials = rng.randint(1, 6)
        amplitudes = np.zeros((voices, partials))
        for v in range(voices):
            amplitudes[v] = [round(rng.uniform(100, 6000 / partials), 2) for _ in range(partials)]
        frequency = [round(rng.uniform(60, 2000), 3) for _ in range(voices)]
        table = brimsol.Table.from_rows(frequency, amplitudes,
                                        duration=round(rng.uniform(0.05, 0.5), 3))
        table.write(os.path.join(folder, "t%04d.csv" % index))


def timed(command, env=None):
    start = time.perf_counter()
    subprocess.run(command, check=True, env=env)
    return time.perf_counter() - start


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--render", required=True, type=os.path.abspath,
                    help="path of brimsol-render")
    ap.add_argument("--count", type=int, default=1000)
    ap.add_argument("--repeats", type=int, default=3)
    ap.add_argument("--folder", help="scratch folder (default: a new one in TMPDIR)")
    args = ap.parse_args()
    folder = args.folder or tempfile.mkdtemp(prefix="brimsol-python-batch.")
    make_tables(folder, args.count, random.Random(1000))
    names = sorted(n for n in os.listdir(folder) if n.endswith(".csv"))

    def cli_runs():
        for name in names:
            subprocess.run([args.render, name, "-o", name[:-4] + ".cli.wav", "--quiet"],
                           cwd=folder, check=True)

    best = {"python (files)": float("inf"), "python (arrays)": float("inf"),
            "brimsol-render": float("inf")}
    for _ in range(args.repeats):
        best["python (files)"] = min(best["python (files)"],
                                     timed([PYTHON, "-c", BATCH, folder, "files"]))
        best["python (arrays)"] = min(best["python (arrays)"],
                                      timed([PYTHON, "-c", BATCH, folder, "arrays"]))
        start = time.perf_counter()
        cli_runs()
        best["brimsol-render"] = min(best["brimsol-render"], time.perf_counter() - start)

    for name in names:
        with open(os.path.join(folder, name[:-4] + ".py.wav"), "rb") as f:
            mine = f.read()
        with open(os.path.join(folder, name[:-4] + ".cli.wav"), "rb") as f:
            theirs = f.read()
        if mine != theirs:
            sys.exit("%s: the files differ" % name)
    print("%d tables in %s, fastest of %d interleaved" % (len(names), folder, args.repeats))
    for label, seconds in best.items():
        print("  %-16s %7.3f s  %6.2f ms per table" % (label, seconds,
                                                       1000 * seconds / len(names)))
    cli = best["brimsol-render"]
    print("  brimsol-render / python (files):  %.1f x" % (cli / best["python (files)"]))
    print("  brimsol-render / python (arrays): %.1f x" % (cli / best["python (arrays)"]))
    print("  every file the same bytes")


if __name__ == "__main__":
    main()
