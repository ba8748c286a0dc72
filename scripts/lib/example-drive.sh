# Driving an example game (examples/) from outside, on an X display
# (sourced, never run): start it and find its window, move, click and press
# keys at game coordinates, read its screen with the game's reader. Sourced
# by each game's own drive script (catch-drive.sh, dodge-drive.sh), which
# sets SCREEN_PY (the reader), SCREEN_W and SCREEN_H first. Needs ROOT, and
# `work`, a folder for the captures.
. "$ROOT/scripts/lib/x11-client.sh"
PID=""
WINDOW=""
X=0 # client area's top left on the X screen
Y=0

# example_start FOLDER EXE TITLE WINE_RUN OUT: runs FOLDER/EXE in FOLDER
# (output to OUT), waits up to 20 s for its window named TITLE and gives it
# the keyboard; 1 when it ended first or none came.
example_start() {
  (cd "$1" && exec "$4" "./$2") >"$5" 2>&1 &
  PID=$!
  WINDOW=$(x11_wait_window "$3" "$PID") || return 1
  read -r X Y < <(x11_client_origin "$WINDOW" "$SCREEN_W" "$SCREEN_H")
  xdotool windowfocus "$WINDOW" 2>/dev/null || true
}

# example_wait_exit SECONDS: waits for the program to end; its exit code,
# or 124 when it still runs (it is then left running).
example_wait_exit() {
  local i rc=0
  for i in $(seq $(($1 * 20))); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$PID" 2>/dev/null && return 124
  wait "$PID" || rc=$?
  PID=""
  return "$rc"
}

shot() {
  timeout 20 import -window root -crop "${SCREEN_W}x$SCREEN_H+$X+$Y" +repage -depth 8 "ppm:$1" 2>/dev/null
}
read_screen() {
  shot "$work/now.ppm"
  python3 "$SCREEN_PY" "$1" "$work/now.ppm"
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
# press KEY: held for 0.2 s, so a game that looks at its keys once a frame
# sees it go down and up (a plain `xdotool key` can fall between frames).
press() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
}
