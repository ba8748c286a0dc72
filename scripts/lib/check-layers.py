#!/usr/bin/env python3
"""Checks that every engine folder includes only from its own layer and the
layers below it, in the order engine/layers.txt gives (bottom first), and
from another folder only the headers engine/headers.txt lists for it (the
rest of a folder's headers are private to the folder).

usage: check-layers.py [--root DIR]

Prints one line per include that points up a layer or reaches a private
header and exits 1 when there is any; prints a one-line summary and exits 0
otherwise. engine/include, the public header, stands outside the order and
may be included from anywhere.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".cpp", ".h")


def read_layers(engine):
    with open(os.path.join(engine, "layers.txt"), encoding="utf-8") as f:
        return [line.strip() for line in f if re.match(r"^[a-z]", line)]


def read_public_headers(engine):
    """{folder: set of headers other folders may include}."""
    public = {}
    with open(os.path.join(engine, "headers.txt"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^([a-z]+):(.*)$", line)
            if m:
                public[m.group(1)] = set(m.group(2).split())
    return public


def layer_of(path, engine, layers):
    """The layer a path under engine/ belongs to, or None."""
    rel = os.path.relpath(path, engine)
    top = rel.split(os.sep)[0]
    return top if top in layers else None


def resolve(include, source_dir, engine):
    """The file an include names: beside the source first, then from engine/."""
    for base in (source_dir, engine):
        candidate = os.path.normpath(os.path.join(base, include))
        if os.path.exists(candidate):
            return candidate
    return os.path.normpath(os.path.join(source_dir, include))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    args = parser.parse_args()
    engine = os.path.abspath(os.path.join(args.root, "engine"))
    layers = read_layers(engine)
    rank = {name: i for i, name in enumerate(layers)}
    public = read_public_headers(engine)
    unlisted = [name for name in layers if name not in public]
    if unlisted:
        print("layer check: engine/headers.txt has no line for %s" % ", ".join(unlisted))
        return 1

    problems, files = [], 0
    for folder in layers:
        for dirpath, _, names in os.walk(os.path.join(engine, folder)):
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                files += 1
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        included = resolve(m.group(1), dirpath, engine)
                        target = layer_of(included, engine, layers)
                        where = "%s:%d: %s (layer %s) includes %s" % (
                            os.path.relpath(path, args.root), number, name, folder, m.group(1))
                        if target is None or target == folder:
                            continue
                        if rank[target] > rank[folder]:
                            problems.append("%s from the higher layer %s" % (where, target))
                        elif os.path.basename(included) not in public[target]:
                            problems.append("%s, a header private to %s (engine/headers.txt)"
                                            % (where, target))
    for p in problems:
        print(p)
    if problems:
        print("layer check: %d include(s) point up a layer or reach a private header "
              "(order: %s)" % (len(problems), " < ".join(layers)))
        return 1
    print("layer check: %d files in %d layers, no include points up or reaches a private "
          "header (%s)" % (files, len(layers), " < ".join(layers)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
