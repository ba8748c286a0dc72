#!/usr/bin/env bash
# The reference check passes on the tree, and fails on a copy of the header
# with a function the reference does not list, on a reference row for a
# function the header lacks, and on a header constant that no static_assert
# ties to the engine's value.
set -u
ROOT=$1
CHECK="$ROOT/scripts/lib/check-api-docs.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$CHECK" || exit 1
# expect_report ARGS... -- LINE: the check fails and prints LINE.
expect_report() {
  local args=() line
  while [ "$1" != "--" ]; do args+=("$1"); shift; done
  line=$2
  out=$(python3 "$CHECK" "${args[@]}") && { echo "FAIL: passed with ${args[*]}"; exit 1; }
  echo "$out" | grep -qF -- "$line" || { echo "FAIL: unexpected report: $out"; exit 1; }
}
sed 's/^#endif$/int DrawUndocumented(int x);\n#endif/' "$ROOT/engine/include/zemlo.h" >"$work/zemlo.h"
expect_report --header "$work/zemlo.h" -- "DrawUndocumented: declared in zemlo.h, no entry"
{ cat "$ROOT/docs/api.md"; printf '\n| `DrawNothing` | gone |\n'; } >"$work/api.md"
expect_report --docs "$work/api.md" -- "DrawNothing: documented, not declared"
sed 's/^#define ZEMLO_KEY_ESCAPE 0x01$/&\n#define ZEMLO_KEY_UNTIED 0x59/' \
  "$ROOT/engine/include/zemlo.h" >"$work/zemlo.h"
expect_report --header "$work/zemlo.h" -- "ZEMLO_KEY_UNTIED: defined in zemlo.h, in no static_assert"
echo "api docs check: passes on the tree, catches each kind of drift"
