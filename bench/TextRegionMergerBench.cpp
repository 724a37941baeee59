// The text region merger's outline calculation as the layout-file importers use it: once per
// word around the boxes of its glyphs, and once per line around the boxes of its words, for all
// words and lines of an A4 page at 300 dpi. The page is rendered here (a heading and two columns
// of word-like text); its components are labelled and grouped into words before timing. The
// plain calculation of the tests runs on the same input, and main prints the ratios. The
// importers' fitting of a whole region on all levels (the outline adjuster, which keeps clear of
// the neighbours' children) is timed on the same page, one region per column.

#include "analysis/TextRegionAdjuster.h"
#include "analysis/TextRegionMerger.h"
#include "analysis/TextRegionMergerReference.h"
#include "bench/FairRun.h"
#include "bench/RatioReporter.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

constexpr int PAGE_WIDTH = 2480;
constexpr int PAGE_HEIGHT = 3508;

// A group of outlines whose one outline is asked for (the glyphs of a word, the words of a
// line).
struct CGroup
{
    std::vector<std::unique_ptr<CRegionPointList>> owned;
    std::vector<CRegionPointList*> outlines;

    void Add(int left, int top, int right, int bottom)
    {
        auto outline = std::make_unique<CRegionPointList>();
        outline->AddPoint(left, top);
        outline->AddPoint(right, top);
        outline->AddPoint(right, bottom);
        outline->AddPoint(left, bottom);
        outlines.push_back(outline.get());
        owned.push_back(std::move(outline));
    }
};

struct CPage
{
    std::vector<CGroup> words;
    std::vector<CGroup> lines;
    // The column (0 the heading, 1 and 2 the columns) of each line.
    std::vector<int> lineColumns;
};

// Renders a line of random words from x to right at the baseline and appends each word's box
// to `boxes`.
void RenderLine(cv::Mat& page, std::mt19937& random, int x, int right, int baseline,
                double fontScale, int thickness, std::vector<cv::Rect>& boxes)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    while (true) {
        std::string word;
        const int length = uniform(1, 10);
        for (int i = 0; i < length; ++i)
            word += letters[uniform(0, int(sizeof letters) - 2)];
        int base = 0;
        const cv::Size size =
            cv::getTextSize(word, cv::FONT_HERSHEY_SIMPLEX, fontScale, thickness, &base);
        if (x + size.width > right)
            return;
        cv::putText(page, word, cv::Point(x, baseline), cv::FONT_HERSHEY_SIMPLEX, fontScale,
                    cv::Scalar(0), thickness, cv::LINE_8);
        boxes.emplace_back(x - thickness, baseline - size.height - thickness,
                           size.width + 2 * thickness, size.height + base + 2 * thickness);
        x += size.width + 18;
    }
}

const CPage& Page()
{
    static const std::unique_ptr<CPage> page = [] {
        cv::Mat pixels(PAGE_HEIGHT, PAGE_WIDTH, CV_8UC1, cv::Scalar(255));
        std::mt19937 random(1234);
        std::vector<std::vector<cv::Rect>> lines;
        std::vector<int> columns;
        const int margin = 200;
        lines.emplace_back();
        columns.push_back(0);
        RenderLine(pixels, random, margin, PAGE_WIDTH - margin, 330, 2.5, 5, lines.back());
        const int gutter = 80;
        const int columnWidth = (PAGE_WIDTH - 2 * margin - gutter) / 2;
        for (int column = 0; column < 2; ++column) {
            const int left = margin + column * (columnWidth + gutter);
            for (int baseline = 480; baseline < PAGE_HEIGHT - margin; baseline += 50) {
                lines.emplace_back();
                columns.push_back(column + 1);
                RenderLine(pixels, random, left, left + columnWidth, baseline, 1.1, 2,
                           lines.back());
            }
        }
        cv::threshold(pixels, pixels, 127, 255, cv::THRESH_BINARY);
        std::unique_ptr<COpenCvImage> image(
            COpenCvImage::CreateFromMat(COpenCvImage::KIND_BILEVEL, pixels, false));
        CConnectedComponents components;
        components.CreateFromImage(image.get(), true, true, 0, nullptr, nullptr);

        auto result = std::make_unique<CPage>();
        result->lineColumns = columns;
        for (const std::vector<cv::Rect>& line : lines) {
            result->lines.emplace_back();
            for (const cv::Rect& box : line) {
                // The glyphs of a word: the components whose box centre lies in the word's box.
                CGroup word;
                for (int i = 0; i < components.GetCcCount(); ++i) {
                    const CConnectedComponent* c = components.GetCC(i);
                    if (box.contains(cv::Point(c->GetCenterX(), c->GetCenterY())))
                        word.Add(c->GetX1(), c->GetY1(), c->GetX2(), c->GetY2());
                }
                if (word.outlines.empty())
                    continue;
                result->lines.back().Add(box.x, box.y, box.x + box.width - 1,
                                         box.y + box.height - 1);
                result->words.push_back(std::move(word));
            }
        }
        return result;
    }();
    return *page;
}

using Calculation = std::unique_ptr<CRegionPointList> (*)(const std::vector<CRegionPointList*>&,
                                                          int&);

std::unique_ptr<CRegionPointList> Fast(const std::vector<CRegionPointList*>& outlines,
                                       int& errorCode)
{
    return CTextRegionMerger::CalculateOutline(outlines, 100, 100, nullptr, nullptr, errorCode,
                                               nullptr, nullptr);
}

std::unique_ptr<CRegionPointList> Plain(const std::vector<CRegionPointList*>& outlines,
                                        int& errorCode)
{
    return MergerReference::CalculateOutline(outlines, 100, 100, nullptr, nullptr, errorCode);
}

void Outlines(benchmark::State& state, const std::vector<CGroup>& groups, Calculation calculate)
{
    long points = 0;
    for (auto _ : state) {
        points = 0;
        for (const CGroup& group : groups) {
            int errorCode = 0;
            std::unique_ptr<CRegionPointList> outline = calculate(group.outlines, errorCode);
            if (!outline) {
                state.SkipWithError("no outline");
                return;
            }
            points += outline->GetNoPoints();
        }
    }
    state.counters["outlines"] = double(groups.size());
    state.counters["points"] = double(points);
}

void BM_WordOutlines(benchmark::State& state)
{
    Outlines(state, Page().words, &Fast);
}
BENCHMARK(BM_WordOutlines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WordOutlinesPlain(benchmark::State& state)
{
    Outlines(state, Page().words, &Plain);
}
BENCHMARK(BM_WordOutlinesPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LineOutlines(benchmark::State& state)
{
    Outlines(state, Page().lines, &Fast);
}
BENCHMARK(BM_LineOutlines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LineOutlinesPlain(benchmark::State& state)
{
    Outlines(state, Page().lines, &Plain);
}
BENCHMARK(BM_LineOutlinesPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

// A layout of the page: a text region per column around its lines, each line around its words,
// each word with its glyphs, all outlines rectangles.
std::unique_ptr<CDocumentLayout> PageLayout()
{
    const CPage& page = Page();
    auto layout = std::make_unique<CDocumentLayout>();
    const auto rectangle = [](CRegion* object, int left, int top, int right, int bottom) {
        auto* outline = new CRegionPointList();
        outline->AddPoint(left, top);
        outline->AddPoint(right, top);
        outline->AddPoint(right, bottom);
        outline->AddPoint(left, bottom);
        object->SetCoords(outline);
    };
    std::vector<CTextRegionInfo*> regions;
    const int left[] = {150, 150, 1260};
    const int right[] = {2330, 1220, 2330};
    const int top[] = {250, 420, 420};
    for (int column = 0; column < 3; ++column) {
        auto* region = new CLayoutRegion(layout.get(), false);
        region->SetType(CLayoutRegion::TYPE_TEXT, true);
        rectangle(region, left[column], top[column], right[column], column == 0 ? 400 : 3350);
        layout->AddRegion(region);
        regions.push_back(TextRegionInfoOf(region));
    }
    std::size_t word = 0;
    for (std::size_t l = 0; l < page.lines.size(); ++l) {
        const CGroup& lineWords = page.lines[l];
        if (lineWords.outlines.empty())
            continue;
        CTextLine* line = regions[std::size_t(page.lineColumns[l])]->AddTextLine();
        int x1 = INT32_MAX, y1 = INT32_MAX, x2 = 0, y2 = 0;
        for (CRegionPointList* box : lineWords.outlines) {
            CWord* w = line->AddWord();
            rectangle(w, box->GetBBX1(), box->GetBBY1(), box->GetBBX2(), box->GetBBY2());
            x1 = std::min(x1, box->GetBBX1());
            y1 = std::min(y1, box->GetBBY1());
            x2 = std::max(x2, box->GetBBX2());
            y2 = std::max(y2, box->GetBBY2());
            for (CRegionPointList* glyphBox : page.words[word++].outlines)
                rectangle(w->AddGlyph(), glyphBox->GetBBX1(), glyphBox->GetBBY1(),
                          glyphBox->GetBBX2(), glyphBox->GetBBY2());
        }
        rectangle(line, x1, y1, x2, y2);
    }
    return layout;
}

void BM_AdjustRegionsOnAllLevels(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CDocumentLayout> layout = PageLayout();
        state.ResumeTiming();
        for (int i = 0; i < layout->GetRegionCount(); ++i) {
            auto regions = std::make_unique<std::vector<CRegion*>>(1, layout->GetRegion(i));
            CTextRegionAdjuster adjuster(std::move(regions), layout.get(), true);
            adjuster.Run();
            if (!adjuster.GetMessageW().isEmpty())
                state.SkipWithError("warnings");
        }
    }
}
BENCHMARK(BM_AdjustRegionsOnAllLevels)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    InitializeFairRun(argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFairness();
    for (const char* name : {"BM_WordOutlines", "BM_LineOutlines"}) {
        const std::string fast = std::string(name) + "/real_time";
        const std::string plain = std::string(name) + "Plain/real_time";
        if (reporter.times.count(fast) != 0 && reporter.times.count(plain) != 0)
            std::printf("%s: plain / fast = %.2f\n", name,
                        reporter.times[plain] / reporter.times[fast]);
    }
    benchmark::Shutdown();
    return 0;
}
