"""What the screen readers of the example games share (imported by
catch-screen.py and dodge-screen.py): the game's layout header read as the
compiler reads its "#define PREFIX_NAME VALUE" lines, a capture of the
client area as an 8-bit binary PPM, and colours compared with room for a
16-bit screen.
"""
import re

TOLERANCE = 24  # a 16-bit screen and the window system's conversion


def layout(path, prefix):
    """The header's PREFIX_ values by NAME: a number, or a tuple for a list."""
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"#define " + prefix + r"_([A-Z0-9_]+) (.+)$", line.strip())
            if m:
                values[m.group(1)] = [int(v) for v in m.group(2).split(",")]
    return {k: v[0] if len(v) == 1 else tuple(v) for k, v in values.items()}


def print_layout(values, prefix):
    """The layout as shell variable assignments (PREFIX_NAME="VALUE")."""
    for name, value in sorted(values.items()):
        text = " ".join(map(str, value)) if isinstance(value, tuple) else value
        print(f'{prefix}_{name}="{text}"')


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


def run(doc, layout_values, prefix, readers, argv):
    """The command line every reader has: "layout", or READER FILE.ppm."""
    if len(argv) == 2 and argv[1] == "layout":
        print_layout(layout_values, prefix)
        return
    if len(argv) != 3 or argv[1] not in readers:
        raise SystemExit(doc)
    print(readers[argv[1]](Screen(argv[2]), layout_values))
