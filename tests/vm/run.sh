#!/usr/bin/env bash
# The VM bench: boots Debian's kernel in QEMU once per case, runs the tool on tty1, types the
# user's and the controller's keys through QEMU's monitor, reads every LED byte the kernel sent
# to the emulated PS/2 keyboard from QEMU's trace, decodes it as the controller does and
# compares it with `--compile --output`. Prints one table row per case.
#   run.sh BUILD_DIR [CASE...]      (default: every case of guest/cases.sh)
#   VM_STICK=SHORT|BIG|HELO  the stick program of the stick cases (tests/vm/programs, examples)
#   VM_REPEAT=N              transfers per case in one boot (default 1)
#   VM_JOBS=N                VMs at once (default 3)
#   VM_LOAD=1                busy loops on every host core while the cases run
#   VM_ACCEL=kvm|tcg         default: kvm when /dev/kvm boots the VM, else tcg
#   VM_LONG=1                the longer mode's cases too (VM_LONG_CASES: every path on USB)
#   VM_PACE=1                the USB cases' pace is checked too (a benchmark's figure: not in CI)
#   VM_CACHE                 package cache (see prepare.sh)
# Exit status 0 when every case passed.
set -uo pipefail
BUILD=$(cd "${1:?usage: run.sh BUILD_DIR [CASE...]}" && pwd)
shift
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/vm_lib.sh"
source "$HERE/guest/cases.sh"

export VM_K7R=$BUILD/stick/k7rload VM_SVQ=$BUILD/throttle/svqload
export VM_SETUP_IMAGE=$BUILD/tests/vm/vm_setup_image
export VM_PROGRAMS=$BUILD/vm/rootfs/work
VMDIR=$("$HERE/prepare.sh" "$BUILD") || exit 1
vm_pick_accel "$VMDIR" || exit 1

cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
  all=$VM_CASES
  [ "${VM_LONG:-0}" = 1 ] && all="$VM_CASES$VM_LONG_CASES"
  while IFS='|' read -r name _; do [ -n "$name" ] && cases+=("$name"); done <<< "$all"
fi
label_of() { printf '%s\n' "$VM_CASES$VM_LONG_CASES" | awk -F'|' -v n="$1" '$1 == n {print $2}'; }

RUN=$VMDIR/runs/$(date +%Y%m%d-%H%M%S)-$$
mkdir -p "$RUN"
load_pids=()
if [ "${VM_LOAD:-0}" = 1 ]; then
  for _ in $(seq "$(nproc)"); do (while :; do :; done) & load_pids+=($!); done
  echo "vm: host loaded: $(nproc) busy loops" >&2
fi
stop_load() { [ ${#load_pids[@]} -gt 0 ] && kill "${load_pids[@]}" 2>/dev/null; load_pids=(); }
trap 'stop_load' EXIT

# One case: its images, one boot, the checks from the VM, the decoded wire.
run_one() {
  local name=$1 dir=$RUN/$1
  mkdir -p "$dir"
  (cd "$dir" && "want_$name") || { echo "want_$name failed" > "$dir/error"; return 1; }
  local machine source=()
  machine=$(case_machine "$name")
  [ "$machine" = ps2 ] || source=(--usb)
  vm_run "$VMDIR" "$dir" "vmcase=$name vmstick=$VM_STICK vmrepeat=$VM_REPEAT" "${VM_CASE_TIMEOUT:-1800}" "$machine"
  # A VM that never booted is booted once more; the case's result is that second boot's.
  if grep -q '^no sign of life' "$dir/error" 2>/dev/null; then
    echo "vm: $name: the VM did not boot; booting it again" >&2
    cp "$dir/error" "$dir/first-boot-error"
    vm_run "$VMDIR" "$dir" "vmcase=$name vmstick=$VM_STICK vmrepeat=$VM_REPEAT" "${VM_CASE_TIMEOUT:-1800}" "$machine"
  fi
  local wants=() ps2wants=()
  mapfile -t wants < <(ls "$dir"/want*.bin 2>/dev/null | sort -V)
  "$BUILD/tests/vm/vm_led_wire" "${source[@]}" "$dir/trace.log" "${wants[@]}" > "$dir/wire.txt" 2>&1
  # The PS/2 keyboard beside the USB one: its own states, each image too.
  mapfile -t ps2wants < <(ls "$dir"/ps2want*.bin 2>/dev/null | sort -V)
  if [ ${#ps2wants[@]} -gt 0 ]; then
    "$BUILD/tests/vm/vm_led_wire" "$dir/trace.log" "${ps2wants[@]}" 2>&1 |
      sed 's/^transfer /transfer ps2-/; s/^wire:/wire-ps2:/' >> "$dir/wire.txt"
  fi
  return 0
}

jobs=${VM_JOBS:-3}
for name in "${cases[@]}"; do
  declare -F "guest_$name" > /dev/null || { echo "vm: no case $name" >&2; exit 1; }
  while [ "$(jobs -rp | wc -l)" -ge "$((jobs + ${#load_pids[@]}))" ]; do sleep 0.5; done
  run_one "$name" &
done
while [ "$(jobs -rp | wc -l)" -gt "${#load_pids[@]}" ]; do sleep 0.5; done
stop_load

failed=0
printf '\n%-34s %9s %7s %5s %9s %-10s %s\n' "path" "states" "extra" "lost" "s/byte" "LEDs back" "result"
for name in "${cases[@]}"; do
  dir=$RUN/$name
  vm_case_row "$(label_of "$name")" "$dir" || failed=1
done
# The raw PS/2 link beside the kernel paths of the same run: how many times faster a byte goes.
kernel_rate=
for name in evdev console default; do
  for c in "${cases[@]}"; do
    [ "$c" = "$name" ] && [ -z "$kernel_rate" ] && kernel_rate=$(vm_seconds_per_byte "$RUN/$name") && kernel_name=$name
  done
done
if [ -n "$kernel_rate" ]; then
  for name in "${cases[@]}"; do
    case $name in *serio*) ;; *) continue ;; esac
    rate=$(vm_seconds_per_byte "$RUN/$name")
    [ -n "$rate" ] && awk -v n="$name" -v r="$rate" -v k="$kernel_rate" -v kn="$kernel_name" \
      'BEGIN { if (r > 0) printf "%s: %.4f s/byte, %.0f times faster than %s (%.3f s/byte)\n", n, r, k / r, kn, k }'
  done
fi
echo
echo "vm: logs in $RUN (accel $VM_ACCEL)"
exit $failed
