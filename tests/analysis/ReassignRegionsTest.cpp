// The region reassigner: each text line, word and glyph to the parent under its centre.

#include "analysis/ReassignRegions.h"
#include "layout/PageBuilderSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// Two text regions side by side and an image region listed before the right one, covering its
// upper half.
class ReassignPage : public testing::Test
{
protected:
    void SetUp() override
    {
        leftRegion = AddRegion(&layout, "left", 0, 0, 100, 100);
        image = AddRegion(&layout, "image", 200, 0, 300, 40, CLayoutRegion::TYPE_IMAGE);
        rightRegion = AddRegion(&layout, "right", 200, 0, 300, 100);
        leftLine = AddLine(leftRegion, "l1", 10, 10, 90, 30);
        rightLine = AddLine(rightRegion, "r1", 210, 60, 290, 80);
        leftWord = AddWord(leftLine, "w1", 10, 10, 50, 30);
        rightWord = AddWord(rightLine, "w2", 210, 60, 290, 80);
    }

    int Run(std::vector<CRegion*> objects, bool& success)
    {
        CReassignRegions reassigner(&layout, &objects, false);
        reassigner.Run();
        success = reassigner.IsSuccess();
        return reassigner.GetReassignedCount();
    }

    CDocumentLayout layout;
    CLayoutRegion* leftRegion = nullptr;
    CLayoutRegion* image = nullptr;
    CLayoutRegion* rightRegion = nullptr;
    CTextLine* leftLine = nullptr;
    CTextLine* rightLine = nullptr;
    CWord* leftWord = nullptr;
    CWord* rightWord = nullptr;
};

TEST_F(ReassignPage, MovesEachObjectToTheParentUnderItsCentre)
{
    // A line drawn in the left region but lying in the right one, a word and a glyph likewise.
    CTextLine* line = AddLine(leftRegion, "moved", 220, 82, 280, 95);
    CWord* word = AddWord(leftLine, "w3", 230, 62, 260, 78);
    CGlyph* glyph = AddGlyph(leftWord, "g", 240, 65, 250, 75);
    bool success = false;
    EXPECT_EQ(Run({line, word, glyph}, success), 3);
    EXPECT_TRUE(success);
    EXPECT_EQ(line->GetParent(), rightRegion);
    EXPECT_EQ(TextRegionInfoOf(rightRegion)->GetTextLine(1), line);
    EXPECT_EQ(TextRegionInfoOf(leftRegion)->GetTextLineCount(), 1);
    EXPECT_EQ(word->GetParent(), rightLine);
    EXPECT_EQ(rightLine->GetWord(1), word);
    EXPECT_EQ(leftLine->GetWordCount(), 1);
    EXPECT_EQ(glyph->GetParent(), rightWord);
    EXPECT_EQ(leftWord->GetGlyphCount(), 0);
}

TEST_F(ReassignPage, ObjectsThatFindNoOtherParent)
{
    struct Case
    {
        const char* name;
        int left, top, right, bottom;
        int level;
        int count;
        bool success;
    };
    const Case cases[] = {
        // The image region comes first in the list: the line is not moved and not found.
        {"line under the image region", 220, 10, 280, 30, CRegion::TYPE_TEXT_LINE, 0, false},
        // Outside every region: the temporary text region takes it.
        {"line outside every region", 400, 400, 450, 420, CRegion::TYPE_TEXT_LINE, 1, true},
        // Its own line: found, not moved.
        {"word in its own line", 20, 12, 40, 28, CRegion::TYPE_WORD, 0, true},
        // No line under it.
        {"word outside every line", 20, 50, 40, 60, CRegion::TYPE_WORD, 0, false},
    };
    for (const Case& c : cases) {
        CDocumentLayout page;
        CLayoutRegion* region = AddRegion(&page, "left", 0, 0, 100, 100);
        AddRegion(&page, "image", 200, 0, 300, 40, CLayoutRegion::TYPE_IMAGE);
        AddRegion(&page, "right", 200, 0, 300, 100);
        CTextLine* line = AddLine(region, "l1", 10, 10, 90, 30);
        CRegion* object =
            c.level == CRegion::TYPE_TEXT_LINE
                ? static_cast<CRegion*>(AddLine(region, "x", c.left, c.top, c.right, c.bottom))
                : AddWord(line, "x", c.left, c.top, c.right, c.bottom);
        CRegion* parent = object->GetParent();
        std::vector<CRegion*> objects = {object};
        CReassignRegions reassigner(&page, &objects, false);
        reassigner.Run();
        EXPECT_EQ(reassigner.GetReassignedCount(), c.count) << c.name;
        EXPECT_EQ(reassigner.IsSuccess(), c.success) << c.name;
        if (c.count == 0)
            EXPECT_EQ(object->GetParent(), parent) << c.name;
        else
            EXPECT_EQ(object->GetParent(), page.GetTempTextRegion()) << c.name;
    }
}

TEST_F(ReassignPage, TheTemporaryHoldersStayWhereTheyAre)
{
    // Outlines that lie in a regular region and line, as adjusting a holder to its children
    // may give: moved there, the page would read back with the holders elsewhere.
    CTextLine* holderLine = layout.GetTempTextLine();
    CWord* holderWord = layout.GetTempWord();
    SetRectangle(holderLine, 20, 40, 80, 60);
    SetRectangle(holderWord, 20, 15, 40, 25);
    bool success = true;
    EXPECT_EQ(Run({holderLine, holderWord}, success), 0);
    EXPECT_FALSE(success);
    EXPECT_EQ(holderLine->GetParent(), layout.GetTempTextRegion());
    EXPECT_EQ(holderWord->GetParent(), holderLine);
    EXPECT_EQ(TextRegionInfoOf(leftRegion)->GetTextLineCount(), 1);
    EXPECT_EQ(leftLine->GetWordCount(), 1);
}

TEST_F(ReassignPage, LayoutRegionsAreSkippedButTheProgressAdvances)
{
    std::vector<CRegion*> objects = {leftRegion, image, rightRegion, leftRegion};
    CReassignRegions reassigner(&layout, &objects, false);
    reassigner.Run();
    EXPECT_FALSE(reassigner.IsSuccess());
    EXPECT_EQ(reassigner.GetReassignedCount(), 0);
    EXPECT_EQ(reassigner.GetProgress(), 75);
}

TEST_F(ReassignPage, OwnsTheVectorWhenAsked)
{
    CTextLine* line = AddLine(leftRegion, "moved", 220, 82, 280, 95);
    auto* reassigner = new CReassignRegions(&layout, new std::vector<CRegion*>{line}, true);
    reassigner->Run();
    EXPECT_EQ(reassigner->GetReassignedCount(), 1);
    EXPECT_EQ(reassigner->GetLogMessage().toStdString().rfind("ReassignRegions ", 0), 0u);
    delete reassigner;
}

} // namespace
