#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing. As root it uses
# apt-get; otherwise it prints the apt-get line to run and stops. With --programs, only what
# building the two programs needs.
set -euo pipefail
packages=(cmake ninja-build g++ libncurses-dev)
if [ "${1:-}" != "--programs" ]; then
  # vim: the quickfix test runs --compile in it.
  packages+=(clang libclang-rt-14-dev libgtest-dev libbenchmark-dev tmux vim)
fi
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
apt-get install -y -qq "${missing[@]}" >/dev/null
