#!/usr/bin/env python3
"""Times brimsol-render against brimsol_straightforward on tables it has not seen.

Every folder under ROOT that holds a table.csv (the folders that
tests/differential/driver.py --keep leaves, one random table and its wave files each) is
rendered for SECONDS by both programs with the default settings, in the folder itself, the
fastest of REPEATS interleaved runs each. The two files must hold the same samples. Prints each
table's times and ratio, the geometric mean of the ratios, the totals and the slowest tables.
With --baseline, an earlier brimsol-render is timed too, interleaved with the others, and
the geometric means of both are printed.

    python3 bench/sweep.py --render build/cli/brimsol-render \\
        --straightforward build/bench/brimsol_straightforward ROOT [--seconds 4] [--repeats 3]
        [--baseline OLD/brimsol-render]
"""

import argparse
import math
import os
import subprocess
import sys
import time


def timed(command, cwd):
    start = time.perf_counter()
    proc = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start, proc.returncode


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("root")
    ap.add_argument("--render", required=True, help="path of brimsol-render")
    ap.add_argument("--straightforward", required=True, help="path of brimsol_straightforward")
    ap.add_argument("--seconds", default="4")
    ap.add_argument("--repeats", type=int, default=3)
    ap.add_argument("--baseline", help="an earlier brimsol-render to time beside it")
    args = ap.parse_args()
    render = os.path.abspath(args.render)
    plain = os.path.abspath(args.straightforward)
    baseline = os.path.abspath(args.baseline) if args.baseline else None

    folders = sorted(os.path.join(args.root, d) for d in os.listdir(args.root)
                     if os.path.isfile(os.path.join(args.root, d, "table.csv")))
    rows = []
    for folder in folders:
        ours = theirs = before = math.inf
        for _ in range(args.repeats):  # interleaved, so that a burst of load hits all alike
            t, status = timed([render, "-q", "table.csv", "-o", "sweep_render.wav",
                               "-d", args.seconds], folder)
            if status != 0:
                break
            ours = min(ours, t)
            t, status = timed([plain, "table.csv", "sweep_plain.wav", args.seconds], folder)
            theirs = min(theirs, t)
            if baseline:
                t, _ = timed([baseline, "-q", "table.csv", "-o", "sweep_baseline.wav",
                              "-d", args.seconds], folder)
                before = min(before, t)
        if status != 0:
            print("%s: exit status %d, skipped" % (os.path.basename(folder), status))
            continue
        with open(os.path.join(folder, "sweep_render.wav"), "rb") as a, \
                open(os.path.join(folder, "sweep_plain.wav"), "rb") as b:
            # The headers differ (the program's has more chunks): compare the samples.
            ours_bytes, theirs_bytes = a.read(), b.read()
            count = len(theirs_bytes) - 44
            same = count >= 0 and ours_bytes[-count or len(ours_bytes):] == theirs_bytes[44:]
        if not same:
            print("%s: the files differ" % os.path.basename(folder))
            return 1
        rows.append((os.path.basename(folder), theirs, ours, before))
        print("%s  straightforward %8.1f ms  brimsol-render %8.1f ms  %6.2f x%s" %
              (rows[-1][0], 1e3 * theirs, 1e3 * ours, theirs / ours,
               "  (baseline %.1f ms, %.2f x)" % (1e3 * before, theirs / before)
               if baseline else ""))
        sys.stdout.flush()
    if not rows:
        print("no tables under " + args.root)
        return 1
    mean = math.exp(sum(math.log(t / o) for _, t, o, _ in rows) / len(rows))
    print("\n%d tables, %s s each, same samples: geometric mean %.2f x; totals %.2f s "
          "(straightforward) and %.2f s (brimsol-render)" %
          (len(rows), args.seconds, mean, sum(r[1] for r in rows), sum(r[2] for r in rows)))
    if baseline:
        old = math.exp(sum(math.log(t / b) for _, t, _, b in rows) / len(rows))
        print("baseline: geometric mean %.2f x, total %.2f s" % (old, sum(r[3] for r in rows)))
    print("slowest: " + ", ".join("%s %.2f x" % (r[0], r[1] / r[2])
                                  for r in sorted(rows, key=lambda r: r[1] / r[2])[:5]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
