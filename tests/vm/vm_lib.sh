# Host side of the VM bench: boot one VM, answer its key requests, collect its report.
# Sourced by run.sh.

VM_QEMU=${VM_QEMU:-qemu-system-x86_64}

# vm_machine_args MACHINE DIR: QEMU's arguments for a kind of machine. ps2: the PC's own
# i8042 with its PS/2 keyboard; xhci, uhci: a USB keyboard (usb-kbd) on that controller and no
# i8042 at all; both: the PS/2 keyboard and a USB keyboard on xHCI. The USB keyboard's LED
# reports are QEMU's trace event vnc_key_guest_leds, which a VNC display must be there to give.
vm_machine_args() {
  local usb=()
  case $1 in
    xhci|both) usb=(-device qemu-xhci -device usb-kbd) ;;
    uhci) usb=(-device piix3-usb-uhci -device usb-kbd) ;;
  esac
  case $1 in
    ps2) echo "-machine pc" ;;
    both) echo "-machine pc ${usb[*]} -vnc unix:$2/vnc.sock -trace vnc_key_guest_leds" ;;
    *) echo "-machine pc,i8042=off ${usb[*]} -vnc unix:$2/vnc.sock -trace vnc_key_guest_leds" ;;
  esac
}

# vm_run VMDIR DIR KERNEL_ARGS TIMEOUT [MACHINE]: boots the initramfs with the case's arguments
# on a MACHINE (vm_machine_args; default ps2); the serial port goes to DIR/serial.log, the LED
# states to DIR/trace.log. Returns when the VM said @@DONE and powered off, or at the timeout
# (then DIR/error says so).
vm_run() {
  local vmdir=$1 dir=$2 args=$3 timeout=$4 machine=${5:-ps2} mon qpid seen=0 total line start
  rm -f "$dir/mon.in" "$dir/mon.out" "$dir/serial.log" "$dir/trace.log" "$dir/error" "$dir/vnc.sock"
  mkfifo "$dir/mon.in" "$dir/mon.out"
  : > "$dir/serial.log"
  # shellcheck disable=SC2046 # the machine's arguments are words
  "$VM_QEMU" -accel "$VM_ACCEL" -m 512 -smp "${VM_SMP:-2}" -no-reboot -nodefaults \
    $(vm_machine_args "$machine" "$dir") \
    -kernel "$vmdir/vmlinuz" -initrd "$vmdir/initramfs.cpio.gz" \
    -append "console=ttyS0 loglevel=1 consoleblank=0 vmmachine=$machine $args" \
    -vga std -display none -serial "file:$dir/serial.log" -monitor "pipe:$dir/mon" \
    -trace ps2_set_ledstate -D "$dir/trace.log" -msg timestamp=on 2> "$dir/qemu.err" &
  qpid=$!
  cat "$dir/mon.out" > "$dir/monitor.log" &
  exec {mon}> "$dir/mon.in"
  start=$SECONDS
  while :; do
    if ! kill -0 "$qpid" 2>/dev/null; then break; fi
    if [ $((SECONDS - start)) -gt "$timeout" ]; then
      echo "timeout after ${timeout}s" > "$dir/error"
      kill "$qpid" 2>/dev/null
      break
    fi
    total=$(wc -l < "$dir/serial.log")
    # A guest that has said nothing at all by now never booted (QEMU under TCG, seldom, hangs
    # before the kernel runs): the caller may boot it again.
    if [ "$total" -eq 0 ] && [ $((SECONDS - start)) -gt "${VM_BOOT_TIMEOUT:-240}" ]; then
      echo "no sign of life after ${VM_BOOT_TIMEOUT:-240}s" > "$dir/error"
      kill "$qpid" 2>/dev/null
      break
    fi
    if [ "$total" -gt "$seen" ]; then
      while IFS= read -r line; do
        line=${line%$'\r'}
        case $line in
          "@@KEY "*)
            for k in ${line#@@KEY }; do echo "sendkey $k" >&"$mon"; sleep 0.1; done ;;
        esac
      done < <(sed -n "$((seen + 1)),${total}p" "$dir/serial.log")
      seen=$total
    fi
    sleep 0.2
  done
  wait "$qpid" 2>/dev/null
  exec {mon}>&-
  kill %cat 2>/dev/null
  grep -q '^@@DONE' "$dir/serial.log" && touch "$dir/done"
  [ -e "$dir/done" ] || [ -e "$dir/error" ] || echo "the VM ended before the case did" > "$dir/error"
}

# vm_pick_accel VMDIR: sets VM_ACCEL. KVM only when /dev/kvm really boots the VM (a nested
# KVM may open and then hang); TCG otherwise, only slower.
vm_pick_accel() {
  local vmdir=$1 dir
  if [ -n "${VM_ACCEL:-}" ]; then export VM_ACCEL; return 0; fi
  if [ -r /dev/kvm ] && [ -w /dev/kvm ]; then
    dir=$vmdir/probe
    mkdir -p "$dir"
    VM_ACCEL=kvm vm_run "$vmdir" "$dir" "vmcase=probe" 20
    if grep -q '^@@READY' "$dir/serial.log" && [ -e "$dir/done" ]; then
      export VM_ACCEL=kvm
      return 0
    fi
    echo "vm: /dev/kvm does not boot the VM here ($(cat "$dir/error" 2>/dev/null || head -c 200 "$dir/qemu.err")); using TCG, slower" >&2
  else
    echo "vm: no usable /dev/kvm; using TCG, slower" >&2
  fi
  export VM_ACCEL=tcg
}

# vm_case_row LABEL DIR: the table row of one case; status 1 when it failed.
vm_case_row() {
  local label=$1 dir=$2 fails states extra lost secs bytes n exact leds result
  fails=$(grep -c '^@@CHECK fail' "$dir/serial.log" 2>/dev/null)
  read -r n exact states extra lost secs bytes < <(awk '
    /^transfer/ { n++; for (i = 3; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
                  if (v["result"] == "exact") e++
                  s += v["states"]; x += v["extra"]; l += v["lost"]; b += v["bytes"]
                  t += v["seconds_per_byte"] * v["bytes"] }
    /^wire:/ { split($2, kv, "="); w = kv[2] }
    END { if (n == 0) s = w; printf "%d %d %d %d %d %.1f %d\n", n, e, s, x, l, t, b }' "$dir/wire.txt" 2>/dev/null)
  leds=-
  grep -q '^@@CHECK .* LEDs back' "$dir/serial.log" 2>/dev/null && leds=yes
  grep -Eq '^@@CHECK fail (LEDs back|lock flags back)' "$dir/serial.log" 2>/dev/null && leds=NO
  [ "$leds" = yes ] && grep -q '^@@CHECK ok lock flags back' "$dir/serial.log" && case $label in *console*|default*) leds="yes+flags" ;; esac
  # What the case asked of the wire besides the images (cases.sh, USB keyboards).
  local last gap pace rate
  if [ -f "$dir/want_last" ]; then
    last=$(sed -n 's/^wire: .*last=\(-*[0-9]*\).*/\1/p' "$dir/wire.txt" 2>/dev/null)
    if [ "$last" = "$(cat "$dir/want_last")" ]; then
      [ "$leds" = - ] && leds=yes
    else
      leds=NO
      fails=$((fails + 1))
      echo "    $label: the USB keyboard's last state is [$last], want $(cat "$dir/want_last")" >&2
    fi
  fi
  if [ -f "$dir/want_gap" ]; then
    gap=$(awk -F'longest_gap=' '/^transfer/ { split($2, g, " "); if (g[1] > m) m = g[1] } END { print m + 0 }' "$dir/wire.txt")
    if awk -v g="$gap" -v w="$(cat "$dir/want_gap")" 'BEGIN { exit !(g > w) }'; then
      fails=$((fails + 1))
      echo "    $label: a stall of $gap s between two states (at most $(cat "$dir/want_gap") s)" >&2
    fi
  fi
  if [ -f "$dir/want_pace" ] && [ "${bytes:-0}" -gt 0 ]; then
    rate=$(awk -v t="$secs" -v b="$bytes" 'BEGIN { print t / b }')
    if awk -v r="$rate" -v w="$(cat "$dir/want_pace")" 'BEGIN { exit !(r > w) }'; then
      fails=$((fails + 1))
      echo "    $label: $rate s a byte (at most $(cat "$dir/want_pace"))" >&2
    fi
  fi
  result=ok
  [ "${n:-0}" -gt 0 ] && result="exact $exact/$n"
  if [ -e "$dir/error" ] || [ "${fails:-0}" -gt 0 ] || [ "${exact:-0}" -lt "${n:-0}" ] || [ "${lost:-0}" -gt 0 ]; then
    result="FAIL: $result, $fails failed checks $(cat "$dir/error" 2>/dev/null)"
    grep '^@@CHECK fail' "$dir/serial.log" | head -5 | sed 's/^/    /' >&2
  fi
  if [ "${n:-0}" -gt 0 ]; then
    printf '%-34s %9d %7d %5d %9.4f %-10s %s\n' "$label" "$states" "$extra" "$lost" \
      "$(awk -v t="$secs" -v b="$bytes" 'BEGIN { print (b ? t / b : 0) }')" "$leds" "$result"
  else
    printf '%-34s %9s %7s %5s %9s %-10s %s\n' "$label" "${states:--}" - - - "$leds" "$result"
  fi
  # The raw PS/2 link's own figures: the transfer's time against its pauses and the acks.
  grep '^@@R serio bytes=' "$dir/serial.log" 2>/dev/null | tr -d '\r' | awk '
    { for (i = 3; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
      printf "    wire pace: %d bytes in %.3f s (%.4f s/byte); floor %.3f s + acks %.3f s; T/(floor+acks) %.2f (at most 1.20)\n",
             v["bytes"], v["T"] / 1e6, v["T"] / 1e6 / v["bytes"], v["floor"] / 1e6, v["U"] / 1e6,
             v["T"] / (v["floor"] + v["U"]) }'
  case $result in FAIL*) return 1 ;; esac
  return 0
}

# vm_seconds_per_byte DIR: the decoded transfers' seconds per byte, all transfers together.
vm_seconds_per_byte() {
  awk '/^transfer/ { for (i = 3; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
                     t += v["seconds_per_byte"] * v["bytes"]; b += v["bytes"] }
       END { if (b) printf "%.4f\n", t / b }' "$1/wire.txt" 2>/dev/null
}
