#!/usr/bin/env bash
# Builds both tools and runs k7rload on the example stick program with the simulated
# controller, in a scratch directory so your own record files stay untouched. Extra arguments
# go to k7rload (for example --sim-answer=backspace, or Q).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --programs
# Configuring is quiet unless it fails; the build shows ninja's progress line and, when a
# step fails, the compiler's errors.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "Configuring build/ ..."
if ! cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$log" 2>&1; then
  cat "$log" >&2
  echo "run-sim.sh: configuring failed (above)" >&2
  exit 1
fi
if ! ninja -C "$root/build" k7rload svqload; then
  # The errors may have scrolled past among the other steps: build again one step at a time,
  # which stops at the first failing step, and show only what it printed.
  ninja -C "$root/build" -j1 k7rload svqload 2>&1 | sed -n '/^FAILED:/,$p' | grep -v '^ninja: build stopped' >&2 || true
  echo "run-sim.sh: the build failed (the compiler's errors are above)" >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
work="$root/build/sim-run"
mkdir -p "$work"
# A file copied again gets a new date stamp, and the record would never find it unchanged:
# only a changed example is copied, so a second `run-sim.sh Q` shows the quiet skip.
for f in "$root"/examples/*; do
  cmp -s "$f" "$work/${f##*/}" || cp "$f" "$work/"
done
cd "$work"
exec "$root/build/stick/k7rload" JET1 --link=sim --sim-out=received.bin "$@"
