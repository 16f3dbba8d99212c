"""A render releases the interpreter, stops at Ctrl+C and leaves nothing running."""

import json
import os
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import brimsol

# A table that takes seconds to render: 16 voices of 25 partials each.
HEAVY = "brimsol.Table.from_rows(np.full(16, 110.0), np.full((16, 25), 100.0))"

INTERRUPTED = r"""
import gc, json, os, signal, threading, time
import numpy as np
import brimsol

def resident():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")

table = %s
brimsol.render(table, duration=2)  # the job's pool of render threads is made, and stays
threads, memory = len(os.listdir("/proc/self/task")), resident()
sent = []

def press_ctrl_c():
    sent.append(time.monotonic())
    os.kill(os.getpid(), signal.SIGINT)

timer = threading.Timer(%r, press_ctrl_c)
timer.start()
try:
    brimsol.render(table, duration=%r)
    outcome = "finished"
except KeyboardInterrupt:
    outcome = "interrupted"
stopped = time.monotonic()
timer.join()
gc.collect()
print(json.dumps({"outcome": outcome, "latency": stopped - sent[0],
                  "threads": len(os.listdir("/proc/self/task")) - threads,
                  "memory": resident() - memory}))
"""


@pytest.mark.parametrize("after", [0.05, 0.5])
def test_ctrl_c_stops_a_long_render_within_a_tenth_of_a_second(after, tmp_path):
    proc = subprocess.run([sys.executable, "-c", INTERRUPTED % (HEAVY, after, 600.0)],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120,
                          env=dict(os.environ, TMPDIR=str(tmp_path)))
    assert proc.returncode == 0, proc.stderr.decode()
    result = json.loads(proc.stdout)
    assert result["outcome"] == "interrupted"
    assert result["latency"] < 0.1
    # The render's threads have ended or gone back to the pool, its 115 MB of samples and its
    # scratch file are gone.
    assert result["threads"] == 0
    assert result["memory"] < 16 << 20
    assert os.listdir(tmp_path) == []


def test_an_exception_from_progress_stops_the_render_and_goes_on():
    table = eval(HEAVY)
    calls = []

    def progress(fraction):
        calls.append(fraction)
        if len(calls) == 3:
            raise RuntimeError("enough")
    start = time.monotonic()
    with pytest.raises(RuntimeError, match="enough"):
        brimsol.render(table, duration=600, progress=progress)
    assert time.monotonic() - start < 5
    assert len(calls) == 3


def test_another_python_thread_runs_while_a_render_runs():
    table = eval(HEAVY)
    counted = [0]
    stop = threading.Event()

    def count():
        while not stop.is_set():
            counted[0] += 1
    counter = threading.Thread(target=count)
    counter.start()
    try:
        time.sleep(0.1)
        before, start = counted[0], time.monotonic()
        time.sleep(0.2)
        alone = (counted[0] - before) / (time.monotonic() - start)
        before, start = counted[0], time.monotonic()
        brimsol.render(table, duration=10)
        during = (counted[0] - before) / (time.monotonic() - start)
    finally:
        stop.set()
        counter.join()
    # Holding the interpreter for the whole render would leave the counter at a standstill.
    assert during > 0.1 * alone


def test_renders_from_several_threads_at_once_give_the_samples_of_one_at_a_time():
    tables = [brimsol.Table.from_rows([f], [[3000, 1000, 500] + [100] * 22])
              for f in (110.0, 220.5, 97.25, 440.0)]
    # Long enough for the job's pool, which the threads then take turns on.
    alone = [brimsol.render(t, duration=20) for t in tables]
    together = [None] * len(tables)

    def render(index):
        together[index] = brimsol.render(tables[index], duration=20)
    threads = [threading.Thread(target=render, args=(i,)) for i in range(len(tables))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert all(np.array_equal(a, b) for a, b in zip(alone, together))
