#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, several at once.
# Any crash, sanitizer report, broken invariant, timeout (a compile that does not end) or
# out-of-memory is a finding and fails the run; the input is kept under
# build-fuzz/findings/<target>/ and belongs, once fixed, in fuzz/regressions/<target>/.
#
#   FUZZ_SECONDS   time per target (default 60)
#   FUZZ_JOBS      targets run at once (default: the number of cores)
#   FUZZ_TIMEOUT   seconds one input may take before it counts as a hang (default 10)
#   FUZZ_TARGETS   space-separated subset of targets (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
./scripts/deps.sh
build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
timeout_s=${FUZZ_TIMEOUT:-10}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLOADERS_WERROR=ON -DLOADERS_FUZZ=ON -DLOADERS_BENCH=OFF >/dev/null
read -r -a all_targets <<<"$(tr '\n' ' ' <"$build/fuzz_targets.txt")"
targets=("${all_targets[@]}")
[ -n "${FUZZ_TARGETS:-}" ] && read -r -a targets <<<"$FUZZ_TARGETS"
ninja -C "$build" -j "$(nproc)" "${targets[@]}" >"$build/ninja.log" 2>&1 || { cat "$build/ninja.log"; exit 1; }

work="$root/$build/fuzz-run"
rm -rf "$work/findings" "$work/logs" "$work/generated" "$work/tmp"
mkdir -p "$work/findings" "$work/logs" "$work/generated" "$work/tmp" "$work/corpus"

# LeakSanitizer fails every program at exit where the container refuses it; then run without.
leaks=1
echo 'int main() { return 0; }' >"$work/tmp/probe.cc"
clang++ -fsanitize=address "$work/tmp/probe.cc" -o "$work/tmp/probe"
if ! ASAN_OPTIONS=detect_leaks=1 "$work/tmp/probe" 2>/dev/null; then
  echo "fuzz: LeakSanitizer does not work here; leak checks are off" >&2
  leaks=0
fi

# Seeds from the example programs: a source and the macro files its MDEF lines name, carved
# into one input the way the compiler targets split it (parts separated by NUL bytes).
make_example_seeds() {  # target, source extension, macro extension
  local out="$work/generated/$1" src word mfile n
  mkdir -p "$out"
  [ -d examples ] || return 0
  while IFS= read -r -d '' src; do
    n=0
    {
      cat "$src"
      while read -r word; do
        [ $n -lt 2 ] || break
        mfile=$(find "$(dirname "$src")" -maxdepth 1 -iname "$word.$3" -print -quit)
        [ -n "$mfile" ] || continue
        printf '\0%s\n' "$word"
        cat "$mfile"
        n=$((n + 1))
      done < <(grep -ioE '(^|[[:space:]])MDEF[[:space:]]+[A-Za-z0-9_]+' "$src" | awk '{print $NF}')
    } >"$out/$(basename "$src")"
  done < <(find examples -type f -iname "*.$2" -print0)
}
make_example_seeds stick_compile_fuzz K7R M7R
make_example_seeds throttle_compile_fuzz ADV MDF
make_example_seeds stick_lexer_diff_fuzz K7R M7R
make_example_seeds throttle_lexer_diff_fuzz ADV MDF

run_one() {  # target
  local t=$1 dirs=() dict=()
  mkdir -p "$work/corpus/$t" "$work/findings/$t"
  for d in "fuzz/seeds/$t" "fuzz/regressions/$t" "$work/generated/$t"; do
    [ -d "$d" ] && dirs+=("$d")
  done
  [ -f "fuzz/dicts/$t.dict" ] && dict=("-dict=fuzz/dicts/$t.dict")
  TMPDIR="$work/tmp" "$build/fuzz/$t" -max_total_time="$seconds" -timeout="$timeout_s" \
    -rss_limit_mb=2048 -detect_leaks="$leaks" -print_final_stats=1 \
    -artifact_prefix="$work/findings/$t/" "${dict[@]}" "$work/corpus/$t" "${dirs[@]}" \
    >"$work/logs/$t.log" 2>&1
}

echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $jobs at a time"
pids=()
names=()
failed=()
passed=0
wait_one() {
  local pid=${pids[0]} name=${names[0]}
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
  if wait "$pid" && [ -z "$(ls -A "$work/findings/$name")" ]; then
    passed=$((passed + 1))
    echo "fuzz: $name clean ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/logs/$name.log" | awk '{print $2}') runs)"
  else
    failed+=("$name")
  fi
}
for t in "${targets[@]}"; do
  [ ${#pids[@]} -ge "$jobs" ] && wait_one
  run_one "$t" &
  pids+=($!)
  names+=("$t")
done
while [ ${#pids[@]} -gt 0 ]; do wait_one; done

for t in "${failed[@]}"; do
  echo "---- fuzz finding in $t (log $work/logs/$t.log):" >&2
  grep -v '^#[0-9]' "$work/logs/$t.log" | tail -n 40 >&2
  echo "inputs kept:" >&2
  ls -1 "$work/findings/$t" | sed "s|^|  $work/findings/$t/|" >&2
done
echo "fuzz: $passed passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
