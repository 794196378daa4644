# The bench's cases, shared by the host (tests/vm/run.sh) and the VM (sourced by init).
# A case is one line of VM_CASES ("name|what the table calls it") and two functions:
#   guest_NAME   runs in the VM: starts the tool on tty1, waits for its screens, asks for keys,
#                checks the screen, the exit status and the LEDs afterwards;
#   want_NAME    runs on the host in the tools' build: writes the images the wire must carry,
#                in order, as want1.bin, want2.bin, ... into the current directory (none: the
#                case sends nothing).
# VM_STICK names the stick program of the stick cases (SHORT for CI, BIG for the full bench);
# VM_REPEAT runs the transfer cases that many times in one boot (the pacing proof).
VM_CASES="
default|default link (no --link)
evdev|--link=evdev
console|--link=console
bios|1 --link=console (BIOS path)
svq_enter|svqload, ENTER (125 bytes)
svq_backspace|svqload, BACKSPACE (253 bytes)
setup|k7rload throttle setup
ctrlc|Ctrl-C mid-transfer
nonroot|not root
serio|--link=serio
svq_serio_enter|svqload --link=serio, ENTER (125 bytes)
svq_serio_backspace|svqload --link=serio, BACKSPACE (253)
serio_kill|--link=serio, SIGKILL mid-transfer
serio_stale|--link=serio, port left on serio_raw
serio_keys|--link=serio, keys typed mid-transfer
serio_aux|--link=serio:serio1 (the mouse's port)
usb_hidraw|USB (xHCI): --link=hidraw
uhci_hidraw|USB (UHCI): --link=hidraw
both_usb_evdev|USB + PS/2: --link=evdev:USB keyboard
hidraw_kill|USB: --link=hidraw, SIGKILL mid-transfer
hidraw_nonroot|USB: --link=hidraw, not root, then fixed
"
# The bench's longer mode only (VM_LONG=1, ./scripts/bench_vm.sh): every other path on USB.
VM_LONG_CASES="
usb_evdev|USB (xHCI): --link=evdev
usb_console|USB (xHCI): --link=console
usb_default|USB (xHCI): default link
uhci_evdev|USB (UHCI): --link=evdev
both_evdev|USB + PS/2: --link=evdev (both keyboards)
both_console|USB + PS/2: --link=console
both_hidraw|USB + PS/2: --link=hidraw
hidraw_ctrlc|USB: --link=hidraw, Ctrl-C mid-transfer
"
: "${VM_STICK:=SHORT}" "${VM_REPEAT:=1}"

# case_machine NAME: the machine a case runs on (vm_machine_args in vm_lib.sh): ps2 (the PC's
# PS/2 keyboard alone), xhci or uhci (a USB keyboard alone, no i8042), both (the two).
case_machine() {
  case $1 in
    usb_*|hidraw_*) echo xhci ;;
    uhci_*) echo uhci ;;
    both_*) echo both ;;
    *) echo ps2 ;;
  esac
}

# want_stick PROGRAM [N]: the stick image N times over (N transfers in one boot).
want_stick() {
  i=0
  while [ "$i" -lt "${2:-$VM_REPEAT}" ]; do
    i=$((i + 1))
    "$VM_K7R" --compile "$VM_PROGRAMS/$1" --output "want$i.bin" > /dev/null || return 1
  done
}
want_throttle() {  # want_throttle MEMORY
  i=0
  while [ "$i" -lt "$VM_REPEAT" ]; do
    i=$((i + 1))
    "$VM_SVQ" --compile "$VM_PROGRAMS/JET1.ADV" --memory "$1" --output "want$i.bin" > /dev/null || return 1
  done
}

# stick_runs ARGS...: k7rload VM_STICK ARGS, VM_REPEAT times, the user's Num Lock on.
stick_runs() {
  user_leds 2
  i=0
  while [ "$i" -lt "$VM_REPEAT" ]; do
    i=$((i + 1))
    rm -f /work/K7RLOAD.DAT
    start_tool k7rload "$VM_STICK" "$@"
    stick_steps ret || abort_tool
    wait_tool 0
    check_leds_back
    if [ -n "$AFTER_RUN" ]; then $AFTER_RUN; fi
  done
}
throttle_runs() {  # throttle_runs ANSWER [ARGS...]
  user_leds 2
  answer=$1
  shift
  i=0
  while [ "$i" -lt "$VM_REPEAT" ]; do
    i=$((i + 1))
    rm -f /work/SVQLOAD.DAT
    start_tool svqload JET1 "$@"
    throttle_steps "$answer" || abort_tool
    wait_tool 0
    check_leds_back
    if [ -n "$AFTER_RUN" ]; then $AFTER_RUN; fi
  done
}

want_default() { want_stick "$VM_STICK"; }
guest_default() { stick_runs; }
want_evdev() { want_stick "$VM_STICK"; }
# The keyboard's event device is opened for writing only, and its LEDs (EVIOCGLED) and its
# grab (EVIOCGRAB) work through that descriptor: mid-transfer the grab is held.
guest_evdev() { MID_TRANSFER=evdev_held stick_runs --link=evdev; }
evdev_held() {
  check "the event device opened for writing only" "$(open_mode "$(kbd_event)")" write-only
  check "the keyboard grabbed mid-transfer" "$(vm_probe grabbed "$(kbd_event)")" grabbed=1
}
want_console() { want_stick "$VM_STICK"; }
guest_console() { stick_runs --link=console; }
want_bios() { want_stick "$VM_STICK"; }
guest_bios() { stick_runs 1 --link=console; }

want_svq_enter() { want_throttle 128; }
guest_svq_enter() { throttle_runs ret; }
want_svq_backspace() { want_throttle 256; }
guest_svq_backspace() { throttle_runs backspace; }

# k7rload SETUP: the stick image, then the built-in setup program for the ZRK.
want_setup() {
  want_stick SETUP 1
  "$VM_SETUP_IMAGE" want2.bin
}
guest_setup() {
  user_leds 2
  start_tool k7rload SETUP
  { stick_steps ret && wait_text "Do You Wish to Download It Now(Y or N)?" && key y &&
    throttle_steps ret; } || abort_tool
  wait_tool 0
  check_leds_back
}

# Ctrl-C a few seconds into the transfer: status 130, the LEDs back, and the keyboard works:
# a command typed afterwards reaches a shell on the same console.
want_ctrlc() { :; }
guest_ctrlc() {
  user_leds 2
  start_tool k7rload HELO
  { wait_text "press ENTER." && key ret && wait_text "clear the VELK buffer." && key ret &&
    wait_text "FILE TRANSFER IN PROGRESS" 10; } || abort_tool
  sleep 4
  key ctrl-c
  wait_tool 130
  check_leds_back
  typed_into_shell
}

# A user who is not root: one line on stderr, saying what was tried and what to do.
want_nonroot() { :; }
guest_nonroot() {
  start_tool -u k7rload SHORT
  wait_tool 1
  check "one line on stderr" "$(wc -l < /tmp/tool.err | tr -d ' ')" 1
  check "it names the denied devices" \
    "$(grep -c 'console /dev/tty0: permission denied.*evdev /dev/input/event0: permission denied' /tmp/tool.err)" 1
  check "it gives the advice" "$(grep -c 'run as root.*--link=sim' /tmp/tool.err)" 1
  check "nothing drawn" "$(row 2 | tr -d ' ')" ""
  # Write access alone, as the udev rule's ACL gives the k7rload group (pilot is a member):
  # pilot cannot read the keyboard, and the evdev path is usable.
  dev=$(kbd_event)
  chgrp k7rload "$dev" && chmod 0620 "$dev"
  check "the k7rload group cannot read the keyboard" \
    "$(su -s /bin/sh -c "exec 3< $dev" pilot 2> /dev/null && echo read || echo denied)" denied
  check "the k7rload group may use the evdev path" \
    "$(su -s /bin/sh -c "cd /work && k7rload --check" pilot | grep -c "evdev:$dev (.*): usable")" 1
}

# The raw PS/2 link: the keyboard's port goes to serio_raw for each transfer and back to atkbd
# right after it. After each run atkbd holds the port again, and the transfer took no longer
# than its own pauses plus the keyboard's acknowledgements allow (serio_pace, lib.sh).
SERIO_TRACE=/tmp/serio.trace
want_serio() { want_stick "$VM_STICK"; }
guest_serio() {
  AFTER_RUN="serio_after $(stick_bytes "$VM_STICK")"
  stick_runs --link=serio --serio-trace=$SERIO_TRACE
}
want_svq_serio_enter() { want_throttle 128; }
guest_svq_serio_enter() { AFTER_RUN="serio_after 125"; throttle_runs ret --link=serio --serio-trace=$SERIO_TRACE; }
want_svq_serio_backspace() { want_throttle 256; }
guest_svq_serio_backspace() { AFTER_RUN="serio_after 253"; throttle_runs backspace --link=serio --serio-trace=$SERIO_TRACE; }

# SIGKILL mid-transfer: the tool cannot clean up, so its guardian gives the port back to atkbd;
# then a command typed on the keyboard reaches a shell on the same console.
want_serio_kill() { :; }
guest_serio_kill() {
  user_leds 2
  start_tool k7rload BIG --link=serio --serio-trace=$SERIO_TRACE
  { wait_text "press ENTER." && key ret && wait_text "clear the VELK buffer." && key ret &&
    wait_text "FILE TRANSFER IN PROGRESS" 10; } || abort_tool
  sleep 1
  check "the port is on serio_raw mid-transfer" "$(serio_driver)" serio_raw
  kill -9 "$TOOL_PID"
  wait_tool 137
  sleep 1
  check_serio_back
  typed_into_shell
}

# A port left on serio_raw (as by a run whose guardian was killed too): the next run says so
# in one line, gives it back, and then runs as usual.
want_serio_stale() { want_stick "$VM_STICK" 1; }
guest_serio_stale() {
  echo -n serio_raw > /sys/bus/serio/devices/serio0/drvctl
  check "the port starts on serio_raw" "$(serio_driver)" serio_raw
  # The module's first device since boot; the tool's bind below makes serio_raw1.
  check "serio_raw's device" "$(ls /sys/bus/serio/devices/serio0/misc) $(ls /dev | grep serio_raw)" \
    "serio_raw0 serio_raw0"
  AFTER_RUN="serio_after $(stick_bytes "$VM_STICK")"
  VM_REPEAT=1 stick_runs --link=serio --serio-trace=$SERIO_TRACE
  check "one line about the port left on serio_raw" "$(grep -c 'left on serio_raw' /tmp/tool.err)" 1
}

# Keys typed during the transfer: their scan codes come from the keyboard among its
# acknowledgements; they are dropped, the image arrives exact and the keys reach nothing.
# A 1000-byte image, so the keys land inside the transfer.
want_serio_keys() { want_stick BIG 1; }
guest_serio_keys() {
  user_leds 2
  rm -f /work/K7RLOAD.DAT
  start_tool k7rload BIG --link=serio --serio-trace=$SERIO_TRACE
  { wait_text "press ENTER." && key ret && wait_text "clear the VELK buffer." && key ret &&
    wait_text "FILE TRANSFER IN PROGRESS" 10 && key a s d f &&
    check "the port is on serio_raw while the keys are typed" "$(serio_driver)" serio_raw &&
    wait_text "Transfer is complete." 900 && key ret && wait_text "Press Any Key to Continue" &&
    sleep 0.7 && key spc; } || abort_tool
  wait_tool 0
  check_leds_back
  serio_after "$(stick_bytes BIG)"
  # Each key is a make and a break code: 8 bytes that were not answers.
  check "the typed keys' bytes dropped" \
    "$(sed -n 's/.* \([0-9]*\) other bytes$/\1/p' "$SERIO_TRACE" | tail -n 1)" 8
}

# The mouse's port named (psmouse is not loaded, so no driver holds it): one line, before
# anything is drawn, and the port is left as it was.
want_serio_aux() { :; }
guest_serio_aux() {
  check "serio1 is the mouse's port, without a driver" \
    "$(cat /sys/bus/serio/devices/serio1/description)|$(basename "$(readlink /sys/bus/serio/devices/serio1/driver)")" \
    "i8042 AUX port|"
  start_tool k7rload SHORT --link=serio:serio1
  wait_tool 1
  check "one line on stderr" "$(wc -l < /tmp/tool.err | tr -d ' ')" 1
  check "it says the port is no keyboard's" "$(grep -c 'serio1 is not a keyboard.s port' /tmp/tool.err)" 1
  check "serio1 left without a driver" "$(basename "$(readlink /sys/bus/serio/devices/serio1/driver)")" ""
  check "nothing drawn" "$(row 2 | tr -d ' ')" ""
  check "atkbd holds serio0" "$(serio_driver)" atkbd
}

# USB keyboards. The USB keyboard's states are read from the trace where QEMU tells its display
# of each LED report (the host decodes them with vm_led_wire --usb). What else the host checks
# is written beside the images: want_last (the state the USB keyboard is left with: the user's
# LEDs), want_pace (the most seconds a byte may take), want_gap (the longest time between two
# states of a transfer: no stall), and ps2want*.bin (the images the PS/2 keyboard must carry
# too, on the machine with both).
# The pace is a benchmark's figure: it is checked only when the bench asks (VM_PACE=1,
# bench_vm.sh), never in CI, where the host's load sets it. A stall (the 2 s an i8042 wait would
# take) is no matter of load: more than 1.5 s between two states fails anywhere.
want_usb() {  # want_usb [PACE]: the stick images, the user's Num Lock last, no stall
  want_stick "$VM_STICK" || return 1
  echo 2 > want_last
  echo 1.5 > want_gap
  [ -z "${1:-}" ] || [ "${VM_PACE:-0}" != 1 ] || echo "$1" > want_pace
}
# hidraw at its default gap: at most 0.06 s a byte (when the bench checks the pace).
want_usb_hidraw() { want_usb 0.06; }
guest_usb_hidraw() { stick_runs --link=hidraw; }
want_uhci_hidraw() { want_usb 0.06; }
guest_uhci_hidraw() { stick_runs --link=hidraw; }
want_usb_evdev() { want_usb; }
guest_usb_evdev() { stick_runs --link=evdev; }
want_uhci_evdev() { want_usb; }
guest_uhci_evdev() { stick_runs --link=evdev; }
want_usb_console() { want_usb; }
guest_usb_console() { stick_runs --link=console; }
want_usb_default() { want_usb; }
guest_usb_default() { stick_runs; }

# Both keyboards. Naming the USB keyboard's event device: no wait for i8042 acknowledgements a
# USB write never raises, so its first state comes at the kernel paths' pace; the PS/2 keyboard
# carries nothing. Without a device, and on the console, every keyboard carries each image.
want_both_usb_evdev() { want_usb; }
guest_both_usb_evdev() { stick_runs "--link=evdev:$(usb_event)"; }
want_both_ps2() { want_usb || return 1; for f in want*.bin; do cp "$f" "ps2$f"; done; }
want_both_evdev() { want_both_ps2; }
guest_both_evdev() { stick_runs --link=evdev; }
want_both_console() { want_both_ps2; }
guest_both_console() { stick_runs --link=console; }
want_both_hidraw() { want_usb 0.06; }
guest_both_hidraw() { stick_runs --link=hidraw; }

# SIGKILL and Ctrl-C mid-transfer of a 1000-byte image: the user's LEDs come back on the USB
# keyboard (from the guardian after SIGKILL), and the keyboard still types.
want_hidraw_kill() { echo 2 > want_last; }
guest_hidraw_kill() {
  user_leds 2
  start_tool k7rload BIG --link=hidraw
  { wait_text "press ENTER." && key ret && wait_text "clear the VELK buffer." && key ret &&
    wait_text "FILE TRANSFER IN PROGRESS" 10; } || abort_tool
  sleep 2
  kill -9 "$TOOL_PID"
  wait_tool 137
  sleep 1
  check_leds_back
  typed_into_shell
}
want_hidraw_ctrlc() { echo 2 > want_last; }
guest_hidraw_ctrlc() {
  user_leds 2
  start_tool k7rload BIG --link=hidraw
  { wait_text "press ENTER." && key ret && wait_text "clear the VELK buffer." && key ret &&
    wait_text "FILE TRANSFER IN PROGRESS" 10; } || abort_tool
  sleep 2
  key ctrl-c
  wait_tool 130
  check_leds_back
  typed_into_shell
}

# A user without write access to the node: one line naming the fix, nothing drawn; with the fix
# (write access only) the same user's run goes through.
want_hidraw_nonroot() { want_usb 0.06; }
guest_hidraw_nonroot() {
  start_tool -u k7rload SHORT --link=hidraw
  wait_tool 1
  check "one line on stderr" "$(wc -l < /tmp/tool.err | tr -d ' ')" 1
  check "it says the node cannot be written" "$(grep -c '/dev/hidraw0: no write access' /tmp/tool.err)" 1
  check "it gives the write-only fix" "$(grep -c 'sudo setfacl -m u:pilot:w /dev/hidraw0' /tmp/tool.err)" 1
  check "nothing drawn" "$(row 2 | tr -d ' ')" ""
  su -s /bin/sh -c 'k7rload --check' pilot > /tmp/check.out 2>&1
  sed 's/^/@@CHECKOUT /' /tmp/check.out > /dev/ttyS0
  check "--check: the node, its keyboard, no access and the fix" \
    "$(grep -c '^  hidraw:/dev/hidraw0 (QEMU QEMU USB Keyboard, keyboard /dev/input/event0; the fast path for USB adapters, taken only when named): not usable (no write access); fix: give pilot write access only.*setfacl -m u:pilot:w /dev/hidraw0' /tmp/check.out)" 1
  setfacl -m u:pilot:w /dev/hidraw0
  su -s /bin/sh -c 'k7rload --check SHORT' pilot > /tmp/check.out 2>&1
  sed 's/^/@@CHECKOUT /' /tmp/check.out > /dev/ttyS0
  check "--check: the node usable after the fix, with its download time" \
    "$(grep -c '^  hidraw:/dev/hidraw0 (.*): usable; .* downloads in about' /tmp/check.out)" 1
  check "the fix gives write access only" \
    "$(su -s /bin/sh -c '(exec 3> /dev/hidraw0) 2> /dev/null && echo write; (exec 3< /dev/hidraw0) 2> /dev/null && echo read' pilot)" write
  chmod 777 /work
  user_leds 2
  rm -f /work/K7RLOAD.DAT
  start_tool -u k7rload SHORT --link=hidraw
  stick_steps ret || abort_tool
  wait_tool 0
  check_leds_back
}
