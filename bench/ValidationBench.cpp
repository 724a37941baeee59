// Validating synthetic pages of 1000, 5000 and 20000 glyphs with every rule on every level, with
// the black-and-white image (WithImage) and without it, which leaves out the labelling of the
// image's connected components (LayoutOnly). Prints how the time grows with the number of glyphs
// as the exponent k of time ~ n^k between the sizes (the aim is k <= 1.15).
//
// A page is a grid of text regions of 20 lines of 10 words of 5 glyphs each, with consistent
// texts on every level, a reading order that holds every region, and an image that has one
// black blob inside each glyph.

#include "bench/FairRun.h"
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

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace Ostrel;

namespace {

constexpr int GLYPH_WIDTH = 16;
constexpr int GLYPH_HEIGHT = 24;
constexpr int GLYPHS_PER_WORD = 5;
constexpr int WORDS_PER_LINE = 10;
constexpr int LINES_PER_REGION = 20;
constexpr int GLYPHS_PER_REGION = GLYPHS_PER_WORD * WORDS_PER_LINE * LINES_PER_REGION;
constexpr int WORD_WIDTH = GLYPHS_PER_WORD * (GLYPH_WIDTH + 2);
constexpr int LINE_WIDTH = WORDS_PER_LINE * (WORD_WIDTH + 10);
constexpr int LINE_HEIGHT = GLYPH_HEIGHT + 8;
constexpr int REGION_WIDTH = LINE_WIDTH + 20;
constexpr int REGION_HEIGHT = LINES_PER_REGION * LINE_HEIGHT + 20;
constexpr int REGIONS_PER_ROW = 4;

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
    const int columns = std::min(regions, REGIONS_PER_ROW);
    const int rows = (regions + REGIONS_PER_ROW - 1) / REGIONS_PER_ROW;
    CPage page;
    page.layout = std::make_unique<CDocumentLayout>();
    CDocumentLayout* layout = page.layout.get();
    layout->SetWidth(columns * (REGION_WIDTH + 20) + 20);
    layout->SetHeight(rows * (REGION_HEIGHT + 20) + 20);
    layout->SetGtsId("bench");
    page.image.reset(
        COpenCvBiLevelImage::Create(layout->GetWidth(), layout->GetHeight(), RGBCOLOUR_WHITE));
    cv::Mat pixels = page.image->GetMat();
    CReadingOrderGroup* root = layout->GetReadingOrder()->GetRoot();

    for (int r = 0; r < regions; ++r) {
        const int left = 20 + (r % REGIONS_PER_ROW) * (REGION_WIDTH + 20);
        const int top = 20 + (r / REGIONS_PER_ROW) * (REGION_HEIGHT + 20);
        auto* region = new CLayoutRegion(layout, CUniString("r" + std::to_string(r)), false);
        SetRectangle(region, left, top, left + REGION_WIDTH - 1, top + REGION_HEIGHT - 1);
        layout->AddRegion(region);
        root->AddElement(new CReadingOrderRegionRef(root, region->GetId()));
        CTextRegionInfo* info = TextRegionInfoOf(region);
        info->SetTextType("paragraph");
        QString regionText;
        for (int l = 0; l < LINES_PER_REGION; ++l) {
            const int lineTop = top + 10 + l * LINE_HEIGHT;
            CTextLine* line = info->AddTextLine();
            SetRectangle(line, left + 10, lineTop, left + 10 + LINE_WIDTH - 1,
                         lineTop + GLYPH_HEIGHT - 1);
            QString lineText;
            for (int w = 0; w < WORDS_PER_LINE; ++w) {
                const int wordLeft = left + 10 + w * (WORD_WIDTH + 10);
                CWord* word = line->AddWord();
                SetRectangle(word, wordLeft, lineTop, wordLeft + WORD_WIDTH - 1,
                             lineTop + GLYPH_HEIGHT - 1);
                for (int g = 0; g < GLYPHS_PER_WORD; ++g) {
                    const int glyphLeft = wordLeft + g * (GLYPH_WIDTH + 2);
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

void Validate(benchmark::State& state, bool withImage)
{
    const CPage& page = Page(int(state.range(0)));
    int findings = 0;
    for (auto _ : state) {
        CDocLayoutValidator validator(page.layout.get(), withImage ? page.image.get() : nullptr,
                                      CDocLayoutValidator::VALIDATE_EVERYTHING,
                                      CDocLayoutValidator::FILTER_EVERYTHING, nullptr);
        validator.Run();
        findings = validator.GetResult()->GetChildCount();
        benchmark::DoNotOptimize(findings);
    }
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

BENCHMARK(WithImage)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LayoutOnly)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    InitializeFairRun(argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFairness();
    const int sizes[] = {1000, 5000, 20000};
    for (const char* name : {"WithImage", "LayoutOnly"}) {
        const auto time = [&](int glyphs) {
            const auto found = reporter.times.find(std::string(name) + "/" + std::to_string(glyphs)
                                                   + "/real_time");
            return found == reporter.times.end() ? 0.0 : found->second;
        };
        for (int i = 0; i < 3; ++i) {
            for (int j = i + 1; j < 3; ++j) {
                const double from = time(sizes[i]);
                const double to = time(sizes[j]);
                if (from <= 0 || to <= 0)
                    continue;
                std::printf("%s, %d -> %d glyphs: time x %.2f for glyphs x %.0f, growth n^%.2f\n",
                            name, sizes[i], sizes[j], to / from, double(sizes[j]) / sizes[i],
                            std::log(to / from) / std::log(double(sizes[j]) / sizes[i]));
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
