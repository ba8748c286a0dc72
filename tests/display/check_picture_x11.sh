#!/usr/bin/env bash
# The test picture as the X server shows it, in both display modes:
# picture_probe.exe composes it in the back screen and presents it in its
# window, first as it starts by default (hardware mode: DirectDraw and
# Direct3D), then as a copy whose Wine Direct3D renderer is "gdi", which
# makes every 3D surface fail, so start-up falls back to software mode. In
# each run the log shows the mode's lines, the window's client area
# captured from the X screen equals the picture the native build composes
# from the same files, and so does the program's own back screen (all
# reduced to 5:6:5, the game's depth: hardware screens follow the desktop's
# depth, software screens are 16-bit).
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

fallback="ソフトウエアレンダリングモードに変更します"
d3dok="Direct3D 関連の初期化は正常に終了しました"

# run NAME EXE: shows the picture, captures it and checks the mode's log.
run() {
  local name=$1 exe=$2 want=$3
  mkdir -p "$name"
  rm -f ready.txt done.txt mode.txt Log.txt
  "$WINE" "$exe" "$name" "$name.ppm" show >"$name.out" 2>&1 &
  local pid=$!
  for _ in $(seq 300); do [ -f ready.txt ] && break; sleep 0.1; done
  [ -f ready.txt ] || { cat "$name.out"; fail "$name: the program did not show the picture"; }
  read -r x y <ready.txt
  sleep 0.5
  import -window root -crop "256x160+$x+$y" +repage "$name-shot.ppm" || fail "screen capture failed"
  touch done.txt
  wait "$pid" || fail "$name: exit code $?"
  local mode log
  mode=$(tr -d "\r" <mode.txt)
  log=$(iconv -f CP932 -t UTF-8 Log.txt)
  [ "$mode" = "$want" ] || fail "$name: runs in $mode mode, expected $want"
  if [ "$want" = hardware ]; then
    grep -q "$d3dok" <<<"$log" || fail "$name: no Direct3D start in the log"
    grep -q "$fallback" <<<"$log" && fail "$name: the log shows the fall-back"
  else
    grep -q "$fallback" <<<"$log" || fail "$name: the log does not show the fall-back"
  fi
  echo "$name: $mode mode"
}

run hardware "$BIN/picture_probe.exe" hardware
# The same program under another name, with Wine's Direct3D forced to fail.
cp "$BIN/picture_probe.exe" picture_probe_gdi.exe
"$WINE" reg add 'HKCU\Software\Wine\AppDefaults\picture_probe_gdi.exe\Direct3D' /v renderer \
  /t REG_SZ /d gdi /f >/dev/null 2>&1 || fail "registry setting failed"
run gdi ./picture_probe_gdi.exe software

python3 - native.ppm hardware.ppm hardware-shot.ppm gdi.ppm gdi-shot.ppm <<'PY' || exit 1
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
n = ppm(sys.argv[1])
if n[:2] != (256, 160): sys.exit("native picture is %dx%d" % n[:2])
mask = (0xF8, 0xFC, 0xF8)
for path in sys.argv[2:]:
    s = ppm(path)
    if s[:2] != (256, 160): sys.exit("%s is %dx%d" % ((path,) + s[:2]))
    bad = [i for i in range(256 * 160 * 3) if (s[2][i] ^ n[2][i]) & mask[i % 3]]
    if bad:
        i = bad[0] // 3
        sys.exit("%s: %d channel values differ; first at (%d, %d): %s, expected %s" % (
            path, len(bad), i % 256, i // 256, tuple(s[2][i*3:i*3+3]), tuple(n[2][i*3:i*3+3])))
distinct = len(set(n[2][i:i+3] for i in range(0, len(n[2]), 3)))
if distinct < 50: sys.exit("the picture has only %d colours: nothing was drawn" % distinct)
print("ok: %d colours, both modes' screens and back screens equal the native composition" % distinct)
PY
