// Binarising a page of 300 and 600 dpi, grey and colour, with our fixed threshold, Otsu and
// Sauvola (window 40, weight 0.3) and with the image library's counterparts in the same process:
// cv::threshold (THRESH_BINARY, and THRESH_OTSU) after its own grey conversion, and the contrib
// module's Sauvola (niBlackThreshold, block 41, k 0.3, r 128). Prints the time ratios, first with
// the library on one thread like ours, then with its default threads, and how far the results
// agree: all pixels for the global thresholds, the pixels at least a window away from the edges
// for Sauvola (the library extends the image beyond its edges where we cut the window). The
// ratios are of the median times over the repetitions.
//
// The page is rendered here: a shaded, noisy paper with lines of word-like strokes.

#include "analysis/Binarize.h"
#include "analysis/SauvolaBinarize.h"
#include "bench/FairRun.h"
#include "bench/RatioReporter.h"
#include "imaging/OpenCvImage.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Ostrel;

namespace {

constexpr int WINDOW = 40;
constexpr double WEIGHT = 0.3;
constexpr int THRESHOLD = 128;

enum Method { FIXED, OTSU, SAUVOLA };
const char* const kMethodNames[] = {"threshold", "Otsu", "Sauvola"};

// A page of `scale` x A4 at 300 dpi, in colour (three channels) or grey.
cv::Mat RenderPage(int scale, bool colour)
{
    const int width = 2480 * scale;
    const int height = 3508 * scale;
    cv::Mat page(height, width, CV_8UC3);
    std::mt19937 random(4321);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Paper darkening towards one corner, with grain.
    for (int y = 0; y < height; ++y) {
        auto* row = page.ptr<cv::Vec3b>(y);
        for (int x = 0; x < width; ++x) {
            const int shade = 235 - 50 * (x + y) / (width + height) + uniform(-6, 6);
            row[x] = cv::Vec3b(cv::saturate_cast<unsigned char>(shade - 25),
                               cv::saturate_cast<unsigned char>(shade - 8),
                               cv::saturate_cast<unsigned char>(shade));
        }
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const int margin = 200 * scale;
    const int lineHeight = 50 * scale;
    for (int baseline = margin + lineHeight; baseline < height - margin; baseline += lineHeight) {
        int x = margin;
        while (true) {
            std::string word;
            const int length = uniform(1, 10);
            for (int i = 0; i < length; ++i)
                word += letters[uniform(0, int(sizeof letters) - 2)];
            int base = 0;
            const cv::Size size =
                cv::getTextSize(word, cv::FONT_HERSHEY_SIMPLEX, 1.1 * scale, 2 * scale, &base);
            if (x + size.width > width - margin)
                break;
            cv::putText(page, word, cv::Point(x, baseline), cv::FONT_HERSHEY_SIMPLEX, 1.1 * scale,
                        cv::Scalar(uniform(40, 90), uniform(20, 60), uniform(10, 50)), 2 * scale,
                        cv::LINE_AA);
            x += size.width + 18 * scale;
        }
    }
    if (colour)
        return page;
    cv::Mat grey;
    cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// Our image of the page: the kind the editor gives a colour or a grey page.
COpenCvImage* Page(int scale, bool colour)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<COpenCvImage>> pages;
    std::unique_ptr<COpenCvImage>& page = pages[{scale, colour}];
    if (!page)
        page.reset(COpenCvImage::CreateFromMat(colour ? COpenCvImage::KIND_COLOUR
                                                      : COpenCvImage::KIND_GREY,
                                               RenderPage(scale, colour), false));
    return page.get();
}

COpenCvImage* Ours(Method method, const COpenCvImage* page)
{
    switch (method) {
    case FIXED:
        return ThresholdBinarize(page, THRESHOLD);
    case OTSU:
        return OtsuBinarize(page);
    case SAUVOLA:
        return SauvolaBinarize(page, nullptr, WEIGHT, WINDOW);
    }
    return nullptr;
}

cv::Mat Library(Method method, const cv::Mat& page)
{
    cv::Mat grey = page;
    if (page.channels() == 3)
        cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
    cv::Mat result;
    switch (method) {
    case FIXED:
        cv::threshold(grey, result, THRESHOLD, 255, cv::THRESH_BINARY);
        break;
    case OTSU:
        cv::threshold(grey, result, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
        break;
    case SAUVOLA:
        cv::ximgproc::niBlackThreshold(grey, result, 255, cv::THRESH_BINARY, 2 * (WINDOW / 2) + 1,
                                       WEIGHT, cv::ximgproc::BINARIZATION_SAUVOLA, 128);
        break;
    }
    return result;
}

// Arguments: method, scale (1: 300 dpi, 2: 600 dpi), colour, the library's threads (1 or its
// default, 0). Our global thresholds call the library too and get the same threads.
void OursBench(benchmark::State& state)
{
    const Method method = Method(state.range(0));
    const COpenCvImage* page = Page(int(state.range(1)), state.range(2) != 0);
    const int previousThreads = cv::getNumThreads();
    cv::setNumThreads(int(state.range(3)) == 1 ? 1 : -1);
    for (auto _ : state) {
        std::unique_ptr<COpenCvImage> result(Ours(method, page));
        if (!result)
            state.SkipWithError("binarisation failed");
        benchmark::DoNotOptimize(result.get());
    }
    cv::setNumThreads(previousThreads);
}

void LibraryBench(benchmark::State& state)
{
    const Method method = Method(state.range(0));
    const cv::Mat page = Page(int(state.range(1)), state.range(2) != 0)->GetMat();
    const int previousThreads = cv::getNumThreads();
    cv::setNumThreads(int(state.range(3)) == 1 ? 1 : -1);
    for (auto _ : state) {
        cv::Mat result = Library(method, page);
        benchmark::DoNotOptimize(result.data);
    }
    cv::setNumThreads(previousThreads);
}

// The share of the pixels at least `margin` away from the edges on which both results agree
// (black on both or white on both).
double Agreement(const cv::Mat& ours, const cv::Mat& library, int margin)
{
    const cv::Rect inside(margin, margin, ours.cols - 2 * margin, ours.rows - 2 * margin);
    cv::Mat differ;
    cv::compare(ours(inside) == 0, library(inside) == 0, differ, cv::CMP_NE);
    return 1.0 - double(cv::countNonZero(differ)) / double(inside.area());
}

std::string Key(const char* name, int method, int scale, int colour, int threads)
{
    return std::string(name) + "/" + std::to_string(method) + "/" + std::to_string(scale) + "/"
           + std::to_string(colour) + "/" + std::to_string(threads) + "/real_time";
}

} // namespace

int main(int argc, char** argv)
{
    InitializeFairRun(argc, argv);
    for (int method : {FIXED, OTSU, SAUVOLA})
        for (int scale : {1, 2})
            for (int colour : {0, 1})
                for (int threads : {1, 0})
                    for (const bool ours : {true, false})
                        benchmark::RegisterBenchmark(ours ? "OursBench" : "LibraryBench",
                                                     ours ? OursBench : LibraryBench)
                            ->Args({method, scale, colour, threads})
                            // At least two iterations of a page of 600 dpi.
                            ->MinTime(scale == 2 ? 2.0 : 0.5)
                            ->Unit(benchmark::kMillisecond)
                            ->UseRealTime();
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFairness();
    const auto time = [&](const std::string& key) { return reporter.Time(key); };
    std::printf("\nours / library (library on one thread; with its default threads), agreement\n");
    for (int method : {FIXED, OTSU, SAUVOLA}) {
        for (int scale : {1, 2}) {
            for (int colour : {0, 1}) {
                const double ours1 = time(Key("OursBench", method, scale, colour, 1));
                const double library1 = time(Key("LibraryBench", method, scale, colour, 1));
                const double ours0 = time(Key("OursBench", method, scale, colour, 0));
                const double library0 = time(Key("LibraryBench", method, scale, colour, 0));
                if (ours1 <= 0 || library1 <= 0 || ours0 <= 0 || library0 <= 0)
                    continue;
                const COpenCvImage* page = Page(scale, colour != 0);
                const std::unique_ptr<COpenCvImage> ours(Ours(Method(method), page));
                const cv::Mat library = Library(Method(method), page->GetMat());
                const int margin = method == SAUVOLA ? WINDOW / 2 : 0;
                std::printf("%-9s %3d dpi %-6s: %.2f (%.2f), %.4f %% of %s pixels agree\n",
                            kMethodNames[method], 300 * scale, colour ? "colour" : "grey",
                            ours1 / library1, ours0 / library0,
                            100.0 * Agreement(ours->GetMat(), library, margin),
                            margin > 0 ? "interior" : "all");
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
