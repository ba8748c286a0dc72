# Driving Catch (examples/catch) from outside, on an X display (sourced,
# never run): its layout as shell variables, its screen read with
# catch-screen.py, and the moves of example-drive.sh. Used by
# tests/examples/check_catch_x11.sh and scripts/soak. Needs ROOT, and
# `work`, a folder for the captures.
SCREEN_PY="$ROOT/scripts/lib/catch-screen.py"
eval "$(python3 "$SCREEN_PY" layout)" || exit 1
SCREEN_W=$CATCH_SCREEN_W
SCREEN_H=$CATCH_SCREEN_H
. "$ROOT/scripts/lib/example-drive.sh"

# catch_start BIN WINE_RUN OUT: runs BIN/ZemloCatch.exe in BIN (output to
# OUT), waits up to 20 s for its window; 1 when it ended first or none came.
catch_start() { example_start "$1" ZemloCatch.exe ZemloCatch "$2" "$3"; }
