// A survey of the text-line segmenter on the real pages of the shared corpus: every page there
// with an image, binarised by Otsu's global threshold and by Sauvola's local one with the
// editor's defaults (a page stored as 1-bit is taken as stored: both binarisers leave its pixels
// as they are), segmented as one region around the whole page with the filters of no text and
// once more with the segmenter's noise filter alone (CHybridTextLineSegmenter::SetNoiseFilterOnly).
// Beside them Tesseract's layout analysis to text lines of the same 1-bit pixels, on one thread.
//
// Printed per page and binarisation: the engine's lines; ours with the filters, how many of the
// engine's lines they match (intersection over union >= 0.5, one to one) and, where a ground
// truth lies beside the image, its lines matched one to one, its small lines (entry numbers: less
// than three times as wide as tall) matched, and our lines on no true line left of the text (the
// marks of a left border); the same with the noise filter alone; the lines lost: the engine's or
// the truth's lines that a line made with the noise filter alone matches and no line made with
// the filters does; and the time of ours with the filters over the engine's, medians of the runs.
//
// Real pages are read where they lie (bench/Corpus.h), skipped with a note when absent. The
// survey runs 5 rounds unless given --rounds=N (1 to iterate quickly, which it marks NOT FAIR),
// each round timing the engine and ours with the filters in turn first; --page=TEXT keeps the
// pages whose name holds TEXT, and --debug prints the segmenter's log of the runs with the filters.
// Freed memory stays in the heap for both sides (bench/FairRun.h).

#include "analysis/Binarize.h"
#include "analysis/HybridTextLineSegmenter.h"
#include "analysis/SauvolaBinarize.h"
#include "analysis/Segmenter.h"
#include "bench/Corpus.h"
#include "bench/EngineLines.h"
#include "bench/LinePages.h"
#include "bench/LineScores.h"
#include "foundation/UniString.h"
#include "geometry/RegionPointList.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"

#include <QGuiApplication>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Ostrel;
using LinePages::CBox;

namespace {

struct CSurveyFile
{
    const char* image;
    // The PAGE ground truth beside the image; null when there is none.
    const char* truth;
};

const CSurveyFile FILES[] = {
    {"feyn.tif", nullptr},
    {"handwritten-0074/170025120000003,0074.jpg", "handwritten-0074/170025120000003,0074.xml"},
    {"register-001/StAZ-Sign.2-1_001.tif", "register-001/StAZ-Sign.2-1_001.xml"},
    {"of-the-sciences/OfTheSciences.tif", nullptr},
    {"books/breviar.38.150.jpg", nullptr},
    {"books/cat.035.jpg", nullptr},
    {"books/lapide.052.100.jpg", nullptr},
    {"books/rabi.png", nullptr},
};

// --debug: the segmenter's log of the runs with the filters.
bool g_Debug = false;

// A small line of the truth: an entry or page number, less than this many times as wide as tall.
constexpr int SMALL_LINE_ASPECT = 3;
constexpr int DEFAULT_ROUNDS = 5;

struct CPixDeleter
{
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};

struct CSurveyPage
{
    std::string name;
    std::string binarisation;
    SmartPtr<COpenCvBiLevelImage> image;
    std::unique_ptr<Pix, CPixDeleter> pix;
    std::vector<CBox> truth;
};

std::unique_ptr<Pix, CPixDeleter> ToPix(const cv::Mat& bits)
{
    Pix* pix = pixCreate(bits.cols, bits.rows, 1);
    pixSetResolution(pix, 300, 300);
    for (int y = 0; y < bits.rows; ++y) {
        const uchar* source = bits.ptr<uchar>(y);
        l_uint32* target = pixGetData(pix) + std::size_t(y) * pixGetWpl(pix);
        for (int x = 0; x < bits.cols; ++x)
            if (source[x] == 0)
                SET_DATA_BIT(target, x);
    }
    return std::unique_ptr<Pix, CPixDeleter>(pix);
}

// The page's bi-level forms: as stored for a 1-bit page, else by Otsu's and by Sauvola's method.
void ReadPages(const CSurveyFile& file, std::vector<CSurveyPage>& pages)
{
    const std::string path = CorpusFile(file.image);
    if (path.empty()) {
        std::printf("%s\n", MissingCorpusFileNote(file.image).c_str());
        return;
    }
    std::vector<CBox> truth;
    if (file.truth != nullptr) {
        const std::string truthPath = CorpusFile(file.truth);
        if (truthPath.empty() || !LinePages::ReadTruthLines(truthPath, truth))
            std::printf("Note: no ground truth read for %s.\n", file.image);
    }
    std::string reason;
    std::unique_ptr<COpenCvImage> source(LoadOpenCvImage(CUniString(path), 1, &reason));
    if (source == nullptr) {
        std::printf("Note: %s could not be read (%s); it is skipped.\n", path.c_str(),
                    reason.c_str());
        return;
    }
    std::vector<std::pair<std::string, std::unique_ptr<COpenCvImage>>> forms;
    if (dynamic_cast<const COpenCvBiLevelImage*>(source.get()) != nullptr) {
        // Into one channel of 0 and 255, which leaves the pixels as they are.
        forms.emplace_back("as stored", std::unique_ptr<COpenCvImage>(OtsuBinarize(source.get())));
    } else {
        forms.emplace_back("Otsu", std::unique_ptr<COpenCvImage>(OtsuBinarize(source.get())));
        forms.emplace_back("Sauvola", std::unique_ptr<COpenCvImage>(
                                          SauvolaBinarize(source.get(), nullptr, 0.3, 40)));
    }
    for (auto& [binarisation, bits] : forms) {
        if (bits == nullptr || bits->GetMat().type() != CV_8UC1) {
            std::printf("Note: %s could not be binarised by %s; skipped.\n", path.c_str(),
                        binarisation.c_str());
            continue;
        }
        CSurveyPage page;
        page.name = file.image;
        page.binarisation = binarisation;
        page.pix = ToPix(bits->GetMat());
        page.image = SmartPtr<COpenCvBiLevelImage>(
            static_cast<COpenCvBiLevelImage*>(COpenCvImage::CreateFromMat(
                COpenCvImage::KIND_BILEVEL, bits->GetMat().clone(), false)));
        page.truth = truth;
        pages.push_back(std::move(page));
    }
}

double Milliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Our lines of the whole page as one region, on one thread; the time of the run in milliseconds.
std::vector<CBox> Segment(const CSurveyPage& page, bool noiseFilterOnly, double& milliseconds)
{
    CSegmenter::IS_DEBUG = g_Debug && !noiseFilterOnly;
    SmartPtr<CDocumentLayout> layout(new CDocumentLayout());
    auto* region =
        new CLayoutRegion(layout._UnsafeGetConventionalPointer(), CUniString("r1"), false);
    auto* outline = new CRegionPointList();
    const int w = page.image->GetWidth();
    const int h = page.image->GetHeight();
    outline->AddPoint(0, 0);
    outline->AddPoint(w - 1, 0);
    outline->AddPoint(w - 1, h - 1);
    outline->AddPoint(0, h - 1);
    region->SetCoords(outline);
    layout->AddRegion(region);
    const auto start = std::chrono::steady_clock::now();
    {
        CHybridTextLineSegmenter segmenter;
        segmenter.SetParamMaxThreads(1);
        segmenter.SetNoiseFilterOnly(noiseFilterOnly);
        segmenter.SetDocumentLayout(layout);
        segmenter.SetImage(page.image);
        segmenter.SetRegionToProcess(region);
        std::thread([&segmenter] { segmenter.Run(); }).join();
    }
    milliseconds = Milliseconds(start);
    std::vector<CBox> lines;
    CTextRegionInfo* info = TextRegionInfoOf(region);
    for (int i = 0; i < info->GetTextLineCount(); ++i) {
        const CRegionPointList* line = info->GetTextLine(i)->GetCoords();
        if (line == nullptr || line->GetNoPoints() == 0)
            continue;
        line->RecalculateBoundingBox();
        lines.push_back(CBox{line->GetBBX1(), line->GetBBY1(), line->GetBBX2(), line->GetBBY2()});
    }
    return lines;
}

std::vector<CBox> AnalyseLayout(tesseract::TessBaseAPI& api, const CSurveyPage& page,
                                double& milliseconds)
{
    const auto start = std::chrono::steady_clock::now();
    api.SetImage(page.pix.get());
    std::vector<CBox> lines;
    LinePages::AppendEngineLines(api, lines);
    milliseconds = Milliseconds(start);
    return lines;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

bool AnyMatch(const CBox& line, const std::vector<CBox>& found)
{
    return std::any_of(found.begin(), found.end(), [&](const CBox& f) {
        return LinePages::IntersectionOverUnion(f, line) >= 0.5;
    });
}

// The lines of the reference that a line of before matches and none of after does.
int Lost(const std::vector<CBox>& reference, const std::vector<CBox>& before,
         const std::vector<CBox>& after)
{
    return int(std::count_if(reference.begin(), reference.end(), [&](const CBox& line) {
        return AnyMatch(line, before) && !AnyMatch(line, after);
    }));
}

std::vector<CBox> SmallLines(const std::vector<CBox>& truth)
{
    std::vector<CBox> small;
    for (const CBox& b : truth)
        if (b.x2 - b.x1 + 1 < SMALL_LINE_ASPECT * (b.y2 - b.y1 + 1))
            small.push_back(b);
    return small;
}

// Our lines on no true line whose middle lies left of every true line: a left border's marks.
int LeftOfText(const std::vector<CBox>& found, const std::vector<CBox>& truth)
{
    int left = INT_MAX;
    for (const CBox& b : truth)
        left = std::min(left, b.x1);
    return int(std::count_if(found.begin(), found.end(), [&](const CBox& f) {
        return (f.x1 + f.x2) / 2 < left && LinePages::OnTruth({f}, truth) == 0;
    }));
}

std::string ArgumentValue(int argc, char** argv, const char* flag)
{
    const std::size_t length = std::strlen(flag);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, length) == 0)
            return argv[i] + length;
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine on one thread, like ours.
    qputenv("OMP_THREAD_LIMIT", "1");
    QGuiApplication application(argc, argv);
    // Freed memory stays in the heap for both sides, as in every benchmark of ours.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_ARENA_MAX, 1);

    const std::string roundsGiven = ArgumentValue(argc, argv, "--rounds=");
    const int rounds = roundsGiven.empty() ? DEFAULT_ROUNDS : std::max(std::stoi(roundsGiven), 1);
    const std::string only = ArgumentValue(argc, argv, "--page=");
    for (int i = 1; i < argc; ++i)
        g_Debug = g_Debug || std::strcmp(argv[i], "--debug") == 0;

    std::vector<CSurveyPage> pages;
    for (const CSurveyFile& file : FILES)
        if (only.empty() || std::string(file.image).find(only) != std::string::npos)
            ReadPages(file, pages);

    tesseract::TessBaseAPI api;
    api.InitForAnalysePage();
    api.SetPageSegMode(tesseract::PSM_AUTO);

    std::printf("\nLine survey, one region around the whole page, one thread, %d round%s%s\n",
                rounds, rounds == 1 ? "" : "s", rounds < DEFAULT_ROUNDS ? " (NOT FAIR)" : "");
    std::printf("filters: with the filters of no text; noise only: the noise filter alone\n");
    std::printf("matched: lines matching one of the engine's (IoU >= 0.5, one to one); truth 1:1: "
                "true lines matched one to one; small: true small lines matched; left: lines on "
                "no true line left of the text\n");
    std::printf("lost: the engine's / the truth's lines matched with the noise filter alone and "
                "not with the filters\n\n");
    std::printf("%-44s %-9s %6s | %6s %7s %9s %7s %4s | %6s %7s %9s %7s %4s | %9s %7s\n", "page",
                "binarised", "engine", "lines", "matched", "truth 1:1", "small", "left", "lines",
                "matched", "truth 1:1", "small", "left", "lost e/t", "time/e");
    std::printf("%-44s %-9s %6s | %-40s | %-40s |\n", "", "", "", "with the filters",
                "noise filter only");
    for (const CSurveyPage& page : pages) {
        std::vector<double> ours, engine;
        std::vector<CBox> found, engineLines, noiseOnly;
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                double milliseconds = 0.0;
                if ((turn + round) % 2 == 0) {
                    found = Segment(page, false, milliseconds);
                    ours.push_back(milliseconds);
                } else {
                    engineLines = AnalyseLayout(api, page, milliseconds);
                    engine.push_back(milliseconds);
                }
            }
        }
        double untimed = 0.0;
        noiseOnly = Segment(page, true, untimed);

        const auto truthCell = [&](const std::vector<CBox>& lines) {
            return page.truth.empty() ? std::string("-")
                                      : std::to_string(LinePages::Matched(lines, page.truth))
                                            + " / " + std::to_string(page.truth.size());
        };
        const std::vector<CBox> small = SmallLines(page.truth);
        const auto smallCell = [&](const std::vector<CBox>& lines) {
            return small.empty() ? std::string("-")
                                 : std::to_string(LinePages::Matched(lines, small)) + " / "
                                       + std::to_string(small.size());
        };
        const auto leftCell = [&](const std::vector<CBox>& lines) {
            return page.truth.empty() ? std::string("-")
                                      : std::to_string(LeftOfText(lines, page.truth));
        };
        const std::string lost =
            std::to_string(Lost(engineLines, noiseOnly, found)) + " / "
            + (page.truth.empty() ? std::string("-")
                                  : std::to_string(Lost(page.truth, noiseOnly, found)));
        const double time = Median(engine) > 0 ? Median(ours) / Median(engine) : 0.0;
        std::printf("%-44s %-9s %6zu | %6zu %7d %9s %7s %4s | %6zu %7d %9s %7s %4s | %9s %7.2f\n",
                    page.name.c_str(), page.binarisation.c_str(), engineLines.size(), found.size(),
                    LinePages::Matched(found, engineLines), truthCell(found).c_str(),
                    smallCell(found).c_str(), leftCell(found).c_str(), noiseOnly.size(),
                    LinePages::Matched(noiseOnly, engineLines), truthCell(noiseOnly).c_str(),
                    smallCell(noiseOnly).c_str(), leftCell(noiseOnly).c_str(), lost.c_str(), time);
        std::fflush(stdout);
    }
    return 0;
}
