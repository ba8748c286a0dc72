#!/usr/bin/env bash
# The reference check passes on the tree, and fails on a copy of the header
# with a function the reference does not list, and on a reference row for a
# function the header lacks.
set -u
ROOT=$1
CHECK="$ROOT/scripts/lib/check-api-docs.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$CHECK" || exit 1
sed 's/^#endif$/int DrawUndocumented(int x);\n#endif/' "$ROOT/engine/include/zemlo.h" >"$work/zemlo.h"
out=$(python3 "$CHECK" --header "$work/zemlo.h") && { echo "FAIL: an undocumented function passed"; exit 1; }
echo "$out" | grep -q '^DrawUndocumented: declared in zemlo.h, no entry' ||
  { echo "FAIL: unexpected report: $out"; exit 1; }
{ cat "$ROOT/docs/api.md"; printf '\n| `DrawNothing` | gone |\n'; } >"$work/api.md"
out=$(python3 "$CHECK" --docs "$work/api.md") && { echo "FAIL: a stray entry passed"; exit 1; }
echo "$out" | grep -q '^DrawNothing: documented, not declared' ||
  { echo "FAIL: unexpected report: $out"; exit 1; }
echo "api docs check: passes on the tree, catches both kinds of drift"
