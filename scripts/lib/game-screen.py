#!/usr/bin/env python3
"""game-screen.py - reads the game's screen from a capture of its client
area (binary PPM, as `import` or `convert` write it) and prints what it
shows; the places to look at come from the game's layout table,
game/layout.def.

  game-screen.py board SHOT   nine characters, cells 1-9: O, X or ., or -
                              for a cell the quip's or result's opaque
                              text box hides
  game-screen.py text SHOT N  white glyph pixels on text line N (1 or 2)
  game-screen.py kind SHOT    title, board, credits or other
  game-screen.py button SHOT  orange pixels where the button is drawn
  game-screen.py summary SHOT all of these from one capture, on one line:
                              kind, board, text 1, text 2, button, and the
                              board's paper pixels in its lower two rows
  game-screen.py diff SHOT SHOT2
                              the largest difference of one colour channel
                              between two captures, the number of pixels
                              that differ at all, and the first place of
                              the largest: "MOST COUNT X Y"
  game-screen.py layout       the layout table as LAYOUT_NAME=VALUE lines,
                              for the shell scripts to eval
"""
import os
import re
import sys

LAYOUT_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'game',
                           'layout.def')


def read_layout(path):
    """The LAYOUT(NAME, VALUE) lines of layout.def as a dict."""
    table = {}
    for number, line in enumerate(open(path, encoding='utf-8'), 1):
        if not re.match(r'\s*LAYOUT\b', line):
            continue
        m = re.fullmatch(r'LAYOUT\(([A-Z][A-Z0-9_]*), (-?[0-9]+)\)\s*', line)
        if not m or m.group(1) in table:
            sys.exit('%s:%d: not a new LAYOUT(NAME, VALUE) line: %s' % (path, number, line.strip()))
        table[m.group(1)] = int(m.group(2))
    return table


L = read_layout(LAYOUT_FILE)
W, H = L['SCREEN_W'], L['SCREEN_H']
MARK_LEFT = (L['MARK_COL1_X'], L['MARK_COL2_X'], L['MARK_COL3_X'])
MARK_TOP = (L['MARK_ROW1_Y'], L['MARK_ROW2_Y'], L['MARK_ROW3_Y'])
MARK_SIZE = L['MARK_SIZE']
MARK_MIN_PIXELS = 40  # a drawn mark shows hundreds
TEXT_TOP = L['TEXT_LINE1_Y']
TEXT_BOTTOM = L['TEXT_LINE2_Y'] + (L['TEXT_LINE2_Y'] - L['TEXT_LINE1_Y'])  # exclusive
TITLE_LOGO_BOTTOM = 70  # the title's pink logo lies above this row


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
    """Pixels of the box [x0, x1) x [y0, y1) that pass test(r, g, b)."""
    n = 0
    for y in range(y0, y1):
        row = px[(y * W + x0) * 3:(y * W + x1) * 3]
        n += sum(1 for r, g, b in zip(row[0::3], row[1::3], row[2::3]) if test(r, g, b))
    return n


def is_red(r, g, b):
    return r > 150 and g < 110 and b < 130


def is_blue(r, g, b):
    return b > 150 and r < 110 and g < 150


def is_white(r, g, b):
    return r >= 224 and g >= 224 and b >= 224


def is_paper(r, g, b):
    return r > 200 and g > 190 and 150 < b < 230 and r > b + 15


def is_panel(r, g, b):
    """The navy of the text box under the quips and results (waku.bmp)."""
    return r < 48 and g < 52 and 56 < b < 100


def panel_up(px):
    """The text box is drawn: most of the text lines' area is its navy
    (glyphs cover far less than half of it)."""
    area = (W - 2 * L['TEXT_LEFT']) * (TEXT_BOTTOM - TEXT_TOP)
    return count(px, L['TEXT_LEFT'], TEXT_TOP, W - L['TEXT_LEFT'], TEXT_BOTTOM, is_panel) > area // 2


def board(px):
    cells = ''
    hidden = panel_up(px)
    for row in range(3):
        for col in range(3):
            if hidden and MARK_TOP[row] < TEXT_BOTTOM:
                cells += '-'  # under the opaque text box: cannot be read
                continue
            box = (MARK_LEFT[col], MARK_TOP[row], MARK_LEFT[col] + MARK_SIZE,
                   MARK_TOP[row] + MARK_SIZE)
            red = count(px, *box, is_red)
            blue = count(px, *box, is_blue)
            cells += 'O' if red >= MARK_MIN_PIXELS and red > blue else \
                'X' if blue >= MARK_MIN_PIXELS else '.'
    return cells


def button(px):
    return count(px, L['BUTTON_X'], L['BUTTON_Y'], L['BUTTON_X'] + L['BUTTON_W'],
                 L['BUTTON_Y'] + L['BUTTON_H'],
                 lambda r, g, b: r > 220 and 100 < g < 220 and b < 110)


def text(px, line):
    """White pixels on text line 1 or 2, between the text margins."""
    top = L['TEXT_LINE1_Y'] if line == '1' else L['TEXT_LINE2_Y']
    height = L['TEXT_LINE2_Y'] - L['TEXT_LINE1_Y']
    return count(px, L['TEXT_LEFT'], top, W - L['TEXT_LEFT'], top + height, is_white)


def paper(px):
    """Paper pixels in the board's lower two rows of cells, which the frame
    never covers."""
    return count(px, L['CELL_COL1_LEFT'], L['CELL_ROW2_TOP'], L['CELL_COL3_RIGHT'] + 1,
                 L['CELL_ROW3_BOTTOM'] + 1, is_paper)


def kind(px):
    pink = count(px, 0, 0, W, TITLE_LOGO_BOTTOM,
                 lambda r, g, b: r > 200 and 70 < g < 140 and 110 < b < 180)
    if pink > 150:
        return 'title'
    if paper(px) > 2000:
        return 'board'
    dark = count(px, 0, 0, W, H, lambda r, g, b: r + g + b < 30)
    if dark > W * H * 8 // 10 and count(px, 0, 0, W, H, is_white) > 20:
        return 'credits'
    return 'other'


def diff(px, other):
    most, differing, at = 0, 0, (-1, -1)
    for i in range(0, W * H * 3, 3):
        d = max(abs(px[i + c] - other[i + c]) for c in range(3))
        if d:
            differing += 1
            if d > most:
                most, at = d, ((i // 3) % W, (i // 3) // W)
    return '%d %d %d %d' % (most, differing, at[0], at[1])


def main():
    if sys.argv[1:] == ['layout']:
        for name, value in L.items():
            print('LAYOUT_%s=%d' % (name, value))
        return
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    what, px = sys.argv[1], read_ppm(sys.argv[2])
    if what == 'board':
        print(board(px))
    elif what == 'text':
        print(text(px, sys.argv[3]))
    elif what == 'button':
        print(button(px))
    elif what == 'kind':
        print(kind(px))
    elif what == 'diff':
        print(diff(px, read_ppm(sys.argv[3])))
    elif what == 'summary':
        print(kind(px), board(px), text(px, '1'), text(px, '2'), button(px), paper(px))
    else:
        sys.exit(__doc__)


main()
