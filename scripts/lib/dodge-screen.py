#!/usr/bin/env python3
"""Reads Dodge's screen (examples/dodge) from a capture of its client area.

usage: dodge-screen.py layout             the layout table as shell variables
       dodge-screen.py kind FILE.ppm      title, play, entry, over or unknown
       dodge-screen.py ship FILE.ppm      the ship's middle x, or -1
       dodge-screen.py pips FILE.ppm      rocks dodged, shown as pips in the bar
       dodge-screen.py rows FILE.ppm      rows of the high-score table on the title
       dodge-screen.py message FILE.ppm   "text" when the title says why there is
                                          no table, else "none"

Every position and colour comes from examples/dodge/dodge_layout.h, the
table the game is compiled with.
"""
import os
import sys

from example_screen import layout, run

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LAYOUT_FILE = os.path.join(ROOT, "examples", "dodge", "dodge_layout.h")
MESSAGE_PIXELS = 30  # a few letters' worth of the message colour


def kind(s, L):
    x, y = 4, L["BANNER_Y"] + 4
    for name in ("title", "entry", "over"):
        if s.near(x, y, L[name.upper() + "_BANNER_RGB"]):
            return name
    if s.near(L["SCREEN_W"] - 3, 2, L["HUD_RGB"]):
        return "play"
    return "unknown"


def ship(s, L):
    # A row near the base, where the triangle is widest.
    y = L["SHIP_Y"] + L["SHIP_H"] - 3
    xs = [x for x in range(L["SCREEN_W"]) if s.near(x, y, L["SHIP_RGB"])]
    return (xs[0] + xs[-1] + 1) // 2 if xs else -1


def pips(s, L):
    y = L["PIP_Y"] + L["PIP_SIZE"] // 2
    return sum(
        s.near(L["PIP_X"] + i * L["PIP_STEP"] + L["PIP_SIZE"] // 2, y, L["PIP_RGB"])
        for i in range(L["PIP_MAX"])
    )


def rows(s, L):
    x = L["ROW_MARK_X"] + L["ROW_MARK_SIZE"] // 2
    top = L["TABLE_Y"] + L["ROW_MARK_DY"] + L["ROW_MARK_SIZE"] // 2
    return sum(
        s.near(x, top + i * L["ROW_STEP"], L["ROW_MARK_RGB"]) for i in range(L["ROWS"])
    )


def message(s, L):
    found = sum(
        s.near(x, y, L["MESSAGE_RGB"])
        for y in range(L["TABLE_Y"], L["TABLE_Y"] + L["MESSAGE_H"])
        for x in range(L["SCREEN_W"])
    )
    return "text" if found >= MESSAGE_PIXELS else "none"


def main():
    readers = {"kind": kind, "ship": ship, "pips": pips, "rows": rows, "message": message}
    run(__doc__, layout(LAYOUT_FILE, "DODGE"), "DODGE", readers, sys.argv)


if __name__ == "__main__":
    main()
