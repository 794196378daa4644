#!/usr/bin/env bash
# k7rload end to end in a real 80 x 25 terminal with the simulated stick and throttle: the
# screens at their rows and columns, the keys a user presses, the exit status, both record
# files, and the bytes the simulated controllers decoded from the LEDs compared with
# `k7rload --compile --output` and with the built-in setup program.
set -u
BUILD="${1:?usage: k7rload_run_test.sh BUILD_DIR}"
K7R="$BUILD/stick/k7rload"
[ -x "$K7R" ] || { echo "missing $K7R (build the k7rload target)" >&2; exit 1; }
HERE="$(cd "$(dirname "$0")" && pwd)"
EXAMPLES="$HERE/../../examples"
source "$HERE/tmux_lib.sh"
tl_init

W="$TL_DIR/work"
mkdir -p "$W"
# On disk in lower case: names are found without regard to case.
cp "$EXAMPLES/JET1.K7R" "$W/jet1.k7r"
cp "$EXAMPLES/FLIGHT.M7R" "$W/flight.m7r"
(cd "$W" && "$K7R" --compile JET1 --output "$TL_DIR/want.bin" > /dev/null) \
  || tl_fail "examples/JET1.K7R does not compile"
TL_CWD="$W"

crlf() { printf '%s\r\n' "$@"; }

# The packed DOS date and time of a file's modification time, as the records hold it.
dos_stamp() {
  local y mo d h mi s
  read -r y mo d h mi s <<< "$(date -r "$1" '+%Y %m %d %H %M %S')"
  echo $(((((10#$y - 1980) << 9 | 10#$mo << 5 | 10#$d) << 16) | (10#$h << 11 | 10#$mi << 5 | 10#$s / 2)))
}

# The setup program as the throttle must receive it (128-byte throttle): check byte first.
setup_bytes() {
  local hex="F5 04 37 37 37 37 37 37 37 37 B0 B1 B2 B3 B4 B5
    B6 B7 B8 B9 BA BB BC BD BE BF 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F 90 91 92 93 94 95 96 97 98 99
    9A 9B 9C 9D 9E 9F A0 A1 A2 01 01 01 01 47 D4 15 47 CE 0F 47 D2 13 47 D0 11 47 D6 17 47 C8 09 47
    CA 0B 47 CC 0D 01 01 01 01 05 19 05 19 1A 1B 1C 1D 1E 1F 20 21 22 23 24 25 26 27 28 29 2A 2B 2C
    2D 2E 2F 30 31 32 33 34 35 36 47 98 19" h
  for h in $hex; do printf "\\x$h"; done
}
setup_bytes > "$TL_DIR/setup.bin"

# The result box drops keys typed before it is up (and sounds its alert first): a user reads it,
# then presses.
press_fresh() { sleep 0.6; tl_keys "$1" "$2"; }
centre() { echo $((41 - ${#1} / 2)); }
expect_centred() {  # expect_centred DESCRIPTION PANE ROW TEXT
  tl_expect_eq "$1" "$(tl_at "$2" "$(centre "$4")" "$3" "${#4}")" "$4"
}

STEP1A="1. To enter Download Mode, place the VELK Base Mode Switch in the RUN"
STEP1B="   position, then switch it to the DOWNLOAD position and press ENTER."
STEP2A="2. To begin Download, press Button S1 on the VELK and then IMMEDIATELY"
STEP2B="   release it. It may take several seconds to clear the VELK buffer."
STEP3A="3. Transfer is complete. To complete the Download, place the VELK Base"
STEP3B="   Mode Switch in the RUN position and press Button S1."
BAR_FULL="$(printf '▓%.0s' $(seq 25))"

# --- a whole run: the stick, then the setup program for the ZRK ----------------------------
tl_start run 80 25 "'$K7R' JET1 --link=sim --sim-out='$TL_DIR/got.bin' 2> '$TL_DIR/run.err'"
tl_wait_text run "press ENTER."
tl_expect_eq "title" "$(tl_at run 17 2 43)" "Corvane VELK Compile/Download Utility v3.10"
tl_expect_eq "title colours" "$(tl_colour_at run 17 2)" "30 47"
tl_expect_eq "heading" "$(tl_at run 30 6 24)" "DOWNLOADING INSTRUCTIONS"
tl_expect_eq "step 1, row 8" "$(tl_at run 5 8 ${#STEP1A})" "$STEP1A"
tl_expect_eq "step 1, row 9" "$(tl_at run 5 9 ${#STEP1B})" "$STEP1B"
tl_expect_eq "step 1 in the prompt colours" "$(tl_colour_at run 5 8)" "97 44"
tl_keys run BSpace
sleep 0.3
tl_expect_eq "BACKSPACE does not end step 1" "$(tl_at run 5 11 10)" "          "
tl_keys run Enter
tl_wait_text run "clear the VELK buffer."
tl_expect_eq "step 2, row 11" "$(tl_at run 5 11 ${#STEP2A})" "$STEP2A"
tl_expect_eq "step 2, row 12" "$(tl_at run 5 12 ${#STEP2B})" "$STEP2B"
tl_expect_eq "step 1 dimmed" "$(tl_colour_at run 5 8)" "37 44"
tl_expect_eq "step 1 text kept" "$(tl_at run 5 8 ${#STEP1A})" "$STEP1A"
# The simulated stick answers by itself, as the real one does when S1 is pressed.
tl_wait_text run "FILE TRANSFER IN PROGRESS" 10
tl_expect_eq "transfer heading" "$(tl_at run 15 15 38)" "             FILE TRANSFER IN PROGRESS"
tl_expect_eq "transfer line 1" "$(tl_at run 15 16 50)" "    Please do not disturb the keyboard or the VELK"
tl_expect_eq "transfer line 2" "$(tl_at run 15 17 45)" "         while the file is being transferred."
tl_expect_eq "bar ends" "$(tl_at run 15 19 14)$(tl_at run 54 19 8)" "       START >< FINISH"
tl_expect_eq "transfer box in the message colours" "$(tl_colour_at run 20 16)" "97 41"
tl_wait_text run "Transfer is complete." 20
tl_expect_eq "step 3, row 22" "$(tl_at run 5 22 ${#STEP3A})" "$STEP3A"
tl_expect_eq "step 3, row 23" "$(tl_at run 5 23 ${#STEP3B})" "$STEP3B"
tl_expect_eq "bar full" "$(tl_at run 29 19 25)" "$BAR_FULL"
tl_expect_eq "transfer box dimmed" "$(tl_colour_at run 20 16)" "37 44"
tl_wait_text run "Press Any Key to Continue" 10
BYTES="$(cd "$W" && "$K7R" --compile JET1 | sed -n 's/.* Used \([0-9]*\) of .*/\1/p')"
tl_expect_eq "result heading" "$(tl_at run 33 14 17)" "DOWNLOAD COMPLETE"
expect_centred "bytes used" run 15 "JET1.K7R Used $BYTES of 1024 Available Bytes"
expect_centred "switch advice (THR: digital)" run 16 "Set the RED and the BLACK SVQ Switches to Digital"
expect_centred "key line" run 17 "Press Any Key to Continue"
tl_expect_eq "result box in the message colours" "$(tl_colour_at run 33 14)" "93 41"
press_fresh run Space
tl_wait_text run "THE SVQ HAS NOT BEEN SET UP FOR VELK OPERATION"
tl_expect_eq "setup question heading" "$(tl_at run 19 14 46)" "THE SVQ HAS NOT BEEN SET UP FOR VELK OPERATION"
tl_expect_eq "setup question" "$(tl_at run 22 17 39)" "Do You Wish to Download It Now(Y or N)?"
tl_keys run x
tl_keys run y
tl_wait_text run "Red ZRK Mode Switch in the ANALOG"
tl_expect_eq "throttle step 1" "$(tl_at run 5 8 70)" \
  "1. To enter Download Mode, place the Red ZRK Mode Switch in the ANALOG"
tl_keys run Enter
tl_wait_text run "Sarvek ZRK" 10
tl_expect_eq "throttle transfer line 1" "$(tl_at run 15 16 52)" \
  "Please do not disturb the keyboard or the Sarvek ZRK"
tl_wait_text run "Pull the throttle all the way back" 20
tl_expect_eq "throttle step 3" "$(tl_at run 5 22 70)" \
  "3. Transfer is complete. Pull the throttle all the way back, place the"
tl_wait_text run "VELK Interface Program Successfully Downloaded" 10
expect_centred "setup result" run 15 "VELK Interface Program Successfully Downloaded"
expect_centred "setup advice" run 16 "Set Both the RED Switch and the BLACK Switch to Digital"
tl_keys run Space
tl_expect_eq "whole run: status" "$(tl_wait_exit run)" 0
tl_expect_restored run
tl_expect_eq "whole run: nothing on stderr" "$(cat "$TL_DIR/run.err")" ""
cmp -s "$TL_DIR/got.bin" "$TL_DIR/want.bin" \
  || tl_report "the stick received other bytes than k7rload --compile --output wrote"
cmp -s "$TL_DIR/got.bin.throttle" "$TL_DIR/setup.bin" \
  || tl_report "the throttle did not receive the 125 bytes of the setup program"
STAMP="$(dos_stamp "$W/jet1.k7r")"
tl_expect_eq "K7RLOAD.DAT" "$(od -An -c "$W/K7RLOAD.DAT" | tr -s ' ')" \
  "$(crlf JET1.K7R "$STAMP" | od -An -c | tr -s ' ')"
tl_expect_eq "SVQLOAD.DAT" "$(od -An -c "$W/SVQLOAD.DAT" | tr -s ' ')" \
  "$(crlf K7RSETUP.ADV 10000 DD | od -An -c | tr -s ' ')"

# --- quiet mode, file unchanged: ends at once and leaves the terminal as it was -------------
cp "$W/K7RLOAD.DAT" "$TL_DIR/k7r.before"
tl_start quiet 80 25 "'$K7R' jet1 q --link=sim"
tl_expect_eq "quiet skip: status" "$(tl_wait_exit quiet)" 0
tl_expect_eq "quiet skip: the screen untouched" "$(tl_row quiet 1)|$(tl_row quiet 2)" "TL-BEFORE|"
tl_expect_eq "quiet skip: full-screen mode never entered" "$(tl_alternate_screen quiet)" 0
cmp -s "$W/K7RLOAD.DAT" "$TL_DIR/k7r.before" || tl_report "quiet skip changed K7RLOAD.DAT"

# --- not quiet, file unchanged: the question with the throttle's switch reminder, N ---------
tl_start again 80 25 "'$K7R' JET1 --link=sim"
tl_wait_text again "THE SPECIFIED K7R FILE IS ALREADY LOADED"
tl_expect_eq "question heading" "$(tl_at again 21 14 40)" "THE SPECIFIED K7R FILE IS ALREADY LOADED"
tl_expect_eq "question name line" "$(tl_at again 17 15 48)" "JET1.K7R Was the Last File Downloaded by K7RLOAD"
expect_centred "switch reminder" again 16 "SVQ Switch Setting Were RED to Digital, BLACK to Digital"
tl_expect_eq "question" "$(tl_at again 20 17 42)" "Do You Wish to Download It Anyway(Y or N)?"
tl_keys again Enter
tl_keys again N
tl_expect_eq "declined: status" "$(tl_wait_exit again)" 0
tl_expect_restored again

# --- Ctrl-C at a prompt and SIGTERM during the transfer: terminal back, records whole --------
touch -d '2020-01-02 03:04:06' "$W/jet1.k7r"
cp "$W/K7RLOAD.DAT" "$TL_DIR/k7r.before-ctrlc"
tl_start ctrlc 80 25 "'$K7R' JET1 --link=sim"
tl_wait_text ctrlc "press ENTER."
tl_keys ctrlc C-c
tl_expect_eq "Ctrl-C: status" "$(tl_wait_exit ctrlc)" 130
tl_expect_restored ctrlc
# Nothing was sent: the record is whole and still names the last whole download.
cmp -s "$W/K7RLOAD.DAT" "$TL_DIR/k7r.before-ctrlc" || tl_report "Ctrl-C at step 1 changed K7RLOAD.DAT"

printf 'DLDELAY=40\r\n' > "$W/CV.CFG"  # a transfer of several seconds
touch -d '2020-01-02 03:04:08' "$W/jet1.k7r"
rm -f "$TL_DIR/got2.bin"
tl_start term 80 25 "'$K7R' JET1 --link=sim --sim-out='$TL_DIR/got2.bin'"
tl_wait_text term "press ENTER."
tl_keys term Enter
tl_wait_text term "FILE TRANSFER IN PROGRESS" 10
tl_signal term TERM
tl_expect_eq "SIGTERM in the transfer: status" "$(tl_wait_exit term)" 143
tl_expect_restored term
[ -e "$TL_DIR/got2.bin" ] && tl_report "an interrupted transfer was taken as a whole image"
tl_expect_eq "SIGTERM: SVQLOAD.DAT untouched" "$(od -An -c "$W/SVQLOAD.DAT" | tr -s ' ')" \
  "$(crlf K7RSETUP.ADV 10000 DD | od -An -c | tr -s ' ')"
rm -f "$W/CV.CFG"

# --- errors: the result box for a missing file, the DOS code for file errors ----------------
tl_start missing 80 25 "'$K7R' nope --link=sim"
tl_wait_text missing "Press Any Key to Continue"
expect_centred "missing file" missing 15 "ERROR: Can't Find NOPE.K7R"
press_fresh missing Space
tl_expect_eq "missing file: status" "$(tl_wait_exit missing)" 0

mkdir "$W/PLANE.K7R"
tl_start dir 80 25 "'$K7R' plane --link=sim 2> '$TL_DIR/dir.err'"
tl_expect_eq "a directory named like the source: status" "$(tl_wait_exit dir)" 5
tl_expect_restored dir
tl_expect_eq "a directory named like the source: one line once the terminal is back" "$(cat "$TL_DIR/dir.err")" \
  "k7rload: PLANE.K7R: Disk/Directory Full or File is Write-Protected (5): is a directory; it must be a regular file you may read"

crlf JET1.K7R JUNK > "$W/K7RLOAD.DAT"
tl_start junk 80 25 "'$K7R' JET1 --link=sim 2> '$TL_DIR/junk.err'"
tl_expect_eq "record line 2 not a number: status" "$(tl_wait_exit junk)" 106
tl_expect_eq "record line 2 not a number: one line once the terminal is back" "$(cat "$TL_DIR/junk.err")" \
  "k7rload: K7RLOAD.DAT: Unknown Disk/System Error (106); delete K7RLOAD.DAT to start afresh"
tl_expect_eq "record line 2 not a number: record kept" "$(od -An -c "$W/K7RLOAD.DAT" | tr -s ' ')" \
  "$(crlf JET1.K7R JUNK | od -An -c | tr -s ' ')"

# --- no terminal: one line on stderr, nothing else ------------------------------------------
(cd "$W" && "$K7R" JET1 --link=sim < /dev/null > "$TL_DIR/noterm.out" 2> "$TL_DIR/noterm.err")
tl_expect_eq "no terminal: status" "$?" 1
tl_expect_eq "no terminal: one line" "$(wc -l < "$TL_DIR/noterm.err")" 1
tl_expect_eq "no terminal: nothing on stdout" "$(wc -c < "$TL_DIR/noterm.out")" 0

tl_finish
