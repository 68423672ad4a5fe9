#!/usr/bin/env bash
# Runs one fuzz target for the given number of seconds: scripts/fuzz.sh TARGET SECONDS, TARGET being
# a name of tests/fuzz/<name>_fuzz.cpp (or "all" to build every target without running one).
# Builds the targets with clang in the folder "fuzz" (VISTREL_FUZZ_BUILD to change it) when needed.
# The seed inputs in tests/fuzz/corpus/<name> are read; inputs found on the way are kept in
# <build>/corpus/<name>, and a crashing, leaking or hanging input in <build>/findings. Ends with a
# failure when the target finds one.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET SECONDS}
seconds=${2:-60}
root=$(pwd)
build=${VISTREL_FUZZ_BUILD:-fuzz}
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVISTREL_FUZZ=ON -DVISTREL_BUILD_UI=OFF -DVISTREL_BUILD_TESTS=OFF -DVISTREL_BUILD_BENCHMARKS=OFF
fi
if [ "$target" = all ]; then
  cmake --build "$build" --target vistrel_fuzz_targets
  exit 0
fi
if [ ! -f "tests/fuzz/${target}_fuzz.cpp" ]; then
  echo "No fuzz target $target; there are:" $(ls tests/fuzz/*_fuzz.cpp | sed 's|.*/||; s|_fuzz.cpp||') >&2
  exit 2
fi
cmake --build "$build" --target "fuzz_$target"

mkdir -p "$build/corpus/$target" "$build/findings"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# -timeout: one input that takes longer counts as a hang; -rss_limit_mb: as a memory fault.
"$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/findings/$target-" "$build/corpus/$target" "tests/fuzz/corpus/$target"
