#!/usr/bin/env bash
# Creates the Wine prefix under build/ with the settings a headless run
# needs: windows not managed (otherwise every DestroyWindow waits 2 s without
# a window manager) and no crash dialog (otherwise a crash hangs on the
# invisible screen instead of printing a backtrace).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/common.sh"

STAMP="$WINEPREFIX/.zemlo-ready"
[ -f "$STAMP" ] && exit 0

WINE="$ROOT/scripts/lib/wine-run"
say "creating Wine prefix in $WINEPREFIX"
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
DISPLAY= "$WINE" wineboot -i >/dev/null 2>&1 || true
DISPLAY= "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
DISPLAY= "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w
grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" || die "Wine prefix settings were not stored"
touch "$STAMP"
