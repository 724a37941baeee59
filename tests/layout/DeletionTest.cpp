/*
 * Deletes glyphs, words, lines and regions from a layout and checks what becomes of the children
 * that are to be kept. Such children move into temporary holders, a region with a line with a
 * word, which the layout makes when needed and makes again once they are gone. A typical test
 * builds a page, attaches the event log, deletes, and compares the logged events, the ids left at
 * each level and the id register. Only events after Listen are logged, so its place in a test
 * decides the expected text. Other tests follow the reading order, the layers and the navigation
 * between regions.
 */
#include "geometry/RegionPointList.h"
#include "layout/DocumentChangeListener.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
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

// Ends each temporary id; the tests append it to a stem such as "tempReg" to get the full id.
const CUniString kSuffix(CRegion::TEMP_ID_SUFFIX);

// A layout whose temporary pointers can be read without creating anything.
class InspectableLayout : public CDocumentLayout
{
public:
    // Null until a temporary region is needed, and again after it has been deleted.
    CLayoutRegion* TempRegion() const { return m_TempTextRegion; }
    CTextLine* TempLine() const { return m_TempTextLine; }
    CWord* TempWord() const { return m_TempWord; }
};

// Records "+id" for each addition and "-id" for each removal, in order; temporary ids by their
// stem.
class EventLog : public CDocumentChangeListener
{
public:
    void DocumentRegionAdded(CRegion* object) override { Add('+', object); }
    // Reads the id of the object, so a removal has to be announced while the object still exists.
    void DocumentRegionRemoved(CRegion* object) override { Add('-', object); }
    void DocumentLayoutDeleted(CDocumentLayout*) override {}

    std::string events;

private:
    void Add(char sign, const CRegion* object)
    {
        // Puts the space between events only, so an expected string has none at either end, also
        // after a test has cleared the log.
        if (!events.empty())
            events += ' ';
        events += sign;
        events += Name(object);
    }
};

// Null when the region's info is not that of a text region. The helpers that list lines use the
// result unchecked, so they need a text region.
CTextRegionInfo* TextInfo(CLayoutRegion* region)
{
    return dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
}

// Writes each point as "x,y" and a space, the last one included, so expected strings end in a
// space. The object must have an outline.
std::string Points(const CRegion* object)
{
    std::string text;
    for (const CRegionPoint* p = object->GetCoords()->GetHeadPoint(); p != nullptr;
         p = p->GetNextPoint())
        text += std::to_string(p->GetX()) + "," + std::to_string(p->GetY()) + " ";
    return text;
}

// The ids of a region's lines, a line's words or a word's glyphs, temporary ones by their stem.
template <typename Container, typename Count, typename Get>
std::string Ids(const Container* container, Count count, Get get)
{
    // The count and get arguments are pointers to member functions, called with ->*, so one loop
    // serves regions, lines, words and glyphs.
    std::string ids;
    for (int i = 0; i < (container->*count)(); ++i)
        ids += (ids.empty() ? "" : " ") + Name((container->*get)(i));
    return ids;
}

std::string LineIds(CLayoutRegion* region)
{
    return Ids(TextInfo(region), &CTextRegionInfo::GetTextLineCount, &CTextRegionInfo::GetTextLine);
}

std::string WordIds(const CTextLine* line)
{
    return Ids(line, &CTextLine::GetWordCount, &CTextLine::GetWord);
}

std::string GlyphIds(const CWord* word)
{
    return Ids(word, &CWord::GetGlyphCount, &CWord::GetGlyph);
}

std::string RegionIds(const CDocumentLayout& layout)
{
    return Ids(&layout, &CDocumentLayout::GetRegionCount, &CDocumentLayout::GetRegion);
}

// Owns the page and the log. The log is declared after the layout and so destroyed before it.
class DeletionTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The layout must not keep a pointer to the log, which is destroyed first.
        layout.RemoveListener(&log);
        // The default type is static and would reach into the next test, so both its value and its
        // set flag are put back.
        CLayoutRegion::m_DefaultRegionType.SetValue(CUniString(), false);
        CLayoutRegion::m_DefaultRegionType.SetSet(false);
    }

    CLayoutRegion* AddRegion(const char* id, int type = CLayoutRegion::TYPE_TEXT)
    {
        // The qualified name is needed: the fixture's own AddRegion hides the function of the same
        // name.
        return PageBuilder::AddRegion(&layout, id, type);
    }

    bool Registered(const char* id) const { return layout.GetIdRegister()->HasId(id); }

    // Starts recording; what happened before is not logged.
    void Listen() { layout.AddListener(&log); }

    InspectableLayout layout;
    EventLog log;
};

TEST_F(DeletionTest, TemporaryObjectsAreMadeOnFirstDemand)
{
    // Makes images the default, so that the check for TYPE_TEXT below shows that the temporary
    // region does not follow the default.
    CLayoutRegion::m_DefaultRegionType.SetValue(CUniString("Image"));
    AddRegion("r1", CLayoutRegion::TYPE_IMAGE);
    Listen();

    // Asking for the innermost object makes the whole chain, announced from the outside in.
    CWord* word = layout.GetTempWord();
    EXPECT_EQ(log.events, "+tempReg +tempLine +tempWord");
    ASSERT_EQ(layout.GetRegionCount(), 2);
    CLayoutRegion* region = layout.GetRegion(1);
    EXPECT_EQ(region, layout.TempRegion());
    EXPECT_EQ(region->GetId(), CUniString("tempReg") + kSuffix);
    EXPECT_TRUE(region->IsTemporary());
    EXPECT_EQ(region->GetType(), CLayoutRegion::TYPE_TEXT);
    ASSERT_NE(TextInfo(region), nullptr);

    CTextLine* line = layout.GetTempTextLine();
    EXPECT_EQ(line->GetId(), CUniString("tempLine") + kSuffix);
    EXPECT_EQ(word->GetId(), CUniString("tempWord") + kSuffix);
    EXPECT_EQ(LineIds(region), "tempLine");
    EXPECT_EQ(line->GetParent(), region);
    EXPECT_EQ(WordIds(line), "tempWord");
    EXPECT_EQ(word->GetParent(), line);
    for (const CRegion* object :
         {static_cast<CRegion*>(region), static_cast<CRegion*>(line), static_cast<CRegion*>(word)})
        EXPECT_EQ(Points(object), "0,0 1,0 1,1 0,1 ");

    // Only the region's id is registered.
    EXPECT_EQ(layout.GetIdRegister()->GetRegion(region->GetId()),
              static_cast<void*>(static_cast<CRegion*>(region)));
    EXPECT_FALSE(layout.GetIdRegister()->HasId(line->GetId()));
    EXPECT_FALSE(layout.GetIdRegister()->HasId(word->GetId()));

    // Asking again makes nothing new.
    EXPECT_EQ(layout.GetTempTextRegion(), region);
    EXPECT_EQ(layout.GetTempWord(), word);
    layout.CreateTempRegions();
    EXPECT_EQ(log.events, "+tempReg +tempLine +tempWord");
}

TEST_F(DeletionTest, AfterResetTheLayoutMakesASecondSet)
{
    CLayoutRegion* first = layout.GetTempTextRegion();
    // Only forgets the three pointers; the objects themselves stay on the page.
    layout.ResetTempRegions();
    CLayoutRegion* second = layout.GetTempTextRegion();
    EXPECT_NE(second, first);
    // The first set stays in the layout with its ids: the second takes ids of its own.
    EXPECT_EQ(RegionIds(layout), "tempReg tempReg2");
    // The new line has to sit in the second region too, not in the one that was forgotten.
    EXPECT_NE(layout.GetTempTextLine()->GetParent(), first);
}

TEST_F(DeletionTest, KeptLinesMoveLastFirstToTheTemporaryRegion)
{
    CLayoutRegion* region = AddRegion("r1");
    CTextLine* l1 = AddLine(region, "l1");
    AddGlyph(AddWord(l1, "w1"), "g1");
    AddLine(region, "l2");
    AddLine(region, "l3");
    // Made before Listen, so that the log holds the moves alone.
    CLayoutRegion* temp = layout.GetTempTextRegion();
    Listen();

    // A literal 0 selects the overload that takes an index, because int is an exact match and a
    // pointer needs a conversion.
    layout.DeleteRegion(0, true);
    // Lines are taken from the end, each announced as an addition to its new parent. The region is
    // announced last, when it has no lines left.
    EXPECT_EQ(log.events, "+l3 +l2 +l1 -r1");
    EXPECT_EQ(RegionIds(layout), "tempReg");
    EXPECT_EQ(LineIds(temp), "tempLine l3 l2 l1");
    EXPECT_EQ(l1->GetParent(), temp);
    EXPECT_EQ(WordIds(l1), "w1");
    EXPECT_EQ(GlyphIds(l1->GetWord(0)), "g1");
    // Moving a line must not release its id or those of the words and glyphs inside it; only the
    // id of r1 becomes free.
    for (const char* id : {"l1", "l2", "l3", "w1", "g1"})
        EXPECT_TRUE(Registered(id)) << id;
    EXPECT_FALSE(Registered("r1"));
}

TEST_F(DeletionTest, KeepingChildrenMakesTheTemporaryObjectsWhenNeeded)
{
    CLayoutRegion* region = AddRegion("r1");
    AddLine(region, "l1");
    AddRegion("r2");
    Listen();

    layout.DeleteRegion(region, true);
    // The holders have to exist before a line can move, so their events come first. The new region
    // is appended behind r2.
    EXPECT_EQ(log.events, "+tempReg +tempLine +tempWord +l1 -r1");
    EXPECT_EQ(RegionIds(layout), "r2 tempReg");
    EXPECT_EQ(LineIds(layout.GetTempTextRegion()), "tempLine l1");
}

TEST_F(DeletionTest, KeptLinesOutliveARetypedTemporaryRegion)
{
    // The temporary region, retyped, has no text lines to take: a new one takes the kept lines.
    CLayoutRegion* oldTemp = layout.GetTempTextRegion();
    // Changes the type but leaves the region on the page, with its temporary id still registered.
    ASSERT_TRUE(oldTemp->SetType(CLayoutRegion::TYPE_IMAGE, true));
    CLayoutRegion* region = AddRegion("r1");
    CTextLine* l1 = AddLine(region, "l1");
    AddWord(l1, "w1");
    AddLine(region, "l2");
    Listen();

    layout.DeleteRegion(region, true);
    CLayoutRegion* newTemp = layout.TempRegion();
    ASSERT_NE(newTemp, oldTemp);
    // The stem gets a 2 because "tempReg" is still taken by the retyped region. The line and word
    // keep plain stems, since their ids are not registered.
    EXPECT_EQ(log.events, "+tempReg2 +tempLine +tempWord +l2 +l1 -r1");
    // The retyped region keeps its id; the new temporary region gets one of its own.
    EXPECT_EQ(RegionIds(layout), "tempReg tempReg2");
    EXPECT_NE(oldTemp->GetId(), newTemp->GetId());
    EXPECT_TRUE(newTemp->IsTemporary());
    // The register holds untyped pointers. The region is converted to CRegion* first, so that the
    // address compared is that of the CRegion part.
    EXPECT_EQ(layout.GetIdRegister()->GetRegion(newTemp->GetId()),
              static_cast<void*>(static_cast<CRegion*>(newTemp)));
    EXPECT_EQ(LineIds(newTemp), "tempLine l2 l1");
    EXPECT_EQ(l1->GetParent(), newTemp);
    EXPECT_EQ(WordIds(l1), "w1");
    for (const char* id : {"l1", "l2", "w1"})
        EXPECT_TRUE(Registered(id)) << id;
}

TEST_F(DeletionTest, RegionsWithoutKeptChildren)
{
    // An image region has nothing to keep; a text region deleted without keeping takes its
    // lines, words and glyphs with it, and only its own removal is announced.
    AddRegion("image", CLayoutRegion::TYPE_IMAGE);
    CLayoutRegion* text = AddRegion("text");
    AddGlyph(AddWord(AddLine(text, "l1"), "w1"), "g1");
    Listen();

    layout.DeleteRegion(0, true);
    EXPECT_EQ(log.events, "-image");
    // Keeping was asked for, but nothing had to move, so no holders were made.
    EXPECT_EQ(layout.TempRegion(), nullptr);
    layout.DeleteRegion(text, false);
    // The line, word and glyph go without events of their own; a listener has to work them out
    // from the region.
    EXPECT_EQ(log.events, "-image -text");
    EXPECT_EQ(layout.GetRegionCount(), 0);
    for (const char* id : {"image", "text", "l1", "w1", "g1"})
        EXPECT_FALSE(Registered(id)) << id;
}

TEST_F(DeletionTest, DeletedRegionLeavesReadingOrderAndLayers)
{
    CLayoutRegion* a = AddRegion("a");
    AddRegion("b");
    CReadingOrderGroup* root = layout.GetReadingOrder()->GetRoot();
    // The group lies below the root, so the reference to a is found only by a search that goes
    // into subgroups.
    auto* group = new CReadingOrderGroup(root, layout.GetIdRegister(), nullptr);
    ASSERT_TRUE(group->AddElement(new CReadingOrderRegionRef(group, "a")));
    ASSERT_TRUE(root->AddElement(new CReadingOrderRegionRef(root, "b")));
    ASSERT_TRUE(root->AddElement(group));
    // A file may name a region in two layers; both lose it.
    for (int i = 0; i < 2; ++i) {
        auto* layer = new CLayer(layout.GetIdRegister());
        layer->AddRegionRef("a");
        layer->AddRegionRef("b");
        layout.AddLayer(layer);
    }

    layout.DeleteRegion(a, false);
    EXPECT_FALSE(root->ContainsRegionRef("a", true));
    EXPECT_TRUE(root->ContainsRegionRef("b", true));
    // The group loses its only reference but stays in the reading order itself.
    EXPECT_EQ(group->GetSize(), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(layout.GetLayer(i)->ContainsRegionRef("a")) << i;
        EXPECT_TRUE(layout.GetLayer(i)->ContainsRegionRef("b")) << i;
    }
}

// Text lines and words can be in the reading order and (from a file) in a layer too: every way a
// line goes takes its references and those of its words out, and the listeners hear of the
// deletion only when no reference names it any more.
TEST_F(DeletionTest, GoneLinesAndWordsLeaveReadingOrderAndLayers)
{
    const struct
    {
        const char* how;
        // Removes l1 in one of four ways. The lambdas capture nothing, so they convert to plain
        // function pointers; each gets all three arguments and uses what it needs.
        void (*remove)(CDocumentLayout&, CLayoutRegion*, CTextLine*);
        // Whether the layer should still name r afterwards; only deleting the region itself takes
        // that reference out.
        bool regionStays;
    } cases[] = {
        {"line deleted",
         [](CDocumentLayout& l, CLayoutRegion*, CTextLine* x) { l.DeleteRegion(x, false); }, true},
        {"line deleted, words kept",
         [](CDocumentLayout& l, CLayoutRegion*, CTextLine* x) { l.DeleteRegion(x, true); }, true},
        {"region deleted with its lines",
         [](CDocumentLayout& l, CLayoutRegion* r, CTextLine*) { l.DeleteRegion(r, false); }, false},
        {"region retyped",
         [](CDocumentLayout&, CLayoutRegion* r, CTextLine*) {
             r->SetType(CLayoutRegion::TYPE_IMAGE, true);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case needs a page of its own, since the one before has destroyed its line or its
        // region.
        InspectableLayout page;
        CLayoutRegion* region = PageBuilder::AddRegion(&page, "r");
        CTextLine* line = AddLine(region, "l1");
        AddWord(line, "w1");
        AddLine(region, "l2");
        CReadingOrderGroup* root = page.GetReadingOrder()->GetRoot();
        // The references lie at two depths: l1 directly in the root, w1 and l2 in a group below
        // it.
        auto* group = new CReadingOrderGroup(root, page.GetIdRegister(), nullptr);
        ASSERT_TRUE(group->AddElement(new CReadingOrderRegionRef(group, "w1")));
        ASSERT_TRUE(group->AddElement(new CReadingOrderRegionRef(group, "l2")));
        ASSERT_TRUE(root->AddElement(new CReadingOrderRegionRef(root, "l1")));
        ASSERT_TRUE(root->AddElement(group));
        auto* layer = new CLayer(page.GetIdRegister());
        layer->AddRegionRef("r");
        layer->AddRegionRef("l1");
        page.AddLayer(layer);
        // What the listener finds in the reading order when it hears of the removal of l1 or of
        // the region that takes it along.
        struct : CDocumentChangeListener
        {
            void DocumentRegionRemoved(CRegion* object) override
            {
                // Goes through the ids of the object and of what lies inside it, so the removal of
                // r is also recognised as the end of l1.
                for (const CUniString& id : CDocumentLayout::GetObjectTreeIds(object)) {
                    if (id == CUniString("l1")) {
                        heard = true;
                        // Stays true once set, so a later call cannot hide an earlier one that
                        // still found the reference.
                        named = named || order->ContainsRegionRef("l1", true);
                    }
                }
            }
            void DocumentRegionAdded(CRegion*) override {}
            void DocumentLayoutDeleted(CDocumentLayout*) override {}
            CReadingOrderGroup* order = nullptr;
            bool heard = false;
            bool named = false;
        } listener;
        // Has to be set before the removal, because the callback uses the pointer without a check.
        listener.order = root;
        page.AddListener(&listener);

        c.remove(page, region, line);
        // The listener is destroyed before the page, so it must be taken off here.
        page.RemoveListener(&listener);
        // Without this check the next one would also pass if the listener had never been called
        // for l1.
        EXPECT_TRUE(listener.heard);
        EXPECT_FALSE(listener.named);
        EXPECT_FALSE(root->ContainsRegionRef("l1", true));
        EXPECT_FALSE(layer->ContainsRegionRef("l1"));
        // Read from the page instead of listed per case: a word that was kept lives on in the
        // temporary line and must keep its reference, while a word that went must lose it.
        const bool wordStays = page.FindRegion(CRegion::TYPE_WORD, CUniString("w1")) != nullptr;
        EXPECT_EQ(root->ContainsRegionRef("w1", true), wordStays);
        const bool lineStays =
            page.FindRegion(CRegion::TYPE_TEXT_LINE, CUniString("l2")) != nullptr;
        // With false only the group's own elements are searched, which is where l2 was put. It
        // goes with its region or with the region's text type, but not with l1.
        EXPECT_EQ(group->ContainsRegionRef("l2", false), lineStays);
        EXPECT_EQ(layer->ContainsRegionRef("r"), c.regionStays);
    }
}

TEST_F(DeletionTest, KeptWordsAndGlyphsMoveLastFirst)
{
    CLayoutRegion* region = AddRegion("r1");
    CTextLine* line = AddLine(region, "l1");
    CWord* w1 = AddWord(line, "w1");
    AddWord(line, "w2");
    AddWord(line, "w3");
    AddGlyph(w1, "g1");
    AddGlyph(w1, "g2");
    AddGlyph(w1, "g3");
    // Makes the region and the line as well, so none of the holders shows up in the log.
    CWord* tempWord = layout.GetTempWord();
    CTextLine* tempLine = layout.GetTempTextLine();
    Listen();

    layout.DeleteRegion(w1, true);
    EXPECT_EQ(log.events, "+g3 +g2 +g1 -w1");
    // The temporary word starts without glyphs, so g3 comes first. The temporary line below
    // already holds its own word, which stays in front.
    EXPECT_EQ(GlyphIds(tempWord), "g3 g2 g1");
    EXPECT_EQ(tempWord->GetGlyph(0)->GetParent(), tempWord);
    EXPECT_EQ(WordIds(line), "w2 w3");

    log.events.clear();
    layout.DeleteRegion(line, true);
    // w1 is already gone, so two words are left to move.
    EXPECT_EQ(log.events, "+w3 +w2 -l1");
    EXPECT_EQ(WordIds(tempLine), "tempWord w3 w2");
    EXPECT_EQ(tempLine->GetWord(1)->GetParent(), tempLine);
    EXPECT_EQ(LineIds(region), "");
}

TEST_F(DeletionTest, DeleteByObjectOfEachLevel)
{
    CLayoutRegion* region = AddRegion("r1");
    CTextLine* line = AddLine(region, "l1");
    CWord* word = AddWord(line, "w1");
    CGlyph* glyph = AddGlyph(word, "g1");
    AddGlyph(word, "g2");
    Listen();

    // A glyph has no children, so asking to keep them changes nothing and makes no holders.
    layout.DeleteRegion(glyph, true);
    EXPECT_EQ(GlyphIds(word), "g2");
    layout.DeleteRegion(word, false);
    EXPECT_EQ(WordIds(line), "");
    layout.DeleteRegion(line, false);
    EXPECT_EQ(LineIds(region), "");
    EXPECT_EQ(log.events, "-g1 -w1 -l1");
    EXPECT_EQ(layout.TempRegion(), nullptr);
}

TEST_F(DeletionTest, ObjectsOutsideTheLayoutAreLeftAlone)
{
    CLayoutRegion* region = AddRegion("r1");
    CTextLine* line = AddLine(region, "l1");
    AddWord(line, "w1");

    InspectableLayout other;
    other.AddRegion(false);
    CTextLine* foreignLine = TextInfo(other.GetRegion(0))->AddTextLine();
    // Constructed with this layout but never added to it; having the layout as an argument does
    // not make a region part of the page.
    CLayoutRegion loose(&layout, false);
    CTextLine* looseLine = TextInfo(&loose)->AddTextLine();
    Listen();

    layout.DeleteRegion(other.GetRegion(0), false);
    layout.DeleteRegion(foreignLine, false);
    layout.DeleteRegion(&loose, false);
    layout.DeleteRegion(looseLine, false);
    // A reading order group is accepted as an argument too, but it is no region, line, word or
    // glyph of the page.
    layout.DeleteRegion(layout.GetReadingOrder()->GetRoot(), false);
    layout.DeleteRegion(nullptr, true);
    // The page has one region, so 5 lies past the end and -1 before the start.
    layout.DeleteRegion(5, true);
    layout.DeleteRegion(-1, true);
    EXPECT_EQ(log.events, "");
    EXPECT_EQ(other.GetRegionCount(), 1);
    EXPECT_EQ(TextInfo(other.GetRegion(0))->GetTextLineCount(), 1);
    EXPECT_EQ(TextInfo(&loose)->GetTextLineCount(), 1);
    EXPECT_EQ(RegionIds(layout), "r1");
}

TEST_F(DeletionTest, DeletedTemporaryObjectsAreForgotten)
{
    // The temporary region.
    CLayoutRegion* temp = layout.GetTempTextRegion();
    layout.DeleteRegion(temp, false);
    // All three pointers must be cleared along with the region; otherwise the next request would
    // hand out freed objects.
    EXPECT_EQ(layout.TempRegion(), nullptr);
    EXPECT_EQ(layout.TempLine(), nullptr);
    EXPECT_EQ(layout.TempWord(), nullptr);
    EXPECT_EQ(layout.GetRegionCount(), 0);
    Listen();
    CWord* word = layout.GetTempWord();
    EXPECT_EQ(log.events, "+tempReg +tempLine +tempWord");
    EXPECT_EQ(word->GetParent()->GetParent(), layout.GetTempTextRegion());
    EXPECT_EQ(layout.GetIdRegister()->GetRegion(layout.GetTempTextRegion()->GetId()),
              static_cast<void*>(static_cast<CRegion*>(layout.GetTempTextRegion())));

    // The temporary line, deleted through its region info; the region stays.
    log.events.clear();
    CLayoutRegion* region = layout.GetTempTextRegion();
    // Goes past the layout's own DeleteRegion, and the layout still has to forget the line and the
    // word inside it.
    TextInfo(region)->DeleteTextLine(0, false);
    EXPECT_EQ(layout.TempRegion(), region);
    EXPECT_EQ(layout.TempLine(), nullptr);
    EXPECT_EQ(layout.TempWord(), nullptr);
    CTextLine* line = layout.GetTempTextLine();
    // The word that went with the line has no removal event, but making the new chain announces
    // both again.
    EXPECT_EQ(log.events, "-tempLine +tempLine +tempWord");
    EXPECT_EQ(line->GetParent(), region);
    EXPECT_EQ(WordIds(line), "tempWord");

    // The temporary word.
    log.events.clear();
    // Only the word is replaced; the line it was in stays and takes the new one.
    layout.DeleteRegion(layout.GetTempWord(), false);
    EXPECT_EQ(layout.TempWord(), nullptr);
    EXPECT_EQ(layout.TempLine(), line);
    EXPECT_EQ(layout.GetTempWord()->GetParent(), line);
    EXPECT_EQ(log.events, "-tempWord +tempWord");
}

TEST_F(DeletionTest, LinesFreedWithARegionInfoAreForgotten)
{
    // The text info goes in two ways, by retyping the region and by deleting the info directly,
    // and both must have the same effect.
    for (const bool replaceInfo : {true, false}) {
        CLayoutRegion* temp = layout.GetTempTextRegion();
        ASSERT_NE(layout.GetTempWord(), nullptr);
        Listen();
        // The second round would otherwise still see the event of the first.
        log.events.clear();
        if (replaceInfo)
            EXPECT_TRUE(temp->SetType(CLayoutRegion::TYPE_IMAGE, true));
        else
            temp->DeleteRegionInfo();
        EXPECT_EQ(log.events, "-tempLine") << replaceInfo;
        EXPECT_EQ(layout.TempLine(), nullptr);
        EXPECT_EQ(layout.TempWord(), nullptr);
        // Taken off before the clean-up, so that the next round can attach the log again without
        // registering it twice.
        layout.RemoveListener(&log);
        layout.DeleteRegion(temp, false);
    }
}

TEST_F(DeletionTest, TemporaryRegionDeletedWithKeptChildrenHandsThemToItsSuccessor)
{
    CLayoutRegion* region = AddRegion("r1");
    CTextLine* l1 = AddLine(region, "l1");
    AddWord(l1, "w1");
    AddLine(region, "l2");
    CLayoutRegion* oldTemp = layout.GetTempTextRegion();
    CTextLine* tempLine = layout.GetTempTextLine();
    CWord* tempWord = layout.GetTempWord();
    // Moves the lines of r1 behind the temporary line, last first, which gives the three lines
    // checked next.
    layout.DeleteRegion(region, true);
    ASSERT_EQ(LineIds(oldTemp), "tempLine l2 l1");
    Listen();

    layout.DeleteRegion(oldTemp, true);
    CLayoutRegion* newTemp = layout.TempRegion();
    ASSERT_NE(newTemp, nullptr);
    EXPECT_EQ(RegionIds(layout), "tempReg");
    EXPECT_EQ(layout.GetRegion(0), newTemp);
    // The successor is made while the old region still holds the plain id, hence the 2. The lines
    // then move last first, so "tempLine l2 l1" arrives as l1, l2, tempLine. The old region is
    // announced last.
    EXPECT_EQ(log.events, "+tempReg2 +l1 +l2 +tempLine -tempReg");
    EXPECT_EQ(LineIds(newTemp), "l1 l2 tempLine");
    // The temporary line and word go on, and so do the kept lines' words and ids.
    EXPECT_EQ(layout.TempLine(), tempLine);
    EXPECT_EQ(layout.TempWord(), tempWord);
    EXPECT_EQ(tempLine->GetParent(), newTemp);
    EXPECT_EQ(WordIds(l1), "w1");
    for (const char* id : {"l1", "l2", "w1"})
        EXPECT_TRUE(Registered(id)) << id;
    // The successor has taken over the plain id by now, and the register must lead from that id to
    // the new region.
    EXPECT_EQ(layout.GetIdRegister()->GetRegion(newTemp->GetId()),
              static_cast<void*>(static_cast<CRegion*>(newTemp)));
}

// Regions deleted together: each is announced in the order given while every listed region is
// still whole, only the layout's own regions go (once each), the others keep their order, and the
// successor of a replaced temporary region takes the plain id once the old one is gone.
TEST_F(DeletionTest, RegionsDeletedTogetherAreAnnouncedInTurnAndLeaveTheOthersInOrder)
{
    AddRegion("a");
    CLayoutRegion* b = AddRegion("b");
    CTextLine* line = AddLine(b, "l1");
    AddRegion("c");
    CLayoutRegion* d = AddRegion("d");
    CLayoutRegion* oldTemp = layout.GetTempTextRegion();
    InspectableLayout other;
    other.AddRegion(false);
    struct : CDocumentChangeListener
    {
        // Notes the regions on the page at each removal, to show that nothing leaves the list
        // until the last one has been announced.
        void DocumentRegionRemoved(CRegion*) override { lists.push_back(RegionIds(*layout)); }
        void DocumentLayoutDeleted(CDocumentLayout*) override {}
        const CDocumentLayout* layout = nullptr;
        std::vector<std::string> lists;
    } walker;
    walker.layout = &layout;
    layout.AddListener(&walker);
    Listen();

    // Of the seven entries only d, b and the temporary region count, once each. The second d, the
    // line, the other layout's region and the null are passed over.
    layout.DeleteRegions({d, b, oldTemp, d, line, other.GetRegion(0), nullptr}, true);
    layout.RemoveListener(&walker);
    // d has no lines to move. l1 goes from b to the old temporary region, and from there, with
    // tempLine, to the successor, so it is announced twice.
    EXPECT_EQ(log.events, "-d +l1 -b +tempReg2 +l1 +tempLine -tempReg");
    EXPECT_EQ(walker.lists, std::vector<std::string>({"a b c d tempReg", "a b c d tempReg",
                                                      "a b c d tempReg tempReg2"}));
    // The successor ends behind a and c, and with the old region gone its id loses the 2.
    EXPECT_EQ(RegionIds(layout), "a c tempReg");
    CLayoutRegion* newTemp = layout.TempRegion();
    ASSERT_EQ(layout.GetRegion(2), newTemp);
    EXPECT_EQ(newTemp->GetId(), CUniString("tempReg") + kSuffix);
    EXPECT_EQ(LineIds(newTemp), "l1 tempLine");
    for (const char* id : {"b", "d"})
        EXPECT_FALSE(Registered(id)) << id;
    EXPECT_EQ(other.GetRegionCount(), 1);
}

TEST_F(DeletionTest, TemporaryLineAndWordDeletedWithKeptChildren)
{
    CLayoutRegion* region = AddRegion("r1");
    CTextLine* line = AddLine(region, "l1");
    CWord* w1 = AddWord(line, "w1");
    AddGlyph(w1, "g1");
    AddGlyph(w1, "g2");
    CTextLine* oldLine = layout.GetTempTextLine();
    CWord* oldWord = layout.GetTempWord();
    // Fills the temporary word with g2 and g1, in that order.
    layout.DeleteRegion(w1, true);
    ASSERT_EQ(GlyphIds(oldWord), "g2 g1");
    // Line l1 has no words left, so nothing moves and only the holders remain to be tested.
    layout.DeleteRegion(line, true);
    Listen();

    // The temporary word's glyphs go to a new temporary word in the same line.
    layout.DeleteRegion(oldWord, true);
    CWord* newWord = layout.TempWord();
    ASSERT_NE(newWord, nullptr);
    // The successor is made before the old word is freed, so the two cannot share an address.
    EXPECT_NE(newWord, oldWord);
    EXPECT_EQ(log.events, "+tempWord +g1 +g2 -tempWord");
    // A second move from last to first turns g2, g1 back into g1, g2.
    EXPECT_EQ(GlyphIds(newWord), "g1 g2");
    EXPECT_EQ(newWord->GetParent(), oldLine);

    // The temporary line's words go to a new temporary line in the temporary region.
    log.events.clear();
    CLayoutRegion* temp = layout.GetTempTextRegion();
    layout.DeleteRegion(oldLine, true);
    CTextLine* newLine = layout.TempLine();
    ASSERT_NE(newLine, nullptr);
    EXPECT_NE(newLine, oldLine);
    // Here "+tempWord" is the existing word moving into the new line, not a new word, as the
    // pointer check below confirms.
    EXPECT_EQ(log.events, "+tempLine +tempWord -tempLine");
    EXPECT_EQ(LineIds(temp), "tempLine");
    EXPECT_EQ(layout.TempWord(), newWord);
    EXPECT_EQ(WordIds(newLine), "tempWord");
    EXPECT_EQ(newWord->GetParent(), newLine);
    EXPECT_EQ(GlyphIds(newWord), "g1 g2");
}

TEST_F(DeletionTest, HoldersOfACopiedPageKeepThePlainIdsFree)
{
    // A whole-page undo puts back a copy of the page: deleting its holders with their children
    // kept must make holders with the ids a reopened file gives them.
    CLayoutRegion* region = AddRegion("r1");
    CWord* word = AddWord(AddLine(region, "l1"), "w1");
    AddGlyph(word, "g1");
    layout.DeleteRegion(word, true);
    // The copy belongs to the test, unlike the fixture's layout, and has its own id register.
    const std::unique_ptr<CDocumentLayout> copy(layout.Clone());
    // Finds the holder that was copied with the page instead of making an empty one, as its glyph
    // g1 shows.
    CWord* oldWord = copy->GetTempWord();
    ASSERT_EQ(GlyphIds(oldWord), "g1");
    // If this id were registered, the successor could not take it while the old word is still
    // there.
    EXPECT_FALSE(copy->GetIdRegister()->HasId(oldWord->GetId()));

    copy->DeleteRegion(oldWord, true);
    EXPECT_EQ(copy->GetTempWord()->GetId().toStdString(), ("tempWord" + kSuffix).toStdString());
    // The new temporary line has to take the word along, so g1 survives both deletions.
    copy->DeleteRegion(copy->GetTempTextLine(), true);
    EXPECT_EQ(copy->GetTempTextLine()->GetId().toStdString(), ("tempLine" + kSuffix).toStdString());
    EXPECT_EQ(GlyphIds(copy->GetTempWord()), "g1");
}

TEST_F(DeletionTest, NavigationRightAfterADeletionNeverReachesTheDeletedRegion)
{
    // Top to bottom: a, b, c; the steps below come well within the order's cache time.
    CLayoutRegion* regions[3] = {AddRegion("a"), AddRegion("b"), AddRegion("c")};
    // The boxes lie apart, at y 0 to 5, 10 to 15 and 20 to 25, so the order from top to bottom is
    // clear.
    for (int i = 0; i < 3; ++i)
        SetRectangle(regions[i], 0, 10 * i, 5, 10 * i + 5);
    // Also makes the layout work out its order, so that the deletion below meets one that still
    // contains b.
    ASSERT_EQ(layout.GetNextRegion(regions[0], nullptr, false), regions[1]);

    layout.DeleteRegion(regions[1], true);
    EXPECT_EQ(layout.GetNextRegion(regions[0], nullptr, false), regions[2]);
    EXPECT_EQ(layout.GetPreviousRegion(regions[2], nullptr, false), regions[0]);

    // The temporary region, made by the deletion above, is left out of the steps.
    layout.DeleteRegion(regions[2], false);
    // Only a is left to step to, so with true as the last argument the step from a ends at a
    // itself.
    EXPECT_EQ(layout.GetNextRegion(regions[0], nullptr, true), regions[0]);
}

} // namespace
