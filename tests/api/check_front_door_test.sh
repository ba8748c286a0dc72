#!/usr/bin/env bash
# The front-door check passes on the tree, and fails on copies with a public
# function defined in a lower layer, with one declared and defined nowhere,
# and with a README that counts the functions wrongly.
set -u
ROOT=$1
CHECK="$ROOT/scripts/lib/check-front-door.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$CHECK" --root "$ROOT" || exit 1
fresh() {
  rm -rf "$work/tree" && mkdir -p "$work/tree" && cp -r "$ROOT/engine" "$ROOT/README.md" "$work/tree/"
}
expect_caught() { # WHAT LINE-PATTERN
  if out=$(python3 "$CHECK" --root "$work/tree"); then
    echo "FAIL: $1 passed"
    exit 1
  fi
  echo "$out" | grep -q "$2" || { echo "FAIL: $1: unexpected report: $out"; exit 1; }
  echo "caught: $1"
}

fresh
printf 'int DrawPixel(int x, int y, unsigned int color) {\n  return 0;\n}\n' \
  >>"$work/tree/engine/graphics/shapes.cpp"
expect_caught "a public function defined in graphics" \
  '^DrawPixel: defined outside engine/api (engine/graphics/shapes.cpp)'

fresh
sed -i 's/^#endif$/int DrawNowhere(int x);\n#endif/' "$work/tree/engine/include/zemlo.h"
expect_caught "a declared function with no definition" \
  '^DrawNowhere: declared in zemlo.h, defined nowhere in engine/api'

fresh
sed -i -E 's/is the whole interface: [0-9]+ functions/is the whole interface: 7 functions/' \
  "$work/tree/README.md"
expect_caught "a README count that is not the header's" '^README.md: says 7 functions'
echo "front-door check: passes on the tree, catches every kind of drift"
