#!/usr/bin/env python3
"""Checks docs/api.md against the public header: every function zemlo.h
declares has a table row in the reference ("| `Name` | ..."), and every
row names a function the header declares.

usage: check-api-docs.py [--header FILE] [--docs FILE]

Prints one line per missing or stray entry and exits 1 when there is any;
prints a one-line summary and exits 0 otherwise.
"""
import argparse
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DECLARATION = re.compile(r"^(?:unsigned )?int ([A-Za-z0-9_]+)\(", re.M)
ROW = re.compile(r"^\| `([A-Za-z0-9_]+)` \|", re.M)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--header", default=os.path.join(ROOT, "engine", "include", "zemlo.h"))
    parser.add_argument("--docs", default=os.path.join(ROOT, "docs", "api.md"))
    args = parser.parse_args()
    with open(args.header, encoding="utf-8") as f:
        declared = DECLARATION.findall(f.read())
    with open(args.docs, encoding="utf-8") as f:
        rows = ROW.findall(f.read())
    problems = [f"{name}: declared in zemlo.h, no entry in {os.path.basename(args.docs)}"
                for name in declared if name not in rows]
    problems += [f"{name}: documented, not declared in zemlo.h" for name in rows
                 if name not in declared]
    problems += [f"{name}: documented twice" for name in sorted(set(rows))
                 if rows.count(name) > 1]
    for p in problems:
        print(p)
    if problems or not declared:
        return 1
    print(f"api docs: all {len(declared)} public functions have an entry")
    return 0


if __name__ == "__main__":
    sys.exit(main())
