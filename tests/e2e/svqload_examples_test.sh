#!/usr/bin/env bash
# The throttle examples compile as their comments promise: each fits the 128-byte throttle, and
# CARRIER.ADV needs the 256-byte one (out of memory at its line 21 on the small one).
set -u
BUILD="$(cd "${1:?usage: svqload_examples_test.sh BUILD_DIR}" && pwd)"
SVQ="$BUILD/throttle/svqload"
[ -x "$SVQ" ] || { echo "missing $SVQ (build the svqload target)" >&2; exit 1; }
cd "$(dirname "$0")/../../examples" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for f in JET1 HELI RACER; do
  out="$("$SVQ" --compile "$f" --memory 128 2>&1)" || fail "$f.ADV does not compile for 128 bytes: $out"
  [[ "$out" == "$f.ADV Used "*" of 128 Available Bytes" ]] || fail "$f.ADV: $out"
done
out="$("$SVQ" --compile CARRIER --memory 128 2>&1)" && fail "CARRIER.ADV fits 128 bytes: $out"
[ "$out" = "CARRIER.ADV:21: error: Out of Memory at Line 21
 $(sed -n 21p CARRIER.ADV | tr -d '\r')" ] || fail "CARRIER.ADV on 128 bytes: $out"
out="$("$SVQ" --compile CARRIER --memory 256 2>&1)" || fail "CARRIER.ADV on 256 bytes: $out"
used="${out#CARRIER.ADV Used }"
used="${used%% *}"
[ "${used:-0}" -gt 128 ] || fail "CARRIER.ADV should need more than 128 bytes: $out"

[ "$failures" -eq 0 ] || exit 1
echo "all passed"
