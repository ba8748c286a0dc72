#!/usr/bin/env bash
# A game maker's build: the engine installed with `cmake --install` (header,
# one static library, the CMake package files), then Catch, Dodge and
# pimorakuDX each configured and built outside this tree with
# find_package(Zemlo) and the same toolchain file, and each played under
# Wine by its end-to-end test (Catch's and Dodge's whole runs; pimorakuDX's
# title-end scenario, with DATA/ and MUSIC/ copied beside it); hello_c, a C program compiled by the C
# compiler, built the same way and run under Wine to its "ok"; and every
# function of the installed header defined under its C name.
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
for f in include/zemlo.h lib/libzemlo.a lib/cmake/Zemlo/ZemloConfig.cmake \
  lib/cmake/Zemlo/ZemloConfigVersion.cmake; do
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
bash "$SRC/tests/api/check_c_linkage.sh" "$prefix/include/zemlo.h" "${nm_tool:-nm}" \
  "$prefix/lib/libzemlo.a" || fail "public functions without their C names"

# build NAME SOURCE: configures and builds SOURCE in $work/NAME.
build() {
  cmake -S "$2" -B "$work/$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DZemlo_DIR="$prefix/lib/cmake/Zemlo" >"$work/$1.log" 2>&1 &&
    cmake --build "$work/$1" >>"$work/$1.log" 2>&1 || fail "building $1: $(tail -15 "$work/$1.log")"
}
build catch "$SRC/examples/catch"
build dodge "$SRC/examples/dodge"
build game "$SRC/game"
build hello_c "$SRC/examples/hello_c"
[ -f "$work/catch/ZemloCatch.exe" ] || fail "no ZemloCatch.exe"
[ -f "$work/dodge/ZemloDodge.exe" ] || fail "no ZemloDodge.exe"
[ -f "$work/game/pimorakuDX.exe" ] || fail "no pimorakuDX.exe"
[ -f "$work/hello_c/hello_c.exe" ] || fail "no hello_c.exe"
# The programs come from the installed files only: no include of the tree.
for p in catch dodge hello_c; do
  ! grep -q -- "-I$SRC/engine" "$work/$p/build.ninja" || fail "$p sees the engine's tree"
done
# hello.c went through the C compiler, not the C++ one.
grep -q 'C_COMPILER__hello_c' "$work/hello_c/build.ninja" || fail "hello.c was not compiled as C"
(cd "$work/hello_c" && timeout 60 "$WINE_RUN" ./hello_c.exe --frames 10) >"$work/hello_c.out" 2>&1 ||
  fail "hello_c under Wine: $(tail -5 "$work/hello_c.out")"
grep -q 'hello_c: ok' "$work/hello_c.out" || fail "hello_c did not say ok: $(tail -5 "$work/hello_c.out")"

bash "$SRC/tests/examples/check_catch_x11.sh" "$work/catch" "$WINE_RUN" || fail "Catch from the package"
bash "$SRC/tests/examples/check_dodge_x11.sh" "$work/dodge" "$WINE_RUN" || fail "Dodge from the package"
cp -r "$BUILD/bin/DATA" "$BUILD/bin/MUSIC" "$work/game/"
bash "$SRC/tests/game/check_game_x11.sh" "$work/game" "$WINE_RUN" title-end ||
  fail "pimorakuDX from the package"
echo "installed package: Catch, Dodge, pimorakuDX and the C program hello_c built outside the tree and run"
