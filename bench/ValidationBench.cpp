// Validating synthetic pages of 1000, 5000 and 20000 glyphs with every rule on every level, with
// the black-and-white image (WithImage) and without it, which leaves out the labelling of the
// image's connected components (LayoutOnly). Prints how the time grows with the number of glyphs
// as the exponent k of time ~ n^k between the sizes (the aim is k <= 1.15).
//
// The three sizes are validated in turn within every iteration, in an order that turns from one
// iteration to the next, so that the machine's state at any moment weighs on all alike (as
// benchmarks of their own, their repetitions fell seconds apart, and single runs gave exponents
// a tenth apart); 15 repetitions, the exponent taken from the medians of each size's time. The
// caches are evicted before each validation, so that every size starts from the same state of
// the caches (the small page's objects would otherwise be found cached, the big page's not).
//
// A page is a grid of text regions of 20 lines of 10 words of 5 glyphs each, with consistent
// texts on every level, a reading order that holds every region, and an image that has one
// black blob inside each glyph.

#include "bench/FairRun.h"
#include "bench/GlyphGrid.h"
#include "bench/RatioReporter.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "validation/DocLayoutValidator.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace Ostrel;

namespace {

using namespace GlyphGrid;

void SetRectangle(CRegion* object, int left, int top, int right, int bottom)
{
    auto* outline = new CRegionPointList();
    outline->AddPoint(left, top);
    outline->AddPoint(right, top);
    outline->AddPoint(right, bottom);
    outline->AddPoint(left, bottom);
    object->SetCoords(outline);
}

struct CPage
{
    std::unique_ptr<CDocumentLayout> layout;
    std::unique_ptr<COpenCvBiLevelImage> image;
};

CPage MakePage(int glyphs)
{
    const int regions = glyphs / GLYPHS_PER_REGION;
    CPage page;
    page.layout = std::make_unique<CDocumentLayout>();
    CDocumentLayout* layout = page.layout.get();
    layout->SetWidth(PageWidth(regions));
    layout->SetHeight(PageHeight(regions));
    layout->SetGtsId("bench");
    page.image.reset(
        COpenCvBiLevelImage::Create(layout->GetWidth(), layout->GetHeight(), RGBCOLOUR_WHITE));
    cv::Mat pixels = page.image->GetMat();
    CReadingOrderGroup* root = layout->GetReadingOrder()->GetRoot();

    for (int r = 0; r < regions; ++r) {
        const int left = RegionLeft(r);
        const int top = RegionTop(r);
        auto* region = new CLayoutRegion(layout, CUniString("r" + std::to_string(r)), false);
        SetRectangle(region, left, top, left + REGION_WIDTH - 1, top + REGION_HEIGHT - 1);
        layout->AddRegion(region);
        root->AddElement(new CReadingOrderRegionRef(root, region->GetId()));
        CTextRegionInfo* info = TextRegionInfoOf(region);
        info->SetTextType("paragraph");
        QString regionText;
        for (int l = 0; l < LINES_PER_REGION; ++l) {
            const int lineTop = LineTop(top, l);
            CTextLine* line = info->AddTextLine();
            SetRectangle(line, left + 10, lineTop, left + 10 + LINE_WIDTH - 1,
                         lineTop + GLYPH_HEIGHT - 1);
            QString lineText;
            for (int w = 0; w < WORDS_PER_LINE; ++w) {
                const int wordLeft = WordLeft(left, w);
                CWord* word = line->AddWord();
                SetRectangle(word, wordLeft, lineTop, wordLeft + WORD_WIDTH - 1,
                             lineTop + GLYPH_HEIGHT - 1);
                for (int g = 0; g < GLYPHS_PER_WORD; ++g) {
                    const int glyphLeft = GlyphLeft(wordLeft, g);
                    CGlyph* glyph = word->AddGlyph();
                    SetRectangle(glyph, glyphLeft, lineTop, glyphLeft + GLYPH_WIDTH - 1,
                                 lineTop + GLYPH_HEIGHT - 1);
                    glyph->SetTextUnicode("a");
                    cv::rectangle(
                        pixels,
                        cv::Rect(glyphLeft + 3, lineTop + 3, GLYPH_WIDTH - 6, GLYPH_HEIGHT - 6),
                        cv::Scalar(0), cv::FILLED);
                }
                word->SetTextUnicode("aaaaa");
                lineText += (w > 0 ? " " : "") + QStringLiteral("aaaaa");
            }
            line->SetTextUnicode(lineText);
            regionText += (l > 0 ? "\r\n" : "") + lineText;
        }
        info->SetTextUnicode(regionText);
    }
    return page;
}

const CPage& Page(int glyphs)
{
    static std::map<int, CPage> pages;
    CPage& page = pages[glyphs];
    if (!page.layout)
        page = MakePage(glyphs);
    return page;
}

constexpr int SIZES[] = {1000, 5000, 20000};

std::string SizeCounter(int glyphs)
{
    return "ms_" + std::to_string(glyphs);
}

void Validate(benchmark::State& state, bool withImage)
{
    for (int glyphs : SIZES)
        Page(glyphs);
    double total[std::size(SIZES)] = {};
    int findings = 0;
    int iteration = 0;
    for (auto _ : state) {
        double all = 0.0;
        for (std::size_t turn = 0; turn < std::size(SIZES); ++turn) {
            const std::size_t size = (turn + std::size_t(iteration)) % std::size(SIZES);
            const CPage& page = Page(SIZES[size]);
            EvictCaches();
            const auto start = std::chrono::steady_clock::now();
            CDocLayoutValidator validator(page.layout.get(), withImage ? page.image.get() : nullptr,
                                          CDocLayoutValidator::VALIDATE_EVERYTHING,
                                          CDocLayoutValidator::FILTER_EVERYTHING, nullptr);
            validator.Run();
            findings = validator.GetResult()->GetChildCount();
            benchmark::DoNotOptimize(findings);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            total[size] += seconds;
            all += seconds;
        }
        state.SetIterationTime(all);
        ++iteration;
    }
    for (std::size_t size = 0; size < std::size(SIZES); ++size)
        state.counters[SizeCounter(SIZES[size])] =
            benchmark::Counter(total[size] * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["groups"] = findings;
}

} // namespace

void WithImage(benchmark::State& state)
{
    Validate(state, true);
}

void LayoutOnly(benchmark::State& state)
{
    Validate(state, false);
}

BENCHMARK(WithImage)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(15);
BENCHMARK(LayoutOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(15);

int main(int argc, char** argv)
{
    InitializeFairRun(argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFairness();
    for (const char* name : {"WithImage", "LayoutOnly"}) {
        const std::string key = std::string(name) + "/manual_time";
        for (std::size_t i = 0; i < std::size(SIZES); ++i) {
            for (std::size_t j = i + 1; j < std::size(SIZES); ++j) {
                const double from = reporter.Counter(key, SizeCounter(SIZES[i]));
                const double to = reporter.Counter(key, SizeCounter(SIZES[j]));
                if (from <= 0 || to <= 0)
                    continue;
                const double growth = std::log(to / from) / std::log(double(SIZES[j]) / SIZES[i]);
                std::printf("%s, %d -> %d glyphs: %.3f -> %.3f ms (medians), time x %.2f for "
                            "glyphs x %.0f, growth n^%.2f (target <= n^1.15: %s)\n",
                            name, SIZES[i], SIZES[j], from, to, to / from,
                            double(SIZES[j]) / SIZES[i], growth,
                            growth <= 1.15 ? "met" : "NOT MET");
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
