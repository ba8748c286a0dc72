#!/usr/bin/env bash
# Every function zemlo.h declares is defined in the engine's one library
# under its plain C name (a leading underscore on 32-bit Windows), as a C
# program calls it: a definition that lost the header's extern "C" (a file
# that defines a public function without seeing zemlo.h) would carry a C++
# name instead and fail here.
# Arguments: the header, the nm program, the library.
set -u
HEADER=$1
NM=$2
LIBRARY=$3
[ -f "$LIBRARY" ] || { echo "FAIL: no $LIBRARY"; exit 1; }
names=$(grep -oE '^(unsigned )?int [A-Za-z0-9_]+\(' "$HEADER" | sed -E 's/^(unsigned )?int //; s/\($//')
[ -n "$names" ] || { echo "FAIL: no functions found in $HEADER"; exit 1; }
defined=$("$NM" --defined-only "$LIBRARY" 2>/dev/null | awk '$2 == "T" { print $3 }' | sed 's/^_//' | sort -u)
missing=0
for name in $names; do
  grep -qx -- "$name" <<<"$defined" || { echo "FAIL: $name has no C definition in $(basename "$LIBRARY")"; missing=1; }
done
[ "$missing" = 0 ] || exit 1
echo "C linkage: all $(wc -w <<<"$names") functions of zemlo.h defined with their C names"
