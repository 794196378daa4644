#!/usr/bin/env bash
# The VM bench at full size: a 1000-byte stick image on each kernel path and on the raw PS/2
# link (--link=serio, with its SIGKILL, left-on-serio_raw and typed-keys cases), both throttle
# images, and every path on a USB keyboard (xHCI, UHCI, beside a PS/2 keyboard), one table.
# With --proof, instead: 20 transfers per kernel path in one boot each while every host core
# runs a busy loop, counting lost states.
#   BENCH_BUILD_DIR   build directory (default build-bench, Release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD_DIR:-build-bench}
./scripts/deps.sh
./scripts/deps.sh vm
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
ninja -C "$build" k7rload svqload vm_probe vm_led_wire vm_setup_image > /dev/null
if [ "${1:-}" = --proof ]; then
  VM_STICK=SHORT VM_REPEAT=20 VM_LOAD=1 VM_JOBS=3 exec tests/vm/run.sh "$build" evdev console bios
fi
VM_STICK=BIG VM_PACE=1 VM_JOBS=${VM_JOBS:-4} exec tests/vm/run.sh "$build" default evdev console bios svq_enter svq_backspace setup \
  serio svq_serio_enter svq_serio_backspace serio_kill serio_stale serio_keys \
  usb_hidraw uhci_hidraw usb_evdev uhci_evdev usb_console usb_default both_usb_evdev both_evdev both_console \
  both_hidraw hidraw_kill hidraw_ctrlc
