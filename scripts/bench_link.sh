#!/usr/bin/env bash
# Times whole transfers over --link=sim on the real clock: a 1000-byte stick image and a
# 253-byte throttle image, LedDelay 0 and 5, both LED paths, each beside its floor (the sum of
# the waits it must make). Exit status 1 when one is 1% or more above its floor.
#   BENCH_BUILD_DIR   build directory (default build-bench, Release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOADERS_BENCH=ON >/dev/null
ninja -C "$build" transfer_bench >/dev/null
exec "$build/link/transfer_bench"
