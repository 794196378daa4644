#!/usr/bin/env bash
# Every example stick program compiles cleanly (with its macro files) and fits the stick.
set -u
BUILD="${1:?usage: k7rload_examples_test.sh BUILD_DIR}"
K7R="$BUILD/stick/k7rload"
[ -x "$K7R" ] || { echo "missing $K7R (build the k7rload target)" >&2; exit 1; }
EXAMPLES="$(cd "$(dirname "$0")/../../examples" && pwd)"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
failures=0
count=0
for src in "$EXAMPLES"/*.K7R; do
  [ -e "$src" ] || continue
  count=$((count + 1))
  name="$(basename "$src")"
  if ! msg="$(cd "$EXAMPLES" && "$K7R" --compile "$name" --output "$OUT/$name.bin" 2>&1)"; then
    echo "FAIL: $name does not compile: $msg" >&2
    failures=$((failures + 1))
    continue
  fi
  size="$(wc -c < "$OUT/$name.bin")"
  if [ "$size" -le 0 ] || [ "$size" -gt 1000 ]; then
    echo "FAIL: $name gives an image of $size bytes" >&2
    failures=$((failures + 1))
  fi
done
[ "$count" -gt 0 ] || { echo "FAIL: no example stick programs found" >&2; exit 1; }
[ "$failures" -eq 0 ] || exit 1
echo "all passed"
