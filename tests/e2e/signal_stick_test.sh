#!/usr/bin/env bash
# k7rload interrupted by SIGINT, SIGTERM and SIGHUP at each of its waits (the controller's
# answer included, with a simulated controller that never answers) and in the middle of a
# transfer: the run ends with 128 + the signal, the terminal is given back (line editing, echo,
# cursor), the records stay whole, an image cut short is never taken by the controller as a
# complete one, and the user's LEDs are back on the keyboard (the trace ends with them).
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

# run NAME SIGNAL DIR ARGS LEDS TEXT [KEYS...]: k7rload ARGS on the simulated controller,
# signalled at TEXT; LEDS is what its stick trace must end with (see sl_trace_end). No case
# reaches the throttle setup download, so that trace stays empty.
run() {
  local name="$1" sig="$2" dir="$3" args="$4" leds="$5" text="$6"
  shift 6
  sl_point "$name" "$dir" "'$TOOL' $args --link=sim --sim-out='$dir/received' --sim-trace='$dir/trace'" \
    "$sig" "$text" "$@"
  sl_after "$name" "$sig" "$dir"
  sl_record_whole "$name" "$dir/K7RLOAD.DAT" 2
  [ -e "$dir/SVQLOAD.DAT" ] && sl_record_whole "$name" "$dir/SVQLOAD.DAT" 3
  sl_trace_end "$name" "$dir/trace" "$leds"
  sl_trace_end "$name: setup" "$dir/trace.throttle" none
}

STEP2="It may take several seconds to clear the VELK buffer."
STEP3="Mode Switch in the RUN position and press Button S1."
for sig in INT TERM HUP; do
  d="$(new_dir)"
  run "step1-$sig" "$sig" "$d" HELO none "$STEP1"

  # An unchanged file: the record already names it with its stamp.
  d="$(new_dir)"
  printf 'HELO.K7R\r\n%s\r\n' "$(sl_dos_stamp "$d/HELO.K7R")" > "$d/K7RLOAD.DAT"
  run "question-$sig" "$sig" "$d" HELO none "Do You Wish to Download It Anyway(Y or N)?"

  # A controller that never answers: the tool waits for it before and after the transfer.
  d="$(new_dir)"
  run "answer-$sig" "$sig" "$d" "HELO --sim-answer=none" none "$STEP2" "$STEP1|Enter"
  d="$(new_dir)"
  run "answer-after-$sig" "$sig" "$d" "HELO --sim-answer=none --sim-leds=3" 3 "$STEP3" \
    "$STEP1|Enter" "$STEP2|Enter"
  [ -e "$d/received" ] || tl_report "answer-after-$sig: the image did not arrive whole"

  d="$(new_dir 20)"
  run "transfer-$sig" "$sig" "$d" HELO 2 "FILE TRANSFER IN PROGRESS" "$STEP1|Enter"
  [ -e "$d/received" ] && tl_report "transfer-$sig: the controller took a cut image as whole"

  d="$(new_dir)"
  run "result-$sig" "$sig" "$d" HELO 2 "Press Any Key to Continue" "$STEP1|Enter"

  # The BIOS path pulses the LEDs after the user's last key: they are put back on the way out.
  d="$(new_dir)"
  run "result-bios-$sig" "$sig" "$d" "HELO 1 --sim-leds=5" 5 "Press Any Key to Continue" "$STEP1|Enter"
  grep -q ' kbc ' "$d/trace" && tl_report "result-bios-$sig: the keyboard-controller path was used"

  d="$(new_dir)"
  run "setup-question-$sig" "$sig" "$d" JET1 2 "Do You Wish to Download It Now(Y or N)?" \
    "$STEP1|Enter" "Press Any Key to Continue|Enter"
done

tl_finish
