#!/usr/bin/env bash
# usage: idle-cpu.sh BUILD_BIN WINE_D3D_CONFIG [SECONDS]
# Runs pimorakuDX.exe from BUILD_BIN under Wine in a private virtual display
# (with the null sound sink the tests use), lets it reach the title screen,
# then samples the process's CPU time (all threads, from /proc) over SECONDS
# (default 5) and prints it as a share of one core, with the dearest threads.
# WINE_D3D_CONFIG is handed to Wine's Direct3D as it is: "csmt=0" for the
# command stream off, "csmt=1" on, "renderer=gdi" for no Direct3D at all
# (the engine then runs in software mode), "" for the prefix's own setting.
# With IDLE_TRACE=FILE the run also writes Wine's trace of every DirectDraw
# and Direct3D call to FILE (WINEDEBUG=trace+ddraw; scripts/lib/ddraw-calls.py
# counts them per frame); the tracing itself costs CPU.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/common.sh"
bin=${1:?folder of pimorakuDX.exe}
config=${2-}
seconds=${3:-5}
XVFB_PID=""
WINESERVER_PID=""
PULSE_PID=""
GAME_PID=""
cleanup() {
  set +e # every step runs, whatever the one before returned
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
  [ -n "$PULSE_PID" ] && kill "$PULSE_PID" 2>/dev/null
  [ -n "$WINESERVER_PID" ] && { wineserver -k 2>/dev/null; kill "$WINESERVER_PID" 2>/dev/null; }
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  return 0
}
trap cleanup EXIT
start_xvfb
start_pulse
start_wine
ticks=$(getconf CLK_TCK)
# utime + stime of a /proc stat file (fields 14 and 15 after the name).
cpu_of() { sed 's/.*) //' "$1" 2>/dev/null | awk '{print $12 + $13}'; }
cd "$bin"
if [ -n "${IDLE_TRACE:-}" ]; then
  # wine-run would set WINEDEBUG back to -all.
  loader=wine
  [ -x /usr/lib/wine/wine64 ] && loader=/usr/lib/wine/wine64
  WINE_D3D_CONFIG="$config" WINEDEBUG=trace+ddraw "$loader" ./pimorakuDX.exe >/dev/null \
    2>"$IDLE_TRACE" &
else
  WINE_D3D_CONFIG="$config" "$ROOT/scripts/lib/wine-run" ./pimorakuDX.exe >/dev/null 2>&1 &
fi
sleep 4 # start-up, loading and the title's first frames
# Wine's 64-bit loader starts a 32-bit program as a process of its own,
# named by its Windows path (any separator matches the regex's dots); a
# 64-bit program keeps the command line it was started with.
exe=$(pwd)/pimorakuDX.exe
GAME_PID=$(pgrep -n -f "^(Z:${exe//\//.}|./pimorakuDX.exe)" || true)
[ -n "$GAME_PID" ] && [ -d "/proc/$GAME_PID" ] || die "pimorakuDX.exe is not running"
declare -A before
for t in /proc/$GAME_PID/task/*; do before[$t]=$(cpu_of "$t/stat"); done
total0=$(cpu_of "/proc/$GAME_PID/stat")
sleep "$seconds"
total1=$(cpu_of "/proc/$GAME_PID/stat")
report=""
for t in /proc/$GAME_PID/task/*; do
  now=$(cpu_of "$t/stat")
  [ -n "$now" ] || continue
  d=$((now - ${before[$t]:-0}))
  [ "$d" -gt 0 ] && report+="$d $(cat "$t/comm" 2>/dev/null)"$'\n'
done
awk -v d=$((total1 - total0)) -v tk="$ticks" -v s="$seconds" -v c="$config" \
  'BEGIN { printf "pimorakuDX idle title, WINE_D3D_CONFIG=\"%s\": %.1f%% of a core over %d s\n", c, 100 * d / tk / s, s }'
printf '%s' "$report" | sort -rn | head -4 | while read -r d name; do
  awk -v d="$d" -v tk="$ticks" -v s="$seconds" -v n="$name" 'BEGIN { printf "  thread %s: %.1f%%\n", n, 100 * d / tk / s }'
done
