#!/usr/bin/env python3
"""Reads Catch's screen (examples/catch) from a capture of its client area.

usage: catch-screen.py layout             the layout table as shell variables
       catch-screen.py kind FILE.ppm      title, play, over or unknown
       catch-screen.py paddle FILE.ppm    the paddle's middle x, or -1
       catch-screen.py pips FILE.ppm      points shown as pips in the bar
       catch-screen.py lives FILE.ppm     lives shown in the bar

Every position and colour comes from examples/catch/catch_layout.h, the
table the game is compiled with.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LAYOUT_FILE = os.path.join(ROOT, "examples", "catch", "catch_layout.h")
TOLERANCE = 24  # a 16-bit screen and the window system's conversion


def layout():
    values = {}
    with open(LAYOUT_FILE, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"#define CATCH_([A-Z0-9_]+) (.+)$", line.strip())
            if m:
                values[m.group(1)] = [int(v) for v in m.group(2).split(",")]
    return {k: v[0] if len(v) == 1 else tuple(v) for k, v in values.items()}


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos : pos + 1].isspace():
            pos += 1
        if data[pos : pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1 :]


class Screen:
    def __init__(self, path):
        self.width, self.height, self.pixels = read_ppm(path)

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i : i + 3])

    def near(self, x, y, rgb):
        return all(abs(a - b) <= TOLERANCE for a, b in zip(self.at(x, y), rgb))


def kind(s, L):
    x, y = 4, L["BANNER_Y"] + 4
    if s.near(x, y, L["TITLE_BANNER_RGB"]):
        return "title"
    if s.near(x, y, L["OVER_BANNER_RGB"]):
        return "over"
    if s.near(L["SCREEN_W"] - 3, 2, L["HUD_RGB"]):
        return "play"
    return "unknown"


def paddle(s, L):
    y = L["PADDLE_Y"] + L["PADDLE_H"] // 2
    xs = [x for x in range(L["SCREEN_W"]) if s.near(x, y, L["PADDLE_RGB"])]
    return (xs[0] + xs[-1] + 1) // 2 if xs else -1


def pips(s, L):
    y = L["PIP_Y"] + L["PIP_SIZE"] // 2
    return sum(
        s.near(L["PIP_X"] + i * L["PIP_STEP"] + L["PIP_SIZE"] // 2, y, L["PIP_RGB"])
        for i in range(L["PIP_MAX"])
    )


def lives(s, L):
    y = L["HUD_H"] // 2
    return sum(
        s.near(L["LIFE_X"] + i * L["LIFE_STEP"] + L["LIFE_SIZE"] // 2, y, L["LIFE_RGB"])
        for i in range(L["LIVES"])
    )


def main():
    L = layout()
    if len(sys.argv) == 2 and sys.argv[1] == "layout":
        for name, value in sorted(L.items()):
            text = " ".join(map(str, value)) if isinstance(value, tuple) else value
            print(f'CATCH_{name}="{text}"')
        return
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    s = Screen(sys.argv[2])
    readers = {"kind": kind, "paddle": paddle, "pips": pips, "lives": lives}
    if sys.argv[1] not in readers:
        raise SystemExit(__doc__)
    print(readers[sys.argv[1]](s, L))


if __name__ == "__main__":
    main()
