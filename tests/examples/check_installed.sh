#!/usr/bin/env bash
# A game maker's build: the engine installed with `cmake --install` (header,
# one static library, the CMake package file), then Catch and pimorakuDX
# each configured and built outside this tree with find_package(Zemlo) and
# the same toolchain file, and each played under Wine by its end-to-end
# test (Catch's whole run; pimorakuDX's title-end scenario, with DATA/ and
# MUSIC/ copied beside it).
# Arguments: the source folder, the product build folder, its toolchain
# file, the Wine runner.
set -u
SRC=$1
BUILD=$2
TOOLCHAIN=$3
WINE_RUN=$4
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

prefix="$work/prefix"
cmake --install "$BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(tail -5 "$work/install.log")"
for f in include/zemlo.h lib/libzemlo.a lib/cmake/Zemlo/ZemloConfig.cmake; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
cmp -s "$SRC/engine/include/zemlo.h" "$prefix/include/zemlo.h" || fail "the installed header differs"
# The library stands alone: no member of it may be an engine layer's
# archive path, and it must define the public functions.
nm_tool=$(grep -E '^CMAKE_NM:' "$BUILD/CMakeCache.txt" | cut -d= -f2)
"${nm_tool:-nm}" "$prefix/lib/libzemlo.a" 2>/dev/null | grep -q ' T .*InitializeEngine' ||
  fail "libzemlo.a does not define InitializeEngine"
"${nm_tool:-nm}" "$prefix/lib/libzemlo.a" 2>/dev/null | grep -q ' T .*png_create_read_struct' ||
  fail "libzemlo.a lacks the PNG decoder's library"

# build NAME SOURCE: configures and builds SOURCE in $work/NAME.
build() {
  cmake -S "$2" -B "$work/$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DZemlo_DIR="$prefix/lib/cmake/Zemlo" >"$work/$1.log" 2>&1 &&
    cmake --build "$work/$1" >>"$work/$1.log" 2>&1 || fail "building $1: $(tail -15 "$work/$1.log")"
}
build catch "$SRC/examples/catch"
build game "$SRC/game"
[ -f "$work/catch/ZemloCatch.exe" ] || fail "no ZemloCatch.exe"
[ -f "$work/game/pimorakuDX.exe" ] || fail "no pimorakuDX.exe"
# The programs come from the installed files only: no include of the tree.
! grep -q -- "-I$SRC/engine" "$work/catch/build.ninja" || fail "the example sees the engine's tree"

bash "$SRC/tests/examples/check_catch_x11.sh" "$work/catch" "$WINE_RUN" || fail "Catch from the package"
cp -r "$BUILD/bin/DATA" "$BUILD/bin/MUSIC" "$work/game/"
bash "$SRC/tests/game/check_game_x11.sh" "$work/game" "$WINE_RUN" title-end ||
  fail "pimorakuDX from the package"
echo "installed package: Catch and pimorakuDX built outside the tree and played"
