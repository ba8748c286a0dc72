# Driving the game from outside, on an X display (sourced, never run): start
# it, find its window, click at game coordinates, capture the screen and
# read it with game-screen.py. Used by scripts/run's demo and the game's
# end-to-end tests. Needs ROOT, DISPLAY and a Wine runner in GAME_WINE.
# Every game coordinate comes from the game's layout table (game/layout.def),
# read here into LAYOUT_NAME variables.
GAME_PID=""
GAME_WINDOW=""
GAME_X=0 # client area's top left on the X screen
GAME_Y=0
GAME_SCREEN_PY="$ROOT/scripts/lib/game-screen.py"
GAME_LAYOUT=$(python3 "$GAME_SCREEN_PY" layout) || {
  echo "game-drive.sh: cannot read the game's layout table" >&2
  exit 1
}
eval "$GAME_LAYOUT"
. "$ROOT/scripts/lib/x11-client.sh"

# game_start BIN [EXE]: runs BIN/pimorakuDX.exe (or BIN/EXE) in BIN (DATA/ and MUSIC/ are
# there) and waits up to 20 s for its window and the title screen.
game_start() {
  game_start_window "$@" && game_wait_kind title 15
}

# game_start_window BIN [EXE]: the same, but waits only for the window;
# EXE (in BIN) is the game under another name, pimorakuDX.exe by default.
# With GAME_DESKTOP set the game runs on that Wine virtual desktop (through
# desktop_run.exe beside it), where the desktop's display mode can change.
game_start_window() {
  local bin=$1 exe=${2:-pimorakuDX.exe}
  if [ -n "${GAME_DESKTOP:-}" ]; then
    (cd "$bin" && exec "$GAME_WINE" ./desktop_run.exe "$GAME_DESKTOP" "./$exe") \
      >"${GAME_OUT:-/dev/null}" 2>&1 &
  else
    (cd "$bin" && exec "$GAME_WINE" "./$exe") >"${GAME_OUT:-/dev/null}" 2>&1 &
  fi
  GAME_PID=$!
  GAME_WINDOW=$(x11_wait_window pimorakuDX "$GAME_PID") || return 1
  game_locate
}

# game_private_folder BIN DIR: DIR becomes a folder to run the game in
# (its log and anything else it writes stay there): pimorakuDX.exe, and
# DATA/ and MUSIC/ holding links to BIN's files, so that a test may replace
# any one of them.
game_private_folder() {
  local bin=$1 dir=$2 sub f
  mkdir -p "$dir" || return 1
  ln -sf "$bin/pimorakuDX.exe" "$dir/pimorakuDX.exe" || return 1
  for sub in DATA MUSIC; do
    mkdir -p "$dir/$sub" && ln -sf "$bin/$sub"/* "$dir/$sub/" || return 1
  done
}

# game_close BIN: WM_CLOSE to the window of class "pimorakuDX", posted from
# BIN/window_app.exe: Wine's unmanaged windows take no close request from
# the X side (xdotool windowclose leaves the game running).
game_close() { "$GAME_WINE" "$1/window_app.exe" close; }

# The client area's top left on the X screen, and the window focused.
game_locate() {
  read -r GAME_X GAME_Y < <(x11_client_origin "$GAME_WINDOW" "$LAYOUT_SCREEN_W" "$LAYOUT_SCREEN_H")
  xdotool windowfocus "$GAME_WINDOW" 2>/dev/null || true
}

# game_move X Y: the pointer to game coordinates.
game_move() { xdotool mousemove $((GAME_X + $1)) $((GAME_Y + $2)); }

# game_click X Y: a press long enough for state polled once per frame.
game_click() {
  game_move "$1" "$2"
  sleep 0.15
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
}

# The middle of the click box of cell N (1-9), as "X Y".
game_cell_point() {
  local col=$((($1 - 1) % 3 + 1)) row=$((($1 - 1) / 3 + 1))
  local l=LAYOUT_CELL_COL${col}_LEFT r=LAYOUT_CELL_COL${col}_RIGHT
  local t=LAYOUT_CELL_ROW${row}_TOP b=LAYOUT_CELL_ROW${row}_BOTTOM
  echo "$(((${!l} + ${!r}) / 2)) $(((${!t} + ${!b}) / 2))"
}

# The middles of the title's Start and End buttons and of the button under
# a quip or result, as "X Y".
game_start_point() {
  echo "$(((LAYOUT_TITLE_BUTTON_LEFT + LAYOUT_TITLE_BUTTON_RIGHT) / 2))" \
    "$(((LAYOUT_TITLE_START_TOP + LAYOUT_TITLE_START_BOTTOM) / 2))"
}
game_end_point() {
  echo "$(((LAYOUT_TITLE_BUTTON_LEFT + LAYOUT_TITLE_BUTTON_RIGHT) / 2))" \
    "$(((LAYOUT_TITLE_END_TOP + LAYOUT_TITLE_END_BOTTOM) / 2))"
}
game_button_point() {
  echo "$((LAYOUT_BUTTON_X + LAYOUT_BUTTON_W / 2))" "$((LAYOUT_BUTTON_Y + LAYOUT_BUTTON_H / 2))"
}

game_click_cell() { game_click $(game_cell_point "$1"); }

# game_shot FILE: the client area (format from the name: x.png, ppm:x).
game_shot() {
  import -window root -crop "${LAYOUT_SCREEN_W}x$LAYOUT_SCREEN_H+$GAME_X+$GAME_Y" +repage -depth 8 \
    "$1" 2>/dev/null
}

# game_read WHAT [ARG]: reads a fresh capture (board, text N, kind).
game_read() {
  local f
  f=$(mktemp --suffix=.ppm)
  game_shot "ppm:$f"
  python3 "$GAME_SCREEN_PY" "$1" "$f" ${2:+"$2"}
  rm -f "$f"
}

# game_summary: reads everything from one fresh capture into GAME_KIND,
# GAME_BOARD, GAME_TEXT1, GAME_TEXT2, GAME_BUTTON and GAME_PAPER (see
# game-screen.py summary): one reader run instead of one per value.
game_summary() {
  read -r GAME_KIND GAME_BOARD GAME_TEXT1 GAME_TEXT2 GAME_BUTTON GAME_PAPER <<<"$(game_read summary)"
}

# game_wait_until SECONDS CONDITION: reads the screen until the shell
# condition over the GAME_ values of game_summary holds; 1 when it did not
# within SECONDS.
game_wait_until() {
  local end=$((SECONDS + $1))
  while :; do
    game_summary
    eval "$2" && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# game_wait_kind KIND SECONDS: until the screen shows KIND.
game_wait_kind() {
  local want=$1 seconds=$2 i
  for i in $(seq $((seconds * 5))); do
    [ "$(game_read kind)" = "$want" ] && return 0
    sleep 0.2
  done
  return 1
}

# game_board_is READ BOARD: the board read from the screen shows BOARD; a
# cell the quip's or result's text box hides ("-", the top row) matches
# whatever BOARD has there, the other cells must be the same.
game_board_is() {
  local got=$1 want=$2 i
  [ ${#got} = ${#want} ] || return 1
  for ((i = 0; i < ${#want}; i++)); do
    [ "${got:i:1}" = "${want:i:1}" ] || [ "${got:i:1}" = - ] || return 1
  done
}

# game_wait_board BOARD SECONDS: until the marks read BOARD (e.g. "O...X....");
# see game_board_is for cells under the text box.
game_wait_board() {
  local want=$1 seconds=$2 i
  for i in $(seq $((seconds * 5))); do
    game_board_is "$(game_read board)" "$want" && return 0
    sleep 0.2
  done
  return 1
}

# game_wait_exit SECONDS: 0 when the game ended within SECONDS; its exit
# code is then in GAME_RC.
game_wait_exit() {
  local i
  for i in $(seq $(($1 * 20))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      GAME_RC=0
      wait "$GAME_PID" || GAME_RC=$?
      GAME_PID=""
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# Ends a game that is still running (clean-up after a failure).
game_kill() {
  xdotool mouseup 1 keyup Escape >/dev/null 2>&1 || true
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
  GAME_PID=""
}
