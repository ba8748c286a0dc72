#!/usr/bin/env bash
# Builds static libogg, libvorbis, libpng (over mingw's zlib) and
# libjpeg-turbo for each Windows target from Debian's source packages, into
# build/codecs/<host>. A prefix is kept between runs and rebuilt only when it
# is missing or the source versions offered by the archive change.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/common.sh"

SOURCES=(libogg libvorbis libpng1.6 libjpeg-turbo)

# All versions the archive offers for a source package, newest first.
source_versions() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -Vr -u
}

wanted=""
for s in "${SOURCES[@]}"; do
  v=$(source_versions "$s" | head -1)
  if [ -z "$v" ]; then apt-get update -qq; v=$(source_versions "$s" | head -1); fi
  [ -n "$v" ] || die "no source package $s (deb-src entries missing?)"
  wanted+="$s=$v"$'\n'
done

todo=()
for host in "${WIN_HOSTS[@]}"; do
  prefix="$BUILD_DIR/codecs/$host"
  if ! [ -f "$prefix/.versions" ] || [ "$(cat "$prefix/.versions")" != "${wanted%$'\n'}" ] ||
     ! [ -f "$prefix/lib/libjpeg.a" ]; then
    todo+=("$host")
  fi
done
[ ${#todo[@]} -gt 0 ] || exit 0

say "building codec libraries for ${todo[*]}"
SRC="$BUILD_DIR/codecs/src"
rm -rf "$SRC"
mkdir -p "$SRC"
cd "$SRC"

# Fetches one source package; the newest revision can be missing from the
# mirror, so older ones are tried in turn.
fetch() {
  local s=$1 v
  for v in $(source_versions "$s"); do
    if apt-get source -qq --download-only "$s=$v" >/dev/null 2>&1; then
      dpkg-source -q -x "$(ls -t "${s}"_*.dsc | head -1)" "$s-orig" >/dev/null 2>&1
      return 0
    fi
  done
  die "could not download source package $s"
}
for s in "${SOURCES[@]}"; do fetch "$s"; done

autotools_build() {
  local name=$1 host=$2 prefix=$3; shift 3
  rm -rf "$SRC/$name-$host"
  cp -a "$SRC/$name-orig" "$SRC/$name-$host"
  (cd "$SRC/$name-$host" &&
   CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib CFLAGS=-O2 \
   CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" \
     ./configure -q --host="$host" --prefix="$prefix" --disable-shared --enable-static "$@" \
       >/dev/null 2>&1 &&
   make -s -j"$JOBS" >/dev/null 2>&1 && make -s install >/dev/null 2>&1) ||
    die "building $name for $host failed"
}

for host in "${todo[@]}"; do
  prefix="$BUILD_DIR/codecs/$host"
  toolchain="$ROOT/cmake/mingw32.cmake"
  [ "$host" = x86_64-w64-mingw32 ] && toolchain="$ROOT/cmake/mingw64.cmake"
  rm -rf "$prefix"
  mkdir -p "$prefix"
  autotools_build libogg "$host" "$prefix"
  autotools_build libvorbis "$host" "$prefix" --disable-docs --disable-examples --disable-oggtest
  autotools_build libpng1.6 "$host" "$prefix" --with-zlib-prefix="/usr/$host"
  cmake -S "$SRC/libjpeg-turbo-orig" -B "$SRC/jpeg-$host" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=OFF >/dev/null || die "configuring libjpeg-turbo for $host failed"
  cmake --build "$SRC/jpeg-$host" >/dev/null || die "building libjpeg-turbo for $host failed"
  cmake --install "$SRC/jpeg-$host" >/dev/null
  printf '%s' "$wanted" >"$prefix/.versions"
  say "codec libraries ready in $prefix"
done
rm -rf "$SRC"
