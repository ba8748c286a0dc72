# Driving Dodge (examples/dodge) from outside, on an X display (sourced,
# never run): its layout as shell variables, its screen read with
# dodge-screen.py, and the moves and key presses of example-drive.sh. Used
# by tests/examples/check_dodge_x11.sh. Needs ROOT, and `work`, a folder for
# the captures.
SCREEN_PY="$ROOT/scripts/lib/dodge-screen.py"
eval "$(python3 "$SCREEN_PY" layout)" || exit 1
SCREEN_W=$DODGE_SCREEN_W
SCREEN_H=$DODGE_SCREEN_H
. "$ROOT/scripts/lib/example-drive.sh"

# dodge_start FOLDER WINE_RUN OUT: runs FOLDER/ZemloDodge.exe in FOLDER
# (output to OUT), waits up to 20 s for its window; 1 when it ended first
# or none came.
dodge_start() { example_start "$1" ZemloDodge.exe ZemloDodge "$2" "$3"; }
