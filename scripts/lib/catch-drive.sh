# Driving Catch (examples/catch) from outside, on an X display (sourced,
# never run): start it and find its window, move and click at game
# coordinates, read the screen with catch-screen.py. Used by
# tests/examples/check_catch_x11.sh and scripts/soak. Needs ROOT, and
# `work`, a folder for the captures.
SCREEN_PY="$ROOT/scripts/lib/catch-screen.py"
. "$ROOT/scripts/lib/x11-client.sh"
eval "$(python3 "$SCREEN_PY" layout)" || exit 1
PID=""
WINDOW=""
X=0 # client area's top left on the X screen
Y=0

# catch_start BIN WINE_RUN OUT: runs BIN/ZemloCatch.exe in BIN (output to
# OUT), waits up to 20 s for its window; 1 when it ended first or none came.
catch_start() {
  (cd "$1" && exec "$2" ./ZemloCatch.exe) >"$3" 2>&1 &
  PID=$!
  WINDOW=$(x11_wait_window ZemloCatch "$PID") || return 1
  read -r X Y < <(x11_client_origin "$WINDOW" "$CATCH_SCREEN_W" "$CATCH_SCREEN_H")
  xdotool windowfocus "$WINDOW" 2>/dev/null || true
}

shot() {
  timeout 20 import -window root -crop "${CATCH_SCREEN_W}x$CATCH_SCREEN_H+$X+$Y" +repage -depth 8 "ppm:$1" 2>/dev/null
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
