#!/usr/bin/env bash
# Configures (once) and builds one configuration:
#   native  - Linux, AddressSanitizer/UBSan, tests and tools: build/native
#   bench   - Linux, optimised, benchmarks:                   build/native-bench
#   fuzz    - Linux, clang, libFuzzer targets:                build/native-fuzz
#   win32   - the product, 32-bit Windows:                    build/win32
#   win64   - the same for 64-bit Windows (Wine without 32-bit support): build/win64
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/common.sh"

config=${1:?configuration}
case "$config" in
  native) dir=native; args=(-DZEMLO_SANITIZE=ON) ;;
  bench)  dir=native-bench; args=(-DZEMLO_BENCH=ON -DCMAKE_BUILD_TYPE=Release) ;;
  fuzz)   dir=native-fuzz; args=(-DZEMLO_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  win32)  dir=win32; args=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw32.cmake") ;;
  win64)  dir=win64; args=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw64.cmake") ;;
  *) die "unknown configuration $config" ;;
esac

if [ ! -f "$BUILD_DIR/$dir/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD_DIR/$dir" -G Ninja -Wno-dev "${args[@]}" >/dev/null
fi
# The game's data files beside the Windows programs, made by a native tool.
case "$config" in
  win32 | win64) "$ROOT/scripts/lib/game-data.sh" "$BUILD_DIR/$dir/bin" ;;
esac
say "building $config"
cmake --build "$BUILD_DIR/$dir" -j"$JOBS"
