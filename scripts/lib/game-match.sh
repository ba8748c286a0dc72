# The steps of a match as a player takes them, for scripts that drive the
# game (sourced after game-drive.sh, never run): plan the computer's answers
# with match_script, click through a match checking what the screen shows,
# back to the title. Used by tests/game/check_game_x11.sh and scripts/soak.
# Needs BIN (the folder of pimorakuDX.exe and match_script.exe), GAME_WINE
# and a function fail MESSAGE that ends the caller.

# Where the game's computer will answer the player's cells (matches of one
# run separated by "/"): keeps match_script's answer and sets the first
# match's COMPUTER (cells in order), QUIPS and RESULT.
plan() {
  PLAN=$("$GAME_WINE" "$BIN/match_script.exe" "$@" | tr -d '\r') || fail "match_script $*"
  plan_match 1
}

# plan_match N: COMPUTER, QUIPS and RESULT of the plan's match N.
plan_match() {
  local out
  out=$(echo "$PLAN" | awk -v n="$1" 'BEGIN { m = 1 } m == n { print } /^result / { m++ }')
  COMPUTER=($(echo "$out" | awk 'NF == 2 && $1 ~ /^[0-9]+$/ {print $1}'))
  QUIPS=($(echo "$out" | awk 'NF == 2 && $1 ~ /^[0-9]+$/ {print $2}'))
  RESULT=$(echo "$out" | sed -n 's/^result //p')
}

# The board string with marks put in: board_with BOARD MARK CELL.
board_with() { local b=$1; echo "${b:0:$(($3 - 1))}$2${b:$3}"; }

# Text line N shows white glyphs (at least 30 pixels) or none (under 5).
expect_text() {
  local n=$1 want=$2 got
  got=$(game_read text "$n")
  if [ "$want" = yes ]; then
    [ "$got" -ge 30 ] || fail "no text on line $n ($got white pixels)"
  else
    [ "$got" -lt 5 ] || fail "unexpected text on line $n ($got white pixels)"
  fi
}

start_game() {
  game_start "$BIN" || fail "the title did not come up: $(cat "$GAME_OUT")"
}

# With SHOTS set, screens of a match are captured as $SHOTS-NAME.ppm (the
# pointer moved off the game first): shot NAME.
shot() {
  [ -n "${SHOTS:-}" ] || return 0
  game_move 0 0
  sleep 0.3
  game_shot "ppm:$SHOTS-$1.ppm" || fail "no capture of the $1"
}

# Clicks Start and waits for the empty board.
start_match() {
  game_click $(game_start_point)
  game_wait_kind board 10 || fail "no board after Start"
  game_wait_board "........." 5 || fail "the new board is not empty"
  shot board
}

# Plays the player's cells, checking each computer answer and its quip
# (two lines unless the quip has one: q 5, 7 and 9), up to the match's end.
# Leaves BOARD as the board at the end.
play_cells() {
  local i=0 cell
  BOARD="........."
  for cell in "$@"; do
    game_click_cell "$cell"
    BOARD=$(board_with "$BOARD" O "$cell")
    [ $i -lt ${#COMPUTER[@]} ] || break
    BOARD=$(board_with "$BOARD" X "${COMPUTER[$i]}")
    game_wait_board "$BOARD" 5 || fail "after cell $cell: board $(game_read board), want $BOARD"
    expect_text 1 yes
    case "${QUIPS[$i]}" in 5 | 7 | 9) expect_text 2 no ;; *) expect_text 2 yes ;; esac
    [ $i -eq 0 ] && shot quip
    i=$((i + 1))
    [ $i -eq ${#COMPUTER[@]} ] && [ "$RESULT" = computer ] && break
    game_click $(game_button_point) # the button: on to the next move
    # The board stays as it is; the quip's text goes (on a loaded machine
    # some time after the click).
    for _ in $(seq 25); do [ "$(game_read text 1)" -lt 5 ] && break; sleep 0.2; done
    expect_text 1 no
    game_wait_board "$BOARD" 5 || fail "the board changed when the quip closed"
  done
}

# A match from Start on the title to the title again: play_match CELLS WANT
# CREDITS, with the plan of this match set; WANT is its result (player,
# computer or draw); after a win the credits are cut with Escape (CREDITS
# "cut") or roll to their end ("full").
play_match() {
  local cells=($1) want=$2 credits=$3
  [ "$RESULT" = "$want" ] || fail "match_script says $RESULT for ${cells[*]}"
  start_match
  play_cells "${cells[@]}"
  if [ "$want" = computer ]; then
    game_click $(game_button_point) # past the last quip to the result
  fi
  game_wait_board "$BOARD" 5 || fail "final board $(game_read board), want $BOARD"
  sleep 0.5
  # A win's result stays five seconds: it is captured before the checks,
  # which a loaded machine can spend that long on.
  [ "$want" = player ] && shot ending
  expect_text 1 yes
  if [ "$want" = player ]; then
    expect_text 2 no
    # Five seconds on the result, then the credits roll by themselves.
    game_wait_kind credits 10 || fail "no credits after the win"
    local wait_button=2
    if [ "$credits" = cut ]; then
      sleep 1
      press_escape
    else
      wait_button=40 # 304 frames of about 100 ms
    fi
    # The credits give way to the button (cut short, at once; they would
    # otherwise roll for 30 s).
    for _ in $(seq $((wait_button * 5))); do [ "$(game_read button)" -gt 500 ] && break; sleep 0.2; done
    [ "$(game_read button)" -gt 500 ] || fail "no button after the credits ($credits)"
    [ "$credits" = full ] && shot credits
    game_click $(game_button_point)
  else
    expect_text 2 yes
    game_click $(game_button_point)
  fi
  game_wait_kind title 10 || fail "no title after the match"
}

# The game ends (window closed or End) with exit code 0 within $1 s.
expect_exit() {
  game_wait_exit "$1" || fail "still running $1 s later"
  [ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
}

# A key held long enough for state polled once per frame (credits: 100 ms).
press_escape() {
  xdotool keydown Escape
  sleep 0.3
  xdotool keyup Escape
}

# WM_CLOSE to the game's window (see game_close).
close_window() { game_close "$BIN" || fail "no window to close"; }
