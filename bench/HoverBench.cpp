// The hover tests of one mouse move on a 300 dpi A4 page with 20,000 glyph outlines: the object
// under the mouse at each of the four object levels and a hovered parent (the text region), found
// through the view's spatial index, against a walk of every outline of each level; and the edit
// tool's point and edge hit tests of one move at the glyph level.

#include "bench/EditorPage.h"
#include "bench/FairRun.h"
#include "bench/RatioReporter.h"

#include "document/QuilloraDoc.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "view/EditTool.h"
#include "view/ViewMouseHandler.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <vector>

namespace {

CDocumentView* g_View = nullptr;
std::vector<QPoint> g_Points;

// The five look-ups of one move: the object at each level and the parent region.
template <typename Find>
void Move(QPoint point, Find&& find)
{
    for (int level = CRegion::TYPE_LAYOUT_REGION; level <= CRegion::TYPE_GLYPH; ++level)
        benchmark::DoNotOptimize(find(level, point));
    benchmark::DoNotOptimize(find(CRegion::TYPE_LAYOUT_REGION, point));
}

void BM_Hover_Index(benchmark::State& state)
{
    CViewMouseHandler& handler = g_View->GetMouseHandler();
    std::size_t i = 0;
    for (auto _ : state)
        Move(g_Points[i++ % g_Points.size()], [&](int level, QPoint point) {
            return handler.FindObjectOfPoint(level, point, nullptr);
        });
}

void BM_Hover_Scan(benchmark::State& state)
{
    CDocumentLayout* layout = g_View->GetDocument()->GetDocumentLayout();
    std::size_t i = 0;
    for (auto _ : state)
        Move(g_Points[i++ % g_Points.size()], [&](int level, QPoint point) {
            return CViewMouseHandler::ScanObjectOfPoint(layout, level, point, nullptr);
        });
}

// The edit tool at the glyph level: the point under the cursor, else the edge to insert on.
void BM_EditTool_HitTests(benchmark::State& state)
{
    g_View->SetDisplayMode(CDisplayMode::GLYPHS);
    CViewMouseHandler& handler = g_View->GetMouseHandler();
    std::size_t i = 0;
    for (auto _ : state) {
        const QPoint point = g_Points[i++ % g_Points.size()];
        benchmark::DoNotOptimize(CEditTool::FindPointAt(handler, point));
        benchmark::DoNotOptimize(CEditTool::FindInsertionPointAt(handler, point));
    }
}

BENCHMARK(BM_Hover_Index)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Hover_Scan)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EditTool_HitTests)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InitializeFairRun(argc, argv);
    QTemporaryDir folder;
    const int width = 2480;
    const int height = 3508;
    WritePage(folder.path(), width, height, 100, 20, 10);
    Editor editor;
    QImage frameImage(1920, 1080, QImage::Format_RGB32);
    g_View = editor.Open(folder.path(), frameImage);
    if (!g_View) {
        std::fprintf(stderr, "the page did not open\n");
        return 1;
    }
    std::mt19937 random(29);
    std::uniform_int_distribution<int> x(0, width - 1);
    std::uniform_int_distribution<int> y(0, height - 1);
    for (int i = 0; i < 4096; ++i)
        g_Points.emplace_back(x(random), y(random));
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFairness();
    const double index = reporter.Time("BM_Hover_Index/real_time");
    const double scan = reporter.Time("BM_Hover_Scan/real_time");
    std::printf("hover tests of one move: index %.1f us, scan of every outline %.1f us; "
                "scan / index %.1f (target: index <= 1000 us)\n",
                index, scan, scan / index);
    std::printf("edit tool point and edge hit tests of one move at the glyph level: %.1f us "
                "(target: <= 1000 us)\n",
                reporter.Time("BM_EditTool_HitTests/real_time"));
    g_View = nullptr;
    return 0;
}
