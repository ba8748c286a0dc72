#!/usr/bin/env bash
# Dodge, the third example game, driven from outside: ZemloDodge.exe under
# Wine in the virtual display, in a folder of its own (so the first start
# finds no high-score file), keys pressed and names typed with xdotool, its
# screen read back from captures (scripts/lib/dodge-screen.py), its lines
# on the standard output and its score file on disk checked. Three starts:
#  1. no file: the title says why (the engine's reason, also in the output)
#     and shows no rows; Return plays; the ship, held left, goes to the
#     left edge; the rocks left alone end the game with the free rocks'
#     points; "ZEMLOX", a backspace and Return enter ZEMLO; the title shows
#     one row and the file holds ZEMLO with that score; Escape ends with 0;
#  2. the table is read back (output and one row on the title); a game left
#     alone gives the same score, which goes below ZEMLO's; the file then
#     holds both;
#  3. the file cut short: an empty table, the reason shown and written, the
#     file left as it was; Escape ends with 0.
# Arguments: the folder of ZemloDodge.exe and the Wine runner.
set -u
BIN=$1
WINE_RUN=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
[ -f "$BIN/ZemloDodge.exe" ] || { echo "FAIL: $BIN/ZemloDodge.exe is not built"; exit 1; }
work=$(mktemp -d)
game="$work/game"
mkdir "$game"
ln -s "$(cd "$BIN" && pwd)/ZemloDodge.exe" "$game/ZemloDodge.exe"
saved="$game/hiscores.dat"
OUT=/dev/null
. "$ROOT/scripts/lib/dodge-drive.sh"
trap 'xdotool keyup Left keyup Return keyup Escape >/dev/null 2>&1; [ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  shot "$work/now.ppm" && echo "screen: $(python3 "$SCREEN_PY" kind "$work/now.ppm")" \
    "ship: $(python3 "$SCREEN_PY" ship "$work/now.ppm")" \
    "rows: $(python3 "$SCREEN_PY" rows "$work/now.ppm")" \
    "message: $(python3 "$SCREEN_PY" message "$work/now.ppm")"
  echo "the game's output:"
  cat -v "$OUT"
  exit 1
}

# start N: the game's start number N, up to its title.
start() {
  OUT="$work/out$1.txt"
  dodge_start "$game" "$WINE_RUN" "$OUT" || fail "start $1: no window (it ended first?)"
  wait_for kind title 15 || fail "start $1: no title screen"
}
# said TEXT SECONDS: until the game wrote the line TEXT; said_like takes
# an extended regular expression for the line instead. (Lines end in CR LF:
# the standard output of a Windows program is a text stream.)
said() { said_by -xF "$@"; }
said_like() { said_by -xE "$@"; }
said_by() {
  local i
  for i in $(seq $(($3 * 10))); do
    # (byte by byte: the engine's reasons are Shift-JIS)
    tr -d '\r' <"$OUT" | LC_ALL=C grep -aq "$1" -- "$2" && return 0
    sleep 0.1
  done
  return 1
}
# quit: Escape on the title ends the program with 0.
quit() {
  press Escape
  local rc=0
  example_wait_exit 5 || rc=$?
  [ "$rc" = 124 ] && fail "still running 5 s after Escape"
  [ "$rc" = 0 ] || fail "exit code $rc"
}
# score_file COUNT NAME SCORE ...: the file's bytes hold COUNT rows, these
# names and scores in this order (read by the layout in dodge_scores.h).
score_file() {
  python3 - "$saved" "$@" <<'PY' || fail "the score file: $(od -An -c "$saved" | head -4)"
import sys
data = open(sys.argv[1], "rb").read()
count, rows = int(sys.argv[2]), sys.argv[3:]
assert len(data) == 95, f"{len(data)} bytes"
assert data[:5] == b"ZDHS\x01", data[:5]
assert data[5] == count, f"count {data[5]}"
for i in range(count):
    entry = data[6 + 17 * i : 6 + 17 * (i + 1)]
    score, length = int.from_bytes(entry[:4], "little"), entry[4]
    name = entry[5 : 5 + length].decode("ascii")
    assert (name, str(score)) == (rows[2 * i], rows[2 * i + 1]), (i, name, score)
PY
}
# left_alone: Return on the title, and a game nobody plays to its end.
left_alone() {
  press Return
  wait_for kind play 5 || fail "no play screen after Return"
  wait_for kind entry 15 || fail "no name entry after the game"
  said "dodge: game over, score $DODGE_FREE_ROCKS" 1 || fail "no game over with $DODGE_FREE_ROCKS points"
}
began=$SECONDS

# ---- 1: the first start ---------------------------------------------------------
start 1
# The engine's reason (Shift-JIS) names the file it could not open.
said_like 'dodge: no high scores yet: .+hiscores\.dat' 3 || fail "no line with the missing file's reason"
[ "$(read_screen rows)" = 0 ] || fail "rows in the table before any game"
[ "$(read_screen message)" = text ] || fail "the title does not say why there is no table"
[ -e "$saved" ] && fail "a score file before any game"

press Return
wait_for kind play 5 || fail "no play screen after Return"
middle=$((DODGE_SCREEN_W / 2))
ship=$(read_screen ship)
[ "$ship" -ge $((middle - 3)) ] && [ "$ship" -le $((middle + 3)) ] || fail "the ship starts at $ship"
xdotool keydown Left
for i in $(seq 25); do
  ship=$(read_screen ship)
  [ "$ship" -ge 0 ] && [ "$ship" -le $((DODGE_SHIP_HALF_W + 2)) ] && break
  sleep 0.1
done
xdotool keyup Left
[ "$ship" -ge 0 ] && [ "$ship" -le $((DODGE_SHIP_HALF_W + 2)) ] || fail "the ship did not go left ($ship)"
wait_for kind entry 15 || fail "no name entry after the game"
said "dodge: game over, score $DODGE_FREE_ROCKS" 1 || fail "no game over with $DODGE_FREE_ROCKS points"

xdotool type --delay 60 ZEMLOX
xdotool key BackSpace
sleep 0.2
xdotool key Return
wait_for kind title 5 || fail "no title after the name"
said "dodge: high scores saved: 1" 3 || fail "the table was not saved"
score_file 1 ZEMLO "$DODGE_FREE_ROCKS"
[ "$(read_screen rows)" = 1 ] || fail "the title does not show one row"
[ "$(read_screen message)" = none ] || fail "the title still says there is no table"
quit

# ---- 2: the table read back -----------------------------------------------------
start 2
said "dodge: high score 1: ZEMLO $DODGE_FREE_ROCKS" 3 || fail "the saved row was not read back"
said "dodge: high scores read: 1" 1 || fail "not one row read back"
LC_ALL=C grep -aq 'no high scores yet' "$OUT" && fail "the second start found no file"
[ "$(read_screen rows)" = 1 ] || fail "the second start's title does not show the saved row"
left_alone
xdotool type --delay 60 AB
xdotool key Return
wait_for kind title 5 || fail "no title after the second name"
said "dodge: high scores saved: 2" 3 || fail "the second table was not saved"
score_file 2 ZEMLO "$DODGE_FREE_ROCKS" AB "$DODGE_FREE_ROCKS"
[ "$(read_screen rows)" = 2 ] || fail "the title does not show two rows"
quit

# ---- 3: a damaged file ----------------------------------------------------------
head -c 50 "$saved" >"$work/cut" && cp "$work/cut" "$saved"
start 3
said "dodge: score file unreadable, starting with an empty table: file too short" 3 ||
  fail "no line about the damaged file"
[ "$(read_screen rows)" = 0 ] || fail "rows from a damaged file"
[ "$(read_screen message)" = text ] || fail "the title does not say the file is damaged"
quit
cmp -s "$work/cut" "$saved" || fail "the damaged file was changed without a new score"

echo "dodge: no file, a game, a name typed and saved, read back, a second row, a damaged file:" \
  "all as drawn and written ($((SECONDS - began)) s)"
