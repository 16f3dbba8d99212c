"""Shared helpers of the module's tests: running brimsol-render and reading its files."""

import os
import subprocess
import sys

import pytest

RENDER = os.environ.get("BRIMSOL_RENDER", "")
DIFFERENTIAL_DIR = os.environ.get("BRIMSOL_DIFFERENTIAL_DIR", "")
PROGRAM_PREFIX = "brimsol-render: "
WARNING_PREFIX = PROGRAM_PREFIX + "warning: "
HEADER_BYTES = 56  # RIFF, "fmt ", "fact" and the "data" chunk header of an output file

if DIFFERENTIAL_DIR:
    sys.path.insert(0, DIFFERENTIAL_DIR)


class Run:
    def __init__(self, proc, wave):
        self.returncode = proc.returncode
        self.stdout = proc.stdout.decode("utf-8", "surrogateescape")
        self.stderr = proc.stderr.decode("utf-8", "surrogateescape")
        self.wave = wave

    @property
    def data(self):
        return self.wave[HEADER_BYTES:]

    def warnings(self):
        return [line[len(WARNING_PREFIX):] for line in self.stderr.splitlines()
                if line.startswith(WARNING_PREFIX)]

    def error(self):
        lines = [line for line in self.stderr.splitlines()
                 if line.startswith(PROGRAM_PREFIX) and not line.startswith(WARNING_PREFIX)]
        return lines[0][len(PROGRAM_PREFIX):] if lines else None


def run_render(args, cwd, output="out.wav"):
    """Runs brimsol-render with `args` in `cwd`, writing `output` there; its file and words."""
    path = os.path.join(cwd, output)
    if os.path.exists(path):
        os.remove(path)
    proc = subprocess.run([RENDER] + list(args) + ["-o", output, "--quiet"], cwd=cwd,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    wave = None
    if proc.returncode == 0:
        with open(path, "rb") as f:
            wave = f.read()
    return Run(proc, wave)


@pytest.fixture(scope="session")
def render_program():
    if not RENDER or not os.access(RENDER, os.X_OK):
        pytest.skip("BRIMSOL_RENDER does not name brimsol-render")
    return RENDER
