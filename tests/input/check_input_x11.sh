#!/usr/bin/env bash
# Keyboard and mouse driven from outside: input_app.exe (watch mode) reports
# what the engine's input functions see while xdotool moves the pointer and
# holds keys and buttons in its window.
# Arguments: the folder of input_app.exe, the Wine runner, and "directinput"
# or "fallback" (the log lines start-up must have written).
#
# The fallback run needs both DirectInput versions gone while Wine's own
# joystick calls (winmm, which loads dinput8 itself) keep working: CTest
# disables dinput through WINEDLLOVERRIDES, and this script points the
# DirectInput 8 COM class at a DLL that does not exist for the run,
# restoring the registration afterwards.
set -u
BIN=$1
WINE=$2
MODE=$3
fail() {
  echo "FAIL: $*"
  [ -f state.txt ] && { echo "state.txt:"; cat state.txt; }
  exit 1
}

DI8_CLASS='HKLM\Software\Classes\CLSID\{25E609E4-B259-11CF-BFC7-444553540000}\InprocServer32'
di8_server=
# A 32-bit program reads the 32-bit view of the registry and a 64-bit one
# the other: the class is hidden in both.
reg_value() { "$WINE" reg query "$DI8_CLASS" /ve "/reg:${1:-64}" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'; }
set_di8_server() {
  "$WINE" reg add "$DI8_CLASS" /ve /d "$1" /f /reg:64 >/dev/null 2>&1 &&
    "$WINE" reg add "$DI8_CLASS" /ve /d "$1" /f /reg:32 >/dev/null 2>&1
}

dir=$(mktemp -d)
pid=
cleanup() {
  xdotool keyup Escape F1 space a b mouseup 1 >/dev/null 2>&1
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$di8_server" ] && set_di8_server "$di8_server"
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' TERM INT
if [ "$MODE" = fallback ]; then
  di8_server=$(reg_value)
  [ -n "$di8_server" ] || fail "no DirectInput 8 class registration found"
  # A run killed before its clean-up left the class hidden.
  case "$di8_server" in *zemlo-no-dinput8*) di8_server='C:\windows\system32\dinput8.dll' ;; esac
  set_di8_server 'C:\windows\system32\zemlo-no-dinput8.dll' || fail "could not hide DirectInput 8"
fi
cd "$dir" || exit 1
"$WINE" "$BIN/input_app.exe" watch >app.out 2>&1 &
pid=$!
for _ in $(seq 200); do [ -f ready.txt ] && break; sleep 0.1; done
[ -f ready.txt ] || fail "the program did not start: $(cat app.out)"

id=$(xdotool search --name '^ZemloInputTest$' | head -n 1)
[ -n "$id" ] || fail "no X window named ZemloInputTest"
read -r cx cy < <(tr -d '\r' <geometry.txt) # written in text mode: CR LF
xdotool windowfocus "$id"
sleep 0.3

# Waits up to 3 s for the newest state line to be $1.
expect_state() {
  local want=$1 what=$2 got=
  for _ in $(seq 60); do
    got=$(tail -n 1 state.txt 2>/dev/null | tr -d '\r')
    [ "$got" = "$want" ] && { echo "ok: $what ($got)"; return 0; }
    sleep 0.05
  done
  fail "$what: state '$got', wanted '$want'"
}

xdotool mousemove $((cx + 100)) $((cy + 50))
expect_state "0 0 100 50 0" "pointer at client (100, 50), nothing down"

xdotool keydown Escape
sleep 0.2
expect_state "1 0 100 50 1" "Escape held: IsKeyDown(1) = 1, CheckAnyInput(7) = 1"
xdotool keyup Escape
expect_state "0 0 100 50 0" "Escape released"

# F1 is read from DirectInput in DirectInput mode (Escape follows the Win32
# key state there), from GetKeyboardState in the fallback.
xdotool keydown F1
sleep 0.2
expect_state "0 0 100 50 59" "F1 held: CheckAnyInput(7) = 59"
xdotool keyup F1
expect_state "0 0 100 50 0" "F1 released"

# events.txt: the lines written since line $1 (CR LF from text mode).
events_since() { tail -n +$(($1 + 1)) events.txt | tr -d '\r'; }
event_mark() { wc -l <events.txt; }
# Waits up to 3 s for the line $2 among the events since mark $1.
expect_event() {
  for _ in $(seq 60); do
    events_since "$1" | grep -qxF -- "$2" && return 0
    sleep 0.05
  done
  fail "no event '$2' since line $1: $(events_since "$1" | tr '\n' ' ')"
}
# The count of event $2 since mark $1 must be $3.
count_event() {
  local n
  n=$(events_since "$1" | grep -cxF -- "$2")
  [ "$n" = "$3" ] || fail "event '$2' seen $n times, wanted $3: $(events_since "$1" | tr '\n' ' ')"
}

mark=$(event_mark)
xdotool mousedown 1
sleep 0.2
expect_state "0 1 100 50 -1" "left button held: bit 0, CheckAnyInput(7) = -1"
xdotool mouseup 1
expect_state "0 0 100 50 0" "left button released"
expect_event "$mark" "mouse-released 1"
count_event "$mark" "mouse-pressed 1" 1
count_event "$mark" "mouse-released 1" 1
echo "ok: one mouse-pressed and one mouse-released edge for the left button"

# A key held over many frames is pressed once and released once, in that
# order; its character arrives once (B = 48, 'b' = 98).
mark=$(event_mark)
xdotool keydown b
sleep 0.3
xdotool keyup b
expect_event "$mark" "released 48"
count_event "$mark" "pressed 48" 1
count_event "$mark" "released 48" 1
count_event "$mark" "char 98" 1
[ "$(events_since "$mark" | grep -xE 'pressed 48|released 48' | tr '\n' ' ')" = "pressed 48 released 48 " ] ||
  fail "B's edges out of order: $(events_since "$mark" | tr '\n' ' ')"
echo "ok: B held: one pressed edge, one released edge, one 'b'"

# The wheel: two notches away from the user, then one toward.
mark=$(event_mark)
xdotool click 4
sleep 0.1
xdotool click 4
sleep 0.1
xdotool click 5
sleep 0.3
wheel=$(events_since "$mark" | awk '$1 == "wheel" { s += $2 } END { print s + 0 }')
events_since "$mark" | grep -qx 'wheel -1' || fail "no notch toward the user: $(events_since "$mark" | tr '\n' ' ')"
[ "$wheel" = 1 ] || fail "wheel notches add up to '$wheel', wanted 1"
echo "ok: wheel +2 then -1"

# Typed text, control codes and a cursor key, in order.
mark=$(event_mark)
xdotool type --delay 60 'Hi'
xdotool key --delay 60 BackSpace Return Left
sleep 0.3
typed=$(events_since "$mark" | sed -n 's/^char //p' | tr '\n' ' ')
[ "$typed" = "72 105 8 13 29 " ] || fail "typed bytes '$typed', wanted '72 105 8 13 29 '"
echo "ok: typed text H i, backspace, return, left"

xdotool mousemove $((cx + 3)) $((cy + 150))
expect_state "0 0 3 150 0" "pointer at client (3, 150)"

# WaitAnyInput: a key held when the wait starts does not end it, neither
# does its release; the next press does, with its key code (A = 30).
xdotool keydown space
expect_state "0 0 3 150 57" "Space held: CheckAnyInput(7) = 57"
touch wait.go
for _ in $(seq 60); do [ -f waiting.txt ] && break; sleep 0.05; done
[ -f waiting.txt ] || fail "WaitAnyInput was not called"
sleep 0.5
[ -f waited.txt ] && fail "WaitAnyInput ended while Space was still held"
xdotool keyup space
sleep 0.5
[ -f waited.txt ] && fail "WaitAnyInput ended on the release"
xdotool keydown a
for _ in $(seq 60); do [ -s waited.txt ] && break; sleep 0.05; done
xdotool keyup a
[ -s waited.txt ] || fail "WaitAnyInput did not end on a press"
waited=$(tr -d '\r\n' <waited.txt)
[ "$waited" = 30 ] || fail "WaitAnyInput returned $waited, wanted 30"
echo "ok: WaitAnyInput waited for the release, then returned 30 for A"

"$WINE" "$BIN/input_app.exe" close || fail "close helper found no window"
for _ in $(seq 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after WM_CLOSE"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "exit code $rc"

log=$(iconv -f CP932 -t UTF-8 Log.txt | tr -d '\r')
has() { grep -qF -- "$1" <<<"$log" || fail "Log.txt lacks '$1'"; }
if [ "$MODE" = directinput ]; then
  has "DirectInput関係初期化処理"
  has "マウスデバイスの初期化... 初期化成功"
  has "キーボードデバイスの初期化... 初期化成功"
  has "DirectInput 関連の初期化は正常に終了しました"
  has "DirectInput 関連の終了処理... 完了"
else
  has "DirectInput7 の取得中... 取得に失敗。"
  has "DirectInput8 の取得を試みます...取得に失敗。DirectInput を使用しません。"
  grep -q "zemlo-no-dinput8" <<<"$(reg_value 64) $(reg_value 32)" || fail "the DirectInput 8 class was not hidden"
  has "パッドの数は 0 個です"
  has "入力関連の初期化をしました"
  has "入力関連の終了処理... 完了"
fi
echo "ok: $MODE log lines"
