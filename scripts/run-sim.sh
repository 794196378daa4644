#!/usr/bin/env bash
# Builds both tools and runs k7rload on the example stick program with the simulated
# controller, in a scratch directory so your own record files stay untouched. Extra arguments
# go to k7rload (for example --sim-answer=backspace, or Q).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$root/build" k7rload svqload >/dev/null
work="$root/build/sim-run"
mkdir -p "$work"
cp "$root"/examples/* "$work"/
cd "$work"
exec "$root/build/stick/k7rload" JET1 --link=sim --sim-out=received.bin "$@"
