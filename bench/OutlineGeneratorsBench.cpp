// Outlines around all text of an A4 page at 300 dpi: the component outline generator (with no
// shrinking area, and inside the page's outline) and the bounding-box outline generator. The page
// is rendered here: a heading and two columns of word-like text; its components are labelled
// before timing.

#include "bench/FairRun.h"
#include "bench/RatioReporter.h"
#include "geometry/RegionPointList.h"
#include "imaging/BoundingBoxOutlineGenerator.h"
#include "imaging/ComponentOutlineGenerator.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <random>
#include <string>

using namespace Ostrel;

namespace {

// A4 is 210 by 297 mm, so at 300 dpi the width is 210 / 25.4 * 300 = 2480 pixels and the height
// 297 / 25.4 * 300 = 3508.
constexpr int PAGE_WIDTH = 2480;
constexpr int PAGE_HEIGHT = 3508;

// A line of random words from x to right, at the baseline.
void RenderLine(cv::Mat& page, std::mt19937& random, int x, int right, int baseline,
                double fontScale, int thickness)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    while (true) {
        std::string word;
        const int length = uniform(1, 10);
        // The array's size counts the closing null character: 62 characters make sizeof 63, so the
        // highest index drawn is 61, the final '9'.
        for (int i = 0; i < length; ++i)
            word += letters[uniform(0, int(sizeof letters) - 2)];
        int base = 0;
        const cv::Size size =
            cv::getTextSize(word, cv::FONT_HERSHEY_SIMPLEX, fontScale, thickness, &base);
        // The loop ends only here. A word that would pass the right edge is dropped, though its
        // letters have already been drawn from the generator, so the widths also decide what the
        // later lines contain.
        if (x + size.width > right)
            return;
        cv::putText(page, word, cv::Point(x, baseline), cv::FONT_HERSHEY_SIMPLEX, fontScale,
                    cv::Scalar(0), thickness, cv::LINE_8);
        x += size.width + 18;
    }
}

struct CPage
{
    std::unique_ptr<COpenCvBiLevelImage> image;
    CConnectedComponents components;
};

// Built on the first call and then shared by the benchmarks. Each of them calls this before its
// timed loop, so rendering and labelling stay out of the figures. The fixed seed repeats the same
// text from run to run.
const CPage& Page()
{
    static const std::unique_ptr<CPage> page = [] {
        cv::Mat pixels(PAGE_HEIGHT, PAGE_WIDTH, CV_8UC1, cv::Scalar(255));
        std::mt19937 random(1234);
        const int margin = 200;
        RenderLine(pixels, random, margin, PAGE_WIDTH - margin, 330, 2.5, 5);
        const int gutter = 80;
        // (2480 - 400 - 80) / 2 = 1000, so the columns span 200 to 1200 and 1280 to 2280, the
        // second ending exactly at the right margin.
        const int columnWidth = (PAGE_WIDTH - 2 * margin - gutter) / 2;
        for (int column = 0; column < 2; ++column) {
            const int left = margin + column * (columnWidth + gutter);
            // Baselines run from 480 to 3280, below the limit of 3308, which gives 57 lines a
            // column.
            for (int baseline = 480; baseline < PAGE_HEIGHT - margin; baseline += 50)
                RenderLine(pixels, random, left, left + columnWidth, baseline, 1.1, 2);
        }
        cv::threshold(pixels, pixels, 127, 255, cv::THRESH_BINARY);
        auto result = std::make_unique<CPage>();
        // The cast is unchecked, so the kind asked for must match the class the pointer is cast
        // to. The unique_ptr takes ownership of the image.
        result->image.reset(static_cast<COpenCvBiLevelImage*>(
            COpenCvImage::CreateFromMat(COpenCvImage::KIND_BILEVEL, pixels, false)));
        result->components.CreateFromImage(result->image.get(), true, true, 0, nullptr, nullptr);
        return result;
    }();
    return *page;
}

// Replaces whatever the list holds with the page's four corners, clockwise from the top left. The
// coordinates are those of the last pixels, 2479 and 3507, not the sizes.
void SetPageOutline(CRegionPointList& outline)
{
    outline.DeletePoints();
    outline.AddPoint(0, 0);
    outline.AddPoint(PAGE_WIDTH - 1, 0);
    outline.AddPoint(PAGE_WIDTH - 1, PAGE_HEIGHT - 1);
    outline.AddPoint(0, PAGE_HEIGHT - 1);
}

void BM_ComponentOutlineAroundAllText(benchmark::State& state)
{
    // The page object itself is not const, so casting the const away is legal. The set is shared,
    // so a change made to it would carry over into later iterations and benchmarks.
    CConnectedComponents& components = const_cast<CConnectedComponents&>(Page().components);
    int points = 0;
    for (auto _ : state) {
        CRegionPointList outline;
        CComponentOutlineGenerator generator;
        if (!generator.Generate(&components, &outline, true))
            state.SkipWithError("no outline");
        points = outline.GetNoPoints();
    }
    state.counters["components"] = components.GetCcCount();
    state.counters["points"] = points;
}
BENCHMARK(BM_ComponentOutlineAroundAllText)->Unit(benchmark::kMillisecond);

void BM_ComponentOutlineInsidePageOutline(benchmark::State& state)
{
    CConnectedComponents& components = const_cast<CConnectedComponents&>(Page().components);
    int points = 0;
    for (auto _ : state) {
        CRegionPointList outline;
        // The list is both the limiting outline passed in and the place the result is read from,
        // so it is filled afresh in each iteration. This small cost is part of the measured time.
        SetPageOutline(outline);
        CComponentOutlineGenerator generator;
        if (!generator.GenerateSubset(&components, &outline, true))
            state.SkipWithError("no outline");
        points = outline.GetNoPoints();
    }
    state.counters["points"] = points;
}
BENCHMARK(BM_ComponentOutlineInsidePageOutline)->Unit(benchmark::kMillisecond);

void BM_BoundingBoxOutlineAroundAllText(benchmark::State& state)
{
    CConnectedComponents& components = const_cast<CConnectedComponents&>(Page().components);
    int points = 0;
    for (auto _ : state) {
        CRegionPointList outline;
        SetPageOutline(outline);
        if (!CBoundingBoxOutlineGenerator::Generate(&components, &outline, nullptr, 2, 1.5, 1, true,
                                                    nullptr))
            state.SkipWithError("no outline");
        points = outline.GetNoPoints();
    }
    state.counters["points"] = points;
}
BENCHMARK(BM_BoundingBoxOutlineAroundAllText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    InitializeFairRun(argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Comes after the run, once the reporter has received the results.
    reporter.PrintFairness();
    benchmark::Shutdown();
    return 0;
}
