#!/usr/bin/env bash
# Builds everything with clang under AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test. Any sanitizer report fails the run, also one raised inside a program that a test
# expected to fail: reports go to log files, and a log left behind is a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SANITIZE_BUILD_DIR:-build-asan}
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLOADERS_WERROR=ON -DLOADERS_SANITIZE=ON -DLOADERS_BENCH=OFF >/dev/null
ninja -C "$build" -j "$jobs" >"$build/ninja.log" 2>&1 || { cat "$build/ninja.log"; exit 1; }

logs="$PWD/$build/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"

# LeakSanitizer needs ptrace-like access to the process; some containers refuse it, and then it
# fails every program at exit. Find out once with a program that leaks nothing.
leaks=1
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
echo 'int main() { return 0; }' >"$probe_dir/probe.cc"
clang++ -fsanitize=address "$probe_dir/probe.cc" -o "$probe_dir/probe"
if ! ASAN_OPTIONS=detect_leaks=1 "$probe_dir/probe" 2>"$probe_dir/err"; then
  echo "sanitize: LeakSanitizer does not work here; leak checks are off" >&2
  leaks=0
fi

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=$leaks:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$logs/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan"

status=0
# At least four at once: the end-to-end tests mostly wait on real time.
ctest --test-dir "$build" -j "$(( jobs < 4 ? 4 : jobs ))" --output-on-failure || status=$?

shopt -s nullglob
reports=("$logs"/*)
if [ ${#reports[@]} -gt 0 ]; then
  echo "sanitize: ${#reports[@]} sanitizer report(s):" >&2
  for r in "${reports[@]}"; do
    echo "---- $r" >&2
    cat "$r" >&2
  done
  status=1
fi
exit "$status"
