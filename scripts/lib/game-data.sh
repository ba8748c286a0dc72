#!/usr/bin/env bash
# Writes the game's DATA/ and MUSIC/ into a folder (a Windows build's bin/):
# builds the native make-game-data tool (in build/native) and runs it.
# The tool writes the same bytes on every run.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/common.sh"

out=${1:?output folder}
native="$BUILD_DIR/native"
if [ ! -f "$native/build.ninja" ]; then
  cmake -S "$ROOT" -B "$native" -G Ninja -Wno-dev -DZEMLO_SANITIZE=ON >/dev/null
fi
cmake --build "$native" -j"$JOBS" --target make-game-data >/dev/null
mkdir -p "$out"
"$native/bin/make-game-data" "$out"
say "game data written to $out"
