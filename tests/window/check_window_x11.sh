#!/usr/bin/env bash
# The game's window as the X server sees it: window_app.exe (hold mode) must
# have an X window named "pimorakuDX" at the place and size the program
# reports, centred on the screen, with a 256 x 160 client area.
# Arguments: the folder of window_app.exe, the Wine runner.
set -u
BIN=$1
WINE=$2
fail() { echo "FAIL: $*"; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
"$WINE" "$BIN/window_app.exe" hold >app.out 2>&1 &
pid=$!
for _ in $(seq 200); do [ -f ready.txt ] && break; sleep 0.1; done
[ -f ready.txt ] || fail "the program did not start"

read -r left top right bottom cw ch dw dh <geometry.txt
echo "inside: window $left,$top-$right,$bottom client ${cw}x$ch desktop ${dw}x$dh"
[ "$cw" = 256 ] && [ "$ch" = 160 ] || fail "client area ${cw}x$ch"

id=$(xdotool search --name '^pimorakuDX$' | head -n 1)
[ -n "$id" ] || fail "no X window named pimorakuDX"
info=$(xwininfo -id "$id")
field() { echo "$info" | sed -n "s/^ *$1: *\([-0-9]*\).*/\1/p"; }
x=$(field 'Absolute upper-left X')
y=$(field 'Absolute upper-left Y')
w=$(field 'Width')
h=$(field 'Height')
echo "outside: X window $id at $x,$y size ${w}x$h"
sw=$(xwininfo -root | sed -n 's/^ *Width: *//p')
sh=$(xwininfo -root | sed -n 's/^ *Height: *//p')

[ "$x" = "$left" ] && [ "$y" = "$top" ] || fail "X window at $x,$y, program says $left,$top"
[ "$w" = $((right - left)) ] && [ "$h" = $((bottom - top)) ] ||
  fail "X window ${w}x$h, program says $((right - left))x$((bottom - top))"
[ "$x" = $(((sw - w) / 2)) ] && [ "$y" = $(((sh - h) / 2)) ] ||
  fail "not centred on the ${sw}x$sh screen"
[ "$w" -gt 256 ] && [ "$h" -gt 160 ] || fail "no frame around the client area"

"$WINE" "$BIN/window_app.exe" close || fail "close helper found no window"
for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end within 2 s of WM_CLOSE"
wait "$pid"
rc=$?
[ "$rc" = 0 ] || fail "exit code $rc"
echo "ok"
