// The density word segmenter: the gap scan, its parameters and parameter file, and the words it
// finds on printed lines.

#include "analysis/DensityWordSegmenter.h"
#include "analysis/RenderedPage.h"
#include "foundation/ParameterMap.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace Ostrel {
namespace {

using TestPage::Box;
using TestPage::BoxOf;
using TestPage::Contains;
using TestPage::CRenderedPage;
using TestPage::ToString;

// Turns the debug flag of CSegmenter off for the length of each test. The flag is static, so it is
// shared by everything in the process; the destructor sets it to true instead of restoring a saved
// value.
class DensityWordSegmenterTest : public ::testing::Test
{
protected:
    DensityWordSegmenterTest() { CSegmenter::IS_DEBUG = false; }
    ~DensityWordSegmenterTest() override { CSegmenter::IS_DEBUG = true; }
};

TEST_F(DensityWordSegmenterTest, GapsAreCutAtTheirLowestColumn)
{
    using Gaps = std::vector<std::pair<int, int>>;
    struct Case
    {
        std::vector<int> profile;
        int threshold;
        // Pairs of the column to cut at and the width of the gap.
        Gaps gaps;
    };
    // Values of 0 and 1 lie under the threshold of 2. In the first profile the inner gap covers
    // columns 4 to 6 and its minimum is at 5 and 6, so the cut is 5 and the width 3. In the second
    // the gap covers columns 1 to 4 with its minimum at 2 and 4, which gives cut 2 and width 4.
    const Case cases[] = {
        // A leading gap has no width, an inner one its length, one at the end neither.
        {{0, 0, 5, 5, 1, 0, 0, 5, 0}, 2, {{0, 0}, {5, 3}, {8, 0}}},
        // A lower value replaces the candidates; equal ones join them.
        {{5, 1, 0, 1, 0, 5}, 2, {{2, 4}}},
        // Seven columns share the minimum: the third is cut; with six the first.
        {{5, 0, 0, 0, 0, 0, 0, 0, 5}, 1, {{3, 7}}},
        {{5, 0, 0, 0, 0, 0, 0, 5}, 1, {{1, 6}}},
        // At the last column the last candidate is cut.
        {{5, 0, 1, 0}, 2, {{3, 0}}},
        {{5, 5, 5}, 2, {}},
    };
    for (const Case& c : cases) {
        Gaps found;
        // Turned into pairs so that one comparison covers the number of gaps, their order and
        // their values.
        for (const auto& gap : CDensityWordSegmenter::FindGaps(c.profile, c.threshold))
            found.emplace_back(gap.cut, gap.width);
        EXPECT_EQ(found, c.gaps);
    }
}

TEST_F(DensityWordSegmenterTest, ParametersAndTheirFile)
{
    CDensityWordSegmenter segmenter;
    segmenter.SetGapWidthCoeff(3.0);
    // The map is fetched after the coefficient was set to 3.0 and still shows 2.0: it holds the
    // default values, not the segmenter's current ones.
    CParameterMap* map = segmenter.GetParameterMap();
    ASSERT_EQ(map->GetSize(), 3);
    const char* names[] = {"WhiteSpaceCoeff", "GapWidthCoeff", "MinGapWidthCoeff"};
    const double defaults[] = {0.2, 2.0, 0.2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(map->Get(i)->GetName(), CUniString(names[i]));
        EXPECT_EQ(dynamic_cast<CDoubleParameter*>(map->Get(i))->GetValue(), defaults[i]);
    }

    CDensityWordSegmenter shipped;
    // The file is loaded into a clone, and its values reach the segmenter through SetParameterMap.
    CParameterMap* fromFile = shipped.GetParameterMap()->Clone();
    fromFile->LoadFromIni(
        CUniString(OSTREL_PROGRAM_DIR "/data/parameters/wordsegmenter/parameters.ini"),
        CUniString("main"));
    // The shipped values equal the defaults, so the value checks below could not tell whether the
    // file was read at all. That each parameter is marked as set shows it.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fromFile->Get(i)->IsSet());
    shipped.SetParameterMap(fromFile);
    EXPECT_EQ(shipped.GetWhiteSpaceCoeff(), 0.2);
    EXPECT_EQ(shipped.GetGapWidthCoeff(), 2.0);
    EXPECT_EQ(shipped.GetMinGapWidthCoeff(), 0.2);

    TestSupport::TempFolder folder;
    // Just one entry may take effect. SpaceCoeff is no name in the map, and MinGapWidthCoeff
    // stands in another section than the one loaded, so both of those coefficients keep their
    // default of 0.2.
    const std::string file = folder.Write(
        "parameters.ini", "[main]\r\nGapWidthCoeff=3.5\r\nSpaceCoeff=0.9\r\n[other]\r\n"
                          "MinGapWidthCoeff=0.9\r\n");
    CDensityWordSegmenter configured;
    CParameterMap* configuredMap = configured.GetParameterMap()->Clone();
    configuredMap->LoadFromIni(CUniString(file), CUniString("main"));
    configured.SetParameterMap(configuredMap);
    EXPECT_EQ(configured.GetWhiteSpaceCoeff(), 0.2);
    EXPECT_EQ(configured.GetGapWidthCoeff(), 3.5);
    EXPECT_EQ(configured.GetMinGapWidthCoeff(), 0.2);
}

// Printed words on lines whose outlines are given.
class PrintedWordsTest : public DensityWordSegmenterTest
{
protected:
    // Prints the words from x with the given space between them; returns their boxes.
    std::vector<Box> PrintWords(const std::vector<std::string>& words, int x, int y, int space)
    {
        std::vector<Box> boxes;
        for (const std::string& word : words) {
            boxes.push_back(page.Print(word, x, y));
            // Measured from the right edge of the printed box, so the space is the same whatever
            // the width of the word.
            x = boxes.back().right + space;
        }
        return boxes;
    }

    // Lines have to be added before Segment(), which fills them with words; the returned pointer
    // is then used to read those words.
    CTextLine* AddLine(const char* id, int left, int top, int right, int bottom)
    {
        return PageBuilder::AddLine(region, id, left, top, right, bottom);
    }

    std::vector<Box> WordBoxes(CTextLine* line) const
    {
        std::vector<Box> boxes;
        for (int i = 0; i < line->GetWordCount(); ++i)
            boxes.push_back(BoxOf(line->GetWord(i)));
        return boxes;
    }

    // Layout, image and region must be set before Run. A completed run ends at a progress of 90,
    // not 100.
    void Segment()
    {
        CDensityWordSegmenter segmenter;
        segmenter.SetDocumentLayout(page.layout);
        segmenter.SetImage(page.image);
        segmenter.SetRegionToProcess(region);
        segmenter.Run();
        EXPECT_TRUE(segmenter.IsSuccess());
        EXPECT_EQ(segmenter.GetProgress(), 90);
    }

    // The page must stay declared before the region: members are initialised in the order of
    // declaration, and the region's initialiser calls the page.
    CRenderedPage page{800, 300};
    CLayoutRegion* region = page.AddRegion("r1", 0, 0, 799, 299);
};

TEST_F(PrintedWordsTest, FindsThePrintedWords)
{
    const std::vector<Box> printed = PrintWords({"The", "quick", "brown", "fox"}, 20, 60, 25);
    CTextLine* line = AddLine("l1", 10, 30, 700, 75);
    Segment();
    const std::vector<Box> found = WordBoxes(line);
    ASSERT_EQ(found.size(), printed.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_TRUE(Contains(found[i], printed[i]))
            << ToString(found[i]) << " misses " << ToString(printed[i]);
        if (i > 0) {
            // The word before must end left of this word's ink. As it also contains its own ink,
            // the cut between the two has to fall into the printed space.
            EXPECT_LT(found[i - 1].right, printed[i].left);
        }
    }
}

TEST_F(PrintedWordsTest, LinesWithoutInkOrWithoutInnerGapsGetNoWords)
{
    CTextLine* empty = AddLine("empty", 10, 150, 300, 200);
    // A thin rule is thin ink in every column: the whole line is one gap.
    page.FillRect(10, 235, 300, 235);
    // The line's outline and the rule share the columns 10 to 300, so no column is free of ink and
    // none is denser than the others.
    CTextLine* rule = AddLine("rule", 10, 225, 300, 245);
    Segment();
    EXPECT_EQ(empty->GetWordCount(), 0);
    EXPECT_EQ(rule->GetWordCount(), 0);
}

TEST_F(PrintedWordsTest, LineOutlinesReachingOutsideTheImageAreClipped)
{
    const std::vector<Box> printed = PrintWords({"edge", "words"}, 3, 60, 30);
    // The image is 800 pixels wide, so this outline reaches past it on both sides, from -40 to
    // 900. The words must still be found at their places in the image, without a shift by the part
    // cut off.
    CTextLine* line = AddLine("l1", -40, 30, 900, 75);
    Segment();
    const std::vector<Box> found = WordBoxes(line);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(Contains(found[0], printed[0])) << ToString(found[0]);
    EXPECT_TRUE(Contains(found[1], printed[1])) << ToString(found[1]);
}

// Uses the base fixture with a page of its own, as PrintedWordsTest already adds a region. No
// region is chosen here, and neither the region without lines nor the image region has words to
// find, yet the progress must reach the same 90 as in Segment().
TEST_F(DensityWordSegmenterTest, RegionsWithoutLinesAddTheirShareAtOnce)
{
    CRenderedPage page(100, 100);
    page.AddRegion("r1", 0, 0, 50, 50);
    page.AddRegion("i1", 0, 60, 50, 90, CLayoutRegion::TYPE_IMAGE);
    CDensityWordSegmenter segmenter;
    segmenter.SetDocumentLayout(page.layout);
    segmenter.SetImage(page.image);
    segmenter.Run();
    EXPECT_EQ(segmenter.GetProgress(), 90);
    EXPECT_TRUE(segmenter.IsSuccess());
}

} // namespace
} // namespace Ostrel
