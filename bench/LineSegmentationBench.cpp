// The hybrid text-line segmenter on a rendered 300 dpi page of 60 printed lines in one text
// region (on the segmenter's thread alone, and with its default thread allowance), against
// Tesseract's layout analysis down to text lines on the same page in the same process. Prints
// the lines each found and the time ratio.

#include "analysis/HybridTextLineSegmenter.h"
#include "bench/RatioReporter.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextRegionInfo.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

using namespace Ostrel;

namespace {

constexpr int WIDTH = 2480;
constexpr int HEIGHT = 3508;
constexpr int LINES = 60;
constexpr int LEFT = 200;
constexpr int TOP = 200;
constexpr int PITCH = 52;

// 60 lines of about 60 characters of pseudo text, printed at about 10 points.
SmartPtr<COpenCvBiLevelImage> Page()
{
    static SmartPtr<COpenCvBiLevelImage> page;
    if (!page.IsNull())
        return page;
    page =
        SmartPtr<COpenCvBiLevelImage>(COpenCvBiLevelImage::Create(WIDTH, HEIGHT, RGBCOLOUR_WHITE));
    std::mt19937 random(7);
    const std::string letters = "etaoinshrdlucmfwypvbgkjqxz";
    cv::Mat mat = page->GetMat();
    for (int line = 0; line < LINES; ++line) {
        std::string text;
        while (text.size() < 60) {
            const int length = 2 + int(random() % 8);
            for (int i = 0; i < length; ++i)
                text += letters[std::size_t(random() % 13 + (i % 3 == 2 ? 13 : 0))];
            text += random() % 7 == 0 ? ", " : " ";
        }
        if (line % 2 == 0)
            text[0] = char(text[0] - 'a' + 'A');
        cv::putText(mat, text, cv::Point(LEFT, TOP + PITCH * line + 30), cv::FONT_HERSHEY_SIMPLEX,
                    1.2, cv::Scalar(0), 3, cv::LINE_8);
    }
    return page;
}

// A layout with one text region around the printed block.
SmartPtr<CDocumentLayout> Layout(CLayoutRegion*& region)
{
    SmartPtr<CDocumentLayout> layout(new CDocumentLayout());
    region = new CLayoutRegion(layout._UnsafeGetConventionalPointer(), CUniString("r1"), false);
    auto* outline = new CRegionPointList();
    outline->AddPoint(LEFT - 40, TOP - 40);
    outline->AddPoint(WIDTH - 100, TOP - 40);
    outline->AddPoint(WIDTH - 100, TOP + PITCH * LINES + 20);
    outline->AddPoint(LEFT - 40, TOP + PITCH * LINES + 20);
    region->SetCoords(outline);
    layout->AddRegion(region);
    return layout;
}

int g_SegmenterLines = 0;
int g_TesseractLines = 0;

void Segmenter(benchmark::State& state)
{
    CSegmenter::IS_DEBUG = false;
    CLayoutRegion* region = nullptr;
    SmartPtr<CDocumentLayout> layout = Layout(region);
    CTextRegionInfo* info = TextRegionInfoOf(region);
    for (auto _ : state) {
        state.PauseTiming();
        while (info->GetTextLineCount() > 0)
            info->DeleteTextLine(0, false);
        state.ResumeTiming();
        CHybridTextLineSegmenter segmenter;
        segmenter.SetParamMaxThreads(int(state.range(0)));
        segmenter.SetDocumentLayout(layout);
        segmenter.SetImage(Page());
        segmenter.SetRegionToProcess(region);
        segmenter.Run();
    }
    g_SegmenterLines = info->GetTextLineCount();
}

void Tesseract(benchmark::State& state)
{
    SmartPtr<COpenCvBiLevelImage> page = Page();
    const cv::Mat mat = page->GetMat();
    tesseract::TessBaseAPI api;
    api.InitForAnalysePage();
    api.SetPageSegMode(tesseract::PSM_AUTO);
    int lines = 0;
    for (auto _ : state) {
        api.SetImage(mat.data, mat.cols, mat.rows, 1, int(mat.step));
        std::unique_ptr<tesseract::PageIterator> iterator(api.AnalyseLayout());
        lines = 0;
        if (iterator) {
            do {
                ++lines;
            } while (iterator->Next(tesseract::RIL_TEXTLINE));
        }
    }
    g_TesseractLines = lines;
}

} // namespace

BENCHMARK(Segmenter)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Tesseract)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("Printed lines: %d; segmenter found %d, Tesseract %d\n", LINES, g_SegmenterLines,
                g_TesseractLines);
    const auto tesseract = reporter.times.find("Tesseract/real_time");
    for (int threads : {1, 3}) {
        const auto own = reporter.times.find("Segmenter/" + std::to_string(threads) + "/real_time");
        if (own != reporter.times.end() && tesseract != reporter.times.end())
            std::printf("Segmenter with at most %d thread(s) takes %.2f times Tesseract's time\n",
                        threads, own->second / tesseract->second);
    }
    benchmark::Shutdown();
    return 0;
}
