#include "layout/PageBuilderSupport.h"

#include "layout/Layer.h"
#include "layout/ReadingOrder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// The reading order names C, then in a group A and a missing region; B (top) and the image
// region D (below B) are not in it, so the navigation order is C, A, B, D.
//   C: lines C1 (top), C3 and C2 (equal tops, C3 left of C2); C1 holds word c1a with glyphs
//      g4 (left) and g3.
//   A: no lines.
//   B: lines B1 (words b1a with glyphs g1, g2, and b1b without glyphs) and B2 (no words).
class NavigationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        a = AddRegion(&layout, "A", 10, 200, 90, 240);
        b = AddRegion(&layout, "B", 10, 10, 90, 40);
        c = AddRegion(&layout, "C", 10, 300, 90, 340);
        d = AddRegion(&layout, "D", 10, 100, 90, 140, CLayoutRegion::TYPE_IMAGE);

        CReadingOrderGroup* root = layout.GetReadingOrder()->GetRoot();
        root->AddElement(new CReadingOrderRegionRef(root, "C"));
        auto* group = new CReadingOrderGroup(root, layout.GetIdRegister(), nullptr);
        group->AddElement(new CReadingOrderRegionRef(group, "A"));
        group->AddElement(new CReadingOrderRegionRef(group, "missing"));
        root->AddElement(group);

        c1 = AddLine(c, "C1", 10, 300, 90, 310);
        c2 = AddLine(c, "C2", 50, 320, 90, 330);
        c3 = AddLine(c, "C3", 10, 320, 45, 330);
        c1a = AddWord(c1, "c1a", 10, 300, 40, 310);
        g3 = AddGlyph(c1a, "g3", 30, 300, 40, 310);
        g4 = AddGlyph(c1a, "g4", 20, 300, 29, 310);

        b1 = AddLine(b, "B1", 10, 10, 90, 20);
        b2 = AddLine(b, "B2", 10, 25, 90, 35);
        b1a = AddWord(b1, "b1a", 10, 10, 40, 20);
        b1b = AddWord(b1, "b1b", 50, 10, 90, 20);
        g1 = AddGlyph(b1a, "g1", 10, 10, 19, 20);
        g2 = AddGlyph(b1a, "g2", 20, 10, 29, 20);
    }

    std::string Next(CRegion* object, bool wrap, CLayer* layer = nullptr)
    {
        return Name(layout.GetNextRegion(object, layer, wrap));
    }

    std::string Previous(CRegion* object, bool wrap, CLayer* layer = nullptr)
    {
        return Name(layout.GetPreviousRegion(object, layer, wrap));
    }

    // A step from an object, forward or back, with or without wrapping, and the name of the
    // object it should reach.
    struct Step
    {
        CRegion* from;
        bool forward;
        bool wrap;
        const char* to;
    };

    void ExpectSteps(std::initializer_list<Step> steps)
    {
        for (const Step& k : steps) {
            EXPECT_EQ(k.forward ? Next(k.from, k.wrap) : Previous(k.from, k.wrap), k.to)
                << Name(k.from) << (k.forward ? " forward" : " back")
                << (k.wrap ? " wrapping" : "");
        }
    }

    std::string Order()
    {
        std::string names;
        for (CRegion* region : *layout.SortRegions())
            names += Name(region) + " ";
        return names;
    }

    CDocumentLayout layout;
    CLayoutRegion *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    CTextLine *b1 = nullptr, *b2 = nullptr, *c1 = nullptr, *c2 = nullptr, *c3 = nullptr;
    CWord *b1a = nullptr, *b1b = nullptr, *c1a = nullptr;
    CGlyph *g1 = nullptr, *g2 = nullptr, *g3 = nullptr, *g4 = nullptr;
};

} // namespace

TEST_F(NavigationTest, ReadingOrderFirstThenTheOtherRegionsByPosition)
{
    EXPECT_EQ(Order(), "C A B D ");
    EXPECT_EQ(layout.GetFirstRegion(), c);

    CDocumentLayout empty;
    EXPECT_EQ(empty.GetFirstRegion(), nullptr);
}

TEST_F(NavigationTest, RegionStepsStopAtTheEndsOrWrap)
{
    ExpectSteps({
        {c, true, false, "A"},
        {a, true, false, "B"},
        {d, true, false, "null"},
        {d, true, true, "C"},
        {b, false, false, "A"},
        {c, false, false, "null"},
        {c, false, true, "D"},
        {nullptr, true, true, "null"},
        {layout.GetReadingOrder()->GetRoot(), true, true, "null"},
    });
}

TEST_F(NavigationTest, RegionStepsKeepToTheLayerAndPassOverTheTemporaryRegion)
{
    auto* layer = new CLayer(layout.GetIdRegister());
    layer->AddRegionRef("A");
    layer->AddRegionRef("D");
    layout.AddLayer(layer);
    EXPECT_EQ(Next(c, false, layer), "A");
    EXPECT_EQ(Next(a, false, layer), "D");
    EXPECT_EQ(Next(d, true, layer), "A");
    EXPECT_EQ(Previous(a, true, layer), "D");

    layout.GetTempTextRegion();
    EXPECT_EQ(Order(), "C A tempReg B D ");
    EXPECT_EQ(Next(a, false), "B");
    EXPECT_EQ(Previous(b, false), "A");
    EXPECT_EQ(Next(layout.GetTempTextRegion(), false), "B");
}

TEST(NavigationOfOneRegion, WrapGivesTheRegionItself)
{
    CDocumentLayout layout;
    CLayoutRegion* only = AddRegion(&layout, "only", 0, 0, 10, 10);
    EXPECT_EQ(layout.GetNextRegion(only, nullptr, true), only);
    EXPECT_EQ(layout.GetPreviousRegion(only, nullptr, true), only);
    EXPECT_EQ(layout.GetNextRegion(only, nullptr, false), nullptr);

    // A single line wraps to itself through its region.
    CTextLine* line = AddLine(only, "line", 0, 0, 10, 5);
    EXPECT_EQ(layout.GetNextRegion(line, nullptr, true), line);
    EXPECT_EQ(layout.GetNextRegion(line, nullptr, false), nullptr);
}

TEST_F(NavigationTest, LineStepsGoTopToBottomAndOnToTheNextTextRegionWithLines)
{
    ExpectSteps({
        {c1, true, false, "C3"},
        {c3, true, false, "C2"},
        {c2, true, false, "B1"},
        {b2, true, false, "null"},
        {b2, true, true, "C1"},
        {b1, false, false, "C2"},
        {c1, false, false, "null"},
        {c1, false, true, "B2"},
        {c3, false, false, "C1"},
    });

    // The temporary region between A and B holds only the temporary line: it is passed over.
    layout.GetTempTextLine();
    EXPECT_EQ(Next(c2, false), "B1");
    EXPECT_EQ(Previous(b1, false), "C2");
}

TEST_F(NavigationTest, WordAndGlyphStepsGoLeftToRightAndOnThroughTheLines)
{
    ExpectSteps({
        {b1a, true, false, "b1b"},
        {c1a, true, false, "b1a"},
        {b1b, true, false, "null"},
        {b1b, true, true, "c1a"},
        {c1a, false, true, "b1b"},
        {b1a, false, false, "c1a"},
        {g1, true, false, "g2"},
        {g4, true, false, "g3"},
        {g3, true, false, "g1"},
        {g2, true, false, "null"},
        {g2, true, true, "g4"},
        {g4, false, true, "g2"},
        {g1, false, false, "g3"},
    });
}

TEST_F(NavigationTest, TemporaryWordIsPassedOverButItsLineIsEntered)
{
    // The temporary region comes between A and B; its line holds the temporary word and "after".
    CWord* temp = layout.GetTempWord();
    CWord* after = AddWord(layout.GetTempTextLine(), "after", 30, 0, 40, 1);
    EXPECT_EQ(Next(c1a, false), "after");
    EXPECT_EQ(Previous(after, false), "c1a");
    EXPECT_EQ(Next(temp, false), "after");
    EXPECT_EQ(Next(after, false), "b1a");
}

TEST_F(NavigationTest, StepRightAfterAnAdditionOrDeletionSeesTheChange)
{
    EXPECT_EQ(Next(a, false), "B");
    layout.DeleteRegion(b, false);
    EXPECT_EQ(Next(a, false), "D");
    EXPECT_EQ(Order(), "C A D ");

    AddRegion(&layout, "E", 10, 5, 90, 8);
    EXPECT_EQ(Next(a, false), "E");
    layout.DeleteRegion(layout.GetRegion(0), true);
    EXPECT_EQ(Order(), "C tempReg E D ");
}

// A table's cells (nested in it, one cell with a nested cell and a line) come right after the
// table, each before those nested in it; lines step on into the cells' lines.
TEST_F(NavigationTest, StepsEnterTheRegionsNestedInARegionAfterIt)
{
    CLayoutRegion* table = AddRegion(&layout, "T", 10, 400, 90, 490, CLayoutRegion::TYPE_TABLE);
    CLayoutRegion* cell = AddNestedRegion(table, "T1", 10, 400, 50, 490);
    CLayoutRegion* inner = AddNestedRegion(cell, "T11", 10, 400, 50, 440);
    CLayoutRegion* last = AddNestedRegion(table, "T2", 50, 400, 90, 490);
    CTextLine* line = AddLine(inner, "L", 10, 400, 50, 410);
    EXPECT_EQ(Order(), "C A B D T ");
    ExpectSteps({
        {d, true, false, "T"},
        {table, true, false, "T1"},
        {cell, true, false, "T11"},
        {inner, true, false, "T2"},
        {last, true, true, "C"},
        {c, false, true, "T2"},
        {b2, true, false, "L"},
        {line, false, false, "B2"},
    });
}
