#!/usr/bin/env python3
"""Reads Catch's screen (examples/catch) from a capture of its client area.

usage: catch-screen.py layout             the layout table as shell variables
       catch-screen.py kind FILE.ppm      title, play, over or unknown
       catch-screen.py paddle FILE.ppm    the paddle's middle x, or -1
       catch-screen.py pips FILE.ppm      points shown as pips in the bar
       catch-screen.py lives FILE.ppm     lives shown in the bar
       catch-screen.py title-diff A.ppm B.ppm [near]
                                          pixels of two title captures that
                                          differ, the turning star left out;
                                          with "near" (another device or
                                          screen depth) by more
                                          than one step of a 5-bit channel,
                                          the text left out too

Every position and colour comes from examples/catch/catch_layout.h, the
table the game is compiled with.
"""
import os
import sys

from example_screen import Screen, layout, run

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


STEP = 9  # one step of a 5-bit channel, as the capture widens it to 8 bits


def title_diff(a, b, L, near):
    """Pixels where a and b differ (by more than STEP when near) outside the
    disc the title's star turns in (its time decides its angle). Across
    devices or screen depths text edges are blended differently (Direct3D
    keeps the glyphs' alpha in 4 bits on a 16-bit screen), so when near the
    banner and the line of small text are left out as well."""
    if (a.width, a.height) != (b.width, b.height):
        return a.width * a.height
    cx, cy = L["SCREEN_W"] // 2, L["TURN_Y"]
    reach = L["STAR_SIZE"] * L["TURN_SCALE"] * 3 // 4 + 2  # past half the diagonal
    text_rows = set()
    if near:
        text_rows.update(range(L["BANNER_Y"], L["BANNER_Y"] + L["BANNER_H"]))
        text_rows.update(range(L["TITLE_HINT_Y"], L["TITLE_HINT_Y"] + L["SMALL_FONT_H"] + 2))
    step = STEP if near else 0
    count = 0
    for y in range(a.height):
        if y in text_rows:
            continue
        for x in range(a.width):
            if (x - cx) ** 2 + (y - cy) ** 2 <= reach * reach:
                continue
            if any(abs(p - q) > step for p, q in zip(a.at(x, y), b.at(x, y))):
                count += 1
    return count


def main():
    if len(sys.argv) in (4, 5) and sys.argv[1] == "title-diff":
        near = sys.argv[4:] == ["near"]
        if len(sys.argv) == 5 and not near:
            raise SystemExit(__doc__)
        L = layout(LAYOUT_FILE, "CATCH")
        print(title_diff(Screen(sys.argv[2]), Screen(sys.argv[3]), L, near))
        return
    readers = {"kind": kind, "paddle": paddle, "pips": pips, "lives": lives}
    run(__doc__, layout(LAYOUT_FILE, "CATCH"), "CATCH", readers, sys.argv)


if __name__ == "__main__":
    main()
