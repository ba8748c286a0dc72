#!/usr/bin/env python3
"""Checks that the public functions have one front door: every function
engine/include/zemlo.h declares is defined in engine/api/ and nowhere else
in the engine, and the README's count of public functions ("N functions")
is the header's.

usage: check-front-door.py [--root DIR]

Prints one line per misplaced or missing definition and per wrong count and
exits 1 when there is any; prints a one-line summary and exits 0 otherwise.
"""
import argparse
import os
import re
import sys

# A declaration at the start of a line: a return type, then the name and "(".
DECLARATION = re.compile(
    r"^(?!typedef\b|struct\b|enum\b|extern\b|static\b|return\b)"
    r"[A-Za-z_][\w \*]*?[\s\*]([A-Z][A-Za-z0-9_]*)\(", re.M)
README_COUNT = re.compile(r"`engine/include/zemlo.h` is the whole interface: (\d+) functions")


def declared_functions(header):
    with open(header, encoding="utf-8") as f:
        text = f.read()
    names = []
    for m in DECLARATION.finditer(text):
        end = text.find(";", m.end())
        if end >= 0 and "{" not in text[m.end():end]:
            names.append(m.group(1))
    return names


def definitions(engine, names):
    """{name: [files that define it]} over every .cpp file of the engine."""
    found = {name: [] for name in names}
    pattern = re.compile(r"^[A-Za-z_][\w \*]*?[\s\*](%s)\(([^;{]*)\)\s*\{" % "|".join(names),
                         re.M)
    for dirpath, _, files in os.walk(engine):
        for name in sorted(files):
            if not name.endswith(".cpp"):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for m in pattern.finditer(f.read()):
                    found[m.group(1)].append(os.path.relpath(path, os.path.dirname(engine)))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    engine = os.path.join(root, "engine")
    names = declared_functions(os.path.join(engine, "include", "zemlo.h"))
    problems = []
    for name, files in definitions(engine, names).items():
        outside = [f for f in files if not f.startswith("engine/api/")]
        if outside:
            problems.append("%s: defined outside engine/api (%s)" % (name, ", ".join(outside)))
        elif not files:
            problems.append("%s: declared in zemlo.h, defined nowhere in engine/api" % name)
        elif len(files) > 1:
            problems.append("%s: defined more than once (%s)" % (name, ", ".join(files)))
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        m = README_COUNT.search(f.read())
    if not m:
        problems.append("README.md: no count of the public functions found")
    elif int(m.group(1)) != len(names):
        problems.append("README.md: says %s functions, zemlo.h declares %d"
                        % (m.group(1), len(names)))
    for p in problems:
        print(p)
    if problems or not names:
        return 1
    print("front door: all %d public functions are defined in engine/api; the README counts %d"
          % (len(names), len(names)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
