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
import sys

from example_screen import layout, run

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LAYOUT_FILE = os.path.join(ROOT, "examples", "catch", "catch_layout.h")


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
    readers = {"kind": kind, "paddle": paddle, "pips": pips, "lives": lives}
    run(__doc__, layout(LAYOUT_FILE, "CATCH"), "CATCH", readers, sys.argv)


if __name__ == "__main__":
    main()
