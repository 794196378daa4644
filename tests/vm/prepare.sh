#!/usr/bin/env bash
# Prepares the VM bench: Debian's kernel (the package linux-image-amd64 depends on) and
# busybox-static (and acl, for setfacl), downloaded and unpacked into a cache (never installed),
# then an initramfs holding the freshly built tools, their shared libraries, the `linux`
# terminfo entry, evdev.ko, serio_raw.ko and the USB keyboard's modules (with what they depend
# on), the guest helper and the guest scripts.
#   prepare.sh BUILD_DIR
#   VM_CACHE   where the packages are kept (default $XDG_CACHE_HOME/loaders-vm, else
#              BUILD_DIR/vm-cache)
# Prints the directory holding vmlinuz and initramfs.cpio.gz (BUILD_DIR/vm).
set -euo pipefail
BUILD=$(cd "${1:?usage: prepare.sh BUILD_DIR}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
if [ -n "${VM_CACHE:-}" ]; then CACHE=$VM_CACHE
elif [ -n "${XDG_CACHE_HOME:-}" ]; then CACHE=$XDG_CACHE_HOME/loaders-vm
else CACHE=$BUILD/vm-cache; fi
OUT=$BUILD/vm
mkdir -p "$CACHE" "$OUT"
CACHE=$(cd "$CACHE" && pwd)

say() { echo "vm prepare: $*" >&2; }
die() { echo "vm prepare: $*" >&2; exit 1; }

for t in stick/k7rload throttle/svqload tests/vm/vm_probe; do
  [ -x "$BUILD/$t" ] || die "missing $BUILD/$t (build it first)"
done

# --- packages, into the cache --------------------------------------------------------------
kernel_package() {
  apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/ {print $2; exit}'
}
fetch() {  # fetch PACKAGE DIR: downloads PACKAGE's .deb into the cache and unpacks it to DIR
  local pkg=$1 dir=$2 deb
  [ -f "$dir/.unpacked" ] && return 0
  deb=$(ls "$CACHE"/debs/"${pkg}"_*.deb 2>/dev/null | head -n1 || true)
  if [ -z "$deb" ]; then
    mkdir -p "$CACHE/debs"
    say "downloading $pkg"
    # apt drops to the _apt user for downloads; let it write into the cache.
    (cd "$CACHE/debs" && chmod 777 . 2>/dev/null; apt-get download -q "$pkg" >/dev/null) \
      || die "apt-get download $pkg failed"
    deb=$(ls "$CACHE"/debs/"${pkg}"_*.deb | head -n1)
  fi
  rm -rf "$dir" && mkdir -p "$dir"
  dpkg-deb -x "$deb" "$dir"
  touch "$dir/.unpacked"
}

kpkg=${VM_KERNEL_PACKAGE:-$(kernel_package)}
if [ -z "$kpkg" ]; then
  [ "$(id -u)" -eq 0 ] && apt-get update -qq && kpkg=$(kernel_package)
fi
[ -n "$kpkg" ] || die "cannot tell which kernel package linux-image-amd64 depends on (apt-get update?)"
fetch "$kpkg" "$CACHE/$kpkg"
fetch busybox-static "$CACHE/busybox-static"
# setfacl, for the write-only access a user without it is told to give the hidraw node.
fetch acl "$CACHE/acl"
KDIR=$CACHE/$kpkg
BUSYBOX=$CACHE/busybox-static/bin/busybox
vmlinuz=$(ls "$KDIR"/boot/vmlinuz-* | head -n1)
MODDIR=$(ls -d "$KDIR"/lib/modules/* | head -n1)
cp "$vmlinuz" "$OUT/vmlinuz"

# --- the initramfs ------------------------------------------------------------------------
ROOTFS=$OUT/rootfs
rm -rf "$ROOTFS"
mkdir -p "$ROOTFS"/{bin,sbin,etc,proc,sys,dev,tmp,work,vm,lib/modules,lib/terminfo/l,usr/local/bin}
cp "$BUSYBOX" "$ROOTFS/bin/busybox"
cp "$BUILD/stick/k7rload" "$BUILD/throttle/svqload" "$BUILD/tests/vm/vm_probe" "$CACHE/acl/bin/setfacl" \
  "$ROOTFS/usr/local/bin/"
# Shared libraries as ldd names them, at the same paths, the dynamic loader included.
for bin in "$BUILD/stick/k7rload" "$BUILD/throttle/svqload" "$BUILD/tests/vm/vm_probe" "$CACHE/acl/bin/setfacl"; do
  ldd "$bin" | awk '$2 == "=>" && $3 ~ /^\// {print $3} $1 ~ /^\// {print $1}'
done | sort -u | while read -r lib; do
  mkdir -p "$ROOTFS$(dirname "$lib")"
  cp -L "$lib" "$ROOTFS$lib"
done
terminfo=$(for d in /lib/terminfo /usr/share/terminfo /etc/terminfo; do
  [ -f "$d/l/linux" ] && echo "$d/l/linux" && break; done)
[ -n "$terminfo" ] || die "no terminfo entry for linux (package ncurses-base)"
cp "$terminfo" "$ROOTFS/lib/terminfo/l/linux"
# The console runs in UTF-8: the tools draw real shades and frames there.
[ -d /usr/lib/locale/C.utf8 ] || die "no C.UTF-8 locale (package libc-bin)"
mkdir -p "$ROOTFS/usr/lib/locale" && cp -r /usr/lib/locale/C.utf8 "$ROOTFS/usr/lib/locale/"

# Modules with what they depend on, in load order (the .modinfo section names the deps).
declare -A seen=()
order=()
add_module() {
  local name=$1 file dep
  [ -n "${seen[$name]:-}" ] && return 0
  seen[$name]=1
  file=$(find "$MODDIR/kernel" \( -name "$name.ko*" -o -name "${name//_/-}.ko*" \) | head -n1)
  [ -n "$file" ] || die "module $name not in $kpkg"
  for dep in $(strings -a "$file" | sed -n 's/^depends=//p' | tr ',' ' '); do add_module "$dep"; done
  case $file in
    *.ko) cp "$file" "$ROOTFS/lib/modules/$name.ko" ;;
    *.ko.xz) xz -dc "$file" > "$ROOTFS/lib/modules/$name.ko" ;;
    *.ko.zst) zstd -dqc "$file" > "$ROOTFS/lib/modules/$name.ko" ;;
    *.ko.gz) gzip -dc "$file" > "$ROOTFS/lib/modules/$name.ko" ;;
  esac
  order+=("$name")
}
# USB keyboards too: the xHCI and UHCI host controllers and the HID drivers (hidraw is part
# of hid). On a machine without a USB keyboard they load and find nothing.
for m in evdev serio_raw usbcore xhci_pci uhci_hcd usbhid hid_generic; do add_module "$m"; done
printf '%s\n' "${order[@]}" > "$ROOTFS/lib/modules/order"

cp "$HERE"/guest/* "$ROOTFS/vm/"
chmod +x "$ROOTFS/vm/"*.sh
mv "$ROOTFS/vm/init.sh" "$ROOTFS/init"
cp "$ROOT"/examples/* "$ROOTFS/work/"
[ -d "$HERE/programs" ] && cp "$HERE"/programs/* "$ROOTFS/work/"
printf 'root:x:0:0:root:/root:/bin/sh\npilot:x:1000:1000:pilot:/work:/bin/sh\n' > "$ROOTFS/etc/passwd"
printf 'root:x:0:\npilot:x:1000:\nk7rload:x:1001:pilot\n' > "$ROOTFS/etc/group"

# Written beside and renamed, so a VM booting meanwhile reads a whole image.
(cd "$ROOTFS" && find . | sort | "$BUSYBOX" cpio -o -H newc 2>/dev/null) | gzip -1 > "$OUT/initramfs.new"
mv "$OUT/initramfs.new" "$OUT/initramfs.cpio.gz"
echo "$OUT"
