#pragma once
// InitializeFairRun: the conditions every benchmark of ours runs under, so that our code and its
// peer are timed alike.
// - Memory: freed memory stays in the heap for the next allocation. Otherwise a peer that
//   allocates its output on every call gets fresh pages from the kernel each time (large blocks
//   are mapped anew on every allocation) and pays for touching them, while our code reuses its
//   pools; that would time the kernel, not the algorithm. All threads share one heap: a thread
//   of its own takes another heap, where the memory other threads freed is not reused, so work
//   done on worker threads (the editor loads a page on two) would get fresh pages where a peer
//   on the calling thread reuses its own.
// - Warm-up: each benchmark runs for a moment before it is timed, so that its memory has been
//   touched once on both sides (with the heap reuse above, a peer's buffers made anew in the
//   timed iterations are the ones already touched).
// - Repetitions: 5 unless given, interleaved in random order so that both sides see the same
//   load; main prints ratios of the medians (CRatioReporter).
// Flags given on the command line win over these defaults.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

// Reads a buffer many times the size of the shared cache, so that a timed step finds in the
// caches only what it put there itself.
inline void EvictCaches()
{
    static const std::vector<unsigned char> buffer(std::size_t{64} << 20, 1);
    unsigned sum = 0;
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        sum += buffer[i];
    benchmark::DoNotOptimize(sum);
}

// The processor time of every thread of the process so far, in seconds: a side that hands work
// to helper threads is charged for them too.
inline double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Sets the counter "process_cpu_ms" of a benchmark to the processor time of every thread of the
// process an iteration, taken from its making to its end (put it just before the timed loop).
class CProcessCpuCounter
{
public:
    explicit CProcessCpuCounter(benchmark::State& state)
        : m_State(state), m_Start(ProcessCpuSeconds())
    {
    }
    ~CProcessCpuCounter()
    {
        if (m_State.iterations() > 0)
            m_State.counters["process_cpu_ms"] =
                (ProcessCpuSeconds() - m_Start) * 1000.0 / double(m_State.iterations());
    }
    CProcessCpuCounter(const CProcessCpuCounter&) = delete;
    CProcessCpuCounter& operator=(const CProcessCpuCounter&) = delete;

private:
    benchmark::State& m_State;
    double m_Start;
};

inline void InitializeFairRun(int& argc, char**& argv)
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_ARENA_MAX, 1);

    static std::vector<std::string> extra;
    static std::vector<char*> arguments;
    const auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
                return true;
        return false;
    };
    if (!given("--benchmark_repetitions"))
        extra.emplace_back("--benchmark_repetitions=5");
    if (!given("--benchmark_min_warmup_time"))
        extra.emplace_back("--benchmark_min_warmup_time=0.2");
    if (!given("--benchmark_enable_random_interleaving"))
        extra.emplace_back("--benchmark_enable_random_interleaving=true");
    arguments.assign(argv, argv + argc);
    for (std::string& flag : extra)
        arguments.push_back(flag.data());
    arguments.push_back(nullptr);
    argc = int(arguments.size()) - 1;
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
}
