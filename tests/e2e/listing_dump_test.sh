#!/usr/bin/env bash
# --listing and --dump over every example: the listing's last running estimate is the summary
# line's figure, the dump of its image is a program that names every control the source defines
# and compiles to the same image, and damaged images are refused with a plain word and a
# non-zero status.
set -u
BUILD="$(cd "${1:?usage: listing_dump_test.sh BUILD_DIR}" && pwd)"
K7R="$BUILD/stick/k7rload" SVQ="$BUILD/throttle/svqload"
for b in "$K7R" "$SVQ"; do [ -x "$b" ] || { echo "missing $b" >&2; exit 1; }; done
EXAMPLES="$(cd "$(dirname "$0")/../../examples" && pwd)"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The controls a source defines, as the dump names them: the word after BTN or RKR (the
# throttle's aliases and button numbers turned into their controls), and analog keywords.
stick_controls() {
  awk 'toupper($1) == "BTN" { print "BTN " toupper($2) " " }
       toupper($1) ~ /^(JSX|JSY|LBRK|RBRK|RDDR|THR|ANT|RNG)$/ { print toupper($1) " " }' "$1" | sort -u
}
throttle_controls() {
  awk 'BEGIN { a["REV"]="LB"; a["BRK"]="MB"; a["SD"]="UB"; a["SU"]="TG"
               for (i = 1; i <= 6; i++) a[i] = "W" i }
       toupper($1) == "BTN" || toupper($1) == "RKR" {
         c = toupper($2); if (c in a) c = a[c]; print "BTN " c " " }
       toupper($1) == "THR" { print "THR " }' "$1" | sort -u
}

# tool, source, limit, image file; extra options after them.
check_example() {
  local tool="$1" src="$2" limit="$3" image="$4"
  shift 4
  local name listing
  name="$(basename "$src")"
  if ! listing="$(cd "$EXAMPLES" && "$tool" --compile "$name" "$@" --output "$image" --listing)"; then
    fail "$name does not compile with --listing"
    return
  fi
  local last summary used real
  last="$(grep " of $limit\$" <<< "$listing" | tail -1 | awk '{ print $(NF-2) }')"
  summary="$(grep '^summary: ' <<< "$listing" | sed 's/.* Used \([0-9]*\) of \([0-9]*\).*/\1 \2/')"
  used="${summary% *}"
  real="$(grep '^image: ' <<< "$listing" | awk '{ print $2 }')"
  # Both listings end at the summary's figure; the throttle's counts its whole memory, 3 more
  # than the image part a download fills.
  [ -n "$last" ] && [ "$last" = "$used" ] || fail "$name: the listing ends at '$last', the summary says $used"
  [ "$tool" = "$SVQ" ] && [ "$real" != $((last - 3)) ] && fail "$name: image of $real bytes, listing ends at $last"
  local statements
  statements="$(grep -c "^$name:[0-9]" <<< "$listing")"
  [ "$statements" -gt 0 ] || fail "$name: the listing has no statements"

  local dump
  if ! dump="$("$tool" --dump "$image" "$@" 2> "$OUT/err")"; then
    fail "$name: --dump of its image fails: $(cat "$OUT/err")"
    return
  fi
  local controls
  if [ "$tool" = "$K7R" ]; then controls="$(stick_controls "$src")"; else controls="$(throttle_controls "$src")"; fi
  while IFS= read -r c; do
    [ -n "$c" ] || continue
    grep -q -- "^$c" <<< "$dump" || fail "$name: the dump has no statement $c"
  done <<< "$controls"
  # The dump is a program: compiled, it gives the image it was read from.
  local ext="${name##*.}"
  printf '%s\n' "$dump" > "$OUT/DUMPED.$ext"
  if ! (cd "$OUT" && "$tool" --compile "DUMPED.$ext" "$@" --output "$OUT/dumped.bin" > /dev/null); then
    fail "$name: its dump does not compile"
  elif ! cmp -s "$image" "$OUT/dumped.bin"; then
    fail "$name: its dump compiles to other bytes"
  fi
}

count=0
for src in "$EXAMPLES"/*.K7R; do
  count=$((count + 1))
  check_example "$K7R" "$src" 1000 "$OUT/$(basename "$src").bin"
done
for src in "$EXAMPLES"/*.ADV; do
  count=$((count + 1))
  # An example that does not fit the small throttle is meant for the large one.
  if (cd "$EXAMPLES" && "$SVQ" --compile "$(basename "$src")" > /dev/null 2>&1); then
    check_example "$SVQ" "$src" 128 "$OUT/$(basename "$src").img" --memory 128
  else
    check_example "$SVQ" "$src" 256 "$OUT/$(basename "$src").img" --memory 256
  fi
done
[ "$count" -gt 0 ] || fail "no examples found"

# Damaged images: what is changed, the tool, and the words its refusal must hold.
damage() {  # file, offset, byte in hex
  printf "\\x$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
stick="$OUT/JET1.K7R.bin" throttle="$OUT/JET1.ADV.img"
cp "$stick" "$OUT/check.bin"; damage "$OUT/check.bin" 0 "$(printf '%02x' $(( ($(od -An -tu1 -N1 "$stick") + 1) % 256 )))"
head -c 150 "$stick" > "$OUT/short.bin"
cp "$stick" "$OUT/page.bin"; damage "$OUT/page.bin" 2 05
cp "$throttle" "$OUT/check.img"; damage "$OUT/check.img" 0 "$(printf '%02x' $(( ($(od -An -tu1 -N1 "$throttle") + 1) % 256 )))"
head -c 100 "$throttle" > "$OUT/short.img"
while read -r tool file words; do
  if "$tool" --dump "$file" > /dev/null 2> "$OUT/err"; then
    fail "--dump of $(basename "$file") exits 0"
  elif ! grep -qF "$words" "$OUT/err"; then
    fail "--dump of $(basename "$file") says '$(cat "$OUT/err")', not '$words'"
  fi
done << CASES
$K7R $OUT/check.bin wrong check byte
$K7R $OUT/short.bin wrong length
$K7R $OUT/page.bin wrong page byte
$K7R $OUT/missing.bin File Not Found (2): No such file
$SVQ $OUT/check.img wrong check byte
$SVQ $OUT/short.img wrong length
$SVQ $OUT/missing.img File Not Found (2): No such file
CASES

# --memory with --dump names the throttle the image is for; without it the length tells.
if "$SVQ" --dump "$OUT/JET1.ADV.img" --memory 256 > /dev/null 2> "$OUT/err"; then
  fail "a 125-byte image dumps as one for the 256-byte throttle"
elif ! grep -qF "wrong length: 125 bytes, the 256-byte throttle takes 253" "$OUT/err"; then
  fail "--dump --memory 256 of a 125-byte image says '$(cat "$OUT/err")'"
fi
"$SVQ" --dump "$OUT/JET1.ADV.img" | grep -q '^REM for the 128-byte throttle' ||
  fail "--dump without --memory does not take the size from the length"

# What the printing modes write must arrive: a full disk behind stdout is a failure, said in
# one line on stderr, never a silent success.
if [ -w /dev/full ]; then
  for args in "--compile JET1 --listing" "--dump $OUT/JET1.K7R.bin" "--help"; do
    # shellcheck disable=SC2086
    (cd "$EXAMPLES" && "$K7R" $args > /dev/full 2> "$OUT/err")
    status=$?
    [ "$status" -ne 0 ] || fail "k7rload $args > /dev/full exits 0"
    [ "$(wc -l < "$OUT/err")" -eq 1 ] && grep -qF "stdout: Disk Write Error (101)" "$OUT/err" \
      || fail "k7rload $args > /dev/full says '$(cat "$OUT/err")'"
  done
fi

[ "$failures" -eq 0 ] || exit 1
echo "all passed"
