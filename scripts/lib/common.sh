# Shared settings for the project's scripts; sourced, never run.
# ROOT must be set by the caller to the repository's top folder.
BUILD_DIR="$ROOT/build"
WIN_HOSTS=(i686-w64-mingw32 x86_64-w64-mingw32)
export WINEPREFIX="$BUILD_DIR/wine"
export WINEARCH=win64
export WINEDEBUG=-all
# A caller's overrides are kept (a test may disable more DLLs); they must
# include mscoree,mshtml= themselves.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
JOBS=$(nproc 2>/dev/null || echo 2)

say() { printf '[%s] %s\n' "$(basename "$0")" "$*"; }
die() { printf '[%s] error: %s\n' "$(basename "$0")" "$*" >&2; exit 1; }

# 1 when this machine can execute 32-bit x86 programs (some virtual machines
# run 64-bit user code only); the 32-bit build's programs then cannot run.
can_run_32bit() {
  [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1
}

# The Windows build whose programs run here: the product's 32-bit build where
# possible, else the 64-bit build of the same sources.
runnable_windows_build() {
  if can_run_32bit; then echo win32; else echo win64; fi
}

# Starts a private Xvfb on the first free display number; sets DISPLAY and
# XVFB_PID. The caller stops it.
start_xvfb() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 +extension GLX -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && return 0
    kill -0 "$XVFB_PID" 2>/dev/null || die "Xvfb did not start"
    sleep 0.1
  done
  die "Xvfb did not come up on :$n"
}

# Starts a persistent wineserver for the prefix and the prefix's background
# services (services.exe, winedevice.exe, ...), with their output going
# nowhere: started by the first test program instead, they would inherit
# CTest's output pipe and keep it open, so CTest would wait for them until
# the test's time-out. Sets WINESERVER_PID; `wineserver -k` ends them all.
start_wine() {
  wineserver -p >/dev/null 2>&1 </dev/null &
  WINESERVER_PID=$!
  "$ROOT/scripts/lib/wine-run" wineboot >/dev/null 2>&1 </dev/null || true
}

# Starts a private PulseAudio server with one null sink named "zemlo", for
# tests that play and record sound. Sets PULSE_PID and exports PULSE_SERVER
# (Wine's audio driver finds the server through it); the caller stops it.
start_pulse() {
  local dir="$BUILD_DIR/pulse"
  rm -rf "$dir"
  mkdir -p "$dir/home" "$dir/runtime"
  chmod 700 "$dir/runtime"
  cat >"$dir/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/socket
load-module module-null-sink sink_name=zemlo
set-default-sink zemlo
PA
  HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" pulseaudio -n -F "$dir/server.pa" \
    --exit-idle-time=-1 --daemonize=no --use-pid-file=no --system=false \
    >"$dir/log.txt" 2>&1 </dev/null &
  PULSE_PID=$!
  export PULSE_SERVER="unix:$dir/socket"
  local i
  for i in $(seq 1 100); do
    [ -S "$dir/socket" ] && return 0
    kill -0 "$PULSE_PID" 2>/dev/null || { cat "$dir/log.txt"; die "PulseAudio did not start"; }
    sleep 0.1
  done
  die "PulseAudio did not come up"
}
