// The hybrid text-line segmenter against Tesseract's layout analysis down to text lines, on the
// same bi-level pixels in the same run (the pages: bench/LinePages.h). Two printed pages are
// rendered at 300 dpi with a serif font, a two-column page and a dense one-column page; each is
// segmented as one region drawn around all its text (the segmenter run on that region alone, as
// the line tool does) and as one region per column (the segmenter run on the whole layout). The
// other pages are segmented as one region around the whole page: the two-column page again with
// the marks of a scan (a broken dark edge, specks, blots, a stamp), the real scan feyn.tif, a
// handwriting-like 1-bit page with the same marks and the facing page's edge, the pages of small
// text beside larger text, of a border of scattered blobs and of small text beside the marks of a
// scan's edge (bench/SmallTextPages.h), and the
// real handwritten page of the corpus binarised by Otsu's and by Sauvola's method. Real pages are
// read where they lie (bench/Corpus.h) and skipped with a note when they are not there. The
// segmenter runs with at most 1 and at most 3 threads, started on a thread of its own as the
// document starts it; Tesseract analyses the same rectangles on one thread.
//
// Both sides get the page as bi-level pixels made before timing (Tesseract a 1-bit image, so
// that its thresholding is a copy), the same warm-up and at least 2 iterations a repetition under
// the harness's fair conditions; the ratios are of the medians. The two thread counts of a case
// run in one benchmark, one after the other in every iteration and in turn first (1, 3, 3, 1,
// ...), so that the machine's load at any moment weighs on both alike: run as benchmarks of their
// own, a repetition of each fell minutes apart, and 3 / 1 of a single region, the same work on
// either count, swung between 0.82 and 1.21. Runs of the same work still differ by up to a fifth
// from one to the next on the shared machine, and at times by half (processor time with wall
// time, so no waiting), so the pairs take 21 repetitions on the printed pages.
//
// The first table at the end gives per case the printed lines, the lines each found, ours per
// Tesseract's, the lines found by both (boxes with intersection over union >= 0.5, each line
// matched once), the time ratio to Tesseract, the ratio of 3 threads to 1, whether both thread
// counts gave the same lines, and the goal. The second scores both sides against the ground
// truth of the pages that have one: lines per true line, the share of the found lines that lie on
// a true line, the found lines on no true line (on the generated pages, from the marks of an
// edge), the true lines matched one to one, and of the small lines among them those matched one
// to one.

#include "analysis/HybridTextLineSegmenter.h"
#include "analysis/Segmenter.h"
#include "bench/EngineLines.h"
#include "bench/FairRun.h"
#include "bench/LinePages.h"
#include "bench/LineScores.h"
#include "bench/PicturedPages.h"
#include "bench/RatioReporter.h"
#include "bench/SmallTextPages.h"
#include "foundation/UniString.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Ostrel;

namespace {

// The segmenter's thread counts, compared with each other.
constexpr int THREADS[2] = {1, 3};
constexpr int PAIR_REPETITIONS = 21;
// The pages with marks of a scan and the handwritten ones take seconds a run: fewer repetitions.
constexpr int SCAN_REPETITIONS = 7;

// The goals. Against the engine on printed pages: lines found at most 1.3 times its lines, at
// least 90 % of its lines found too, at most 3 times its time. Against a page's ground truth: at
// most twice its lines, at least 70 % of the lines found on one of its lines, at least as many
// matched one to one as before components that cannot be text were kept out of the lines, and
// at most 3 times the engine's time.
constexpr double MAX_FOUND_PER_ENGINE = 1.3;
constexpr double MIN_ENGINE_SHARE = 0.9;
constexpr double MAX_FOUND_PER_TRUTH = 2.0;
constexpr double MIN_ON_TRUTH = 0.7;
constexpr double MAX_TIME_PER_ENGINE = 3.0;
// On the pages of small text beside larger text: at least this share of the small lines matched
// one to one.
constexpr double MIN_SMALL_SHARE = 0.9;
// On the pages of small text beside the marks of an edge: at most this many lines on no true line.
constexpr int MAX_EDGE_LINES = 2;

using LinePages::CBox;
using LinePages::CPage;

struct CPixDeleter
{
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};

struct CBenchPage
{
    CPage page;
    // The same pixels as our segmenter and as Tesseract take them.
    SmartPtr<COpenCvBiLevelImage> image;
    std::unique_ptr<Pix, CPixDeleter> pix;
    int repetitions = PAIR_REPETITIONS;
    // The one-to-one matches with the truth before components that cannot be text were kept out
    // of the lines: the least the segmenter may match.
    int matchedBefore = 0;
    // The most lines on no true line the page may give; negative for no limit.
    int mostOffTruth = -1;
};

// The bi-level forms of the page's pixels.
CBenchPage MakeBilevel(CPage page, int repetitions, int matchedBefore)
{
    CBenchPage made;
    made.image = SmartPtr<COpenCvBiLevelImage>(static_cast<COpenCvBiLevelImage*>(
        COpenCvImage::CreateFromMat(COpenCvImage::KIND_BILEVEL, page.pixels, false)));
    Pix* pix = pixCreate(page.pixels.cols, page.pixels.rows, 1);
    // The pages are of 300 dpi; Tesseract would guess otherwise.
    pixSetResolution(pix, 300, 300);
    for (int y = 0; y < page.pixels.rows; ++y) {
        const uchar* source = page.pixels.ptr<uchar>(y);
        l_uint32* target = pixGetData(pix) + std::size_t(y) * pixGetWpl(pix);
        for (int x = 0; x < page.pixels.cols; ++x)
            if (source[x] == 0)
                SET_DATA_BIT(target, x);
    }
    made.pix.reset(pix);
    made.page = std::move(page);
    made.repetitions = repetitions;
    made.matchedBefore = matchedBefore;
    return made;
}

const std::vector<CBenchPage>& Pages()
{
    static const std::vector<CBenchPage> pages = [] {
        using namespace LinePages;
        std::vector<CBenchPage> made;
        made.push_back(MakeBilevel(RenderPrinted("two-column", CLayoutSpec{2, 38, 46, 100, 0}, 11),
                                   PAIR_REPETITIONS, 0));
        made.push_back(
            MakeBilevel(RenderPrinted("dense one-column", CLayoutSpec{1, 34, 38, 0, 0}, 12),
                        PAIR_REPETITIONS, 0));
        CPage marked =
            RenderPrinted("two-column with scan marks", CLayoutSpec{2, 38, 46, 100, 0}, 13);
        AddScanMarks(marked, false, 14);
        made.push_back(MakeBilevel(std::move(marked), SCAN_REPETITIONS, 0));
        CPage feyn;
        if (ReadFeyn(feyn))
            made.push_back(MakeBilevel(std::move(feyn), PAIR_REPETITIONS, 0));
        CPage writing = RenderHandwriting("handwriting-like with scan marks", 15);
        AddScanMarks(writing, true, 16);
        made.push_back(MakeBilevel(std::move(writing), SCAN_REPETITIONS, 21));
        // Small text beside larger text and a border of scattered blobs, with their truth.
        for (ESmallTextShape shape : SMALL_TEXT_SHAPES)
            made.push_back(MakeBilevel(RenderSmallText(shape, 1.0, 17), SCAN_REPETITIONS, 0));
        for (ESmallTextShape shape : SMALL_TEXT_BY_EDGE_SHAPES) {
            made.push_back(MakeBilevel(RenderSmallText(shape, 1.0, 17), SCAN_REPETITIONS, 0));
            made.back().mostOffTruth = MAX_EDGE_LINES;
        }
        for (bool sauvola : {false, true}) {
            CPage handwritten;
            if (ReadHandwritten(handwritten, sauvola))
                made.push_back(
                    MakeBilevel(std::move(handwritten), SCAN_REPETITIONS, sauvola ? 40 : 38));
        }
        return made;
    }();
    return pages;
}

bool IsWholePage(const CPage& page)
{
    return page.columns.empty();
}

// The regions of a case: one around all text of the page, or one per column, 30 pixels clear of
// the ink; for a whole-page case one around the whole page.
std::vector<CBox> Regions(const CPage& page, bool perColumn)
{
    if (IsWholePage(page))
        return {CBox{0, 0, page.pixels.cols - 1, page.pixels.rows - 1}};
    std::vector<CBox> boxes = page.columns;
    if (!perColumn) {
        CBox all = boxes.front();
        for (const CBox& b : boxes)
            all = CBox{std::min(all.x1, b.x1), std::min(all.y1, b.y1), std::max(all.x2, b.x2),
                       std::max(all.y2, b.y2)};
        boxes = {all};
    }
    for (CBox& b : boxes)
        b = CBox{b.x1 - 30, b.y1 - 30, b.x2 + 30, b.y2 + 30};
    return boxes;
}

// The line boxes of each case and thread count, from the last iteration.
std::map<std::string, std::vector<CBox>> g_Lines;

std::string CaseName(const CPage& page, bool perColumn)
{
    return page.name + (perColumn ? ", one region per column" : ", one page-sized region");
}

// One run of the segmenter on the regions of a case: the line boxes it made, and the time of the
// run itself in milliseconds (the layout is made and read untimed).
std::vector<CBox> SegmentOnce(const CBenchPage& page, bool perColumn, int threads,
                              double& milliseconds)
{
    CSegmenter::IS_DEBUG = false;
    SmartPtr<CDocumentLayout> layout(new CDocumentLayout());
    std::vector<CLayoutRegion*> regions;
    int number = 0;
    for (const CBox& b : Regions(page.page, perColumn)) {
        auto* region = new CLayoutRegion(layout._UnsafeGetConventionalPointer(),
                                         CUniString("r" + std::to_string(++number)), false);
        auto* outline = new CRegionPointList();
        outline->AddPoint(b.x1, b.y1);
        outline->AddPoint(b.x2, b.y1);
        outline->AddPoint(b.x2, b.y2);
        outline->AddPoint(b.x1, b.y2);
        region->SetCoords(outline);
        layout->AddRegion(region);
        regions.push_back(region);
    }
    const auto start = std::chrono::steady_clock::now();
    {
        CHybridTextLineSegmenter segmenter;
        segmenter.SetParamMaxThreads(threads);
        segmenter.SetDocumentLayout(layout);
        segmenter.SetImage(page.image);
        // The line tool runs on the one region it was used on; the page's run on all regions.
        if (!perColumn)
            segmenter.SetRegionToProcess(regions.front());
        // On a thread of its own, as the document runs every algorithm.
        std::thread([&segmenter] { segmenter.Run(); }).join();
    }
    milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::vector<CBox> lines;
    for (CLayoutRegion* region : regions) {
        CTextRegionInfo* info = TextRegionInfoOf(region);
        for (int i = 0; i < info->GetTextLineCount(); ++i) {
            const CRegionPointList* outline = info->GetTextLine(i)->GetCoords();
            if (outline == nullptr || outline->GetNoPoints() == 0)
                continue;
            outline->RecalculateBoundingBox();
            lines.push_back(CBox{outline->GetBBX1(), outline->GetBBY1(), outline->GetBBX2(),
                                 outline->GetBBY2()});
        }
    }
    return lines;
}

// Both thread counts of a case in every iteration, in turn first; the counters give each count's
// time an iteration, the benchmark's time is the two together.
void Segmenter(benchmark::State& state, const CBenchPage* page, bool perColumn)
{
    std::vector<CBox> lines[2];
    double total[2] = {0.0, 0.0};
    int iteration = 0;
    for (auto _ : state) {
        double both = 0.0;
        for (int turn = 0; turn < 2; ++turn) {
            const int side = (turn + iteration) % 2;
            double milliseconds = 0.0;
            lines[side] = SegmentOnce(*page, perColumn, THREADS[side], milliseconds);
            total[side] += milliseconds;
            both += milliseconds;
        }
        state.SetIterationTime(both / 1000.0);
        ++iteration;
    }
    for (int side = 0; side < 2; ++side) {
        const std::string threads = std::to_string(THREADS[side]);
        state.counters[threads] =
            benchmark::Counter(total[side], benchmark::Counter::kAvgIterations);
        g_Lines[CaseName(page->page, perColumn) + "/" + threads] = lines[side];
    }
}

void Tesseract(benchmark::State& state, const CBenchPage* page, bool perColumn)
{
    tesseract::TessBaseAPI api;
    api.InitForAnalysePage();
    api.SetPageSegMode(tesseract::PSM_AUTO);
    // The 1-bit page: its thresholding in the analysis is a copy of the rectangle.
    api.SetImage(page->pix.get());
    const std::vector<CBox> regions = Regions(page->page, perColumn);
    std::vector<CBox> lines;
    for (auto _ : state) {
        lines.clear();
        for (const CBox& b : regions) {
            // A new rectangle drops the analysis before, so every iteration analyses anew.
            api.SetRectangle(b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1);
            LinePages::AppendEngineLines(api, lines);
        }
    }
    g_Lines[CaseName(page->page, perColumn) + "/tesseract"] = lines;
}

bool SameLines(const std::vector<CBox>& a, const std::vector<CBox>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CBox& x, const CBox& y) {
        return x.x1 == y.x1 && x.y1 == y.y1 && x.x2 == y.x2 && x.y2 == y.y2;
    });
}

const char* Verdict(bool met)
{
    return met ? "met" : "not met";
}

// Per case against the engine: its lines and ours, ours per its, its lines we found too, the time
// ratios, and the goal where the page is printed (a page with a ground truth is judged on that).
void PrintEngineTable(const CRatioReporter& reporter, const std::vector<std::string>& cases)
{
    std::printf("\nMedians; matched: lines found by both (IoU >= 0.5), share of Tesseract's\n");
    std::printf("%-58s %7s %9s %7s %9s %7s %7s %11s %11s %7s %5s %8s\n", "case", "printed",
                "tesseract", "own(1)", "own/tess", "matched", "share", "time/tess(1)",
                "time/tess(3)", "3 / 1", "1 = 3", "goal");
    for (const std::string& name : cases) {
        const auto own1 = g_Lines.find(name + "/1");
        const auto own3 = g_Lines.find(name + "/3");
        const auto tess = g_Lines.find(name + "/tesseract");
        if (own1 == g_Lines.end() || tess == g_Lines.end())
            continue;
        const CPage* page = nullptr;
        for (const CBenchPage& p : Pages())
            if (name.rfind(p.page.name + ",", 0) == 0)
                page = &p.page;
        const std::string printed =
            page != nullptr && page->printedLines > 0 ? std::to_string(page->printedLines) : "-";
        const int matched = LinePages::Matched(own1->second, tess->second);
        const double t1 = reporter.Counter(name + "/threads/manual_time", "1");
        const double t3 = reporter.Counter(name + "/threads/manual_time", "3");
        const double tt = reporter.Time(name + "/tesseract/real_time");
        const double engineLines = double(tess->second.size());
        const double perEngine = engineLines > 0 ? double(own1->second.size()) / engineLines : 0.0;
        const double share = engineLines > 0 ? matched / engineLines : 0.0;
        const double time1 = tt > 0 ? t1 / tt : 0.0;
        const bool same = own3 != g_Lines.end() && SameLines(own1->second, own3->second);
        const bool judged = page != nullptr && page->truth.empty();
        const bool met = perEngine <= MAX_FOUND_PER_ENGINE && share >= MIN_ENGINE_SHARE
                         && time1 <= MAX_TIME_PER_ENGINE;
        std::printf(
            "%-58s %7s %9d %7d %9.2f %7d %6.1f%% %11.2f %11.2f %7.3f %5s %8s\n", name.c_str(),
            printed.c_str(), int(tess->second.size()), int(own1->second.size()), perEngine, matched,
            100.0 * share, time1, tt > 0 ? t3 / tt : 0.0, t1 > 0 ? t3 / t1 : 0.0,
            own3 == g_Lines.end() ? "-" : (same ? "yes" : "NO"), judged ? Verdict(met) : "(truth)");
    }
    std::printf("goal (printed pages): own/tess <= %.1f, share >= %.0f%%, time/tess(1) <= %.0f\n",
                MAX_FOUND_PER_ENGINE, 100.0 * MIN_ENGINE_SHARE, MAX_TIME_PER_ENGINE);
}

// Per case of a page with a ground truth: its lines, ours per its, the share of ours on one of its
// lines (precision) and its lines matched one to one (recall), the engine's the same way, and the
// goal.
void PrintTruthTable(const CRatioReporter& reporter, const std::vector<std::string>& cases)
{
    std::printf("\nAgainst the ground truth; on truth: found lines with at least half their box in "
                "one of its lines' boxes (precision); one to one: IoU >= 0.5 (recall)\n");
    std::printf("%-58s %6s %7s %9s %10s %4s %10s %8s %10s %10s %10s %12s %8s\n", "case", "truth",
                "own(1)", "own/truth", "on truth", "off", "one to one", "(before)", "small",
                "tesseract", "on truth", "one to one", "goal");
    for (const std::string& name : cases) {
        const CBenchPage* page = nullptr;
        for (const CBenchPage& p : Pages())
            if (name.rfind(p.page.name + ",", 0) == 0)
                page = &p;
        const auto own = g_Lines.find(name + "/1");
        const auto tess = g_Lines.find(name + "/tesseract");
        if (page == nullptr || page->page.truth.empty() || own == g_Lines.end()
            || tess == g_Lines.end())
            continue;
        const std::vector<CBox>& truth = page->page.truth;
        const double lines = double(truth.size());
        const double found = double(own->second.size());
        const int on = LinePages::OnTruth(own->second, truth);
        const int oneToOne = LinePages::Matched(own->second, truth);
        const int tessOn = LinePages::OnTruth(tess->second, truth);
        const int tessOneToOne = LinePages::Matched(tess->second, truth);
        const std::vector<CBox>& small = page->page.smallLines;
        const int smallMatched = LinePages::Matched(own->second, small);
        const std::string smallShare =
            small.empty() ? "-"
                          : std::to_string(smallMatched) + " / " + std::to_string(small.size());
        const double precision = found > 0 ? on / found : 0.0;
        const double tt = reporter.Time(name + "/tesseract/real_time");
        const double time1 =
            tt > 0 ? reporter.Counter(name + "/threads/manual_time", "1") / tt : 0.0;
        const int off = int(own->second.size()) - on;
        const bool met = found <= MAX_FOUND_PER_TRUTH * lines && precision >= MIN_ON_TRUTH
                         && oneToOne >= page->matchedBefore && time1 <= MAX_TIME_PER_ENGINE
                         && smallMatched >= MIN_SMALL_SHARE * double(small.size())
                         && (page->mostOffTruth < 0 || off <= page->mostOffTruth);
        std::printf(
            "%-58s %6d %7d %9.2f %9.1f%% %4d %4d %4.0f%% %8d %10s %4d / %3zu %9.1f%% %4d %5.0f%% "
            "%8s\n",
            name.c_str(), int(lines), int(found), found / lines, 100.0 * precision, off, oneToOne,
            100.0 * oneToOne / lines, page->matchedBefore, smallShare.c_str(),
            int(tess->second.size()), truth.size(),
            tess->second.empty() ? 0.0 : 100.0 * tessOn / double(tess->second.size()), tessOneToOne,
            100.0 * tessOneToOne / lines, Verdict(met));
    }
    std::printf(
        "goal: own/truth <= %.0f, on truth >= %.0f%%, one to one >= before, small lines one to "
        "one >= %.0f%%, time/tess(1) <= %.0f; beside the marks of an edge off <= %d\n",
        MAX_FOUND_PER_TRUTH, 100.0 * MIN_ON_TRUTH, 100.0 * MIN_SMALL_SHARE, MAX_TIME_PER_ENGINE,
        MAX_EDGE_LINES);
}

// The pictured pages: the time follows the text, not the pictures. Printed pages beside a large
// picture and every real page of the corpus binarised by Otsu's and by Sauvola's method, each as
// one region around the whole page, with fewer repetitions: before the mending the worst took
// tens of seconds a run.
constexpr int PICTURED_REPETITIONS = 3;

const std::vector<CBenchPage>& PicturedPages()
{
    static const std::vector<CBenchPage> pages = [] {
        std::vector<CBenchPage> made;
        unsigned seed = 31;
        for (PictureTextures::EPicture picture : PictureTextures::PICTURES)
            made.push_back(MakeBilevel(LinePages::RenderPictured(picture, ++seed),
                                       PICTURED_REPETITIONS, 0));
        for (bool sauvola : {false, true})
            for (CPage& page : LinePages::ReadCorpusPages(sauvola))
                made.push_back(MakeBilevel(std::move(page), PICTURED_REPETITIONS, 0));
        return made;
    }();
    return pages;
}

// A digest of the line boxes, to tell at a glance whether two builds found the same lines.
unsigned LinesDigest(const std::vector<CBox>& lines)
{
    unsigned digest = 2166136261u;
    for (const CBox& b : lines)
        for (int v : {b.x1, b.y1, b.x2, b.y2})
            digest = (digest ^ unsigned(v)) * 16777619u;
    return digest;
}

// Per pictured case: the engine's lines and ours, the medians of both times, their ratio against
// the goal, whether both thread counts gave the same lines, and the digest of ours.
void PrintPicturedTable(const CRatioReporter& reporter, const std::vector<std::string>& cases)
{
    std::printf("\nPictured pages, one page-sized region each; times are medians in ms\n");
    std::printf("%-58s %9s %7s %10s %10s %12s %5s %9s %8s\n", "case", "tesseract", "own(1)",
                "own(1) ms", "tess ms", "time/tess(1)", "1 = 3", "digest", "goal");
    for (const std::string& name : cases) {
        const auto own1 = g_Lines.find(name + "/1");
        const auto own3 = g_Lines.find(name + "/3");
        const auto tess = g_Lines.find(name + "/tesseract");
        if (own1 == g_Lines.end() || tess == g_Lines.end())
            continue;
        const double t1 = reporter.Counter(name + "/threads/manual_time", "1");
        const double tt = reporter.Time(name + "/tesseract/real_time");
        const double ratio = tt > 0 ? t1 / tt : 0.0;
        const bool same = own3 != g_Lines.end() && SameLines(own1->second, own3->second);
        std::printf("%-58s %9d %7d %10.0f %10.0f %12.2f %5s %08x %8s\n", name.c_str(),
                    int(tess->second.size()), int(own1->second.size()), t1, tt, ratio,
                    same ? "yes" : "NO", LinesDigest(own1->second),
                    Verdict(ratio <= MAX_TIME_PER_ENGINE));
    }
    std::printf("goal: time/tess(1) <= %.0f\n", MAX_TIME_PER_ENGINE);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tesseract's analysis on one thread, like the segmenter's 1-thread runs, and without idle
    // threads of its own spinning beside the segmenter's.
    qputenv("OMP_THREAD_LIMIT", "1");
    QGuiApplication application(argc, argv);
    InitializeFairRun(argc, argv);

    std::vector<std::string> cases;
    const auto timed = [](benchmark::internal::Benchmark* b) {
        // Two iterations a repetition at least: the second reuses what the first left.
        return b->Unit(benchmark::kMillisecond)->Iterations(2);
    };
    for (const CBenchPage& page : Pages()) {
        for (bool perColumn : {false, true}) {
            if (perColumn && IsWholePage(page.page))
                continue;
            const std::string name = CaseName(page.page, perColumn);
            cases.push_back(name);
            timed(benchmark::RegisterBenchmark((name + "/threads").c_str(), Segmenter, &page,
                                               perColumn))
                ->UseManualTime()
                ->Repetitions(page.repetitions);
            timed(benchmark::RegisterBenchmark((name + "/tesseract").c_str(), Tesseract, &page,
                                               perColumn))
                ->UseRealTime();
        }
    }
    std::vector<std::string> pictured;
    for (const CBenchPage& page : PicturedPages()) {
        const std::string name = CaseName(page.page, false);
        pictured.push_back(name);
        timed(benchmark::RegisterBenchmark((name + "/threads").c_str(), Segmenter, &page, false))
            ->UseManualTime()
            ->Repetitions(page.repetitions);
        timed(benchmark::RegisterBenchmark((name + "/tesseract").c_str(), Tesseract, &page, false))
            ->UseRealTime();
    }
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFairness();
    PrintEngineTable(reporter, cases);
    PrintTruthTable(reporter, cases);
    PrintPicturedTable(reporter, pictured);
    benchmark::Shutdown();
    return 0;
}
