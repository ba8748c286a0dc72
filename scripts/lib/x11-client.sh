# Where a Wine window's client area lies on the X screen (sourced, never
# run). Wine draws the frame: equal borders left, right and bottom, the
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
