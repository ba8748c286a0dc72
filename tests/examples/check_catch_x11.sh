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
[ -f "$BIN/ZemloCatch.exe" ] || { echo "FAIL: $BIN/ZemloCatch.exe is not built"; exit 1; }
work=$(mktemp -d)
. "$ROOT/scripts/lib/catch-drive.sh"
trap 'xdotool mouseup 1 keyup Escape >/dev/null 2>&1; [ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  shot "$work/now.ppm" && echo "screen: $(python3 "$SCREEN_PY" kind "$work/now.ppm")" \
    "paddle: $(python3 "$SCREEN_PY" paddle "$work/now.ppm")" \
    "pips: $(python3 "$SCREEN_PY" pips "$work/now.ppm")" \
    "lives: $(python3 "$SCREEN_PY" lives "$work/now.ppm")"
  exit 1
}
catch_start "$BIN" "$WINE_RUN" "$work/out.txt" ||
  fail "no window (it ended first?): $(cat "$work/out.txt")"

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
