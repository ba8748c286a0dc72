#!/usr/bin/env bash
# Catch, the example game, driven from outside: ZemloCatch.exe under Wine in
# the virtual display, the mouse moved and clicked with xdotool, its screen
# read back from captures (scripts/lib/catch-screen.py: which screen is up,
# where the paddle is, the pips and lives in the bar) and its exit code
# checked. One run: title, a click to play, the first star (it falls down
# the middle) caught by the paddle left there, the paddle moved to the left
# edge, the later stars (all right of the middle) missed until the
# game-over screen shows the one point and no lives, a click back to the
# title, Escape ends the program with 0.
# Arguments: the folder of ZemloCatch.exe and the Wine runner.
set -u
BIN=$1
WINE_RUN=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SCREEN_PY="$ROOT/scripts/lib/catch-screen.py"
. "$ROOT/scripts/lib/x11-client.sh"
eval "$(python3 "$SCREEN_PY" layout)" || exit 1

[ -f "$BIN/ZemloCatch.exe" ] || { echo "FAIL: $BIN/ZemloCatch.exe is not built"; exit 1; }
work=$(mktemp -d)
PID=""
trap 'xdotool mouseup 1 keyup Escape >/dev/null 2>&1; [ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$work"' EXIT

shot() {
  timeout 20 import -window root -crop "${CATCH_SCREEN_W}x$CATCH_SCREEN_H+$X+$Y" +repage -depth 8 "ppm:$1" 2>/dev/null
}
read_screen() {
  shot "$work/now.ppm"
  python3 "$SCREEN_PY" "$1" "$work/now.ppm"
}
fail() {
  echo "FAIL: $*"
  shot "$work/now.ppm" && echo "screen: $(python3 "$SCREEN_PY" kind "$work/now.ppm")" \
    "paddle: $(python3 "$SCREEN_PY" paddle "$work/now.ppm")" \
    "pips: $(python3 "$SCREEN_PY" pips "$work/now.ppm")" \
    "lives: $(python3 "$SCREEN_PY" lives "$work/now.ppm")"
  exit 1
}
# wait_for WHAT VALUE SECONDS: until the reader gives VALUE.
wait_for() {
  local i
  for i in $(seq $(($3 * 5))); do
    [ "$(read_screen "$1")" = "$2" ] && return 0
    sleep 0.2
  done
  return 1
}
move() { xdotool mousemove $((X + $1)) $((Y + $2)); }
click() {
  move "$1" "$2"
  sleep 0.15
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
}

(cd "$BIN" && exec "$WINE_RUN" ./ZemloCatch.exe) >"$work/out.txt" 2>&1 &
PID=$!
WINDOW=""
for i in $(seq 200); do
  WINDOW=$(xdotool search --name '^ZemloCatch$' 2>/dev/null | head -n 1)
  [ -n "$WINDOW" ] && break
  kill -0 "$PID" 2>/dev/null || fail "ended before its window showed: $(cat "$work/out.txt")"
  sleep 0.1
done
[ -n "$WINDOW" ] || fail "no window"
read -r X Y < <(x11_client_origin "$WINDOW" "$CATCH_SCREEN_W" "$CATCH_SCREEN_H")
xdotool windowfocus "$WINDOW" 2>/dev/null || true

wait_for kind title 15 || fail "no title screen"
middle=$((CATCH_SCREEN_W / 2))
click "$middle" $((CATCH_SCREEN_H / 2))
wait_for kind play 5 || fail "no play screen after the click"
[ "$(read_screen lives)" = "$CATCH_LIVES" ] || fail "not $CATCH_LIVES lives at the start"
paddle=$(read_screen paddle)
[ "$paddle" -ge $((middle - 3)) ] && [ "$paddle" -le $((middle + 3)) ] ||
  fail "paddle at $paddle, the mouse at $middle"
wait_for pips 1 6 || fail "the first star was not caught"

move 2 $((CATCH_SCREEN_H / 2))
half=$((CATCH_PADDLE_W / 2))
wait_for paddle "$half" 5 || fail "the paddle did not follow the mouse to the left edge"
wait_for kind over 30 || fail "no game-over screen after the misses"
[ "$(read_screen pips)" = 1 ] || fail "the game-over screen does not show the one point"
[ "$(read_screen lives)" = 0 ] || fail "lives left on the game-over screen"

click "$middle" $((CATCH_SCREEN_H / 2))
wait_for kind title 5 || fail "no title after the game-over click"

xdotool keydown Escape
sleep 0.3
xdotool keyup Escape
for i in $(seq 60); do
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$PID" 2>/dev/null && fail "still running 3 s after Escape"
rc=0
wait "$PID" || rc=$?
PID=""
[ "$rc" = 0 ] || fail "exit code $rc"
echo "catch: title, a catch, the misses, game over with one point, title, Escape: all as drawn"
