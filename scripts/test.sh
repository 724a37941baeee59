#!/usr/bin/env bash
# Builds everything and runs the tests, then builds everything again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests there too (the editor's offscreen).
# Installs the Debian packages it needs first when they are missing.
# Ends with the time each of its four steps took, so that every log shows where the time went.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# JOBS limits the parallel compiles and tests, e.g. on a machine shared with others.
jobs=${JOBS:-$(nproc)}
# Most of the editor's tests wait on timers and threads for much of their time: running twice
# as many as there are cores keeps the cores busy.
test_jobs=$((jobs * 2))
# Compiled objects are shared between clones of the repository wherever they lie.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

steps=()
step() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  steps+=("$(printf '%-26s %4d:%02d' "$name" $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)))")
}
report() {
  echo "Time of each step:"
  printf '  %s\n' "${steps[@]}"
}
trap report EXIT

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
step "build" cmake --build build -j "$jobs"
step "tests" bash -c "cd build && ctest --output-on-failure -j $test_jobs"

# clang builds the instrumented code in half the time GCC takes, and its undefined-behaviour checks
# include a floating-point value converted to an integer it does not fit.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOSTREL_SANITIZE=ON -DOSTREL_LIBRARY_ONLY=OFF >/dev/null
step "sanitizer build" cmake --build build-asan -j "$jobs"
# CTest starts the tests it knows to be long first. A first sanitizer pass knows no times yet and
# would start them in the order they are listed, the editor's long sessions last: it takes the
# plain pass's times.
if [ ! -f build-asan/Testing/Temporary/CTestCostData.txt ] && [ -f build/Testing/Temporary/CTestCostData.txt ]; then
  mkdir -p build-asan/Testing/Temporary
  cp build/Testing/Temporary/CTestCostData.txt build-asan/Testing/Temporary/
fi
step "sanitizer tests" bash -c "cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp ctest --output-on-failure -j $test_jobs"
