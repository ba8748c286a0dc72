#!/usr/bin/env bash
# The layer check passes on the tree as it is, and fails on a copy of the
# engine into which includes that point up a layer were planted: one
# relative to the including file, one from the engine folder, one through a
# header of the same layer's neighbour; and includes of headers private to another
# folder. Usage: check_layers_test.sh ROOT
set -euo pipefail
root=$1
check="$root/scripts/lib/check-layers.py"
python3 "$check" --root "$root"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
plant() { # FILE INCLUDE: adds the include after the file's first include line
  awk -v inc="$2" '!done && /^#include "/ {print; print "#include \"" inc "\""; done=1; next} {print}' \
    "$1" >"$1.new" && mv "$1.new" "$1"
}
expect_caught() { # WHAT PATTERN
  if python3 "$check" --root "$tmp" >"$tmp/out"; then
    echo "FAIL: $1 was not caught"
    exit 1
  fi
  grep -q "$2" "$tmp/out" || { echo "FAIL: $1: no line matching '$2' in:"; cat "$tmp/out"; exit 1; }
  echo "caught: $1"
}

cp -r "$root/engine" "$tmp/engine"
plant "$tmp/engine/core/memory.cpp" "../graphics/graph.h"
expect_caught "core including graphics" \
  'engine/core/memory.cpp:[0-9]*: memory.cpp (layer core) includes ../graphics/graph.h from the higher layer graphics'

rm -rf "$tmp/engine" && cp -r "$root/engine" "$tmp/engine"
plant "$tmp/engine/display/present.cpp" "graphics/draw.h"
expect_caught "display including graphics from the engine folder" \
  'present.cpp (layer display) includes graphics/draw.h from the higher layer graphics'

rm -rf "$tmp/engine" && cp -r "$root/engine" "$tmp/engine"
plant "$tmp/engine/render/memimg.h" "../window/window.h"
expect_caught "a render header including the window" \
  'memimg.h (layer render) includes ../window/window.h from the higher layer window'

rm -rf "$tmp/engine" && cp -r "$root/engine" "$tmp/engine"
plant "$tmp/engine/graphics/draw.cpp" "../display/display_sys.h"
expect_caught "graphics including display's private platform header" \
  'draw.cpp (layer graphics) includes ../display/display_sys.h, a header private to display'

rm -rf "$tmp/engine" && cp -r "$root/engine" "$tmp/engine"
plant "$tmp/engine/api/api_graph.cpp" "../graphics/graph_module.h"
expect_caught "the public layer including the graphics module's own record" \
  'api_graph.cpp (layer api) includes ../graphics/graph_module.h, a header private to graphics'
