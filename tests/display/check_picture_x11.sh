#!/usr/bin/env bash
# The test picture as the X server shows it: picture_probe.exe composes it
# in the software back screen and presents it in its window. The window's
# client area, captured from the X screen, must equal the picture the native
# build composes from the same files (both reduced to 5:6:5, the game's
# depth, since the screens follow the desktop's depth in a window), and the
# program's own back screen must equal the native one exactly.
# Arguments: folder of picture_probe.exe, the Wine runner, folder of the
# native picture_probe.
set -u
BIN=$1
WINE=$2
NATIVE=$3
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$NATIVE/picture_probe" ] || fail "native picture_probe missing (build the native configuration)"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
mkdir native wine
"$NATIVE/picture_probe" native native.ppm || fail "native composition failed"

"$WINE" "$BIN/picture_probe.exe" wine wine.ppm show >probe.out 2>&1 &
pid=$!
for _ in $(seq 300); do [ -f ready.txt ] && break; sleep 0.1; done
[ -f ready.txt ] || { cat probe.out; fail "the program did not show the picture"; }
read -r x y <ready.txt
sleep 0.5
import -window root -crop "256x160+$x+$y" +repage shot.ppm || fail "screen capture failed"
touch done.txt
wait "$pid" || fail "picture_probe.exe exit code $?"

python3 - native.ppm wine.ppm shot.ppm <<'PY' || exit 1
import sys
def ppm(path):
    data = open(path, 'rb').read()
    parts, pos = [], 0
    while len(parts) < 4:
        while data[pos:pos+1].isspace(): pos += 1
        if data[pos:pos+1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        end = pos
        while not data[end:end+1].isspace(): end += 1
        parts.append(data[pos:end]); pos = end
    w, h, maxv = int(parts[1]), int(parts[2]), int(parts[3])
    pos += 1
    px = data[pos:pos + w * h * 3 * (2 if maxv > 255 else 1)]
    if maxv > 255:
        px = bytes(px[i] for i in range(0, len(px), 2))
    return w, h, px
n, wn, s = ppm(sys.argv[1]), ppm(sys.argv[2]), ppm(sys.argv[3])
if n[:2] != (256, 160): sys.exit("native picture is %dx%d" % n[:2])
if wn != n: sys.exit("the program's back screen differs from the native composition")
if s[:2] != (256, 160): sys.exit("capture is %dx%d" % s[:2])
mask = (0xF8, 0xFC, 0xF8)
bad = [i for i in range(256 * 160 * 3) if (s[2][i] ^ n[2][i]) & mask[i % 3]]
if bad:
    i = bad[0] // 3
    sys.exit("%d channel values differ; first at (%d, %d): screen %s, expected %s" % (
        len(bad), i % 256, i // 256, tuple(s[2][i*3:i*3+3]), tuple(n[2][i*3:i*3+3])))
distinct = len(set(n[2][i:i+3] for i in range(0, len(n[2]), 3)))
if distinct < 50: sys.exit("the picture has only %d colours: nothing was drawn" % distinct)
print("ok: %d colours, screen equals the native composition" % distinct)
PY
