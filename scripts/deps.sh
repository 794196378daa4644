#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing. As root it uses
# apt-get; otherwise it prints the apt-get line to run and stops (vim: the quickfix test runs
# --compile in it; dpkg-dev, file and lintian: the package test; chromium: the browser test of the
# --card cards).
#   deps.sh             the build and the tests
#   deps.sh browser     only the headless browser the card test runs
#   deps.sh --programs  only what building the two programs needs
#   deps.sh vm          QEMU for the VM bench (tests/vm downloads its kernel and busybox itself)
set -euo pipefail
packages=(cmake ninja-build g++ libncurses-dev)
case "${1:-}" in
  --programs) ;;
  vm) packages=(qemu-system-x86 binutils) ;;
  browser) packages=(chromium) ;;
  *) packages+=(clang clang-format libclang-rt-14-dev libgtest-dev libbenchmark-dev tmux dpkg-dev file lintian vim chromium) ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
