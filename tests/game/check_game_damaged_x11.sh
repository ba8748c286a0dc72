#!/usr/bin/env bash
# The game with damaged data: each of its 16 data files in turn replaced by
# garbage (random bytes of the same length), cut to its first half, or
# missing. Every case runs pimorakuDX.exe under Wine in a private folder
# (the other files linked from the build) and plays as far as that file is
# used: the title, Start (the chime), the first move with the computer's
# answer and quip, the button (its sound); for the credits music a won match
# and the credits. The game must show everything that does not come from
# the damaged file, never crash or hang, and end with exit code 0 when its
# window is closed; without the test-only log setting it writes no log.
# Arguments: the folder of pimorakuDX.exe, the Wine runner, the damage
# (garbage, half or missing), and optionally the files to damage (default:
# all 16).
set -u
BIN=$1
GAME_WINE=$2
DAMAGE=$3
shift 3
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/game-drive.sh"

# Every data file of the game, with what is lost when it is damaged:
#   title   the title's logo    board   the board's paper
#   maru    the player's marks  batu    the computer's marks
#   button  the button          back    the repainting beside the board
#   -       nothing that this test reads        (the quip's ends stay)
# and how far a case plays: "quip" (the first move and its quip) or
# "credits" (a won match and the credits, where this music plays).
FILES=(
  "DATA/pimoraku-taitl.png title quip"
  "DATA/start1.png - quip"
  "DATA/start2.png - quip"
  "DATA/end1.png - quip"
  "DATA/end2.png - quip"
  "DATA/back.png back quip"
  "DATA/table.bmp board quip"
  "DATA/botan.bmp button quip"
  "DATA/waku.bmp - quip"
  "DATA/maru.bmp maru quip"
  "DATA/batu.bmp batu quip"
  "DATA/chime2.wav - quip"
  "MUSIC/botan.wav - quip"
  "MUSIC/BFI00002.lzs - credits"
  "MUSIC/Z02BFI0008.lzs - quip"
  "MUSIC/AYK00005.lzs - quip"
)
WIN_CELLS=(5 9 3 6)

CASE=""
fail() {
  echo "FAIL ($DAMAGE $CASE): $*"
  if [ -n "$GAME_WINDOW" ] && game_shot "ppm:$work/last.ppm" 2>/dev/null; then
    echo "screen: $(python3 "$GAME_SCREEN_PY" kind "$work/last.ppm")" \
      "board: $(python3 "$GAME_SCREEN_PY" board "$work/last.ppm")"
  fi
  [ -s "$GAME_OUT" ] && tail -n 20 "$GAME_OUT"
  exit 1
}

case "$DAMAGE" in garbage | half | missing) ;; *) echo "unknown damage $DAMAGE"; exit 1 ;; esac
[ -f "$BIN/pimorakuDX.exe" ] || { echo "FAIL: $BIN/pimorakuDX.exe is not built"; exit 1; }

work=$(mktemp -d)
GAME_OUT="$work/game.out"
trap 'game_kill; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# Where the computer answers the won match's cells (its first answer is the
# one a "quip" case sees).
plan=$("$GAME_WINE" "$BIN/match_script.exe" "${WIN_CELLS[@]}" | tr -d '\r') ||
  fail "match_script ${WIN_CELLS[*]}"
COMPUTER=($(echo "$plan" | awk 'NF == 2 && $1 ~ /^[0-9]+$/ {print $1}'))
[ "$(echo "$plan" | sed -n 's/^result //p')" = player ] || fail "match_script: no win for ${WIN_CELLS[*]}"

board_with() { local b=$1; echo "${b:0:$(($3 - 1))}$2${b:$3}"; }

# damage FILE: replaces FILE (a link into the build) by its damaged form.
damage() {
  local file=$1 size
  size=$(stat -L -c %s "$file")
  case "$DAMAGE" in
    garbage)
      rm -f "$file"
      python3 -c 'import random, sys, zlib
r = random.Random(zlib.crc32(sys.argv[1].encode()))
sys.stdout.buffer.write(r.randbytes(int(sys.argv[2])))' "$(basename "$file")" "$size" >"$file"
      ;;
    half)
      head -c $((size / 2)) "$file" >"$file.half"
      rm -f "$file"
      mv "$file.half" "$file"
      ;;
    missing) rm -f "$file" ;;
  esac
}

# The board as this test can read it after the player's CELL and the
# computer's answer ANSWER, when LOST cannot be seen.
board_seen() {
  local b="........." lost=$1
  [ "$lost" = maru ] || b=$(board_with "$b" O "$2")
  [ "$lost" = batu ] || b=$(board_with "$b" X "$3")
  echo "$b"
}

# One case: the file damaged, the game played as far as the file is used,
# then closed.
run_case() {
  local file=$1 lost=$2 route=$3 run="$work/${file//\//_}" i
  CASE=$file
  game_private_folder "$BIN" "$run" || fail "cannot make the game's folder"
  damage "$run/$file"
  GAME_WINDOW=""
  game_start_window "$run" || fail "no window: $(cat "$GAME_OUT")"

  # The title, then Start: the board's paper shows once the chime has
  # played. Without the logo the title cannot be told from the loading
  # screen, so Start is clicked until the board shows.
  if [ "$lost" = title ]; then
    for i in $(seq 10); do
      game_click $(game_start_point)
      game_wait_until 2 '[ "$GAME_PAPER" -gt 2000 ]' && break
    done
  else
    game_wait_until 20 '[ "$GAME_KIND" = title ]' || fail "no title"
    game_click $(game_start_point)
  fi
  # The title's cream lower sky counts as paper too, so the paper alone does
  # not show the board: the title must be gone as well. Without the logo, or
  # with the title left around the board (no back.png), the chime is waited
  # out instead.
  case "$lost" in
    board) sleep 2 ;; # the chime plays to its end before the match begins
    title | back)
      sleep 2
      game_wait_until 10 '[ "$GAME_PAPER" -gt 2000 ]' || fail "no board after Start"
      ;;
    *)
      game_wait_until 10 '[ "$GAME_KIND" != title ] && [ "$GAME_PAPER" -gt 2000 ]' ||
        fail "no board after Start"
      ;;
  esac

  # The first move, the computer's answer with its quip and the button.
  local cell=${WIN_CELLS[0]} answer=${COMPUTER[0]} want
  want=$(board_seen "$lost" "$cell" "$answer")
  game_click_cell "$cell"
  game_wait_until 5 'game_board_is "$GAME_BOARD" "$want" && [ "$GAME_TEXT1" -ge 30 ]' ||
    fail "board $GAME_BOARD with $GAME_TEXT1 quip pixels, want $want and a quip"
  if [ "$lost" != button ]; then
    [ "$GAME_BUTTON" -gt 500 ] || fail "no button under the quip"
  fi
  game_click $(game_button_point) # its sound plays to the end, then the board
  if [ "$lost" = back ]; then
    sleep 1
  else
    game_wait_until 5 '[ "$GAME_TEXT1" -lt 5 ]' || fail "the quip did not close"
  fi

  if [ "$route" = credits ]; then
    local n
    for n in 1 2 3; do
      game_click_cell "${WIN_CELLS[$n]}"
      [ $n -lt 3 ] || break
      game_wait_until 5 '[ "$GAME_TEXT1" -ge 30 ]' || fail "no quip after cell ${WIN_CELLS[$n]}"
      game_click $(game_button_point)
    done
    game_wait_kind credits 12 || fail "no credits after the win"
  fi

  game_close "$BIN" || fail "no window to close"
  game_wait_exit 5 || fail "still running 5 s after its window was closed"
  [ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
  [ ! -e "$run/Log.txt" ] || fail "the game wrote a log without the test setting"
  echo "ok ($DAMAGE $file)"
  rm -rf "$run"
}

# The table holds every file of the build's DATA/ and MUSIC/.
for f in "$BIN"/DATA/* "$BIN"/MUSIC/*; do
  f=${f#"$BIN"/}
  printf '%s\n' "${FILES[@]}" | grep -q "^$f " || fail "$f is not in the table"
done

wanted=("$@")
count=0
for entry in "${FILES[@]}"; do
  read -r file lost route <<<"$entry"
  if [ ${#wanted[@]} -gt 0 ] && ! printf '%s\n' "${wanted[@]}" | grep -qxF "$file"; then
    continue
  fi
  [ -e "$BIN/$file" ] || fail "$BIN/$file is not there to damage"
  run_case "$file" "$lost" "$route"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no such data file: $*"
echo "ok ($DAMAGE: $count files)"
