#!/usr/bin/env bash
# Creates the Wine prefix under build/ with the settings a headless run
# needs: windows not managed (otherwise every DestroyWindow waits 2 s without
# a window manager), no crash dialog (otherwise a crash hangs on the
# invisible screen instead of printing a backtrace), and the engine's default
# face "ＭＳ ゴシック" replaced by IPAGothic (fonts-ipafont-gothic), so text
# renders with a Japanese outline font whatever fontconfig would pick; and
# Direct3D without its threaded command stream, whose thread busy-waits
# between frames: an idle 60 Hz hardware frame loop took 3.2 s of CPU per
# 3 s with it and 0.3 s without.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/common.sh"

# The stamp holds this script's checksum: a changed script makes the prefix
# again.
STAMP="$WINEPREFIX/.zemlo-ready"
SUM=$(sha1sum <"$0" | cut -d' ' -f1)
[ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$SUM" ] && exit 0

WINE="$ROOT/scripts/lib/wine-run"
say "creating Wine prefix in $WINEPREFIX"
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
DISPLAY= "$WINE" wineboot -i >/dev/null 2>&1 || true
DISPLAY= "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
DISPLAY= "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# Full-screen tests run on the virtual desktop "zemlo" (tests/support/
# desktop_run.cpp): a plain Xvfb has only its own size, so no full-screen
# display mode could ever be set there.
DISPLAY= "$WINE" reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f >/dev/null 2>&1
DISPLAY= "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v zemlo /d 1024x768 /f >/dev/null 2>&1
# The face name is not ASCII: regedit reads it from a UTF-16 file.
REG="$WINEPREFIX/zemlo-fonts.reg"
{
  printf '\xff\xfe'
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"ＭＳ ゴシック"="IPAGothic"\r\n' |
    iconv -f UTF-8 -t UTF-16LE
} >"$REG"
DISPLAY= "$WINE" regedit /S "Z:${REG//\//\\}" >/dev/null 2>&1
wineserver -w
grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" || die "Wine prefix settings were not stored"
grep -q 'IPAGothic' "$WINEPREFIX/user.reg" || die "Wine prefix font replacement was not stored"
grep -q '"csmt"=dword:00000000' "$WINEPREFIX/user.reg" || die "Wine prefix Direct3D setting was not stored"
grep -q '"zemlo"="1024x768"' "$WINEPREFIX/user.reg" || die "Wine prefix virtual desktop was not stored"
echo "$SUM" >"$STAMP"
