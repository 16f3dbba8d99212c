#!/usr/bin/env python3
"""Fails when a source file includes against the direction of the rooms.

The engine rooms depend only downwards:
    job -> table, sources, render, wave, files
    document (the table file as a document) -> job, table, files
    table -> render, files      sources -> render, wave
    render, wave and files depend on nothing of the project
    analysis (measuring sounds) -> table, render
    design (phase schemes, harmonic series, units) -> table, render
audio (playback) depends on wave; the front ends cli/ and ui/ may use any room but not each
other. No engine room includes Qt, SDL or CLI11, and no file includes by "../".

Usage: check-includes.py [ROOT]   (ROOT defaults to the project folder)
"""
import pathlib
import re
import sys

ALLOWED = {
    "wave": {"wave"},
    "render": {"render"},
    "files": {"files"},
    "sources": {"sources", "render", "wave"},
    "table": {"table", "render", "files"},
    "job": {"job", "table", "sources", "render", "wave", "files"},
    "document": {"document", "job", "table", "files"},
    "analysis": {"analysis", "table", "render"},
    "design": {"design", "table", "render"},
    "audio": {"audio", "wave"},
    "cli": {"cli", "document", "job", "table", "sources", "render", "wave", "files", "audio",
            "analysis", "design"},
    "ui": {"ui", "document", "job", "table", "sources", "render", "wave", "files", "audio",
           "analysis", "design"},
}
ENGINE = {"wave", "render", "files", "sources", "table", "job", "document", "analysis", "design"}
ROOMS = set(ALLOWED)
FOREIGN = re.compile(r"^(Q[A-Za-z]*|Qt[A-Za-z]*/.*|SDL[^>]*|SDL2/.*|CLI/.*)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def check(root):
    problems = []
    for room in sorted(ROOMS):
        folder = root / room
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in {".h", ".hpp", ".cpp", ".cc"}:
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quote, name = match.groups()
                where = f"{path.relative_to(root)}:{number}"
                if name.startswith("../") or "/../" in name:
                    problems.append(f'{where}: "{name}" climbs out of its folder')
                    continue
                first = name.split("/", 1)[0]
                if "/" in name and first in ROOMS and first not in ALLOWED[room]:
                    problems.append(f"{where}: {room}/ must not include {name}")
                if room in ENGINE and quote == "<" and FOREIGN.match(name):
                    problems.append(f"{where}: the engine room {room}/ must not include <{name}>")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    problems = check(root.resolve())
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the direction of the rooms")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
