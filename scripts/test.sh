#!/usr/bin/env bash
# Builds everything and runs the tests, then builds everything again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests there too (the editor's offscreen).
# Installs the Debian packages it needs first when they are missing.
# Ends with the time each of its steps took, so that every log shows where the time went.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# JOBS limits the parallel compiles and tests, e.g. on a machine shared with others.
jobs=${JOBS:-$(nproc)}
# Most of the editor's tests wait on timers and threads for much of their time: running twice
# as many as there are cores keeps the cores busy.
test_jobs=$((jobs * 2))
# Compiled objects are shared between clones of the repository wherever they lie, except those
# that read a precompiled header: it records the build folder's path, so they are shared only
# between builds in the same place.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

steps=()
step() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  steps+=("$(printf '%-40s %4d:%02d' "$name" $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)))")
}
sanitizer_build=""
report() {
  # A sanitizer build still running beside failed tests is stopped with them.
  [ -z "$sanitizer_build" ] || kill "$sanitizer_build" 2>/dev/null || true
  echo "Time of each step:"
  printf '  %s\n' "${steps[@]}"
}
trap report EXIT

# clang compiles both builds: the optimized one in three quarters of the time GCC takes, the
# instrumented one in half, and its undefined-behaviour checks include a floating-point value
# converted to an integer it does not fit. scripts/run.sh configures build/ with the same
# compiler, so that neither script rebuilds what the other built.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ >/dev/null
step "build" cmake --build build -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOSTREL_SANITIZE=ON -DOSTREL_LIBRARY_ONLY=OFF >/dev/null
# The tests leave a part of the cores idle while they wait on timers and threads: the sanitizer
# build starts beside them at the lowest priority, so that it takes only that part. Its output
# follows the tests'.
sanitizer_start=$SECONDS
nice -n 19 ninja -C build-asan -j "$jobs" >build-asan/build.log 2>&1 &
sanitizer_build=$!
step "tests (sanitizer build beside)" bash -c "cd build && ctest --output-on-failure -j $test_jobs"
finish_sanitizer_build() {
  local status=0
  wait "$sanitizer_build" || status=$?
  sanitizer_build=""
  cat build-asan/build.log
  return "$status"
}
step "sanitizer build, rest after the tests" finish_sanitizer_build
steps+=("$(printf '%-40s %4d:%02d' "(sanitizer build from its start)" \
  $(((SECONDS - sanitizer_start) / 60)) $(((SECONDS - sanitizer_start) % 60)))")
# CTest starts the tests it knows to be long first. A first sanitizer pass knows no times yet and
# would start them in the order they are listed, the editor's long sessions last: it takes the
# plain pass's times.
if [ ! -f build-asan/Testing/Temporary/CTestCostData.txt ] && [ -f build/Testing/Temporary/CTestCostData.txt ]; then
  mkdir -p build-asan/Testing/Temporary
  cp build/Testing/Temporary/CTestCostData.txt build-asan/Testing/Temporary/
fi
step "sanitizer tests" bash -c "cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp ctest --output-on-failure -j $test_jobs"
