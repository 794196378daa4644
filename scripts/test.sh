#!/usr/bin/env bash
# Checks the C++ sources are formatted as .clang-format says, builds everything with warnings
# as errors and runs every test; then builds the Debian package
# and runs the tools from it unpacked in a scratch root; then the VM bench's short cases on a real
# kernel in QEMU (scripts/vm.sh), the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a bounded time (FUZZ_SECONDS, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/check_format.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOADERS_WERROR=ON >/dev/null
ninja -C build -j "$jobs"
# The end-to-end tests mostly wait on real time (tmux, the simulated controller's pace), so even
# a 2-core machine runs at least four tests at once.
ctest --test-dir build -j "$(( jobs < 4 ? 4 : jobs ))" --output-on-failure
./scripts/package_test.sh < /dev/null

./scripts/vm.sh

./scripts/sanitize.sh
./scripts/fuzz.sh
