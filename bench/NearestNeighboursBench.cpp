// The nearest-neighbour search of a component set (k = 4, as the text-line segmenter asks) on a
// 300 dpi page holding 5 000 to 80 000 components, against a scan of all pairs in the same
// process. Prints the time ratio at each size the scan runs, and the time per component of the
// search (which should stay about flat as the count grows).

#include "bench/FairRun.h"
#include "bench/RatioReporter.h"
#include "imaging/ConnectedComponents.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Ostrel;

namespace {

constexpr int WIDTH = 2480;
constexpr int HEIGHT = 3508;
constexpr int K = 4;

// `count` one-run components at random places, on even rows and apart, so that none touch.
const CConnectedComponents& Page(int count)
{
    static std::map<int, std::unique_ptr<CConnectedComponents>> pages;
    std::unique_ptr<CConnectedComponents>& page = pages[count];
    if (!page) {
        page = std::make_unique<CConnectedComponents>();
        page->SetSize(WIDTH, HEIGHT);
        std::mt19937 random(99);
        std::set<std::pair<int, int>> used;
        while (int(used.size()) < count) {
            const int y = 2 * int(random() % (HEIGHT / 2));
            const int x = 3 * int(random() % (WIDTH / 3));
            if (used.insert({y, x}).second)
                page->AddRun(y, x, x + int(random() % 2), false);
        }
    }
    return *page;
}

// The scan of all pairs, keeping the K nearest of each component.
int FullScan(const CConnectedComponents& set)
{
    const int n = set.GetCcCount();
    std::vector<int> cx(static_cast<std::size_t>(n));
    std::vector<int> cy(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        cx[std::size_t(i)] = (set.GetCC(i)->GetX1() + set.GetCC(i)->GetX2()) / 2;
        cy[std::size_t(i)] = (set.GetCC(i)->GetY1() + set.GetCC(i)->GetY2()) / 2;
    }
    int checksum = 0;
    for (int i = 0; i < n; ++i) {
        int distances[K];
        int neighbours[K];
        std::fill(distances, distances + K, INT32_MAX);
        std::fill(neighbours, neighbours + K, -1);
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            const double dx = cx[std::size_t(j)] - cx[std::size_t(i)];
            const double dy = cy[std::size_t(j)] - cy[std::size_t(i)];
            const int d = int(std::sqrt(dx * dx + dy * dy));
            for (int place = 0; place < K; ++place) {
                if (distances[place] > d) {
                    std::copy_backward(distances + place, distances + K - 1, distances + K);
                    std::copy_backward(neighbours + place, neighbours + K - 1, neighbours + K);
                    distances[place] = d;
                    neighbours[place] = j;
                    break;
                }
            }
        }
        checksum += neighbours[0];
    }
    return checksum;
}

void Grid(benchmark::State& state)
{
    auto& set = const_cast<CConnectedComponents&>(Page(int(state.range(0))));
    for (auto _ : state) {
        if (!set.FindNearestNeighbours(K))
            state.SkipWithError("search failed");
        benchmark::DoNotOptimize(set.GetCC(0)->GetNeighbour(0));
    }
}

void AllPairs(benchmark::State& state)
{
    const CConnectedComponents& set = Page(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(FullScan(set));
}

} // namespace

BENCHMARK(Grid)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AllPairs)->Arg(5000)->MinTime(3.0)->Unit(benchmark::kMillisecond)->UseRealTime();
// Two iterations of the largest scan, which alone takes longer than any minimum time would give
// it twice.
BENCHMARK(AllPairs)->Arg(20000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    InitializeFairRun(argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFairness();
    for (int count : {5000, 20000, 80000}) {
        const std::string suffix = "/" + std::to_string(count) + "/real_time";
        const auto grid = reporter.times.find("Grid" + suffix);
        if (grid == reporter.times.end())
            continue;
        std::printf("%d components: %.3f us a component", count, grid->second * 1000.0 / count);
        const auto scan = reporter.times.find("AllPairs" + suffix);
        if (scan != reporter.times.end())
            std::printf(", the scan of all pairs takes %.1f times as long",
                        scan->second / grid->second);
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
