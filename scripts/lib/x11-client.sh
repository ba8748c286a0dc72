# Finding a Wine program's window and where its client area lies on the X
# screen (sourced, never run). Wine draws the frame: equal borders left, right and bottom, the
# caption above.

# x11_client_origin WINDOW CLIENT_W CLIENT_H: prints the client area's top
# left "X Y".
x11_client_origin() {
  local info x y w h border
  info=$(xwininfo -id "$1")
  x=$(echo "$info" | sed -n 's/^ *Absolute upper-left X: *\([-0-9]*\).*/\1/p')
  y=$(echo "$info" | sed -n 's/^ *Absolute upper-left Y: *\([-0-9]*\).*/\1/p')
  w=$(echo "$info" | sed -n 's/^ *Width: *\([0-9]*\).*/\1/p')
  h=$(echo "$info" | sed -n 's/^ *Height: *\([0-9]*\).*/\1/p')
  border=$(((w - $2) / 2))
  echo "$((x + border)) $((y + h - $3 - border))"
}

# x11_wait_window TITLE PID: prints the id of the first window named TITLE,
# waiting up to 20 s; 1 when the program PID ended first or none came.
x11_wait_window() {
  local i window
  for i in $(seq 200); do
    window=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
