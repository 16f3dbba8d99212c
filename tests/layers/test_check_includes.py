#!/usr/bin/env python3
"""The include check on small fixture trees: each forbidden include is reported, allowed
ones are not."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-includes.py"

# (case, file in the fixture tree, its include line, reported?)
CASES = [
    ("the renderer including the wave library", "render/src/A.cpp", '#include "wave/RiffWaveFile.h"', True),
    ("the wave library including the job", "wave/src/A.cpp", '#include "job/MakeWaveJob.h"', True),
    ("the table including the player", "table/src/A.cpp", '#include "audio/WavePlayer.h"', True),
    ("the job including the dialog", "job/src/A.cpp", '#include "ui/CBrimsolDlg.h"', True),
    ("the engine including Qt", "table/src/A.cpp", "#include <QString>", True),
    ("the engine including SDL", "sources/src/A.cpp", "#include <SDL.h>", True),
    ("a climb out of the folder", "render/src/A.cpp", '#include "../../wave/include/wave/WaveTypes.h"', True),
    ("the command line including the dialog", "cli/main.cpp", '#include "ui/CBrimsolDlg.h"', True),
    ("the job including the table", "job/src/A.cpp", '#include "table/ToneTable.h"', False),
    ("the dialog including Qt", "ui/A.cpp", "#include <QWidget>", False),
    ("the player including SDL", "audio/src/A.cpp", "#include <SDL.h>", False),
    ("a private header of the same folder", "render/src/A.cpp", '#include "SineMix.h"', False),
    ("the designs including the job", "design/src/A.cpp", '#include "job/MakeWaveJob.h"', True),
    ("the designs including Qt", "design/src/A.cpp", "#include <QString>", True),
    ("the designs including the table", "design/src/A.cpp", '#include "table/ToneTable.h"', False),
    ("the command line including the designs", "cli/A.cpp", '#include "design/PhaseScheme.h"', False),
]


def run(root):
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


def main():
    failures = 0
    for case, file, line, reported in CASES:
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            path = root / file
            path.parent.mkdir(parents=True)
            path.write_text(f"{line}\nint x;\n")
            result = run(root)
            if (result.returncode != 0) != reported or (reported and file not in result.stdout):
                failures += 1
                print(f"FAIL: {case}: exit {result.returncode}\n{result.stdout}")
            else:
                print(f"ok: {case}")
    if failures:
        print(f"{failures} case(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
