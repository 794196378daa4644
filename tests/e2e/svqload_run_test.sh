#!/usr/bin/env bash
# svqload end to end in an 80 x 25 tmux pane with the simulated throttle: the screens at their
# rows and columns, the record file, the exit status, the terminal given back, and the bytes
# the throttle decoded from the LEDs compared with what the compile-only mode builds.
set -u
BUILD="$(cd "${1:?usage: svqload_run_test.sh BUILD_DIR}" && pwd)"
SVQ="$BUILD/throttle/svqload"
[ -x "$SVQ" ] || { echo "missing $SVQ (build the svqload target)" >&2; exit 1; }
EXAMPLES="$(cd "$(dirname "$0")/../../examples" && pwd)"
source "$(dirname "$0")/tmux_lib.sh"
tl_init

cp "$EXAMPLES/JET1.ADV" "$EXAMPLES/FLIGHT.MDF" "$EXAMPLES/CARRIER.ADV" "$EXAMPLES/RADIO.MDF" "$TL_DIR/"
cd "$TL_DIR" || exit 1

# centre TEXT: the column at which the boxes write a centred text.
centre() { echo $((41 - ${#1} / 2)); }
expect_at() {  # expect_at PANE COL ROW TEXT
  tl_expect_eq "$1 ($2,$3)" "$(tl_at "$1" "$2" "$3" "${#4}")" "$4"
}
expect_centred() {  # expect_centred PANE ROW TEXT
  expect_at "$1" "$(centre "$3")" "$2" "$3"
}
expect_file() {  # expect_file DESCRIPTION FILE WANT (WANT with \r\n written out)
  tl_expect_eq "$1" "$(od -An -c "$2" | tr -s ' ')" "$(printf "$3" | od -An -c | tr -s ' ')"
}
stamp_of() {  # the packed DOS date and time of a file's modification time, in local time
  local y mo d h mi s
  read -r y mo d h mi s <<< "$(date -r "$1" '+%Y %m %d %H %M %S')"
  echo $(( ((10#$y - 1980) << 25 | 10#$mo << 21 | 10#$d << 16) | (10#$h << 11 | 10#$mi << 5 | 10#$s / 2) ))
}
touch -d '2023-11-14 10:20:30' JET1.ADV CARRIER.ADV
JET1_STAMP="$(stamp_of JET1.ADV)"

# --- first run: the record is created, the image goes through ----------------------------------
tl_start first 80 25 "'$SVQ' jet1 --link=sim --sim-out='$TL_DIR/first.bin' 2> '$TL_DIR/first.err'"
tl_wait_text first "DOWNLOADING INSTRUCTIONS"
expect_at first 15 2 "Corvane Sarvek ZRK Compile/Download Utility v6.00"
tl_expect_eq "title colours: black on grey" "$(tl_colour_at first 15 2)" "30 47"
expect_at first 30 6 "DOWNLOADING INSTRUCTIONS"
tl_wait_text first "1. To enter Download Mode"
expect_at first 5 8 \
  "1. To enter Download Mode, place the Red ZRK Mode Switch in the ANALOG"
expect_at first 5 9 \
  "   position, then switch it to the CALIBRATE position and press ENTER."
tl_expect_eq "step 1: white on blue" "$(tl_colour_at first 5 8)" "97 44"
tl_expect_eq "nothing sent yet: the placeholder record" "$(head -n 1 SVQLOAD.DAT | tr -d '\r')" "NONE"
tl_keys first BSpace  # only ENTER ends step 1
sleep 0.3
expect_at first 5 11 "  "
tl_keys first Enter
tl_wait_text first "2. To begin Download"
tl_expect_eq "step 1 dimmed" "$(tl_colour_at first 5 8)" "37 44"
expect_at first 5 12 \
  "   release it. It may take several seconds to clear the ZRK buffer."
tl_wait_text first "FILE TRANSFER IN PROGRESS" 10
tl_wait_text first "DOWNLOAD COMPLETE" 20
sleep 0.3  # the result box drops keys typed before it stands
expect_at first 5 22 \
  "3. Transfer is complete. Pull the throttle all the way back, place the"
expect_at first 33 14 "DOWNLOAD COMPLETE"
tl_expect_eq "result heading: yellow on red" "$(tl_colour_at first 33 14)" "93 41"
used="$("$SVQ" --compile JET1.ADV --memory 128 --output "$TL_DIR/jet1-128.bin" | sed 's/^JET1.ADV Used \([0-9]*\) .*/\1/')"
expect_centred first 15 "JET1.ADV Used $used of 128 Available Bytes"
expect_centred first 16 "Set Both the RED Switch and the BLACK Switch to Digital"
expect_centred first 17 "Press Any Key to Continue"
expect_at first 29 19 "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓"
tl_keys first Space
tl_expect_eq "first run: status" "$(tl_wait_exit first)" 0
tl_expect_restored first
tl_expect_eq "first run: nothing on stderr" "$(cat first.err)" ""
expect_file "first run: record" SVQLOAD.DAT "JET1.ADV\r\n$JET1_STAMP\r\nDD\r\n"
if cmp -s first.bin jet1-128.bin; then :; else tl_report "the throttle received other bytes than --compile builds"; fi
tl_expect_eq "125 bytes received" "$(stat -c %s first.bin)" 125

# --- the same file again: the question, answered N ---------------------------------------------
tl_start again 80 25 "'$SVQ' JET1 --link=sim --sim-out='$TL_DIR/again.bin'"
tl_wait_text again "THE SPECIFIED ADV FILE IS ALREADY LOADED"
expect_at again 21 14 "THE SPECIFIED ADV FILE IS ALREADY LOADED"
expect_at again 17 15 "JET1.ADV Was the Last File Downloaded by SVQLOAD"
expect_at again 13 16 "Both the RED and BLACK Switches should be set to Digital"
expect_at again 20 17 "Do You Wish to Download It Anyway(Y or N)?"
tl_keys again x
sleep 0.2
expect_at again 20 17 "Do You"
tl_keys again n
tl_expect_eq "declined: status" "$(tl_wait_exit again)" 0
tl_expect_restored again
tl_expect_eq "declined: nothing sent" "$([ -e again.bin ] && echo sent || echo none)" "none"
expect_file "declined: record unchanged" SVQLOAD.DAT "JET1.ADV\r\n$JET1_STAMP\r\nDD\r\n"

# --- BACKSPACE at step 2: the 256-byte throttle takes the big program ---------------------------
tl_start big 80 25 "'$SVQ' CARRIER --link=sim --sim-answer=backspace --sim-out='$TL_DIR/big.bin'"
tl_wait_text big "1. To enter Download Mode"
tl_keys big Enter
tl_wait_text big "DOWNLOAD COMPLETE" 30
sleep 0.3  # the result box drops keys typed before it stands
used="$("$SVQ" --compile CARRIER.ADV --memory 256 --output "$TL_DIR/carrier-256.bin" | sed 's/^CARRIER.ADV Used \([0-9]*\) .*/\1/')"
expect_centred big 15 "CARRIER.ADV Used $used of 256 Available Bytes"
tl_keys big Enter
tl_expect_eq "256 bytes: status" "$(tl_wait_exit big 10)" 0
if cmp -s big.bin carrier-256.bin; then :; else tl_report "the 256-byte throttle received other bytes than --compile builds"; fi
tl_expect_eq "253 bytes received" "$(stat -c %s big.bin)" 253

# --- ENTER at step 2: the same program does not fit ---------------------------------------------
tl_start small 80 25 "'$SVQ' CARRIER --link=sim --sim-out='$TL_DIR/small.bin'"
tl_wait_text small "THE SPECIFIED ADV FILE IS ALREADY LOADED"
tl_keys small y
tl_wait_text small "1. To enter Download Mode"
tl_keys small Enter
tl_wait_text small "COMPILER ERROR" 10
expect_at small 34 15 "COMPILER ERROR"
expect_at small 13 16 "The following has been reported by the Sarvek Compiler:"
expect_centred small 17 "ERROR: Out of Memory at Line 21"
expect_centred small 19 "The File CARRIER.ADV Can Not Be Transferred to the Sarvek"
tl_wait_text small "COMPILE/LOAD ERROR" 10
sleep 0.3  # the result box drops keys typed before it stands
expect_at small 5 22 \
  "3. File Not Transferred. Pull the throttle all the way back, place the"
expect_centred small 15 "CARRIER.ADV Has Not Been Downloaded to the Sarvek"
expect_centred small 16 "Press Any Key to Continue"
tl_keys small Enter
tl_expect_eq "out of memory: status" "$(tl_wait_exit small)" 0
tl_expect_eq "out of memory: nothing sent" "$([ -e small.bin ] && echo sent || echo none)" "none"

# --- no file name; a file that is not there ------------------------------------------------------
mkdir empty
TL_CWD="$TL_DIR/empty" tl_start noname 80 25 "'$SVQ' --link=sim"
tl_wait_text noname "COMPILE/LOAD ERROR"
sleep 0.3  # the result box drops keys typed before it stands
expect_centred noname 15 "ERROR: No .ADV File Specified"
expect_at noname 5 8 "  "
tl_expect_eq "no name: no bell" "$(tl_bell_rung noname)" 0
tl_keys noname Enter
tl_expect_eq "no name: status" "$(tl_wait_exit noname)" 0
tl_expect_eq "no name: no record" "$(ls empty)" ""

TL_CWD="$TL_DIR/empty" tl_start missing 80 25 "'$SVQ' jet9 --link=sim"
tl_wait_text missing "COMPILE/LOAD ERROR"
sleep 0.3  # the result box drops keys typed before it stands
expect_centred missing 15 "ERROR: Can't Find JET9.ADV"
tl_keys missing Enter
tl_expect_eq "missing file: status" "$(tl_wait_exit missing)" 0

# --- a record whose stamp is not a number ends the run with code 106 ----------------------------
mkdir bad && cp JET1.ADV FLIGHT.MDF bad/ && printf 'JET1.ADV\r\nSOON\r\nDD\r\n' > bad/svqload.dat
TL_CWD="$TL_DIR/bad" tl_start badrec 80 25 "'$SVQ' JET1 --link=sim 2> '$TL_DIR/badrec.err'"
tl_expect_eq "bad record: status" "$(tl_wait_exit badrec)" 106
tl_expect_restored badrec
tl_expect_eq "bad record: one line once the terminal is back" "$(cat badrec.err)" \
  "svqload: svqload.dat: Unknown Disk/System Error (106); delete svqload.dat to start afresh"
expect_file "bad record: left alone" bad/svqload.dat "JET1.ADV\r\nSOON\r\nDD\r\n"

# --- Ctrl-C, SIGTERM and SIGHUP give the terminal and the record back whole ----------------------
for how in C-c TERM HUP; do
  name="int${how//-/}"
  rm -f SVQLOAD.DAT
  tl_start "$name" 80 25 "'$SVQ' JET1 X --link=sim"
  tl_wait_text "$name" "1. To enter Download Mode"
  if [ "$how" = C-c ]; then tl_keys "$name" C-c; want=130; else tl_signal "$name" "$how"; want=$((128 + $(kill -l "$how"))); fi
  tl_expect_eq "$how: status" "$(tl_wait_exit "$name")" "$want"
  tl_expect_restored "$name"
done
printf 'CARRIER.ADV\r\n2162688\r\nDA\r\n' > SVQLOAD.DAT
tl_start midway 80 25 "'$SVQ' JET1 X --link=sim"
tl_wait_text midway "1. To enter Download Mode"
tl_keys midway Enter
tl_wait_text midway "FILE TRANSFER IN PROGRESS" 10
tl_signal midway TERM
tl_expect_eq "SIGTERM during the transfer: status" "$(tl_wait_exit midway)" 143
tl_expect_restored midway
expect_file "interrupted: record whole, still the last whole download" SVQLOAD.DAT "CARRIER.ADV\r\n2162688\r\nDA\r\n"

# --- refusals before anything is drawn -----------------------------------------------------------
tl_start tiny 79 24 "'$SVQ' JET1 --link=sim"
tl_expect_eq "small terminal: status" "$(tl_wait_exit tiny)" 1
tl_expect_eq "small terminal: one line" "$(tl_row tiny 2)" \
  "svqload: needs a terminal of at least 80 x 25 (this one is 79 x 24)"
tl_start nolink 80 25 "'$SVQ' JET1 --link=carrier-pigeon"
tl_expect_eq "unknown link: status" "$(tl_wait_exit nolink)" 2
tl_expect_eq "unknown link: one line, nothing drawn" "$(tl_capture nolink | tr -d '\n')" \
  "TL-BEFOREsvqload: --link takes sim, evdev[:DEVICE], console[:TTY], serio[:serioN] or hidraw[:/dev/hidrawN], not \"carrier-pigeon\""
tl_expect_restored nolink

mkdir cfgdir && cp JET1.ADV cfgdir/ && mkdir cfgdir/CV.CFG
TL_CWD="$TL_DIR/cfgdir" tl_start badcfg 80 25 "'$SVQ' JET1 --link=sim 2> '$TL_DIR/badcfg.err'"
tl_expect_eq "unreadable CV.CFG: status" "$(tl_wait_exit badcfg)" 5
tl_expect_restored badcfg
tl_expect_eq "unreadable CV.CFG: one line" "$(wc -l < badcfg.err) $(cut -c1-25 badcfg.err)" \
  "1 svqload: Runtime error 5:"

tl_finish
