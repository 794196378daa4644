#!/bin/busybox sh
# PID 1 of the bench's VM: mounts the kernel's file systems, loads the modules (evdev, serio_raw,
# the USB keyboard's), runs the case named
# on the kernel command line (vmcase=NAME) and powers off. Lines starting with @@ on the
# serial port talk to the host (see lib.sh).
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp
exec > /dev/ttyS0 2>&1
# The modules with what they depend on, in load order (prepare.sh).
for m in $(cat /lib/modules/order); do insmod "/lib/modules/$m.ko"; done
export PATH=/usr/local/bin:/bin TERMINFO=/lib/terminfo
arg() { sed -n "s/.*$1=\\([^ ]*\\).*/\\1/p" /proc/cmdline; }
case=$(arg vmcase)
VM_STICK=$(arg vmstick)
VM_REPEAT=$(arg vmrepeat)
. /vm/lib.sh
. /vm/cases.sh
for i in $(seq 50); do [ -e /dev/input/event0 ] && [ -e /dev/vcsa1 ] && break; sleep 0.1; done
# A USB keyboard comes when its bus has been enumerated and usbhid has bound it.
if [ "$(arg vmmachine)" != ps2 ]; then
  for i in $(seq 100); do [ -e /dev/hidraw0 ] && [ -n "$(usb_event)" ] && break; sleep 0.1; done
  say "@@R usb-keyboard $(usb_event) /dev/hidraw0 $(ls /sys/class/hidraw 2>/dev/null | tr '\n' ' ')"
fi
say "@@READY $(uname -r) case=$case"
say "@@R keyboard-irq $(grep -E "^ *1:" /proc/interrupts | tr -s " ")"
if [ "$case" != probe ]; then
  "guest_$case" || say "@@CHECK fail case guest_$case ended with status $?"
fi
say "@@DONE"
sync
poweroff -f
