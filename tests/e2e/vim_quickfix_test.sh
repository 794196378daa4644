#!/usr/bin/env bash
# --compile in vim's quickfix list with the errorformat of editors/loaders.vim: the first entry
# lands on the word that caused the error (a byte column, after a tab too), the next ones on
# the words of the macro definitions it came through, for both tools.
set -u
BUILD="$(cd "${1:?usage: vim_quickfix_test.sh BUILD_DIR}" && pwd)"
REPO="$(cd "$(dirname "$0")/../.." && pwd)"
command -v vim > /dev/null || { echo "vim is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
W="$(mktemp -d)"
trap 'rm -rf "$W"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs :make in vim on FILE with PROGRAM in the PATH, and writes where each quickfix entry
# leads: "file line column type", the place vim's cursor reaches for the first.
quickfix() {  # FILE
  rm -f "$W/where.txt"
  (cd "$W" && PATH="$BUILD/stick:$BUILD/throttle:$PATH" timeout 60 vim -es -N -u NONE -i NONE \
    -c "source $REPO/editors/loaders.vim" \
    -c 'silent make' \
    -c 'let out = map(getqflist(), {_, e -> bufname(e.bufnr) . " " . e.lnum . " " . e.col . " " . e.type})' \
    -c 'cfirst' \
    -c 'call add(out, "cursor " . bufname("%") . " " . line(".") . " " . col("."))' \
    -c 'call writefile(out, "where.txt")' \
    -c 'qa!' "$1" < /dev/null > /dev/null 2>&1)
  cat "$W/where.txt" 2> /dev/null
}

expect() {  # WHAT GOT WANT
  [ "$2" = "$3" ] || fail "$1: got
$2
want
$3"
}

printf 'REM the stick\r\nBTN S1 a\r\nMDEF FLIGHT\r\n\tBTN S2\tFIRE\r\n' > "$W/jet1.k7r"
printf 'FIRE=CTL f GUN\r\nGUN=b  zork\r\n' > "$W/FLIGHT.M7R"
expect "k7rload" "$(quickfix jet1.k7r)" "jet1.k7r 4 9 e
FLIGHT.M7R 1 12 n
FLIGHT.M7R 2 8 n
cursor jet1.k7r 4 9"

printf 'GAME 1 20\nBTN W1 a\nBTN W2 /R b\n' > "$W/jet1.adv"
expect "svqload" "$(quickfix jet1.adv)" "jet1.adv 3 8 e
cursor jet1.adv 3 8"

printf 'GAME 1 20\nMDEF M\nBTN W1 a\n' > "$W/mac.adv"
printf 'OK=a\nGAM=b\n' > "$W/M.MDF"
expect "svqload, an error in a macro file" "$(quickfix mac.adv)" "M.MDF 2 1 e
mac.adv 2 6 n
cursor M.MDF 2 1"

[ "$failures" -eq 0 ] || exit 1
echo "all passed"
