#!/usr/bin/env python3
"""game-screen.py - reads the game's screen from a 256x160 capture (binary
PPM, as `import` or `convert` write it) and prints what it shows.

  game-screen.py board SHOT   nine characters, cells 1-9: O, X or .
  game-screen.py text SHOT N  white glyph pixels on text line N (1 or 2)
  game-screen.py kind SHOT    title, board, credits or other
  game-screen.py button SHOT  orange pixels where the button is drawn
"""
import sys

W, H = 256, 160
MARK_LEFT = (55, 104, 152)
MARK_TOP = (7, 56, 104)
MARK_SIZE = 46
MARK_MIN_PIXELS = 40  # a drawn mark shows hundreds, even behind the frame


def read_ppm(path):
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:  # magic, width, height, maximum
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b'P6' or int(fields[1]) != W or int(fields[2]) != H:
        sys.exit('not a %dx%d binary PPM: %s' % (W, H, path))
    return data[pos:pos + W * H * 3]


def pixel(px, x, y):
    i = (y * W + x) * 3
    return px[i], px[i + 1], px[i + 2]


def count(px, x0, y0, x1, y1, test):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(*pixel(px, x, y)))


def is_red(r, g, b):
    return r > 150 and g < 110 and b < 130


def is_blue(r, g, b):
    return b > 150 and r < 110 and g < 150


def is_white(r, g, b):
    return r >= 224 and g >= 224 and b >= 224


def is_paper(r, g, b):
    return r > 200 and g > 190 and 150 < b < 230 and r > b + 15


def board(px):
    cells = ''
    for row in range(3):
        for col in range(3):
            box = (MARK_LEFT[col], MARK_TOP[row], MARK_LEFT[col] + MARK_SIZE,
                   MARK_TOP[row] + MARK_SIZE)
            red = count(px, *box, is_red)
            blue = count(px, *box, is_blue)
            cells += 'O' if red >= MARK_MIN_PIXELS and red > blue else \
                'X' if blue >= MARK_MIN_PIXELS else '.'
    return cells


def button(px):
    return count(px, 64, 87, 192, 111, lambda r, g, b: r > 220 and 100 < g < 220 and b < 110)


def kind(px):
    pink = count(px, 0, 0, W, 70, lambda r, g, b: r > 200 and 70 < g < 140 and 110 < b < 180)
    if pink > 150:
        return 'title'
    if count(px, 55, 59, 201, 154, is_paper) > 2000:
        return 'board'
    dark = count(px, 0, 0, W, H, lambda r, g, b: r + g + b < 30)
    if dark > W * H * 8 // 10 and count(px, 0, 0, W, H, is_white) > 20:
        return 'credits'
    return 'other'


def main():
    what, px = sys.argv[1], read_ppm(sys.argv[2])
    if what == 'board':
        print(board(px))
    elif what == 'text':
        top = 16 if sys.argv[3] == '1' else 32
        print(count(px, 16, top, 240, top + 16, is_white))
    elif what == 'button':
        print(button(px))
    elif what == 'kind':
        print(kind(px))
    else:
        sys.exit(__doc__)


main()
