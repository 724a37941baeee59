#!/usr/bin/env bash
# Builds everything and runs the tests, then builds everything again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests there too (the editor's offscreen).
# Installs the Debian packages it needs first when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# JOBS limits the parallel compiles and tests, e.g. on a machine shared with others.
jobs=${JOBS:-$(nproc)}
# Compiled objects are shared between clones of the repository wherever they lie.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DOSTREL_SANITIZE=ON -DOSTREL_LIBRARY_ONLY=OFF >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" ctest --output-on-failure -j "$jobs")
