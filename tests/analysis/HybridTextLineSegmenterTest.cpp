// The hybrid text-line segmenter: its parameters and parameter files, the run over the regions
// of a layout, and the lines it finds on printed pages.

#include "analysis/HybridTextLineSegmenter.h"
#include "analysis/HybridTextLineSegmenterWorker.h"
#include "analysis/RenderedPage.h"
#include "bench/LineScores.h"
#include "bench/PictureTextures.h"
#include "bench/SmallTextPages.h"
#include "foundation/ParameterMap.h"
#include "layout/DocumentChangeListener.h"
#include "support/DiagnosticsCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <memory>
#include <thread>

namespace Ostrel {
namespace {

using TestPage::Box;
using TestPage::BoxOf;
using TestPage::Contains;
using TestPage::CRenderedPage;
using TestPage::ToString;

CTextRegionInfo* Text(CLayoutRegion* region)
{
    return TextRegionInfoOf(region);
}

double Value(CParameterMap* map, int i)
{
    CParameter* p = map->Get(i);
    if (auto* d = dynamic_cast<CDoubleParameter*>(p))
        return d->GetValue();
    return dynamic_cast<CIntParameter*>(p)->GetValue();
}

// Every field of the segmenter in map order.
std::vector<double> Fields(const CHybridTextLineSegmenter& s)
{
    return {s.GetParamImmediateMergeThreshold(),
            s.GetParamMinMergeThreshold(),
            s.GetParamXDistanceScoreCoeff(),
            s.GetParamUndersegmentationCoeff(),
            s.GetParamSplitComponentCoeff(),
            s.GetParamProjectionWidthCoeff(),
            s.GetParamProjectionWhitespaceCoeff(),
            s.GetParamProjectionTextCoeff(),
            s.GetParamProjectionMinWhitespaceHeightCoeff(),
            double(s.GetParamSplitIterations()),
            double(s.GetParamMinComponentCountForSplit()),
            s.GetParamSmallComponentAreaThreshold(),
            s.GetParamDotHeightCoeff(),
            s.GetParamMaxDotDistCoeff(),
            s.GetParamDotLineHeightDiffCoeff(),
            s.GetParamCommaMinMergeThresholdFact(),
            s.GetParamLineSegmentXDistInfluence(),
            double(s.GetParamMaxThreads())};
}

const std::vector<double> DEFAULTS = {0.4, 0.35, 2.5, 0.5, 1.7, 9.0, 0.4,  0.7,  0.2,
                                      2,   5,    7.0, 0.6, 0.9, 0.7, 0.75, 0.75, 3};

class HybridTextLineSegmenterTest : public ::testing::Test
{
protected:
    HybridTextLineSegmenterTest() { CSegmenter::IS_DEBUG = false; }
    ~HybridTextLineSegmenterTest() override { CSegmenter::IS_DEBUG = true; }
};

TEST_F(HybridTextLineSegmenterTest, ParameterMapListsTheBuiltInDefaults)
{
    CHybridTextLineSegmenter segmenter;
    EXPECT_EQ(Fields(segmenter), DEFAULTS);
    segmenter.SetParamDotHeightCoeff(0.9);
    CParameterMap* map = segmenter.GetParameterMap();
    ASSERT_EQ(map->GetSize(), 18);
    EXPECT_EQ(map, segmenter.GetParameterMap());
    const char* names[] = {"ImmediateMergeThreshold",
                           "MinMergeThreshold",
                           "XDistanceScoreCoeff",
                           "UndersegmentationCoeff",
                           "SplitComponentCoeff",
                           "ProjectionWidthCoeff",
                           "ProjectionWhitespaceCoeff",
                           "ProjectionTextCoeff",
                           "ProjectionMinWhitespaceHeightCoeff",
                           "SplitIterations",
                           "MinComponentCountForSplit",
                           "SmallComponentAreaThreshold",
                           "DotHeightCoeff",
                           "MaxDotDistCoeff",
                           "DotLineHeightDiffCoeff",
                           "CommaMinMergeThresholdFact",
                           "LineSegmentXDistInfluence",
                           "MaxThreads"};
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(map->Get(i)->GetName(), CUniString(names[i]));
        EXPECT_EQ(Value(map, i), DEFAULTS[std::size_t(i)]) << names[i];
        EXPECT_EQ(map->Get(i)->GetId(), 0);
    }
    EXPECT_EQ(map->Get(9)->GetType(), CParameter::TYPE_INT);
    EXPECT_EQ(map->Get(0)->GetType(), CParameter::TYPE_DOUBLE);
}

TEST_F(HybridTextLineSegmenterTest, AMapChangesOnlyTheFieldsItNamesExactly)
{
    CHybridTextLineSegmenter segmenter;
    auto* map = new CParameterMap();
    map->Add(new CIntParameter("SplitIterations", "", 7));
    map->Add(new CDoubleParameter("dotheightcoeff", "", 0.1));
    map->Add(new CDoubleParameter("Unknown", "", 0.1));
    segmenter.SetParameterMap(map);
    std::vector<double> expected = DEFAULTS;
    expected[9] = 7;
    EXPECT_EQ(Fields(segmenter), expected);
    EXPECT_EQ(segmenter.GetParameterMap(), map);
}

TEST_F(HybridTextLineSegmenterTest, MaximumThreadsInEffect)
{
    const int processors = std::max(1, int(std::thread::hardware_concurrency()));
    CHybridTextLineSegmenter segmenter;
    EXPECT_EQ(segmenter.GetMaxThreads(), 3);
    for (int value : {0, -2}) {
        segmenter.SetParamMaxThreads(value);
        EXPECT_EQ(segmenter.GetMaxThreads(), processors);
    }
    segmenter.SetParamMaxThreads(1);
    EXPECT_EQ(segmenter.GetMaxThreads(), 1);
    auto* map = new CParameterMap();
    map->Add(new CIntParameter("MaxThreads", "", 5));
    segmenter.SetParameterMap(map);
    EXPECT_EQ(segmenter.GetMaxThreads(), 5);
}

TEST_F(HybridTextLineSegmenterTest, ParameterFilesChangeOnlyTheNamedParameters)
{
    const CUniString shipped(OSTREL_PROGRAM_DIR "/data/parameters/linesegmenter/parameters.ini");
    CHybridTextLineSegmenter configured;
    CParameterMap* fromFile = configured.GetParameterMap()->Clone();
    fromFile->LoadFromIni(shipped, CUniString("main"));
    configured.SetParameterMap(fromFile);
    EXPECT_EQ(Fields(configured), DEFAULTS);
    for (int i = 0; i < fromFile->GetSize(); ++i)
        EXPECT_TRUE(fromFile->Get(i)->IsSet()) << i;

    TestSupport::TempFolder folder;
    const std::string file =
        folder.Write("parameters.ini", "[main]\r\nMinComponentCountForSplit=9\r\n"
                                       "MinMergeThreshold=0.5\r\n[other]\r\nMaxThreads=7\r\n");
    CHybridTextLineSegmenter segmenter;
    CParameterMap* map = segmenter.GetParameterMap()->Clone();
    map->LoadFromIni(CUniString(file), CUniString("main"));
    segmenter.SetParameterMap(map);
    std::vector<double> expected = DEFAULTS;
    expected[1] = 0.5;
    expected[10] = 9;
    EXPECT_EQ(Fields(segmenter), expected);
}

TEST_F(HybridTextLineSegmenterTest, ALayoutWithoutRegionsOnlyReachesProgressFive)
{
    CHybridTextLineSegmenter segmenter;
    segmenter.SetDocumentLayout(SmartPtr<CDocumentLayout>(new CDocumentLayout()));
    segmenter.Run();
    EXPECT_EQ(segmenter.GetProgress(), 5);
    EXPECT_TRUE(segmenter.IsSuccess());
}

TEST_F(HybridTextLineSegmenterTest, ARegionThatIsNotTextIsSkipped)
{
    CRenderedPage page(300, 100);
    page.Print("text", 10, 50);
    CLayoutRegion* image = page.AddRegion("i1", 0, 0, 299, 99, CLayoutRegion::TYPE_IMAGE);
    CHybridTextLineSegmenter segmenter;
    segmenter.SetDocumentLayout(page.layout);
    segmenter.SetImage(page.image);
    segmenter.SetRegionToProcess(image);
    CSegmenter::IS_DEBUG = true;
    TestSupport::DiagnosticsCapture printed;
    segmenter.Run();
    const std::string out = printed.Output();
    EXPECT_NE(out.find("Region 0 of 1 (id i1)\n  No text region\n"), std::string::npos) << out;
    EXPECT_EQ(segmenter.GetProgress(), 5);
}

// Three printed lines in one region, a line of two words and a line of one word in two others.
class PrintedPageTest : public HybridTextLineSegmenterTest
{
protected:
    void SetUp() override
    {
        first.push_back(page.Print("The quick brown fox", 30, 60));
        first.push_back(page.Print("jumps over the lazy", 30, 110));
        first.push_back(page.Print("dog, again and again.", 30, 160));
        regions.push_back(page.AddRegion("r1", 10, 10, 500, 190));
        second.push_back(page.Print("Second region", 560, 60));
        regions.push_back(page.AddRegion("r2", 540, 20, 900, 90));
        third.push_back(page.Print("Third", 560, 160));
        regions.push_back(page.AddRegion("r3", 540, 120, 900, 190));
    }

    // The line boxes of a region, top to bottom.
    std::vector<Box> LineBoxes(int region) const
    {
        std::vector<Box> boxes;
        CTextRegionInfo* info = Text(regions[std::size_t(region)]);
        for (int i = 0; i < info->GetTextLineCount(); ++i)
            boxes.push_back(BoxOf(info->GetTextLine(i)));
        std::sort(boxes.begin(), boxes.end(),
                  [](const Box& a, const Box& b) { return a.top < b.top; });
        return boxes;
    }

    void ExpectLines(int region, const std::vector<Box>& printed) const
    {
        const std::vector<Box> found = LineBoxes(region);
        ASSERT_EQ(found.size(), printed.size()) << "region " << region;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_TRUE(Contains(found[i], printed[i]))
                << ToString(found[i]) << " misses " << ToString(printed[i]);
            // A line reaches no further than a few pixels beyond its ink.
            EXPECT_TRUE(Contains(Box{printed[i].left - 3, printed[i].top - 3, printed[i].right + 3,
                                     printed[i].bottom + 3},
                                 found[i]))
                << ToString(found[i]) << " exceeds " << ToString(printed[i]);
        }
    }

    void Segment(int maxThreads, CRegion* only)
    {
        CHybridTextLineSegmenter segmenter;
        segmenter.SetParamMaxThreads(maxThreads);
        segmenter.SetDocumentLayout(page.layout);
        segmenter.SetImage(page.image);
        segmenter.SetRegionToProcess(only);
        segmenter.Run();
        EXPECT_TRUE(segmenter.IsSuccess());
        EXPECT_GT(segmenter.GetProgress(), 90);
    }

    CRenderedPage page{1000, 220};
    std::vector<CLayoutRegion*> regions;
    std::vector<Box> first;
    std::vector<Box> second;
    std::vector<Box> third;
};

TEST_F(PrintedPageTest, FindsThePrintedLinesOfOneRegion)
{
    Segment(3, regions[0]);
    ExpectLines(0, first);
    EXPECT_EQ(Text(regions[1])->GetTextLineCount(), 0);
}

// The outline points of every text line of the regions, region by region in line order.
std::vector<std::vector<std::pair<int, int>>> Outlines(const std::vector<CLayoutRegion*>& regions)
{
    std::vector<std::vector<std::pair<int, int>>> outlines;
    for (CLayoutRegion* region : regions) {
        for (int i = 0; i < Text(region)->GetTextLineCount(); ++i) {
            outlines.emplace_back();
            for (const CRegionPoint* p = Text(region)->GetTextLine(i)->GetCoords()->GetHeadPoint();
                 p != nullptr; p = p->GetNextPoint())
                outlines.back().emplace_back(p->x, p->y);
        }
    }
    return outlines;
}

TEST_F(PrintedPageTest, FindsTheSameLinesWithAndWithoutThreads)
{
    std::vector<std::vector<std::pair<int, int>>> alone;
    for (int maxThreads : {1, 2, 3, 4}) {
        for (CLayoutRegion* region : regions) {
            while (Text(region)->GetTextLineCount() > 0)
                Text(region)->DeleteTextLine(0, false);
        }
        Segment(maxThreads, nullptr);
        ExpectLines(0, first);
        ExpectLines(1, second);
        ExpectLines(2, third);
        if (maxThreads == 1)
            alone = Outlines(regions);
        else
            EXPECT_EQ(Outlines(regions), alone) << maxThreads << " threads";
    }
}

// Runs the segmenter on one region of a page.
void SegmentRegion(CRenderedPage& page, CLayoutRegion* region)
{
    CHybridTextLineSegmenter segmenter;
    segmenter.SetDocumentLayout(page.layout);
    segmenter.SetImage(page.image);
    segmenter.SetRegionToProcess(region);
    segmenter.Run();
}

TEST_F(HybridTextLineSegmenterTest, ADropCapitalIsOneLineWithAllItsComponents)
{
    for (bool dropCapital : {true, false}) {
        CRenderedPage page(300, 300);
        const Box letter = page.Print("W", 20, 150, 4.0, 8);
        const Box mark = page.Print("I", 20, 270, 4.0, 8);
        page.FillRect(250, 20, 250, 20);
        CLayoutRegion* region = page.AddRegion("d1", 5, 5, 295, 295);
        if (dropCapital)
            Text(region)->SetTextType(CUniString("drop-capital"));
        SegmentRegion(page, region);
        if (dropCapital) {
            ASSERT_EQ(Text(region)->GetTextLineCount(), 1);
            const Box line = BoxOf(Text(region)->GetTextLine(0));
            EXPECT_TRUE(Contains(line, letter));
            EXPECT_TRUE(Contains(line, mark));
            EXPECT_TRUE(Contains(line, Box{250, 20, 250, 20})) << ToString(line);
        } else {
            // As a paragraph the letter and the mark are lines of their own, the speck none.
            EXPECT_EQ(Text(region)->GetTextLineCount(), 2);
        }
    }
}

// The line boxes the segmenter finds in one region around the whole generated page.
std::vector<LinePages::CBox> SegmentWholePage(const LinePages::CPage& generated)
{
    CRenderedPage page(generated.pixels.cols, generated.pixels.rows);
    generated.pixels.copyTo(page.image->GetMat());
    CLayoutRegion* region =
        page.AddRegion("page", 0, 0, generated.pixels.cols - 1, generated.pixels.rows - 1);
    SegmentRegion(page, region);
    std::vector<LinePages::CBox> found;
    for (int i = 0; i < Text(region)->GetTextLineCount(); ++i) {
        const Box b = BoxOf(Text(region)->GetTextLine(i));
        found.push_back(LinePages::CBox{b.left, b.top, b.right, b.bottom});
    }
    return found;
}

TEST_F(HybridTextLineSegmenterTest, SmallTextBesideLargerTextIsFoundAndABlobBorderIsNot)
{
    // Pages at half the size of a 300 dpi page: entry numbers and a page number of two digits
    // beside cursive writing more than twice as tall, a footnote at 60 % of the text's height,
    // and a border of scattered blobs down the left side. Every small line is a line of its own,
    // and (nearly) every line found lies on a line of the truth.
    for (const LinePages::ESmallTextShape shape : LinePages::SMALL_TEXT_SHAPES) {
        const LinePages::CPage page = LinePages::RenderSmallText(shape, 0.5, 17);
        SCOPED_TRACE(page.name);
        ASSERT_EQ(page.smallLines.empty(), shape == LinePages::ESmallTextShape::BlobBorder);
        const std::vector<LinePages::CBox> found = SegmentWholePage(page);
        EXPECT_EQ(LinePages::Matched(found, page.smallLines), int(page.smallLines.size()));
        EXPECT_GE(LinePages::Matched(found, page.truth), int(0.9 * double(page.truth.size())));
        EXPECT_GE(LinePages::OnTruth(found, page.truth), int(found.size()) - 1)
            << found.size() << " lines";
    }
}

TEST_F(HybridTextLineSegmenterTest, SmallTextBesideTheMarksOfAnEdgeIsFoundAndTheMarksAreNot)
{
    // Pages at half the size of a 300 dpi page where small text meets the marks of a scan's edge:
    // entry numbers between a border of scattered blobs and script three times their height, a
    // page number near a dark corner, a footnote above a broken bottom edge, single digits beside
    // a dense border. The small lines are found one to one, and the marks make at most two lines.
    for (const LinePages::ESmallTextShape shape : LinePages::SMALL_TEXT_BY_EDGE_SHAPES) {
        const LinePages::CPage page = LinePages::RenderSmallText(shape, 0.5, 17);
        SCOPED_TRACE(page.name);
        ASSERT_FALSE(page.smallLines.empty());
        const std::vector<LinePages::CBox> found = SegmentWholePage(page);
        EXPECT_GE(LinePages::Matched(found, page.smallLines),
                  int(std::ceil(0.9 * double(page.smallLines.size()))));
        EXPECT_GE(LinePages::Matched(found, page.truth), int(0.9 * double(page.truth.size())));
        EXPECT_LE(int(found.size()) - LinePages::OnTruth(found, page.truth), 2)
            << found.size() << " lines";
    }
}

TEST_F(HybridTextLineSegmenterTest, EntryNumbersBetweenABlobBorderAndScriptAreFoundWhateverTheBlobs)
{
    // A register's page at half size: entry numbers a third of the script's height stand about
    // 200 pixels (at full size) right of a border of scattered blobs, large ones that make the
    // border dark or smaller ones that join into clumps; the blobs and the words differ with the
    // seed. Every number is a line of its own, and the border makes at most two lines.
    for (const LinePages::ESmallTextShape shape :
         {LinePages::ESmallTextShape::NumbersBesideLargeBlobs,
          LinePages::ESmallTextShape::NumbersBesideSmallerBlobs}) {
        for (const unsigned seed : {3u, 5u, 11u}) {
            const LinePages::CPage page = LinePages::RenderSmallText(shape, 0.5, seed);
            SCOPED_TRACE(page.name + ", seed " + std::to_string(seed));
            const std::vector<LinePages::CBox> found = SegmentWholePage(page);
            EXPECT_EQ(LinePages::Matched(found, page.smallLines), int(page.smallLines.size()));
            EXPECT_LE(int(found.size()) - LinePages::OnTruth(found, page.truth), 2)
                << found.size() << " lines";
        }
    }
}

TEST_F(HybridTextLineSegmenterTest, GritInTheMarginMakesNoLineHoweverMuchOfIt)
{
    // Far left of the text a short stroke with grit around it, specks longer than a stroke is
    // wide but lower than two, within the stroke's rows: more of them than a line of small type
    // holds letters.
    CRenderedPage page(1000, 400);
    std::vector<Box> printed;
    for (int row = 0; row < 3; ++row)
        printed.push_back(page.Print("written words here", 400, 100 + 100 * row, 2.0, 4));
    page.FillRect(60, 184, 64, 205);
    for (int i = 0; i < 8; ++i) {
        const int x = i % 2 == 0 ? 30 + 3 * i : 68 + 3 * i;
        page.FillRect(x, 184 + (i * 7) % 20, x + 7, 187 + (i * 7) % 20);
    }
    CLayoutRegion* region = page.AddRegion("r1", 0, 0, 999, 399);
    SegmentRegion(page, region);
    ASSERT_EQ(Text(region)->GetTextLineCount(), int(printed.size()));
    for (int i = 0; i < Text(region)->GetTextLineCount(); ++i)
        EXPECT_GE(BoxOf(Text(region)->GetTextLine(i)).left, 300);
}

TEST_F(HybridTextLineSegmenterTest, SpecksAndShortNoiseLinesBelongToNoLine)
{
    struct Case
    {
        int dots;
        int lines;
    };
    // Far from the text even five dots in a row make no line: specks cannot be text.
    for (const Case c : {Case{4, 1}, Case{5, 1}}) {
        CRenderedPage page(600, 300);
        const Box text = page.Print("Some words here", 20, 60);
        // A single speck 30 pixels above the text and a row of 2 x 2 dots far below it.
        page.FillRect(100, 10, 100, 10);
        for (int i = 0; i < c.dots; ++i)
            page.FillRect(100 + 6 * i, 200, 101 + 6 * i, 201);
        CLayoutRegion* region = page.AddRegion("r1", 5, 5, 595, 295);
        SegmentRegion(page, region);
        ASSERT_EQ(Text(region)->GetTextLineCount(), c.lines) << c.dots << " dots";
        std::vector<Box> lines;
        for (int i = 0; i < c.lines; ++i)
            lines.push_back(BoxOf(Text(region)->GetTextLine(i)));
        std::sort(lines.begin(), lines.end(),
                  [](const Box& a, const Box& b) { return a.top < b.top; });
        EXPECT_TRUE(Contains(lines[0], text));
        EXPECT_GT(lines[0].top, 10);
        if (c.lines == 2) {
            EXPECT_TRUE(Contains(lines[1], Box{100, 200, 101 + 6 * (c.dots - 1), 201}));
        }
    }
}

TEST_F(HybridTextLineSegmenterTest, ANoiseLineOfFiveComponentsOfTextSizeStaysALine)
{
    // Marks of 2 x 3 pixels are the text of this region: rows of them, and far from those a row
    // of four or five, a noise line (mean area below 7) with no close neighbour.
    for (const int marks : {4, 5}) {
        CRenderedPage page(400, 300);
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 20; ++i)
                page.FillRect(20 + 6 * i, 20 + 12 * row, 21 + 6 * i, 22 + 12 * row);
        for (int i = 0; i < marks; ++i)
            page.FillRect(250 + 6 * i, 250, 251 + 6 * i, 252);
        CLayoutRegion* region = page.AddRegion("r1", 5, 5, 395, 295);
        SegmentRegion(page, region);
        std::vector<Box> lines;
        for (int i = 0; i < Text(region)->GetTextLineCount(); ++i)
            lines.push_back(BoxOf(Text(region)->GetTextLine(i)));
        const bool kept = std::any_of(lines.begin(), lines.end(), [](const Box& b) {
            return Contains(b, Box{250, 250, 251, 252}) && b.top > 200;
        });
        EXPECT_EQ(kept, marks == 5) << marks << " marks";
        EXPECT_EQ(int(lines.size()), marks == 5 ? 4 : 3) << marks << " marks";
    }
}

TEST_F(HybridTextLineSegmenterTest, ALineJoinedByATallComponentIsSplit)
{
    CRenderedPage page(600, 200);
    const Box upper = page.Print("upper line of text", 60, 50);
    const Box lower = page.Print("lower line of text", 60, 100);
    // A bar at the left joins both lines into one cluster.
    page.FillRect(40, upper.top, 44, lower.bottom);
    CLayoutRegion* region = page.AddRegion("r1", 5, 5, 595, 195);
    CSegmenter::IS_DEBUG = true;
    TestSupport::DiagnosticsCapture printed;
    SegmentRegion(page, region);
    const std::string out = printed.Output();
    EXPECT_NE(out.find("Found undersegmented line\n"), std::string::npos) << out;
    ASSERT_EQ(Text(region)->GetTextLineCount(), 2);
    std::vector<Box> lines = {BoxOf(Text(region)->GetTextLine(0)),
                              BoxOf(Text(region)->GetTextLine(1))};
    if (lines[0].top > lines[1].top)
        std::swap(lines[0], lines[1]);
    EXPECT_TRUE(Contains(lines[0], upper)) << ToString(lines[0]);
    EXPECT_TRUE(Contains(lines[1], lower)) << ToString(lines[1]);
    EXPECT_LT(lines[0].bottom, lower.top);
}

TEST_F(HybridTextLineSegmenterTest, ADropCapitalFarTallerThanTheTextIsALineOfItsOwn)
{
    // A bold initial spanning the paragraph's first lines: taller than any component of a line,
    // it is kept as a line beside them and joins none of them.
    CRenderedPage page(800, 300);
    const Box letter = page.Print("W", 20, 240, 10.0, 16);
    std::vector<Box> printed;
    for (int row = 0; row < 6; ++row)
        printed.push_back(page.Print("lines beside it", letter.right + 25, 50 + 36 * row));
    CLayoutRegion* region = page.AddRegion("page", 0, 0, 799, 299);
    SegmentRegion(page, region);
    std::vector<Box> found;
    for (int i = 0; i < Text(region)->GetTextLineCount(); ++i)
        found.push_back(BoxOf(Text(region)->GetTextLine(i)));
    const auto alone = [&](const Box& ink) {
        return std::any_of(found.begin(), found.end(), [&](const Box& f) {
            return Contains(f, ink) && f.left > ink.left - 5 && f.right < ink.right + 5
                   && f.top > ink.top - 5 && f.bottom < ink.bottom + 5;
        });
    };
    EXPECT_TRUE(alone(letter)) << ToString(letter);
    for (const Box& line : printed)
        EXPECT_TRUE(alone(line)) << ToString(line);
}

TEST_F(HybridTextLineSegmenterTest, NewLinesInsideAnotherLineOfTheRegionAreRemoved)
{
    CRenderedPage page(600, 200);
    page.Print("one line", 60, 50);
    page.Print("two line", 60, 120);
    CLayoutRegion* region = page.AddRegion("r1", 5, 5, 595, 195);
    // Two lines with one outline around everything: neither is inside the other.
    PageBuilder::AddLine(region, "all", 10, 10, 590, 190);
    PageBuilder::AddLine(region, "twin", 10, 10, 590, 190);
    SegmentRegion(page, region);
    ASSERT_EQ(Text(region)->GetTextLineCount(), 2);
    EXPECT_EQ(Text(region)->GetTextLine(0)->GetId(), CUniString("all"));
    EXPECT_EQ(Text(region)->GetTextLine(1)->GetId(), CUniString("twin"));
}

// Tells, for every text line removed, whether another thread could take the segmenter's
// document lock meanwhile.
class CLockProbe : public CDocumentChangeListener
{
public:
    explicit CLockProbe(CHybridTextLineSegmenter& segmenter) : m_Segmenter(segmenter) {}
    ~CLockProbe() override
    {
        for (std::thread& t : m_Threads)
            t.join();
    }

    void DocumentRegionRemoved(CRegion* object) override
    {
        if (object->GetTypeId() != CRegion::TYPE_TEXT_LINE)
            return;
        auto taken = std::make_shared<std::atomic<bool>>(false);
        m_Threads.emplace_back([this, taken] {
            SmartPtr<CSingleLock> lock = m_Segmenter.LockDocument();
            *taken = true;
            m_Segmenter.ReleaseDocument(lock);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ++removals;
        if (*taken)
            ++unlocked;
    }
    void DocumentLayoutDeleted(CDocumentLayout*) override {}

    int removals = 0;
    int unlocked = 0;

private:
    CHybridTextLineSegmenter& m_Segmenter;
    std::vector<std::thread> m_Threads;
};

TEST_F(HybridTextLineSegmenterTest, WorkersDeleteLinesUnderTheDocumentLock)
{
    CRenderedPage page(600, 200);
    page.Print("one line", 60, 50);
    CLayoutRegion* region = page.AddRegion("r1", 5, 5, 595, 195);
    PageBuilder::AddLine(region, "all", 10, 10, 590, 190);
    CHybridTextLineSegmenter segmenter;
    segmenter.SetDocumentLayout(page.layout);
    segmenter.SetImage(page.image);
    segmenter.SetRegionToProcess(region);
    {
        CLockProbe probe(segmenter);
        page.layout->AddListener(&probe);
        segmenter.Run();
        page.layout->RemoveListener(&probe);
        EXPECT_EQ(probe.removals, 1);
        EXPECT_EQ(probe.unlocked, 0);
    }
    EXPECT_EQ(Text(region)->GetTextLineCount(), 1);
}

// Can start no thread for its workers.
class CThreadlessSegmenter : public CHybridTextLineSegmenter
{
protected:
    bool StartWorker(CHybridTextLineSegmenterWorker*) override { return false; }
};

TEST_F(PrintedPageTest, ARegionWhoseThreadCannotStartIsSegmentedAndReported)
{
    CThreadlessSegmenter segmenter;
    segmenter.SetParamMaxThreads(4);
    segmenter.SetDocumentLayout(page.layout);
    segmenter.SetImage(page.image);
    segmenter.Run();
    ExpectLines(0, first);
    ExpectLines(1, second);
    ExpectLines(2, third);
    // The last region runs on the segmenter's thread anyway.
    const CUniString warning = segmenter.GetWarning();
    for (const char* id : {"Region r1:", "Region r2:"})
        EXPECT_GE(warning.Find(id), 0) << id;
    EXPECT_LT(warning.Find("Region r3:"), 0);
    // Every allowance was given back.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(segmenter.GetThreadAllowance()) << i;
    EXPECT_FALSE(segmenter.GetThreadAllowance());
}

TEST_F(HybridTextLineSegmenterTest, RegionOutlinesReachingOutsideTheImageAreClipped)
{
    CRenderedPage page(400, 100);
    const Box text = page.Print("at the edge", 2, 60);
    CLayoutRegion* region = page.AddRegion("wide", -50, -40, 600, 300);
    SegmentRegion(page, region);
    ASSERT_EQ(Text(region)->GetTextLineCount(), 1);
    EXPECT_TRUE(Contains(BoxOf(Text(region)->GetTextLine(0)), text));
}

TEST_F(HybridTextLineSegmenterTest, LinesDoNotGrowAcrossAColumnGap)
{
    // Two columns whose lines share their base lines and end flush at the gutter, in one
    // region: joined across the gutter, they would span both columns.
    CRenderedPage page(1000, 320);
    const std::string text = "even column text";
    std::vector<Box> printed;
    Box left = page.Print(text, 20, 40);
    const int gutter = left.right + 70;
    for (int row = 0; row < 6; ++row) {
        printed.push_back(page.Print(text, 20, 40 + 45 * row));
        printed.push_back(page.Print(text, gutter, 40 + 45 * row));
    }
    CLayoutRegion* region = page.AddRegion("both", 5, 5, 995, 315);
    SegmentRegion(page, region);
    std::vector<Box> found;
    for (int i = 0; i < Text(region)->GetTextLineCount(); ++i)
        found.push_back(BoxOf(Text(region)->GetTextLine(i)));
    ASSERT_EQ(found.size(), printed.size());
    for (const Box& line : printed) {
        const bool one = std::any_of(found.begin(), found.end(), [&](const Box& f) {
            return Contains(f, line) && f.right < line.right + 5 && f.left > line.left - 5;
        });
        EXPECT_TRUE(one) << ToString(line);
    }
}

TEST_F(HybridTextLineSegmenterTest, AScannerEdgeBesideTheTextJoinsNoLine)
{
    // A scan's dark edge runs down the whole page just beside a heading, with specks along it,
    // and the region is drawn around the whole page: the heading leaves no column gap between
    // the edge and the lines below it.
    CRenderedPage page(520, 400);
    std::vector<Box> printed{page.Print("A HEADING OF THE PAGE", 20, 45, 1.2, 3)};
    for (int row = 1; row < 8; ++row)
        printed.push_back(page.Print("lines of a page", 20, 45 + 45 * row));
    const int edge = printed.front().right + 12;
    page.FillRect(edge, 0, edge + 12, 399);
    for (int y = 80; y < 400; y += 60)
        page.FillRect(edge + 20, y, edge + 22, y + 2);
    CLayoutRegion* region = page.AddRegion("page", 0, 0, 519, 399);
    SegmentRegion(page, region);
    std::vector<Box> found;
    for (int i = 0; i < Text(region)->GetTextLineCount(); ++i)
        found.push_back(BoxOf(Text(region)->GetTextLine(i)));
    for (const Box& line : printed) {
        const bool alone = std::any_of(found.begin(), found.end(), [&](const Box& f) {
            return Contains(f, line) && f.right < line.right + 5 && f.bottom < line.bottom + 5;
        });
        EXPECT_TRUE(alone) << ToString(line);
    }
}

TEST_F(HybridTextLineSegmenterTest, MarksOfAScanAroundTheTextMakeNoLine)
{
    // A scan of a page: the gutter broken into pieces near the left side with the facing page's
    // words cut by the image's border beyond it, the dark edge broken into pieces down the right
    // side, specks over the margins, all in a region around the whole page.
    CRenderedPage page(900, 560);
    std::vector<Box> printed;
    for (int row = 0; row < 6; ++row)
        printed.push_back(page.Print("lines of a page here", 130, 70 + 60 * row));
    for (int row = 0; row < 8; ++row)
        page.Print("cut words", -90, 60 + 60 * row);
    const auto pieces = [&](int x, int seed) {
        for (int y = 0, k = seed; y < 560; ++k) {
            const int height = 2 + (k * 37) % 110;
            page.FillRect(x + k % 3, y, x + k % 3 + 1 + (k * 5) % 11, y + height - 1);
            y += height + 1 + k % 5;
        }
    };
    pieces(70, 1);
    pieces(860, 2);
    for (int i = 0; i < 40; ++i) {
        const int x = 560 + (i * 53) % 280;
        const int y = 10 + (i * 97) % 540;
        page.FillRect(x, y, x + i % 3, y + (i / 3) % 3);
    }
    CLayoutRegion* region = page.AddRegion("page", 0, 0, 899, 559);
    SegmentRegion(page, region);
    ASSERT_EQ(Text(region)->GetTextLineCount(), int(printed.size()));
    for (const Box& line : printed) {
        bool alone = false;
        for (int i = 0; i < Text(region)->GetTextLineCount(); ++i) {
            const Box found = BoxOf(Text(region)->GetTextLine(i));
            alone =
                alone
                || (Contains(found, line)
                    && Contains(Box{line.left - 5, line.top - 5, line.right + 5, line.bottom + 5},
                                found));
        }
        EXPECT_TRUE(alone) << ToString(line);
    }
}

TEST_F(HybridTextLineSegmenterTest, PrintFarThinnerThanTheTextMakesNoLine)
{
    // A stamp's thin print in the margin beside text of heavy strokes makes no line; the same
    // thin print is text on a page whose text is all of such strokes.
    struct CCase
    {
        const char* name;
        int textThickness;
        bool stampKept;
    };
    for (const CCase& c :
         {CCase{"heavy text", 5, false}, CCase{"text as thin as the stamp", 2, true}}) {
        SCOPED_TRACE(c.name);
        CRenderedPage page(900, 500);
        std::vector<Box> printed;
        for (int row = 0; row < 6; ++row)
            printed.push_back(
                page.Print("lines of a page here", 260, 70 + 70 * row, 1.0, c.textThickness));
        const Box stamp = page.Print("OFFICE STAMP", 20, 250, 0.6, 2);
        if (c.stampKept)
            printed.push_back(stamp);
        CLayoutRegion* region = page.AddRegion("page", 0, 0, 899, 499);
        SegmentRegion(page, region);
        ASSERT_EQ(Text(region)->GetTextLineCount(), int(printed.size()));
        for (const Box& line : printed) {
            bool found = false;
            for (int i = 0; i < Text(region)->GetTextLineCount(); ++i)
                found = found || Contains(BoxOf(Text(region)->GetTextLine(i)), line);
            EXPECT_TRUE(found) << ToString(line);
        }
    }
}

// Lines of text beside a picture of the given kind, all in one region around the page; the
// printed boxes of the lines.
std::vector<Box> PrintBesideAPicture(CRenderedPage& page, PictureTextures::EPicture picture)
{
    cv::Mat pixels = page.image->GetMat();
    PictureTextures::MakePicture(picture, cv::Size(560, 540), 7)
        .copyTo(pixels(cv::Rect(20, 20, 560, 540)));
    std::vector<Box> printed;
    for (int row = 0; row < 9; ++row)
        printed.push_back(page.Print("lines of text beside it", 640, 70 + 55 * row));
    return printed;
}

TEST_F(HybridTextLineSegmenterTest, TheLinesBesideAPictureAreFoundInTheirRowsApartFromIt)
{
    // Beside the picture's pieces the region's mean component is small, and a line may come out
    // in words; but every printed line is found from end to end in its own rows, joined neither
    // to the picture nor to another line.
    for (PictureTextures::EPicture picture : PictureTextures::PICTURES) {
        CRenderedPage page(1060, 580);
        const std::vector<Box> printed = PrintBesideAPicture(page, picture);
        CLayoutRegion* region = page.AddRegion("page", 0, 0, 1059, 579);
        SegmentRegion(page, region);
        for (const Box& line : printed) {
            const Box band{line.left - 5, line.top - 5, line.right + 5, line.bottom + 5};
            int left = INT_MAX;
            int right = INT_MIN;
            for (int i = 0; i < Text(region)->GetTextLineCount(); ++i) {
                const Box found = BoxOf(Text(region)->GetTextLine(i));
                if (found.right < line.left || found.left > line.right
                    || found.bottom < line.top || found.top > line.bottom)
                    continue;
                EXPECT_TRUE(Contains(band, found))
                    << PictureTextures::PictureName(picture) << " " << ToString(found);
                left = std::min(left, found.left);
                right = std::max(right, found.right);
            }
            EXPECT_LE(left, line.left) << PictureTextures::PictureName(picture);
            EXPECT_GE(right, line.right) << PictureTextures::PictureName(picture);
        }
    }
}

// Holds the worker when it adds its first text line until the test has sent the stop signal.
class CLineHold : public CDocumentChangeListener
{
public:
    void DocumentRegionAdded(CRegion* object) override
    {
        if (object->GetTypeId() != CRegion::TYPE_TEXT_LINE || reached.exchange(true))
            return;
        while (!released.load())
            std::this_thread::yield();
    }
    void DocumentRegionRemoved(CRegion*) override {}
    void DocumentLayoutDeleted(CDocumentLayout*) override {}

    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
};

TEST_F(HybridTextLineSegmenterTest, ARunStoppedAtAnyStageEndsAndLeavesTheLinesAsTheyWere)
{
    // Stopped from this thread, as the editor stops it, when the progress shows the region's
    // image cut out (9), its components clustered (56), or when the worker adds its first line.
    constexpr int MAKING_LINES = -1;
    for (int stage : {9, 56, MAKING_LINES}) {
        CRenderedPage page(1060, 580);
        PrintBesideAPicture(page, PictureTextures::EPicture::PHOTOGRAPH);
        CLayoutRegion* region = page.AddRegion("page", 0, 0, 1059, 579);
        CTextLine* kept = Text(region)->AddTextLine();
        CLineHold hold;
        page.layout->AddListener(&hold);
        CHybridTextLineSegmenter segmenter;
        segmenter.SetDocumentLayout(page.layout);
        segmenter.SetImage(page.image);
        segmenter.SetRegionToProcess(region);
        segmenter.RunAsync();
        while (stage == MAKING_LINES ? !hold.reached.load() : segmenter.GetProgress() < stage)
            std::this_thread::yield();
        segmenter.SendStopSignal();
        hold.released = true;
        while (segmenter.IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        page.layout->RemoveListener(&hold);
        EXPECT_TRUE(segmenter.IsSuccess()) << stage;
        EXPECT_LT(segmenter.GetProgress(), 98) << stage;
        ASSERT_EQ(Text(region)->GetTextLineCount(), 1) << stage;
        EXPECT_EQ(Text(region)->GetTextLine(0), kept) << stage;
    }
}

} // namespace
} // namespace Ostrel
