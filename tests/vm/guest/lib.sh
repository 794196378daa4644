# Guest side of the VM bench: start a tool on tty1 (a real VT, 80 x 25), watch its screen
# through /dev/vcsa1, ask the host for keys (it types them through QEMU's monitor, as the
# controller types its answers), and report checks. Protocol lines on the serial port:
#   @@KEY NAME...      the host sends each QEMU key name with sendkey
#   @@CHECK ok|fail WHAT
#   @@R NAME VALUE     a figure for the table
#   @@SCREEN ...       a screen dump, for the log
say() { echo "$*" > /dev/ttyS0; }
key() { say "@@KEY $*"; sleep 0.3; }
check() {  # check WHAT GOT WANT
  if [ "$2" = "$3" ]; then say "@@CHECK ok $1"; else say "@@CHECK fail $1: got [$2] want [$3]"; fi
}
dump_screen() { vm_probe screen | sed 's/^/@@SCREEN /' > /dev/ttyS0; }
row() { vm_probe screen | sed -n "s/^$(printf %02d "$1")|\(.*\)|$/\1/p"; }
at() {  # at COL ROW LEN: the text at a place (columns and rows from 1)
  row "$2" | cut -c "$1-$(($1 + $3 - 1))"
}
check_at() {  # check_at WHAT COL ROW TEXT
  check "$1" "$(at "$2" "$3" "${#4}")" "$4"
}
attr() { vm_probe attr "$2" "$1" | sed 's/.*attr=//'; }  # attr COL ROW
wait_text() {  # wait_text TEXT [SECONDS]
  n=$((${2:-30} * 5))
  while [ $n -gt 0 ]; do
    vm_probe screen | grep -qF -- "$1" && return 0
    kill -0 "$TOOL_PID" 2>/dev/null || { say "@@CHECK fail the tool ended while waiting for: $1"; dump_screen; return 1; }
    sleep 0.2
    n=$((n - 1))
  done
  say "@@CHECK fail waited for: $1"
  dump_screen
  return 1
}

# The LEDs a user has before a run: the console's lock flags (the kernel shows them).
user_leds() { vm_probe setflags "$1"; USER_LEDS=$1; }

# start_tool [-u] PROGRAM ARGS...: the tool on tty1 as its controlling terminal (-u: as the
# user pilot), in a UTF-8 locale as the console is. stderr goes to /tmp/tool.err.
start_tool() {
  user=
  [ "$1" = -u ] && { user=pilot; shift; }
  printf '\033[H\033[2J' > /dev/tty1
  cd /work
  set -- env TERM=linux TERMINFO=/lib/terminfo LANG=C.UTF-8 "$@"
  if [ -n "$user" ]; then
    setsid -c su -s /bin/sh -c "exec $*" "$user" <> /dev/tty1 >&0 2> /tmp/tool.err &
  else
    setsid -c "$@" <> /dev/tty1 >&0 2> /tmp/tool.err &
  fi
  TOOL_PID=$!
  TOOL_START=$(date +%s)
}
# After a step that failed: the tool would wait for ever at its prompt.
abort_tool() { say "@@CHECK fail a step failed; ending the tool"; kill -TERM "$TOOL_PID" 2>/dev/null; }
wait_tool() {  # wait_tool WANTED_STATUS
  wait "$TOOL_PID"
  rc=$?
  check "exit status" "$rc" "$1"
  say "@@R seconds $(($(date +%s) - TOOL_START))"
  [ -s /tmp/tool.err ] && sed 's/^/@@STDERR /' /tmp/tool.err > /dev/ttyS0
  return 0
}
# The LEDs (and lock flags) the user had are back.
check_leds_back() {
  set -- $(vm_probe leds)
  say "@@R after $1 $2 $3"
  check "LEDs back (console)" "$1" "leds=$USER_LEDS"
  check "lock flags back" "$2" "flags=$USER_LEDS"
  check "LEDs back (input device)" "$3" "evdev=$USER_LEDS"
  [ "$4" = usb=-1 ] || check "LEDs back (USB keyboard's input device)" "$4" "usb=$USER_LEDS"
}

# The USB keyboard's event device (QEMU's usb-kbd).
usb_event() {
  for e in /sys/class/input/event*; do
    [ "$(cat "$e/device/name" 2>/dev/null)" = "QEMU QEMU USB Keyboard" ] && echo "/dev/input/${e##*/}"
  done
}

# The title and instruction rows of the stick's first screen, and their colours.
check_stick_screen() {
  check "title" "$(at 17 2 43)" "Corvane VELK Compile/Download Utility v3.10"
  check "title colours" "$(attr 17 2)" "70"
  check "heading" "$(at 30 6 24)" "DOWNLOADING INSTRUCTIONS"
  check_at "step 1, row 8" 5 8 "1. To enter Download Mode, place the VELK Base Mode Switch in the RUN"
  check_at "step 1, row 9" 5 9 "   position, then switch it to the DOWNLOAD position and press ENTER."
  check "step 1 colours" "$(attr 5 8)" "1F"
}
check_throttle_screen() {
  check_at "step 1, row 8" 5 8 "1. To enter Download Mode, place the Red ZRK Mode Switch in the ANALOG"
  check "step 1 colours" "$(attr 5 8)" "1F"
}
check_transfer_box() {  # check_transfer_box VELK|"Sarvek ZRK"
  check "transfer heading" "$(at 15 15 38)" "             FILE TRANSFER IN PROGRESS"
  if [ "$1" = VELK ]; then
    check "transfer line 1" "$(at 15 16 50)" "    Please do not disturb the keyboard or the VELK"
  else
    check "transfer line 1" "$(at 15 16 52)" "Please do not disturb the keyboard or the Sarvek ZRK"
  fi
  check "transfer line 2" "$(at 15 17 45)" "         while the file is being transferred."
  check "bar ends" "$(at 15 19 14)$(at 54 19 8)" "       START >< FINISH"
}

# The stick's download steps, the controller answering ANSWER (ret or backspace).
stick_steps() {
  wait_text "press ENTER." || return 1
  check_stick_screen
  key ret
  wait_text "clear the VELK buffer." || return 1
  key "${1:-ret}"
  wait_text "FILE TRANSFER IN PROGRESS" 10 || return 1
  check_transfer_box VELK
  if [ -n "$MID_TRANSFER" ]; then $MID_TRANSFER; fi
  wait_text "Transfer is complete." 900 || return 1
  check "bar full" "$(at 29 19 25)" "#########################"
  key ret
  wait_text "Press Any Key to Continue" || return 1
  sleep 0.7
  key spc
}
# The throttle's download steps (svqload, or k7rload's setup), the controller answering ANSWER.
throttle_steps() {
  wait_text "1. To enter Download Mode" || return 1
  check_throttle_screen
  key ret
  wait_text "2. To begin Download" || return 1
  key "${1:-ret}"
  wait_text "FILE TRANSFER IN PROGRESS" 10 || return 1
  check_transfer_box "Sarvek ZRK"
  wait_text "Pull the throttle all the way back" 900 || return 1
  key ret
  wait_text "Press Any Key to Continue" || return 1
  sleep 0.7
  key spc
}

# The PS/2 keyboard's event device.
kbd_event() {
  for e in /sys/class/input/event*; do
    [ "$(cat "$e/device/name")" = "AT Translated Set 2 keyboard" ] && { echo "/dev/input/${e##*/}"; return; }
  done
}
# open_mode DEVICE: how the tool holds DEVICE open (write-only, read-write, read-only, not-open).
open_mode() {
  for fd in /proc/"$TOOL_PID"/fd/*; do
    [ "$(readlink "$fd")" = "$1" ] || continue
    case $(sed -n 's/^flags:[[:space:]]*//p' /proc/"$TOOL_PID"/fdinfo/"${fd##*/}") in
      *1) echo write-only ;; *2) echo read-write ;; *) echo read-only ;;
    esac
    return
  done
  echo not-open
}

# A command typed on the keyboard reaches a shell started on tty1.
typed_into_shell() {
  printf '\033[H\033[2J' > /dev/tty1
  rm -f /tmp/typed
  setsid -c sh <> /dev/tty1 >&0 2>&0 &
  sleep 1
  key t o u c h spc slash t m p slash t y p e d ret
  n=50
  while [ $n -gt 0 ] && [ ! -e /tmp/typed ]; do sleep 0.2; n=$((n - 1)); done
  check "a command typed afterwards reached the shell" "$([ -e /tmp/typed ] && echo yes)" yes
}

# The raw PS/2 link's checks. serio0 is QEMU's i8042 keyboard port.
serio_driver() { basename "$(readlink /sys/bus/serio/devices/serio0/driver)"; }
stick_bytes() { k7rload --compile "/work/$1" --output /tmp/stick.bin > /dev/null && wc -c < /tmp/stick.bin | tr -d ' '; }
check_serio_back() {
  check "atkbd holds serio0 again" "$(serio_driver)" atkbd
  check_leds_back
}
# serio_pace BYTES: the last transfer's time T from the trace's summary line against the
# transfer's own pauses (50 ms, then 10 ms after every second byte, DLDELAY before each of the
# 4 (BYTES + 1) writes) plus the acknowledgements' time U: T <= 1.2 x (floor + U).
serio_pace() {
  line=$(grep '^# transfer ends:' "$SERIO_TRACE" 2>/dev/null | tail -n 1)
  [ -n "$line" ] || { say "@@CHECK fail no transfer summary in $SERIO_TRACE"; return 0; }
  set -- "$1" $(echo "$line" | sed -n 's/.*: \([0-9]*\) writes in \([0-9]*\) us, acknowledged in \([0-9]*\) us.*/\1 \2 \3/p')
  n=$1 w=$2 t=$3 u=$4
  floor=$((50000 + 10000 * ((n + 1) / 2) + 4 * (n + 1) * ${DLDELAY:-0} * 1000))
  say "@@R serio bytes=$n writes=$w T=$t U=$u floor=$floor"
  say "@@R serio-summary ${line#\# }"
  check "pace: T=$t us <= 1.2 x (floor $floor + acks $u) us" \
    "$([ $((t * 10)) -le $((12 * (floor + u))) ] && echo yes)" yes
}
serio_after() { check "atkbd holds serio0 again" "$(serio_driver)" atkbd; serio_pace "$1"; }
