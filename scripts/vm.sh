#!/usr/bin/env bash
# CI stage: the VM bench's short cases (tests/vm) on Debian's kernel in QEMU: every LED path,
# both tools, the throttle setup, Ctrl-C mid-transfer, a user who is not root, and the raw PS/2
# link (both tools; SIGKILL mid-transfer; a port left on serio_raw), and a USB keyboard (hidraw
# on xHCI and UHCI, SIGKILL, a user without access; evdev beside a PS/2 keyboard). KVM when
# /dev/kvm really boots the VM, TCG otherwise (only slower). Skipped, loudly, only when QEMU
# cannot run on this machine at all; any other failure fails the stage.
#   VM_BUILD_DIR   the build to test (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VM_BUILD_DIR:-build}

skip() {
  printf '\n%s\n%s\n%s\n\n' "########################################################################" \
    "## VM BENCH SKIPPED: $*" \
    "########################################################################" >&2
  exit 0
}

./scripts/deps.sh vm || skip "QEMU is not installed and cannot be installed here (not root)"
command -v qemu-system-x86_64 > /dev/null || skip "qemu-system-x86_64 is missing after installing it"
if ! out=$(echo quit | timeout 60 qemu-system-x86_64 -machine none -accel tcg -nodefaults -display none \
             -monitor stdio -serial none 2>&1); then
  skip "qemu-system-x86_64 cannot start here: $(echo "$out" | tail -n 2 | tr '\n' ' ')"
fi

ninja -C "$build" k7rload svqload vm_probe vm_led_wire vm_setup_image > /dev/null
VM_STICK=SHORT VM_JOBS=${VM_JOBS:-4} exec tests/vm/run.sh "$build"
