/*
 * Checks the iterators that walk a page layout at one of four levels: regions, text lines, words
 * or glyphs. A factory picks the iterator by level and can limit the walk to a region type, to a
 * layer and, on request, extend it to nested regions. The tests flatten a walk into a string of
 * ids and compare it with the expected one. They also cover looking ahead, starting again and the
 * parent reported during the walk.
 */
#include "layout/RegionIterator.h"

#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include "layout/PageBuilderSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// The ids that the iterator yields from where it stands, separated by spaces.
std::string Walk(CRegionIterator& iterator)
{
    // Uses up the iterator, so a caller that wants a second walk has to call Reset first. It
    // starts wherever the iterator stands, not necessarily at the first object.
    std::string ids;
    while (iterator.HasNext()) {
        CRegion* object = iterator.Next();
        if (!ids.empty())
            ids += ' ';
        ids += object->GetId().toStdString();
    }
    // Once HasNext is false, Next has to return null and not repeat the last object.
    EXPECT_EQ(iterator.Next(), nullptr);
    return ids;
}

// Creates the iterator through the factory and owns it. "(none)" keeps a missing iterator apart
// from a walk that finds nothing, which gives an empty string.
std::string Walk(CDocumentLayout* layout, int level, int typeFilter, CLayer* layer)
{
    std::unique_ptr<CRegionIterator> iterator(
        CRegionIterator::GetRegionIterator(layout, level, typeFilter, layer));
    EXPECT_NE(iterator, nullptr);
    return iterator != nullptr ? Walk(*iterator) : std::string("(none)");
}

// Text region A (lines a1, a2 without words), image B, text C without lines, text D (line d1:
// word w1 with glyphs g1 g2, word w2 without glyphs; line d2 without words), text E (line e1:
// word w3 with glyph g3).
class RegionIteratorPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CLayoutRegion* a = AddRegion(&layout, "A");
        AddLine(a, "a1");
        AddLine(a, "a2");
        AddRegion(&layout, "B", CLayoutRegion::TYPE_IMAGE);
        AddRegion(&layout, "C");
        CLayoutRegion* d = AddRegion(&layout, "D");
        CTextLine* d1 = AddLine(d, "d1");
        CWord* w1 = AddWord(d1, "w1");
        AddGlyph(w1, "g1");
        AddGlyph(w1, "g2");
        AddWord(d1, "w2");
        AddLine(d, "d2");
        CLayoutRegion* e = AddRegion(&layout, "E");
        // Read from the inside out: line e1 in E, word w3 in the line, glyph g3 in the word.
        AddGlyph(AddWord(AddLine(e, "e1"), "w3"), "g3");
    }

    // A layer of the layout that references the given regions.
    CLayer* Layer(std::vector<const char*> ids)
    {
        auto* layer = new CLayer(layout.GetIdRegister());
        for (const char* id : ids)
            layer->AddRegionRef(id);
        layout.AddLayer(layer);
        return layer;
    }

    CDocumentLayout layout;
};

TEST(RegionIteratorTest, EmptyLayoutAndUnknownLevels)
{
    CDocumentLayout layout;
    // An empty layout still gives an iterator at each valid level; it is just finished from the
    // start and has no parent.
    for (int level = 1; level <= 4; ++level) {
        std::unique_ptr<CRegionIterator> iterator(
            CRegionIterator::GetRegionIterator(&layout, level, nullptr));
        ASSERT_NE(iterator, nullptr) << level;
        EXPECT_FALSE(iterator->HasNext()) << level;
        EXPECT_EQ(iterator->Next(), nullptr) << level;
        EXPECT_EQ(iterator->GetParent(), nullptr) << level;
    }
    // Levels outside 1 to 4 give no iterator at all, and neither does a null layout, through
    // either overload.
    for (int level : {0, 5, 6, -1})
        EXPECT_EQ(CRegionIterator::GetRegionIterator(&layout, level, nullptr), nullptr) << level;
    EXPECT_EQ(CRegionIterator::GetRegionIterator(nullptr, 1, nullptr), nullptr);
    EXPECT_EQ(CRegionIterator::GetRegionIterator(nullptr, 2, -1, nullptr), nullptr);
}

TEST_F(RegionIteratorPageTest, LevelsAndTypeFilters)
{
    struct Case
    {
        int level;
        int typeFilter;
        const char* expected;
    };
    // A type filter of -1 lets every region type through. A filter that matches nothing gives an
    // empty walk, not an error.
    const Case cases[] = {
        {1, -1, "A B C D E"},
        {1, CLayoutRegion::TYPE_TEXT, "A C D E"},
        {1, CLayoutRegion::TYPE_IMAGE, "B"},
        {1, CLayoutRegion::TYPE_GRAPHIC, ""},
        // Compared for equality, not as a mask: no region has all bits.
        {1, CLayoutRegion::TYPE_ALL, ""},
        {1, CLayoutRegion::TYPE_TEXT | CLayoutRegion::TYPE_IMAGE, ""},
        // Empty regions, lines and words are passed over; the image region is never entered.
        {2, -1, "a1 a2 d1 d2 e1"},
        {3, -1, "w1 w2 w3"},
        {4, -1, "g1 g2 g3"},
        // The type filter is for layout regions only.
        {2, CLayoutRegion::TYPE_IMAGE, "a1 a2 d1 d2 e1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Walk(&layout, c.level, c.typeFilter, nullptr), c.expected)
            << c.level << " " << c.typeFilter;
}

TEST_F(RegionIteratorPageTest, LayerLimitsTheRegionsAndWhatLiesBelowThem)
{
    CLayer* dAndB = Layer({"D", "B"});
    // The layer names D before B, but the walk keeps the order of the layout. The layer selects
    // regions and does not sort them.
    EXPECT_EQ(Walk(&layout, 1, -1, dAndB), "B D");
    EXPECT_EQ(Walk(&layout, 1, CLayoutRegion::TYPE_TEXT, dAndB), "D");
    EXPECT_EQ(Walk(&layout, 2, -1, dAndB), "d1 d2");
    EXPECT_EQ(Walk(&layout, 3, -1, dAndB), "w1 w2");
    EXPECT_EQ(Walk(&layout, 4, -1, dAndB), "g1 g2");

    // The image has no lines, so every level below the regions is empty although the layer itself
    // is not.
    CLayer* imageOnly = Layer({"B"});
    for (int level = 2; level <= 4; ++level)
        EXPECT_EQ(Walk(&layout, level, -1, imageOnly), "") << level;

    // An iterator made directly behaves like the one from the factory.
    CLayoutRegionIterator direct(&layout, -1, dAndB);
    EXPECT_EQ(Walk(direct), "B D");
}

TEST_F(RegionIteratorPageTest, HasNextDoesNotAdvanceAndResetStartsAgain)
{
    const char* const expected[] = {"A B C D E", "a1 a2 d1 d2 e1", "w1 w2 w3", "g1 g2 g3"};
    for (int level = 1; level <= 4; ++level) {
        std::unique_ptr<CRegionIterator> iterator(
            CRegionIterator::GetRegionIterator(&layout, level, nullptr));
        // Called twice: if HasNext advanced the iterator, the id read next would not be that of
        // the first object.
        ASSERT_TRUE(iterator->HasNext());
        ASSERT_TRUE(iterator->HasNext());
        const CUniString first = iterator->Next()->GetId();
        // Reset is tried after a single step and, further down, after a complete walk. It has to
        // lead back to the first object in both cases.
        iterator->Reset();
        EXPECT_EQ(iterator->Next()->GetId(), first) << level;
        iterator->Reset();
        EXPECT_EQ(Walk(*iterator), expected[level - 1]) << level;
        EXPECT_FALSE(iterator->HasNext());
        iterator->Reset();
        EXPECT_EQ(Walk(*iterator), expected[level - 1]) << level;
    }

    // With a filter and a layer too.
    CLayer* layer = Layer({"E", "A"});
    // Reset must keep the filter and the layer; without them the second walk would yield B, C and
    // D as well.
    CLayoutRegionIterator filtered(&layout, CLayoutRegion::TYPE_TEXT, layer);
    EXPECT_EQ(Walk(filtered), "A E");
    filtered.Reset();
    EXPECT_TRUE(filtered.HasNext());
    EXPECT_TRUE(filtered.HasNext());
    EXPECT_EQ(Walk(filtered), "A E");
}

TEST_F(RegionIteratorPageTest, ParentIsTheContainerOfTheLastObject)
{
    CLayoutRegionIterator regions(&layout, -1);
    regions.Next();
    // Top-level regions have no container, so the parent is null even after a successful Next.
    EXPECT_EQ(regions.GetParent(), nullptr);

    CTextLineIterator lines(&layout, nullptr);
    std::string parents;
    while (CRegion* line = lines.Next()) {
        EXPECT_EQ(lines.GetParent(), line->GetParent());
        parents += lines.GetParent()->GetId().toStdString();
    }
    // One letter per line: a1 and a2 lie in A, d1 and d2 in D, e1 in E. After the end the parent
    // is null again.
    EXPECT_EQ(parents, "AADDE");
    EXPECT_EQ(lines.GetParent(), nullptr);

    CWordIterator words(&layout, nullptr);
    // Before the first Next: the first line.
    EXPECT_EQ(words.GetParent()->GetId(), CUniString("a1"));
    while (CRegion* word = words.Next())
        EXPECT_EQ(words.GetParent(), word->GetParent());
    EXPECT_EQ(words.GetParent(), nullptr);
    words.Reset();
    EXPECT_EQ(words.GetParent()->GetId(), CUniString("a1"));

    CGlyphIterator glyphs(&layout, nullptr);
    // The glyph iterator starts in the same way on w1, the first word of the page.
    EXPECT_EQ(glyphs.GetParent()->GetId(), CUniString("w1"));
    while (CRegion* glyph = glyphs.Next())
        EXPECT_EQ(glyphs.GetParent(), glyph->GetParent());
    EXPECT_EQ(glyphs.GetParent(), nullptr);
}

TEST_F(RegionIteratorPageTest, TemporaryObjectsAreWalkedLikeOthers)
{
    // The temporary word is requested before any walk. At each level the temporary object comes
    // after the page's own ones.
    layout.GetTempWord();
    const std::string tempReg = layout.GetTempTextRegion()->GetId().toStdString();
    EXPECT_EQ(Walk(&layout, 1, -1, nullptr), "A B C D E " + tempReg);
    EXPECT_EQ(Walk(&layout, 2, -1, nullptr),
              "a1 a2 d1 d2 e1 " + layout.GetTempTextLine()->GetId().toStdString());
    EXPECT_EQ(Walk(&layout, 3, -1, nullptr),
              "w1 w2 w3 " + layout.GetTempWord()->GetId().toStdString());
}

TEST(RegionIteratorTest, TextRegionWithoutRegionInfoIsPassedOver)
{
    CDocumentLayout layout;
    CLayoutRegion* a = AddRegion(&layout, "A");
    AddLine(a, "a1");
    // B keeps its place in the layout but loses the info, so it must be skipped without ending the
    // walk: c1 still follows a1.
    AddRegion(&layout, "B")->DeleteRegionInfo();
    AddLine(AddRegion(&layout, "C"), "c1");
    EXPECT_EQ(Walk(&layout, 2, -1, nullptr), "a1 c1");
}

// With nested regions the walk enters the regions nested in a region (a table's cells) after it,
// each before those nested in it, their lines too; a layer limits them by their own ids.
TEST(RegionIteratorTest, NestedRegionsFollowTheRegionThatHoldsThem)
{
    // The tree is A, then table T with the cells c1 and c2, then B. c1 holds another region, c11,
    // so there are two levels of nesting, and the lines lie in c11, c2 and B.
    CDocumentLayout layout;
    AddRegion(&layout, "A");
    CLayoutRegion* table = AddRegion(&layout, "T", CLayoutRegion::TYPE_TABLE);
    CLayoutRegion* cell = AddNestedRegion(table, "c1", 0, 0, 10, 10);
    AddLine(AddNestedRegion(cell, "c11", 0, 0, 5, 5), "l11");
    AddLine(AddNestedRegion(table, "c2", 10, 0, 20, 10), "l2");
    AddLine(AddRegion(&layout, "B"), "b1");
    // The last argument switches on the nested regions, which the Walk function above leaves out.
    const auto walk = [&layout](int level, int typeFilter, CLayer* layer) {
        std::unique_ptr<CRegionIterator> iterator(
            CRegionIterator::GetRegionIterator(&layout, level, typeFilter, layer, true));
        return Walk(*iterator);
    };
    EXPECT_EQ(walk(1, -1, nullptr), "A T c1 c11 c2 B");
    // The filter drops the table from the result but not from the path, so its text cells are
    // still reached.
    EXPECT_EQ(walk(1, CLayoutRegion::TYPE_TEXT, nullptr), "A c1 c11 c2 B");
    EXPECT_EQ(walk(2, -1, nullptr), "l11 l2 b1");
    EXPECT_EQ(Walk(&layout, 1, -1, nullptr), "A T B") << "without nested regions";
    auto* layer = new CLayer(layout.GetIdRegister());
    layer->AddRegionRef("T");
    layer->AddRegionRef("c2");
    layout.AddLayer(layer);
    // T is in the layer, but that does not bring in its cells: c1 and c11 are missing, while c2 is
    // there by its own id.
    EXPECT_EQ(walk(1, -1, layer), "T c2");
    // Of the three lines, l2 remains, because c11 and B are not in the layer.
    EXPECT_EQ(walk(2, -1, layer), "l2");
}

} // namespace
