#!/usr/bin/env bash
# Catch in full screen on the Wine virtual desktop "zemlo" (1024 x 768, the
# only place Wine changes display modes), once in hardware mode and once in
# software mode (Wine's Direct3D renderer "gdi": no device, the engine's
# fall-back). Each run: started with "fullscreen" the desktop takes Catch's
# 320 x 240; another window takes the activation and the desktop has its
# own mode while Catch is away; back, the title is the one before (its sky
# is a graph drawn into, painted again by the game's restore callback where
# it was lost); F11 to a window (the desktop's own mode, the same title, a
# click starts a game), F11 to full screen again (the game goes on);
# Escape there (software run) or closing the window (hardware run) ends it
# with 0 and the desktop has its own mode again. The
# hardware title equals the software one within a step of a 5-bit channel,
# the turning star and the text left out (catch-screen.py title-diff).
# Arguments: the folder of ZemloCatch.exe, desktop_run.exe and
# window_app.exe, and the Wine runner.
set -u
BIN=$1
WINE_RUN=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
for exe in ZemloCatch.exe desktop_run.exe window_app.exe; do
  [ -f "$BIN/$exe" ] || { echo "FAIL: $BIN/$exe is not built"; exit 1; }
done
work=$(mktemp -d)
. "$ROOT/scripts/lib/catch-drive.sh"
# The desktop is kept for the whole test (window_app keep): a desktop whose
# last program has just left is closed and made again by a new explorer,
# which takes over the mode of a Catch starting at that moment.
keep_file="keep-catch-fullscreen-$$.txt"
# A game left running would keep the desktop at its mode and refuse the
# next start: closed, and the desktop's own mode given back.
cleanup() {
  xdotool mouseup 1 keyup F11 keyup Escape >/dev/null 2>&1
  if [ -n "$PID" ]; then
    on_desktop window_app.exe close ZemloCatch >/dev/null 2>&1
    example_wait_exit 5 >/dev/null || kill "$PID" 2>/dev/null
    on_desktop window_app.exe mode 0 0 0 >/dev/null 2>&1
  fi
  rm -f "$BIN/$keep_file"
  [ -n "$KEEPER" ] && wait "$KEEPER"
  rm -rf "$work"
}
KEEPER=""
trap cleanup EXIT

mode=""
fail() {
  echo "FAIL ($mode): $*"
  shot "$work/now.ppm" && echo "screen: $(python3 "$SCREEN_PY" kind "$work/now.ppm")"
  exit 1
}
# on_desktop PROGRAM ARGUMENTS...: a program of BIN run on the desktop.
on_desktop() { (cd "$BIN" && "$WINE_RUN" ./desktop_run.exe zemlo "./$@"); }
# The desktop's mode as the player sees it: the size of the desktop's X
# window. (Asking a Wine program every 0.2 s would start a process on the
# desktop just as Catch changes its mode, which Wine does not always keep.)
desktop_mode() {
  xwininfo -name 'zemlo - Wine desktop' 2>/dev/null |
    awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w, h}'
}
# wait_desktop "W H" SECONDS
wait_desktop() {
  local i
  for i in $(seq $(($2 * 5))); do
    [ "$(desktop_mode)" = "$1" ] && return 0
    sleep 0.2
  done
  return 1
}
locate() { read -r X Y < <(x11_client_origin "$WINDOW" "$SCREEN_W" "$SCREEN_H"); }
# same_title A B WHEN [near]: the two title captures agree (near: within a
# step, text left out, for a window on the 32-bit desktop against 16 bits).
same_title() {
  local diff
  diff=$(python3 "$SCREEN_PY" title-diff "$1" "$2" ${4:-})
  [ "$diff" = 0 ] || fail "$3: $diff pixels differ from the title before"
}
press_f11() {
  xdotool keydown F11
  sleep 0.2
  xdotool keyup F11
}

full="$CATCH_SCREEN_W $CATCH_SCREEN_H"
own="1024 768"
: >"$BIN/$keep_file"
on_desktop window_app.exe keep "$keep_file" &
KEEPER=$!
mode=start
# The new desktop's explorer sets the registry's mode as it starts: once its
# window is on the X screen, and a moment later, that is done.
wait_desktop "$own" 10 || fail "the desktop is at '$(desktop_mode)', not $own"
sleep 1
for mode in hardware software; do
  config=""
  [ "$mode" = software ] && config="renderer=gdi"
  [ "$(desktop_mode)" = "$own" ] || fail "the desktop is at '$(desktop_mode)', not $own, before the start"
  (cd "$BIN" && WINE_D3D_CONFIG=$config exec "$WINE_RUN" ./desktop_run.exe zemlo \
    ./ZemloCatch.exe fullscreen) >"$work/out.txt" 2>&1 &
  PID=$!
  WINDOW=$(x11_wait_window ZemloCatch "$PID") || fail "no window: $(cat "$work/out.txt")"
  on_desktop window_app.exe focus ZemloCatch || fail "Catch could not be made the foreground"
  wait_desktop "$full" 20 || fail "the desktop is at $(desktop_mode), not Catch's $full"
  locate
  [ "$X $Y" = "0 0" ] || fail "the full screen starts at $X $Y"
  wait_for kind title 15 || fail "no title screen in full screen"
  shot "$work/$mode-title.ppm" || fail "no capture"

  # Away and back: the player's desktop meanwhile, the same title after.
  on_desktop window_app.exe steal 4000 ZemloCatch &
  steal=$!
  wait_desktop "$own" 3 || fail "the desktop kept $(desktop_mode) while Catch was away"
  wait "$steal" || fail "the activation could not be taken"
  on_desktop window_app.exe focus ZemloCatch || fail "Catch could not be made the foreground"
  wait_desktop "$full" 10 || fail "the desktop is at $(desktop_mode) after the return"
  wait_for kind title 10 || fail "no title after the return"
  shot "$work/back.ppm" || fail "no capture"
  same_title "$work/$mode-title.ppm" "$work/back.ppm" "after the return"
  # The software run (the last) ends with Escape, which follows the Win32
  # key state: that needs the X keyboard focus, which Wine's
  # SetForegroundWindow from another program leaves where it was; a
  # player's click would give it to Catch's window.
  [ "$mode" = software ] && timeout 5 xdotool windowfocus --sync "$WINDOW" 2>/dev/null

  # F11 to a window on the desktop's own mode, where the game plays on.
  press_f11
  wait_desktop "$own" 10 || fail "the desktop is at $(desktop_mode) in a window"
  sleep 0.5
  locate
  wait_for kind title 10 || fail "no title in a window"
  shot "$work/window.ppm" || fail "no capture"
  same_title "$work/$mode-title.ppm" "$work/window.ppm" "in a window" near
  click $((CATCH_SCREEN_W / 2)) $((CATCH_SCREEN_H / 2))
  wait_for kind play 5 || fail "no play screen after a click in the window"

  # F11 to full screen again.
  press_f11
  wait_desktop "$full" 10 || fail "the desktop is at $(desktop_mode) back in full screen"
  locate
  [ "$X $Y" = "0 0" ] || fail "the full screen starts at $X $Y"
  wait_for kind play 10 || fail "the game did not go on in full screen"

  # Escape in the full screen entered again: the switches kept the keyboard
  # focus. The hardware run's window is closed instead, so that no key is
  # about when the next run starts.
  if [ "$mode" = software ]; then
    xdotool keydown Escape
    sleep 0.2
    xdotool keyup Escape
  else
    on_desktop window_app.exe close ZemloCatch || fail "no window to close"
  fi
  example_wait_exit 10
  rc=$?
  [ "$rc" = 124 ] && fail "the game did not end (software: Escape in the full screen entered again)"
  [ "$rc" = 0 ] || fail "exit code $rc"
  wait_desktop "$own" 5 || fail "the desktop stayed at $(desktop_mode) after the end"
done
mode="hardware against software"
diff=$(python3 "$SCREEN_PY" title-diff "$work/hardware-title.ppm" "$work/software-title.ppm" near)
[ "$diff" = 0 ] || fail "$diff pixels of the title differ"
echo "catch full screen: hardware and software, away and back, window and back, exit 0"
