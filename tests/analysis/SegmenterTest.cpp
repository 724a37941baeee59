// The segmenter base: success after the run, and the whole-layout removals.

#include "analysis/Segmenter.h"
#include "layout/PageBuilderSupport.h"

#include <gtest/gtest.h>

namespace Ostrel {
namespace {

using namespace PageBuilder;

// Stops itself before doing anything, as a worker seeing the stop signal would.
class CStoppingSegmenter : public CSegmenter
{
protected:
    // The failure line is reached only when HasStopSignal misses the signal raised just before it.
    void Segment() override
    {
        SendStopSignal();
        if (HasStopSignal())
            return;
        ADD_FAILURE() << "the stop signal was not seen";
    }
};

// Success here tells that the run has ended, not that any segmenting was done: it is false before
// Run and true after it, although Segment returned early.
TEST(SegmenterTest, SuccessIsSetAlsoWhenSegmentEndsOnTheStopSignal)
{
    CStoppingSegmenter segmenter;
    EXPECT_FALSE(segmenter.IsSuccess());
    segmenter.Run();
    EXPECT_TRUE(segmenter.IsSuccess());
}

// Region 0 is a text region of three lines with one word each, region 1 an image region. The
// segmenter works on the same layout object as the test, so removals show through the test's own
// pointer.
class SegmenterRemovalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CDocumentLayout* page = layout._UnsafeGetConventionalPointer();
        CLayoutRegion* text = AddRegion(page, "r1", 0, 0, 100, 100);
        for (const char* id : {"l1", "l2", "l3"}) {
            CTextLine* line = AddLine(text, id, 0, 0, 100, 10);
            AddWord(line, (std::string(id) + "w").c_str(), 0, 0, 10, 10);
        }
        AddRegion(page, "img", 0, 200, 100, 300, CLayoutRegion::TYPE_IMAGE);
        segmenter.SetDocumentLayout(layout);
    }

    // Relies on the text region having been added first, and on it still being there.
    CTextRegionInfo* Text() { return TextRegionInfoOf(layout->GetRegion(0)); }

    SmartPtr<CDocumentLayout> layout{new CDocumentLayout()};
    CSegmenter segmenter;
};

TEST_F(SegmenterRemovalTest, RemoveAllWordsKeepsTheLines)
{
    segmenter.RemoveAllWords();
    ASSERT_EQ(Text()->GetTextLineCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Text()->GetTextLine(i)->GetWordCount(), 0);
    // The word must be gone from the lookup by id as well, not just from its line.
    EXPECT_EQ(layout->FindRegion(CRegion::TYPE_WORD, CUniString("l1w")), nullptr);
}

TEST_F(SegmenterRemovalTest, RemoveAllTextLinesTakesTheWordsWithThem)
{
    segmenter.RemoveAllTextLines();
    EXPECT_EQ(Text()->GetTextLineCount(), 0);
    EXPECT_EQ(layout->FindRegion(CRegion::TYPE_WORD, CUniString("l2w")), nullptr);
    // Both regions stay; the text region is merely left without lines.
    EXPECT_EQ(layout->GetRegionCount(), 2);
}

TEST_F(SegmenterRemovalTest, RemoveAllRegionsLeavesAnEmptyList)
{
    segmenter.RemoveAllRegions();
    EXPECT_EQ(layout->GetRegionCount(), 0);
    EXPECT_EQ(layout->FindRegion(CRegion::TYPE_TEXT_LINE, CUniString("l1")), nullptr);
}

TEST(SegmenterTest, RemovalsWithoutTextRegionsOrLayoutChangeNothing)
{
    SmartPtr<CDocumentLayout> layout(new CDocumentLayout());
    AddRegion(layout._UnsafeGetConventionalPointer(), "img", 0, 0, 10, 10,
              CLayoutRegion::TYPE_IMAGE);
    CSegmenter segmenter;
    // No layout is set yet, so these three calls must cope with having nothing to work on.
    segmenter.RemoveAllTextLines();
    segmenter.RemoveAllWords();
    segmenter.RemoveAllRegions();
    segmenter.SetDocumentLayout(layout);
    // With the layout set, only the line and word removals are repeated, since RemoveAllRegions
    // would take the image region whose survival is checked.
    segmenter.RemoveAllTextLines();
    segmenter.RemoveAllWords();
    EXPECT_EQ(layout->GetRegionCount(), 1);
}

} // namespace
} // namespace Ostrel
