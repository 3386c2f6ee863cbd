#!/usr/bin/env python3
"""font_letters.py OUT SOURCE_DIR: writes to OUT every letter the page may draw, for cutting
the font down to them (fontTools' subsetter, src/web/CMakeLists.txt).

The letters are not kept by hand: they are every character of the string literals in the
game's C++ sources (labels, numbers' formats, messages) and of every translation catalogue
(*.po) of the source tree, and a safe range besides (printable ASCII, Latin-1, Latin
Extended-A, the common punctuation), so that a new label, a new language or another font
needs no change here.
"""
import os
import pathlib
import re
import sys

SAFE = [(0x20, 0x7E), (0xA0, 0x17F), (0x2010, 0x2027), (0x2030, 0x203A), (0x20AC, 0x20AC),
        (0x2212, 0x2212)]
LITERAL = re.compile(r'(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')
SKIPPED = {"build", ".git", "node_modules"}


def sources(root, suffixes):
    # The skipped folders are never entered: a build folder may hold anything (a whole
    # system's root for a cross build, with its /proc).
    found = []
    for folder, folders, files in os.walk(root):
        folders[:] = [f for f in folders if f not in SKIPPED]
        found.extend(pathlib.Path(folder) / f for f in files if pathlib.Path(f).suffix in suffixes)
    yield from sorted(found)


def main():
    out, root = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    letters = set()
    for first, last in SAFE:
        letters.update(chr(c) for c in range(first, last + 1))
    for path in sources(root / "src", {".cpp", ".h"}):
        for line in path.read_text(encoding="utf-8").splitlines():
            if line.lstrip().startswith("#include"):
                continue
            for literal in LITERAL.findall(line):
                letters.update(literal)
    for path in sources(root, {".po"}):
        letters.update(path.read_text(encoding="utf-8"))
    letters = sorted(c for c in letters if c.isprintable() or c == " ")
    text = "".join(letters)
    if not out.exists() or out.read_text(encoding="utf-8") != text:
        out.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
