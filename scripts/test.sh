#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test; then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a bounded time
# (FUZZ_SECONDS, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOADERS_WERROR=ON >/dev/null
ninja -C build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

./scripts/sanitize.sh
./scripts/fuzz.sh
