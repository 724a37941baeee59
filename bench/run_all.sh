#!/bin/bash
# Runs every benchmark of a build with -DOSTREL_BENCH=ON, one after the other, under the fair
# conditions of bench/README.md: freed memory kept in one heap on both sides, a warm-up, 5
# repetitions interleaved in random order, ratios of medians. Each benchmark's output is
# preceded by the machine's load, and everything is also written to bench-results.txt in the
# build folder.
#
# Usage: bench/run_all.sh [build folder, default build] [benchmark flags...]
set -euo pipefail
build=${1:-build}
[ $# -gt 0 ] && shift
bin="$build/bin"
if ! ls "$bin"/bench_* >/dev/null 2>&1; then
    echo "no benchmarks in $bin: configure with -DOSTREL_BENCH=ON and build" >&2
    exit 1
fi
# The same heap reuse the benchmarks of ours set for themselves, for every benchmark.
export GLIBC_TUNABLES=glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=4000000000:glibc.malloc.arena_max=1
export QT_QPA_PLATFORM=offscreen
log="$build/bench-results.txt"
: >"$log"
status=0
for program in "$bin"/bench_*; do
    {
        echo "== $(basename "$program")"
        echo "load:$(uptime | sed 's/.*load average://')"
    } | tee -a "$log"
    "$program" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
        --benchmark_min_warmup_time=0.2 \
        --benchmark_color=false "$@" 2>&1 | tee -a "$log" || status=1
done
echo "results: $log"
exit $status
