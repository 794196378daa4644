#!/usr/bin/env bash
# k7rload interrupted by SIGINT, SIGTERM and SIGHUP at each of its waits and in the middle of
# a transfer (simulated controller): the run ends with 128 + the signal, the terminal is given
# back (line editing, echo, cursor), the records stay whole, and an image cut short is never
# taken by the controller as a complete one.
set -u
BUILD="$(cd "${1:?usage: signal_stick_test.sh BUILD_DIR}" && pwd)"
TOOL="$BUILD/stick/k7rload"
EXAMPLES="$(cd "$(dirname "$0")/../../examples" && pwd)"
[ -x "$TOOL" ] || { echo "missing $TOOL" >&2; exit 1; }
source "$(dirname "$0")/tmux_lib.sh"
source "$(dirname "$0")/signal_lib.sh"
tl_init

STEP1="and press ENTER."
# new_dir [DELAY]: HELO.K7R (stick only) and JET1.K7R (with the ZRK throttle); DELAY ms before
# every LED write stretches a transfer to several seconds.
new_dir() {
  local d
  d="$(mktemp -d "$TL_DIR/case.XXXXXX")"
  cp "$EXAMPLES"/HELO.K7R "$EXAMPLES"/JET1.K7R "$EXAMPLES"/*.M7R "$d/"
  printf 'DLBEEP=0\r\nDLDELAY=%s\r\n' "${1:-0}" > "$d/CV.CFG"
  echo "$d"
}

run() {  # run NAME SIGNAL DIR SOURCE TEXT [KEYS...]
  local name="$1" sig="$2" dir="$3" source="$4" text="$5"
  shift 5
  sl_point "$name" "$dir" "'$TOOL' $source --link=sim --sim-out='$dir/received'" "$sig" "$text" "$@"
  sl_after "$name" "$sig" "$dir"
  sl_record_whole "$name" "$dir/K7RLOAD.DAT" 2
  [ -e "$dir/SVQLOAD.DAT" ] && sl_record_whole "$name" "$dir/SVQLOAD.DAT" 3
}

for sig in INT TERM HUP; do
  d="$(new_dir)"
  run "step1-$sig" "$sig" "$d" HELO "$STEP1"

  # An unchanged file: the record already names it with its stamp.
  d="$(new_dir)"
  printf 'HELO.K7R\r\n%s\r\n' "$(sl_dos_stamp "$d/HELO.K7R")" > "$d/K7RLOAD.DAT"
  run "question-$sig" "$sig" "$d" HELO "Do You Wish to Download It Anyway(Y or N)?"

  d="$(new_dir 20)"
  run "transfer-$sig" "$sig" "$d" HELO "FILE TRANSFER IN PROGRESS" "$STEP1|Enter"
  [ -e "$d/received" ] && tl_report "transfer-$sig: the controller took a cut image as whole"

  d="$(new_dir)"
  run "result-$sig" "$sig" "$d" HELO "Press Any Key to Continue" "$STEP1|Enter"

  d="$(new_dir)"
  run "setup-question-$sig" "$sig" "$d" JET1 "Do You Wish to Download It Now(Y or N)?" \
    "$STEP1|Enter" "Press Any Key to Continue|Enter"
done

tl_finish
