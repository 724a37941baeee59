// The hybrid text-line segmenter against Tesseract's layout analysis down to text lines, on the
// same pixels in the same run. Two pages are rendered here at 300 dpi with a serif font: a
// two-column page and a dense one-column page. Each is segmented as one region drawn around all
// its text (the segmenter run on that region alone, as the line tool does) and as one region per
// column (the segmenter run on the whole layout), each with at most 1 and at most 3 threads and
// started on a thread of its own as the document starts it;
// Tesseract analyses the same rectangles, on one thread. Every case is run once untimed and then
// repeated (5 times unless LINE_BENCH_REPETITIONS says otherwise) and timed by its median.
//
// The table at the end gives per case the printed lines, the lines each found, the lines found
// by both (boxes with intersection over union >= 0.5, each line matched once), the time ratio to
// Tesseract, the ratio of 3 threads to 1, and whether both thread counts gave the same lines.

#include "analysis/HybridTextLineSegmenter.h"
#include "analysis/Segmenter.h"
#include "geometry/RegionPointList.h"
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
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Ostrel;

namespace {

constexpr int PAGE_WIDTH = 2550;
constexpr int PAGE_HEIGHT = 3300;
constexpr int MARGIN = 150;

struct CBox
{
    int x1;
    int y1;
    int x2;
    int y2;
};

struct CPage
{
    std::string name;
    cv::Mat pixels; // 8 bits, 0 black, 255 white
    std::vector<CBox> columns;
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

const std::vector<CPage>& Pages()
{
    static const std::vector<CPage> pages = {
        Render("two-column", CLayoutSpec{2, 38, 46, 100, 0}, 11),
        Render("dense one-column", CLayoutSpec{1, 34, 38, 0, 0}, 12),
    };
    return pages;
}

// The regions of a case: one around all text of the page, or one per column, 30 pixels clear of
// the ink.
std::vector<CBox> Regions(const CPage& page, bool perColumn)
{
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

// The line boxes of each case and thread count, from the last repetition.
std::map<std::string, std::vector<CBox>> g_Lines;

std::string CaseName(const CPage& page, bool perColumn)
{
    return page.name + (perColumn ? ", one region per column" : ", one page-sized region");
}

// One run of the segmenter on the regions of a case; the line boxes it made. Only the run itself
// is timed when a state is given.
std::vector<CBox> SegmentOnce(const CPage& page, bool perColumn, int threads,
                              benchmark::State* state)
{
    CSegmenter::IS_DEBUG = false;
    SmartPtr<COpenCvBiLevelImage> image(static_cast<COpenCvBiLevelImage*>(
        COpenCvImage::CreateFromMat(COpenCvImage::KIND_BILEVEL, page.pixels.clone(), false)));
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
    if (state != nullptr)
        state->ResumeTiming();
    CHybridTextLineSegmenter segmenter;
    segmenter.SetParamMaxThreads(threads);
    segmenter.SetDocumentLayout(layout);
    segmenter.SetImage(image);
    // The line tool runs on the one region it was used on; the page's run on all regions.
    if (!perColumn)
        segmenter.SetRegionToProcess(regions.front());
    // On a thread of its own, as the document runs every algorithm.
    std::thread([&segmenter] { segmenter.Run(); }).join();
    if (state != nullptr)
        state->PauseTiming();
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

void Segmenter(benchmark::State& state, const CPage* page, bool perColumn, int threads)
{
    const std::string key = CaseName(*page, perColumn) + "/" + std::to_string(threads);
    // One untimed run first: the first runs on a fresh thread pay for its memory.
    static std::set<std::string> warmed;
    if (warmed.insert(key).second)
        SegmentOnce(*page, perColumn, threads, nullptr);
    std::vector<CBox> lines;
    for (auto _ : state) {
        state.PauseTiming();
        lines = SegmentOnce(*page, perColumn, threads, &state);
        state.ResumeTiming();
    }
    g_Lines[key] = lines;
}

void Tesseract(benchmark::State& state, const CPage* page, bool perColumn)
{
    tesseract::TessBaseAPI api;
    api.InitForAnalysePage();
    api.SetPageSegMode(tesseract::PSM_AUTO);
    std::vector<CBox> lines;
    for (auto _ : state) {
        lines.clear();
        api.SetImage(page->pixels.data, page->pixels.cols, page->pixels.rows, 1,
                     int(page->pixels.step));
        for (const CBox& b : Regions(*page, perColumn)) {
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

// The console reporter, keeping every repetition's real time by run name.
class CMedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    // The median time of the runs of that name; 0 without runs.
    double Median(const std::string& name) const
    {
        const auto found = times.find(name);
        if (found == times.end() || found->second.empty())
            return 0.0;
        std::vector<double> t = found->second;
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        return n % 2 == 1 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2.0;
    }

private:
    std::map<std::string, std::vector<double>> times;
};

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
    const char* repetitionsText = std::getenv("LINE_BENCH_REPETITIONS");
    const int repetitions =
        repetitionsText != nullptr ? std::max(1, std::atoi(repetitionsText)) : 5;

    std::vector<std::string> cases;
    for (const CPage& page : Pages()) {
        for (bool perColumn : {false, true}) {
            const std::string name = CaseName(page, perColumn);
            cases.push_back(name);
            for (int threads : {1, 3})
                benchmark::RegisterBenchmark((name + "/" + std::to_string(threads)).c_str(),
                                             Segmenter, &page, perColumn, threads)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(1)
                    ->Repetitions(repetitions);
            benchmark::RegisterBenchmark((name + "/tesseract").c_str(), Tesseract, &page, perColumn)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(repetitions);
        }
    }
    benchmark::Initialize(&argc, argv);
    CMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nMedians of %d runs; matched: lines found by both (IoU >= 0.5)\n", repetitions);
    std::printf("%-46s %7s %9s %7s %7s %7s %11s %11s %9s %9s\n", "case", "printed", "tesseract",
                "own(1)", "matched", "share", "own/tess(1)", "own/tess(3)", "3 / 1", "1 = 3");
    for (const std::string& name : cases) {
        const auto own1 = g_Lines.find(name + "/1");
        const auto own3 = g_Lines.find(name + "/3");
        const auto tess = g_Lines.find(name + "/tesseract");
        if (own1 == g_Lines.end() || tess == g_Lines.end())
            continue;
        int printed = 0;
        for (const CPage& page : Pages())
            if (name.rfind(page.name + ",", 0) == 0)
                printed = page.printedLines;
        const int matched = Matched(own1->second, tess->second);
        const double t1 = reporter.Median(name + "/1");
        const double t3 = reporter.Median(name + "/3");
        const double tt = reporter.Median(name + "/tesseract");
        const bool same = own3 != g_Lines.end() && SameLines(own1->second, own3->second);
        std::printf("%-46s %7d %9d %7d %7d %6.1f%% %11.2f %11.2f %9.3f %9s\n", name.c_str(),
                    printed, int(tess->second.size()), int(own1->second.size()), matched,
                    tess->second.empty() ? 0.0 : 100.0 * matched / double(tess->second.size()),
                    tt > 0 ? t1 / tt : 0.0, tt > 0 ? t3 / tt : 0.0, t1 > 0 ? t3 / t1 : 0.0,
                    own3 == g_Lines.end() ? "-" : (same ? "yes" : "NO"));
    }
    benchmark::Shutdown();
    return 0;
}
