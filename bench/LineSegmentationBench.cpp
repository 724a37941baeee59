// The hybrid text-line segmenter against Tesseract's layout analysis down to text lines, on the
// same bi-level pixels in the same run. Two pages are rendered here at 300 dpi with a serif font:
// a two-column page and a dense one-column page. Each is segmented as one region drawn around all
// its text (the segmenter run on that region alone, as the line tool does) and as one region per
// column (the segmenter run on the whole layout). A real scan, feyn.tif of the shared corpus, is
// segmented as one region around the whole page; it is read where it lies (bench/Corpus.h) and
// skipped with a note when it is not there. The segmenter runs with at most 1 and at most 3
// threads, started on a thread of its own as the document starts it; Tesseract analyses the same
// rectangles on one thread.
//
// Both sides get the page as bi-level pixels made before timing (Tesseract a 1-bit image, so
// that its thresholding is a copy), the same warm-up and at least 2 iterations a repetition under
// the harness's fair conditions; the ratios are of the medians. The two thread counts of a case
// run in one benchmark, one after the other in every iteration and in turn first (1, 3, 3, 1,
// ...), so that the machine's load at any moment weighs on both alike: run as benchmarks of their
// own, a repetition of each fell minutes apart, and 3 / 1 of a single region, the same work on
// either count, swung between 0.82 and 1.21. Runs of the same work still differ by up to a fifth
// from one to the next on the shared machine, and at times by half (processor time with wall
// time, so no waiting), so the pairs take 21 repetitions.
//
// The table at the end gives per case the printed lines, the lines each found, the lines found
// by both (boxes with intersection over union >= 0.5, each line matched once), the time ratio to
// Tesseract, the ratio of 3 threads to 1, and whether both thread counts gave the same lines.

#include "analysis/HybridTextLineSegmenter.h"
#include "analysis/Segmenter.h"
#include "bench/Corpus.h"
#include "bench/FairRun.h"
#include "bench/RatioReporter.h"
#include "foundation/UniString.h"
#include "geometry/RegionPointList.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Ostrel;

namespace {

constexpr int PAGE_WIDTH = 2550;
constexpr int PAGE_HEIGHT = 3300;
constexpr int MARGIN = 150;
constexpr const char* REAL_PAGE = "feyn.tif";
// The segmenter's thread counts, compared with each other.
constexpr int THREADS[2] = {1, 3};
constexpr int PAIR_REPETITIONS = 21;

struct CBox
{
    int x1;
    int y1;
    int x2;
    int y2;
};

struct CPixDeleter
{
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};

struct CPage
{
    std::string name;
    cv::Mat pixels; // 8 bits, 0 black, 255 white
    // The same pixels as our segmenter and as Tesseract take them.
    SmartPtr<COpenCvBiLevelImage> image;
    std::unique_ptr<Pix, CPixDeleter> pix;
    // The text columns of a rendered page; none for the real page.
    std::vector<CBox> columns;
    // 0 when not known (the real page).
    int printedLines = 0;
};

struct CLayoutSpec
{
    int columns;
    int pixelSize;
    int pitch;
    int gap;
    // How far each column's first baseline lies below the one before: baselines that do not
    // line up across the gap.
    int offset;
};

// Justified paragraphs of pseudo prose in the columns; a paragraph's last line is short and the
// next one indented.
CPage Render(const std::string& name, const CLayoutSpec& spec, unsigned seed)
{
    static const char* const vocabulary[] = {
        "the",      "of",      "and",     "to",       "in",      "harbour",  "merchant",
        "voyage",   "island",  "letters", "winter",   "council", "printed",  "between",
        "northern", "river",   "ledger",  "quietly",  "measure", "company",  "written",
        "account",  "several", "gardens", "almanac",  "bridge",  "weather",  "journey",
        "market",   "against", "history", "ordinary", "evening", "surveyor", "a",
        "was",      "which",   "with",    "for",      "from",    "their",    "that"};
    static const int fontId = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
    CPage page;
    page.name = name;
    QImage image(PAGE_WIDTH, PAGE_HEIGHT, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QFont font(QFontDatabase::applicationFontFamilies(fontId).value(0));
    font.setPixelSize(spec.pixelSize);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, int(std::size(vocabulary)) - 1);
    const int width = (PAGE_WIDTH - 2 * MARGIN - (spec.columns - 1) * spec.gap) / spec.columns;
    for (int column = 0; column < spec.columns; ++column) {
        const int left = MARGIN + column * (width + spec.gap);
        CBox box{left, PAGE_HEIGHT, left, 0};
        int inParagraph = 0;
        for (int baseline = MARGIN + spec.pixelSize + column * spec.offset;
             baseline < PAGE_HEIGHT - MARGIN; baseline += spec.pitch) {
            const int indent = inParagraph == 0 ? 3 * spec.pixelSize : 0;
            const bool last = inParagraph == 8;
            const int room = (last ? width / 2 : width) - indent;
            QStringList words;
            for (;;) {
                const QString word = QString::fromLatin1(vocabulary[pick(random)]);
                if (metrics.horizontalAdvance((words + QStringList{word}).join(u' ')) > room)
                    break;
                words << word;
            }
            const QString text = words.join(u' ');
            // Justified: the room left over widens the spaces, except on a paragraph's last line.
            const int spare = last || words.size() < 2 ? 0 : room - metrics.horizontalAdvance(text);
            int x = left + indent;
            for (int i = 0; i < words.size(); ++i) {
                painter.drawText(x, baseline, words[i]);
                x += metrics.horizontalAdvance(words[i] + u' ')
                     + (i + 1 < words.size() ? spare / int(words.size() - 1) : 0);
            }
            QRect ink = metrics.boundingRect(text).translated(left + indent, baseline);
            ink.setRight(ink.right() + spare);
            box.x1 = std::min(box.x1, ink.left());
            box.y1 = std::min(box.y1, ink.top());
            box.x2 = std::max(box.x2, ink.right());
            box.y2 = std::max(box.y2, ink.bottom());
            ++page.printedLines;
            inParagraph = last ? 0 : inParagraph + 1;
        }
        page.columns.push_back(box);
    }
    painter.end();
    page.pixels = cv::Mat(PAGE_HEIGHT, PAGE_WIDTH, CV_8UC1);
    for (int y = 0; y < PAGE_HEIGHT; ++y) {
        const uchar* source = image.constScanLine(y);
        uchar* target = page.pixels.ptr<uchar>(y);
        for (int x = 0; x < PAGE_WIDTH; ++x)
            target[x] = source[x] < 128 ? 0 : 255;
    }
    return page;
}

// The bi-level forms of the page's pixels.
void MakeBilevel(CPage& page)
{
    page.image = SmartPtr<COpenCvBiLevelImage>(static_cast<COpenCvBiLevelImage*>(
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
    page.pix.reset(pix);
}

// The real page, read where it lies; false with a note when it cannot be read.
bool ReadRealPage(CPage& page)
{
    const std::string path = CorpusFile(REAL_PAGE);
    if (path.empty()) {
        std::printf("%s\n", MissingCorpusFileNote(REAL_PAGE).c_str());
        return false;
    }
    std::string reason;
    std::unique_ptr<COpenCvImage> image(LoadOpenCvImage(CUniString(path), 1, &reason));
    if (image == nullptr || image->GetMat().type() != CV_8UC1) {
        std::printf("Note: %s could not be read as a bi-level page (%s); it is skipped.\n",
                    path.c_str(), reason.c_str());
        return false;
    }
    page.name = REAL_PAGE;
    page.pixels = image->GetMat().clone();
    return true;
}

const std::vector<CPage>& Pages()
{
    static const std::vector<CPage> pages = [] {
        std::vector<CPage> made;
        made.push_back(Render("two-column", CLayoutSpec{2, 38, 46, 100, 0}, 11));
        made.push_back(Render("dense one-column", CLayoutSpec{1, 34, 38, 0, 0}, 12));
        CPage real;
        if (ReadRealPage(real))
            made.push_back(std::move(real));
        for (CPage& page : made)
            MakeBilevel(page);
        return made;
    }();
    return pages;
}

bool IsReal(const CPage& page)
{
    return page.columns.empty();
}

// The regions of a case: one around all text of the page, or one per column, 30 pixels clear of
// the ink; for the real page one around the whole page.
std::vector<CBox> Regions(const CPage& page, bool perColumn)
{
    if (IsReal(page))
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

double IntersectionOverUnion(const CBox& a, const CBox& b)
{
    const double w = std::min(a.x2, b.x2) - std::max(a.x1, b.x1) + 1;
    const double h = std::min(a.y2, b.y2) - std::max(a.y1, b.y1) + 1;
    if (w <= 0 || h <= 0)
        return 0.0;
    const auto area = [](const CBox& c) { return double(c.x2 - c.x1 + 1) * (c.y2 - c.y1 + 1); };
    return w * h / (area(a) + area(b) - w * h);
}

// Lines of one list matched one to one with lines of the other at IoU >= 0.5, best first.
int Matched(const std::vector<CBox>& ours, const std::vector<CBox>& theirs)
{
    std::vector<bool> taken(ours.size(), false);
    int matched = 0;
    for (const CBox& t : theirs) {
        double best = 0.5;
        int winner = -1;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const double iou = IntersectionOverUnion(ours[i], t);
            if (!taken[i] && iou >= best) {
                best = iou;
                winner = int(i);
            }
        }
        if (winner >= 0) {
            taken[std::size_t(winner)] = true;
            ++matched;
        }
    }
    return matched;
}

// The line boxes of each case and thread count, from the last iteration.
std::map<std::string, std::vector<CBox>> g_Lines;

std::string CaseName(const CPage& page, bool perColumn)
{
    return page.name + (perColumn ? ", one region per column" : ", one page-sized region");
}

// One run of the segmenter on the regions of a case: the line boxes it made, and the time of the
// run itself in milliseconds (the layout is made and read untimed).
std::vector<CBox> SegmentOnce(const CPage& page, bool perColumn, int threads, double& milliseconds)
{
    CSegmenter::IS_DEBUG = false;
    SmartPtr<CDocumentLayout> layout(new CDocumentLayout());
    std::vector<CLayoutRegion*> regions;
    int number = 0;
    for (const CBox& b : Regions(page, perColumn)) {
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
void Segmenter(benchmark::State& state, const CPage* page, bool perColumn)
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
        g_Lines[CaseName(*page, perColumn) + "/" + threads] = lines[side];
    }
}

void Tesseract(benchmark::State& state, const CPage* page, bool perColumn)
{
    tesseract::TessBaseAPI api;
    api.InitForAnalysePage();
    api.SetPageSegMode(tesseract::PSM_AUTO);
    // The 1-bit page: its thresholding in the analysis is a copy of the rectangle.
    api.SetImage(page->pix.get());
    const std::vector<CBox> regions = Regions(*page, perColumn);
    std::vector<CBox> lines;
    for (auto _ : state) {
        lines.clear();
        for (const CBox& b : regions) {
            // A new rectangle drops the analysis before, so every iteration analyses anew.
            api.SetRectangle(b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1);
            std::unique_ptr<tesseract::PageIterator> iterator(api.AnalyseLayout());
            if (!iterator)
                continue;
            do {
                CBox line{};
                if (iterator->BoundingBox(tesseract::RIL_TEXTLINE, &line.x1, &line.y1, &line.x2,
                                          &line.y2)) {
                    // Tesseract's boxes end one past the last pixel.
                    --line.x2;
                    --line.y2;
                    lines.push_back(line);
                }
            } while (iterator->Next(tesseract::RIL_TEXTLINE));
        }
    }
    g_Lines[CaseName(*page, perColumn) + "/tesseract"] = lines;
}

bool SameLines(const std::vector<CBox>& a, const std::vector<CBox>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CBox& x, const CBox& y) {
        return x.x1 == y.x1 && x.y1 == y.y1 && x.x2 == y.x2 && x.y2 == y.y2;
    });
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
    for (const CPage& page : Pages()) {
        for (bool perColumn : {false, true}) {
            if (perColumn && IsReal(page))
                continue;
            const std::string name = CaseName(page, perColumn);
            cases.push_back(name);
            timed(benchmark::RegisterBenchmark((name + "/threads").c_str(), Segmenter, &page,
                                               perColumn))
                ->UseManualTime()
                ->Repetitions(PAIR_REPETITIONS);
            timed(benchmark::RegisterBenchmark((name + "/tesseract").c_str(), Tesseract, &page,
                                               perColumn))
                ->UseRealTime();
        }
    }
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFairness();

    std::printf("\nMedians; matched: lines found by both (IoU >= 0.5), share of Tesseract's\n");
    std::printf("%-46s %7s %9s %7s %7s %7s %11s %11s %9s %9s\n", "case", "printed", "tesseract",
                "own(1)", "matched", "share", "own/tess(1)", "own/tess(3)", "3 / 1", "1 = 3");
    for (const std::string& name : cases) {
        const auto own1 = g_Lines.find(name + "/1");
        const auto own3 = g_Lines.find(name + "/3");
        const auto tess = g_Lines.find(name + "/tesseract");
        if (own1 == g_Lines.end() || tess == g_Lines.end())
            continue;
        std::string printed = "-";
        for (const CPage& page : Pages())
            if (name.rfind(page.name + ",", 0) == 0 && page.printedLines > 0)
                printed = std::to_string(page.printedLines);
        const int matched = Matched(own1->second, tess->second);
        const double t1 = reporter.Counter(name + "/threads/manual_time", "1");
        const double t3 = reporter.Counter(name + "/threads/manual_time", "3");
        const double tt = reporter.Time(name + "/tesseract/real_time");
        const bool same = own3 != g_Lines.end() && SameLines(own1->second, own3->second);
        std::printf("%-46s %7s %9d %7d %7d %6.1f%% %11.2f %11.2f %9.3f %9s\n", name.c_str(),
                    printed.c_str(), int(tess->second.size()), int(own1->second.size()), matched,
                    tess->second.empty() ? 0.0 : 100.0 * matched / double(tess->second.size()),
                    tt > 0 ? t1 / tt : 0.0, tt > 0 ? t3 / tt : 0.0, t1 > 0 ? t3 / t1 : 0.0,
                    own3 == g_Lines.end() ? "-" : (same ? "yes" : "NO"));
    }
    benchmark::Shutdown();
    return 0;
}
