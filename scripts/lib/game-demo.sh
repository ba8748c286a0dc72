#!/usr/bin/env bash
# game-demo.sh BIN SHOTS - plays the game in BIN on $DISPLAY as a demo: the
# title, then a match the player wins (5, 9, 3, 6 against the computer's
# rules), the credits, back to the title and End. Saves a screenshot of
# every step into SHOTS (emptied first) and lists them.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/common.sh"
bin=${1:?folder of pimorakuDX.exe}
shots=${2:?folder for the screenshots}
GAME_WINE="$ROOT/scripts/lib/wine-run"
. "$ROOT/scripts/lib/game-drive.sh"
trap game_kill EXIT
rm -rf "$shots"
mkdir -p "$shots"
n=0
shot() {
  n=$((n + 1))
  game_shot "$shots/$(printf %02d $n)-$1.png"
}

game_start "$bin" || die "the game did not show its title"
game_move $(game_start_point)
sleep 0.5
shot title
game_click $(game_start_point)
game_wait_kind board 10 || die "no match after Start"
shot board-empty
# A match the player wins against a centre opening: 5, 9, 3, then 6.
for cell in 5 9 3 6; do
  game_click_cell "$cell"
  sleep 0.5
  shot "move-$cell"
  [ "$cell" = 6 ] && break
  game_click $(game_button_point)
  sleep 0.4
  shot "board-after-$cell"
done
game_wait_kind credits 10 || die "no credits after the win"
sleep 4
shot credits
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape
sleep 0.5
game_click $(game_button_point)
game_wait_kind title 10 || die "no title after the match"
game_click $(game_end_point)
game_wait_exit 5 || die "the game did not end on End"
say "the game ended with exit code $GAME_RC; screenshots:"
ls -1 "$shots" | sed "s|^|  $shots/|"
