// Labelling a page of 300 and 600 dpi with our component labeller and with the image library's
// connected components with statistics, 4- and 8-connected, in the same process, both sides on
// one thread and both on the library's default threads. Ours gives each component's box and its
// horizontal runs, row by row and component by component; the library gives a label image and
// each component's box and area, so its side also reads the label image into the same runs: every
// row's runs left to right and every component's list of them (on the same threads as its
// labelling). Its matrices and run tables are kept across iterations, as a caller labelling page
// after page would keep them. Both sides must find the same number of components and the same
// number of runs. Prints the ratios of the median times, each against its goal, and our time per
// pixel of each size (the labeller should grow linearly with the area).
//
// The page is rendered here: lines of word-like strokes in a margin, plus salt noise and small
// specks. Our labeller reads black pixels (0) directly; the library labels non-zero pixels, so
// it gets the inverted page, made before timing.

#include "bench/FairRun.h"
#include "bench/RatioReporter.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Ostrel;

namespace {

struct CPage
{
    std::unique_ptr<COpenCvBiLevelImage> image; // black text on white
    cv::Mat foreground;                         // the same with the text 255 on 0
};

// A page of `scale` x A4 at 300 dpi.
cv::Mat RenderPage(int scale)
{
    const int width = 2480 * scale;
    const int height = 3508 * scale;
    cv::Mat page(height, width, CV_8UC1, cv::Scalar(255));
    std::mt19937 random(1234);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const int margin = 200 * scale;
    const int lineHeight = 50 * scale;
    const double fontScale = 1.1 * scale;
    const int thickness = 2 * scale;
    for (int baseline = margin + lineHeight; baseline < height - margin; baseline += lineHeight) {
        int x = margin;
        while (true) {
            std::string word;
            const int length = uniform(1, 10);
            for (int i = 0; i < length; ++i)
                word += letters[uniform(0, int(sizeof letters) - 2)];
            int base = 0;
            const cv::Size size =
                cv::getTextSize(word, cv::FONT_HERSHEY_SIMPLEX, fontScale, thickness, &base);
            if (x + size.width > width - margin)
                break;
            cv::putText(page, word, cv::Point(x, baseline), cv::FONT_HERSHEY_SIMPLEX, fontScale,
                        cv::Scalar(0), thickness, cv::LINE_8);
            x += size.width + 18 * scale;
        }
    }
    // Salt noise: 0.3 % of the pixels, and one speck of 2 x 2 to 4 x 4 pixels a 3000 pixels.
    const int pixels = width * height;
    for (int i = 0; i < pixels / 333; ++i)
        page.at<unsigned char>(uniform(0, height - 1), uniform(0, width - 1)) = 0;
    for (int i = 0; i < pixels / 3000; ++i) {
        const int side = uniform(2, 4);
        cv::rectangle(page,
                      cv::Rect(uniform(0, width - side), uniform(0, height - side), side, side),
                      cv::Scalar(0), cv::FILLED);
    }
    cv::threshold(page, page, 127, 255, cv::THRESH_BINARY);
    return page;
}

const CPage& Page(int scale)
{
    static std::map<int, CPage> pages;
    CPage& page = pages[scale];
    if (!page.image) {
        const cv::Mat mat = RenderPage(scale);
        page.image.reset(static_cast<COpenCvBiLevelImage*>(
            COpenCvImage::CreateFromMat(COpenCvImage::KIND_BILEVEL, mat, false)));
        cv::bitwise_not(mat, page.foreground);
    }
    return page;
}

// The library's thread count when the program started, taken before anything changes it
// (setting 0 would turn its threading off, not restore the default).
int g_DefaultThreads = 1;
// Set when the two sides counted different numbers of components.
bool g_CountsDiffer = false;

// Our counts of the page's components and runs (no minimum area), labelled once outside the
// timing.
std::pair<int, long> OurCounts(int scale, bool fourConnected)
{
    static std::map<std::pair<int, bool>, std::pair<int, long>> counts;
    const auto found = counts.find({scale, fourConnected});
    if (found != counts.end())
        return found->second;
    CConnectedComponents components;
    const bool labelled = components.CreateFromImage(Page(scale).image.get(), fourConnected, true,
                                                     0, nullptr, nullptr);
    long runs = 0;
    for (int row = 0; labelled && row < components.GetHeight(); ++row)
        runs += components.GetRunCount(row);
    const std::pair<int, long> count{labelled ? components.GetCcCount() : -1, runs};
    counts[{scale, fourConnected}] = count;
    return count;
}

void Ours(benchmark::State& state)
{
    const CPage& page = Page(int(state.range(0)));
    const bool fourConnected = state.range(1) == 4;
    const int minArea = int(state.range(2));
    cv::setNumThreads(state.range(3) == 1 ? 1 : g_DefaultThreads);
    int count = 0;
    for (auto _ : state) {
        CConnectedComponents components;
        if (!components.CreateFromImage(page.image.get(), fourConnected, true, minArea, nullptr,
                                        nullptr))
            state.SkipWithError("labelling failed");
        count = components.GetCcCount();
        benchmark::DoNotOptimize(count);
    }
    cv::setNumThreads(g_DefaultThreads);
    state.counters["components"] = count;
}

// The library's side of the same output: the label image read into horizontal runs, every row's
// runs left to right and every component's list of its runs in row order. Kept across
// iterations.
struct CLibraryRuns
{
    struct CRunOf
    {
        int y;
        int x1;
        int x2;
        int label;
    };
    std::vector<CRunOf> runs;        // row by row, left to right
    std::vector<int> rowStart;       // row y's runs: runs[rowStart[y] ... rowStart[y + 1])
    std::vector<int> componentStart; // label l's: componentRuns[componentStart[l] ...]
    std::vector<int> componentRuns;  // indices into runs

    // The runs of rows [top, bottom) counted (store false) or written at their row's start.
    void Scan(const cv::Mat& labels, int top, int bottom, bool store)
    {
        for (int y = top; y < bottom; ++y) {
            const int* row = labels.ptr<int>(y);
            int count = 0;
            CRunOf* out = store ? runs.data() + rowStart[std::size_t(y)] : nullptr;
            for (int x = 0; x < labels.cols;) {
                if (row[x] == 0) {
                    ++x;
                    continue;
                }
                const int start = x;
                const int label = row[x];
                while (x < labels.cols && row[x] == label)
                    ++x;
                if (store)
                    out[count] = {y, start, x - 1, label};
                ++count;
            }
            if (!store)
                rowStart[std::size_t(y) + 1] = count;
        }
    }

    void Build(const cv::Mat& labels, int components)
    {
        const int height = labels.rows;
        rowStart.assign(std::size_t(height) + 1, 0);
        const auto stripes = [&](bool store) {
            cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& range) {
                Scan(labels, range.start, range.end, store);
            });
        };
        stripes(false);
        for (int y = 0; y < height; ++y)
            rowStart[std::size_t(y) + 1] += rowStart[std::size_t(y)];
        runs.resize(std::size_t(rowStart.back()));
        stripes(true);
        componentStart.assign(std::size_t(components) + 2, 0);
        for (const CRunOf& run : runs)
            ++componentStart[std::size_t(run.label) + 1];
        for (std::size_t label = 1; label < componentStart.size(); ++label)
            componentStart[label] += componentStart[label - 1];
        componentRuns.resize(runs.size());
        std::vector<int>& next = m_Next;
        next.assign(componentStart.begin(), componentStart.end() - 1);
        for (std::size_t i = 0; i < runs.size(); ++i)
            componentRuns[std::size_t(next[std::size_t(runs[i].label)]++)] = int(i);
    }

private:
    std::vector<int> m_Next;
};

void Library(benchmark::State& state)
{
    const int scale = int(state.range(0));
    const int connectivity = int(state.range(1));
    const CPage& page = Page(scale);
    cv::setNumThreads(state.range(2) == 1 ? 1 : g_DefaultThreads);
    int count = 0;
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    CLibraryRuns runs;
    for (auto _ : state) {
        count = cv::connectedComponentsWithStats(page.foreground, labels, stats, centroids,
                                                 connectivity, CV_32S)
                - 1;
        runs.Build(labels, count);
        benchmark::DoNotOptimize(runs.componentRuns.data());
    }
    cv::setNumThreads(g_DefaultThreads);
    state.counters["components"] = count;
    state.counters["runs"] = double(runs.runs.size());
    state.counters["threads"] = state.range(2) == 1 ? 1 : g_DefaultThreads;
    const std::pair<int, long> ours = OurCounts(scale, connectivity == 4);
    if (count != ours.first || long(runs.runs.size()) != ours.second) {
        g_CountsDiffer = true;
        state.SkipWithError("the component or run counts differ");
    }
}

} // namespace

// Arguments: scale (1: 2480 x 3508, 2: 4960 x 7016), connectivity (4 or 8), then (ours) the
// minimum area, and the threads (1: one thread; 0: the library's default).
// The pages of 600 dpi run for 2 s a repetition, so that the library on one thread gets at least
// two iterations.
BENCHMARK(Ours)
    ->ArgsProduct({{1}, {4, 8}, {0}, {1, 0}})
    ->Args({1, 4, 10, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Ours)
    ->ArgsProduct({{2}, {4, 8}, {0}, {1, 0}})
    ->Args({2, 4, 10, 0})
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Library)
    ->ArgsProduct({{1}, {4, 8}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Library)
    ->ArgsProduct({{2}, {4, 8}, {1, 0}})
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    g_DefaultThreads = cv::getNumThreads();
    InitializeFairRun(argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFairness();
    const auto time = [&](const std::string& name) { return reporter.Time(name + "/real_time"); };
    const auto print = [&](const char* what, double ratio) {
        const bool met = ratio <= 1.0;
        std::printf("  %s = %.2f (target <= 1.0: %s)\n", what, ratio, met ? "met" : "NOT MET");
    };
    for (int scale : {1, 2}) {
        for (int connectivity : {4, 8}) {
            const std::string size = scale == 1 ? "2480 x 3508" : "4960 x 7016";
            const std::string args = std::to_string(scale) + "/" + std::to_string(connectivity);
            const double ours = time("Ours/" + args + "/0/0");
            const double oursOneThread = time("Ours/" + args + "/0/1");
            const double oneThread = time("Library/" + args + "/1");
            const double defaultThreads = time("Library/" + args + "/0");
            if (ours <= 0 || oursOneThread <= 0 || oneThread <= 0 || defaultThreads <= 0)
                continue;
            const double pixels = 2480.0 * 3508.0 * scale * scale;
            std::printf("%s, %d-connected, ours (boxes and runs) / the library (label image, "
                        "statistics, its labels read into the same runs); ours %.2f ns a pixel "
                        "on the default threads:\n",
                        size.c_str(), connectivity, ours * 1e6 / pixels);
            const std::string threads =
                "both on the default " + std::to_string(g_DefaultThreads) + " threads";
            print(threads.c_str(), ours / defaultThreads);
            print("both on one thread", oursOneThread / oneThread);
        }
    }
    benchmark::Shutdown();
    if (g_CountsDiffer) {
        std::fprintf(stderr, "The component or run counts of the two sides differ.\n");
        return 1;
    }
    return 0;
}
