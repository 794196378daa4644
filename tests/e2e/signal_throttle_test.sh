#!/usr/bin/env bash
# svqload interrupted by SIGINT, SIGTERM and SIGHUP at each of its waits and in the middle of
# a transfer (simulated controller): the run ends with 128 + the signal, the terminal is given
# back (line editing, echo, cursor), SVQLOAD.DAT stays whole, and an image cut short is never
# taken by the controller as a complete one.
set -u
BUILD="$(cd "${1:?usage: signal_throttle_test.sh BUILD_DIR}" && pwd)"
TOOL="$BUILD/throttle/svqload"
EXAMPLES="$(cd "$(dirname "$0")/../../examples" && pwd)"
[ -x "$TOOL" ] || { echo "missing $TOOL" >&2; exit 1; }
source "$(dirname "$0")/tmux_lib.sh"
source "$(dirname "$0")/signal_lib.sh"
tl_init

STEP1="and press ENTER."
new_dir() {  # new_dir [DELAY]
  local d
  d="$(mktemp -d "$TL_DIR/case.XXXXXX")"
  cp "$EXAMPLES"/JET1.ADV "$EXAMPLES"/*.MDF "$d/"
  printf 'DLBEEP=0\r\nDLDELAY=%s\r\n' "${1:-0}" > "$d/CV.CFG"
  echo "$d"
}

run() {  # run NAME SIGNAL DIR TEXT [KEYS...]
  local name="$1" sig="$2" dir="$3" text="$4"
  shift 4
  sl_point "$name" "$dir" "'$TOOL' JET1 --link=sim --sim-out='$dir/received'" "$sig" "$text" "$@"
  sl_after "$name" "$sig" "$dir"
  sl_record_whole "$name" "$dir/SVQLOAD.DAT" 3
}

for sig in INT TERM HUP; do
  d="$(new_dir)"
  run "step1-$sig" "$sig" "$d" "$STEP1"

  d="$(new_dir)"
  printf 'JET1.ADV\r\n%s\r\nAD\r\n' "$(sl_dos_stamp "$d/JET1.ADV")" > "$d/SVQLOAD.DAT"
  run "question-$sig" "$sig" "$d" "Do You Wish to Download It Anyway(Y or N)?"

  d="$(new_dir 20)"
  run "transfer-$sig" "$sig" "$d" "FILE TRANSFER IN PROGRESS" "$STEP1|Enter"
  [ -e "$d/received" ] && tl_report "transfer-$sig: the controller took a cut image as whole"

  d="$(new_dir)"
  run "result-$sig" "$sig" "$d" "Press Any Key to Continue" "$STEP1|Enter"
done

tl_finish
