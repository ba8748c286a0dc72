#!/usr/bin/env python3
"""Checks what describes the public header against it:
- docs/api.md has a table row for every function zemlo.h declares
  ("| `Name` | ..."), and every row names a function the header declares;
- every constant zemlo.h defines (#define ZEMLO_...) is tied to the
  engine's own value: named in a static_assert of engine/api/*.cpp.

usage: check-api-docs.py [--header FILE] [--docs FILE] [--constants FILE ...]

(The README's count of the functions is checked by check-front-door.py.)

Prints one line per problem and exits 1 when there is any; prints a
one-line summary and exits 0 otherwise.
"""
import argparse
import glob
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DECLARATION = re.compile(r"^(?:unsigned )?int ([A-Za-z0-9_]+)\(", re.M)
ROW = re.compile(r"^\| `([A-Za-z0-9_]+)` \|", re.M)
CONSTANT = re.compile(r"^#define (ZEMLO_[A-Z0-9_]+)", re.M)
STATIC_ASSERT = re.compile(r"static_assert\((.*?)\);", re.S)
GUARD = "ZEMLO_H"


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--header", default=os.path.join(ROOT, "engine", "include", "zemlo.h"))
    parser.add_argument("--docs", default=os.path.join(ROOT, "docs", "api.md"))
    parser.add_argument("--constants", nargs="*",
                        default=sorted(glob.glob(os.path.join(ROOT, "engine", "api", "*.cpp"))))
    args = parser.parse_args()
    header = read(args.header)
    declared = DECLARATION.findall(header)
    rows = ROW.findall(read(args.docs))
    problems = [f"{name}: declared in zemlo.h, no entry in {os.path.basename(args.docs)}"
                for name in declared if name not in rows]
    problems += [f"{name}: documented, not declared in zemlo.h" for name in rows
                 if name not in declared]
    problems += [f"{name}: documented twice" for name in sorted(set(rows))
                 if rows.count(name) > 1]

    tied = "\n".join(m for path in args.constants for m in STATIC_ASSERT.findall(read(path)))
    constants = [c for c in CONSTANT.findall(header) if c != GUARD]
    problems += [f"{name}: defined in zemlo.h, in no static_assert of engine/api"
                 for name in constants if not re.search(r"\b" + name + r"\b", tied)]

    for p in problems:
        print(p)
    if problems or not declared:
        return 1
    print(f"api docs: all {len(declared)} public functions have an entry,"
          f" all {len(constants)} constants are tied")
    return 0


if __name__ == "__main__":
    sys.exit(main())
