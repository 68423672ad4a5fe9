#!/usr/bin/env bash
# Builds Vistrel and runs every test: a normal build (GUI tests under Xvfb), a second pass built
# with AddressSanitizer and UndefinedBehaviorSanitizer, and the background-work tests under
# ThreadSanitizer. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

root=$(pwd)
# Compilations are cached by their paths relative to the build folder, so any clone reuses them.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/tsan.supp"
export QT_QPA_PLATFORM=xcb

# A test that fails is run once more before it counts as failed: the player's tests draw through a
# software renderer and wait on real streams, which a loaded machine can slow past their bounds. A
# fault fails both runs. A test that needed its second run is listed by name at the end, so that a
# flaky test is seen rather than hidden.
second_tries=$(mktemp)
trap 'report_second_tries; rm -f "$second_tries"' EXIT

run_ctest() {
  local build=$1
  shift
  local status=0
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build" --output-on-failure --no-tests=error -j 2 --repeat until-pass:2 "$@" || status=$?
  tests_run_twice "$build/Testing/Temporary/LastTest.log" | sed "s|^|$build: |" >> "$second_tries"
  return $status
}

# The tests that ran twice according to ctest's log, with the outcome of their last run. Each run
# of a test ends with its result line followed by '"<name>" end time: ...'.
tests_run_twice() {
  [ -f "$1" ] || return 0
  awk '
    /^".*" end time: / {
      name = $0
      sub(/^"/, "", name)
      sub(/" end time: .*$/, "", name)
      if (!(name in runs)) { order[++count] = name }
      runs[name]++
      passed[name] = (previous == "Test Passed.")
    }
    { previous = $0 }
    END {
      for (i = 1; i <= count; i++) {
        name = order[i]
        if (runs[name] > 1) { print name (passed[name] ? " (passed at the second try)" : " (failed both tries)") }
      }
    }' "$1"
}

report_second_tries() {
  echo "== Tests that needed a second try =="
  if [ -s "$second_tries" ]; then
    cat "$second_tries"
  else
    echo "none"
  fi
}

echo "== Build and tests =="
cmake -S . -B build -G Ninja -DVISTREL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTREL_BUILD_BENCHMARKS=ON
cmake --build build
run_ctest build

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build-asan -G Ninja -DVISTREL_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DVISTREL_SANITIZE=address
cmake --build build-asan
run_ctest build-asan

echo "== Background-work tests under ThreadSanitizer =="
cmake -S . -B build-tsan -G Ninja -DVISTREL_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DVISTREL_SANITIZE=thread -DVISTREL_BUILD_UI=OFF
cmake --build build-tsan
run_ctest build-tsan -L 'threads|services|guide'

echo "== Fuzz targets, 15 seconds each =="
# Built with clang in a folder of their own; a crash, leak or hang of any target fails the run.
bash scripts/fuzz.sh all
fuzz_log=$(mktemp)
for source in tests/fuzz/*_fuzz.cpp; do
  target=$(basename "$source" _fuzz.cpp)
  echo "-- $target"
  if bash scripts/fuzz.sh "$target" 15 > "$fuzz_log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$fuzz_log" || true
  else
    tail -n 80 "$fuzz_log"
    rm -f "$fuzz_log"
    echo "The fuzz target $target found a fault; the input is in fuzz/findings."
    exit 1
  fi
done
rm -f "$fuzz_log"
