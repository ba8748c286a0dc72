#!/usr/bin/env python3
"""ddraw-calls.py TRACE [FRAMES]: DirectDraw and Direct3D calls per frame.

TRACE is the standard error of a program run with WINEDEBUG=trace+ddraw.
A frame is one presentation: the most frequent Blt (same destination
surface, same source surface), which in a window is the back surface shown
on the primary. The first 30 frames (start-up, first draws) are skipped and
the calls of the next FRAMES (default 300, or as many as there are) are
counted and printed per frame, dearest first.
"""
import collections
import re
import sys

CALL = re.compile(r"trace:ddraw:([A-Za-z0-9_]+) iface ([0-9A-Fa-f]+)(.*)")
SOURCE = re.compile(r"src_surface ([0-9A-Fa-f]+)")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    want = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    calls = []
    blits = collections.Counter()
    with open(sys.argv[1], errors="replace") as f:
        for line in f:
            m = CALL.search(line)
            if not m:
                continue
            key = None
            if m.group(1) == "ddraw_surface7_Blt":
                s = SOURCE.search(m.group(3))
                key = (m.group(2), s.group(1) if s else "")
                blits[key] += 1
            calls.append((m.group(1), key))
    if not blits:
        sys.exit("no presentation found in the trace")
    present = blits.most_common(1)[0][0]
    frames = [i for i, (_, key) in enumerate(calls) if key == present]
    frames = frames[30:]
    if len(frames) < 2:
        sys.exit("too few frames in the trace")
    n = min(want, len(frames) - 1)
    counted = collections.Counter(name for name, _ in calls[frames[0] : frames[n]])
    print(f"{n} frames; calls per frame:")
    for name, count in counted.most_common():
        print(f"  {count / n:7.2f}  {name}")


if __name__ == "__main__":
    main()
