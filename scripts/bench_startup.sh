#!/usr/bin/env bash
# What a compile-only run of a small source costs to start, beside /bin/true: each program is
# started RUNS times (default 1000) in turns, and the mean wall time per start is printed with
# the ratio to /bin/true; with valgrind installed, the instructions of one start as well.
#
#   scripts/bench_startup.sh [BUILD_DIR]      (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'BTN S1 a\r\n' > "$work/S.K7R"
printf 'BTN W1 a\r\n' > "$work/S.ADV"
k7r=$(realpath "$build/stick/k7rload")
svq=$(realpath "$build/throttle/svqload")
cd "$work"

mean_us() {  # PROGRAM ARGS...: the mean microseconds of one start over $runs starts
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; ++i)); do "$@" > /dev/null 2>&1 || true; done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 1000))
}

# Three rounds in turns, so that all three see the machine in the same state.
t_true=0 t_k7r=0 t_svq=0
for round in 1 2 3; do
  t_true=$((t_true + $(mean_us /bin/true)))
  t_k7r=$((t_k7r + $(mean_us "$k7r" --compile S)))
  t_svq=$((t_svq + $(mean_us "$svq" --compile S)))
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "start-up, mean of $((3 * runs)) starts each (the shell's fork and exec included):"
printf '  %-28s %6d us\n' "/bin/true" $((t_true / 3))
printf '  %-28s %6d us  %s x /bin/true\n' "k7rload --compile S.K7R" $((t_k7r / 3)) "$(ratio $t_k7r $t_true)"
printf '  %-28s %6d us  %s x /bin/true\n' "svqload --compile S.ADV" $((t_svq / 3)) "$(ratio $t_svq $t_true)"
if command -v valgrind > /dev/null; then
  count() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | awk '/refs:/ { gsub(",", "", $NF); print $NF }'; }
  i_true=$(count /bin/true)
  i_k7r=$(count "$k7r" --compile S)
  i_svq=$(count "$svq" --compile S)
  echo "instructions of one start (callgrind):"
  printf '  %-28s %9d\n' "/bin/true" "$i_true"
  printf '  %-28s %9d  %s x\n' "k7rload --compile S.K7R" "$i_k7r" "$(ratio "$i_k7r" "$i_true")"
  printf '  %-28s %9d  %s x\n' "svqload --compile S.ADV" "$i_svq" "$(ratio "$i_svq" "$i_true")"
fi
