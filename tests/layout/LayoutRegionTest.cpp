/*
 * Checks how a layout region chooses, replaces, copies and frees its region info, the object that
 * carries the content belonging to its type. New regions take their type from a static parameter
 * and, on request, further values from a static set of defaults. Both outlive a single test, so
 * the fixture resets them after each one. Where the freeing of old content matters, a listener on
 * a text line inside the info counts the deletion. Copies are made into a second layout and into
 * the same one, to show what happens to ids in each register.
 */
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/RegionInfo.h"
#include "layout/RegionListener.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

using namespace Ostrel;

namespace {

// Counts the deletions of the objects it listens to.
class DeletionCounter : public CRegionListener
{
public:
    // Put on a text line, this shows that the region info holding the line was freed. The tests
    // declare the counter after the region, so it is destroyed first, and the line has to be gone
    // by then.
    void RegionDeleted(CRegion*) override { ++deleted; }
    int deleted = 0;
};

class LayoutRegionTest : public testing::Test
{
protected:
    // Undoes what a test left in static state. The set flag is cleared after the value is written,
    // so that the parameter ends up as not set. The default values are a map local to a test, so
    // the context must not keep its address for the next test.
    void TearDown() override
    {
        CLayoutRegion::m_DefaultRegionType.SetValue(CUniString(), false);
        CLayoutRegion::m_DefaultRegionType.SetSet(false);
        CDocumentLayoutContext::SetDefaultValues(nullptr);
    }

    static void SetDefaultType(const char* name)
    {
        CLayoutRegion::m_DefaultRegionType.SetValue(CUniString(name));
    }

    // Gives null when the region has no info or one of another class, so tests assert on the
    // result where the class is in question.
    static CTextRegionInfo* TextInfo(CLayoutRegion* region)
    {
        return dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
    }

    // As a fixture member it outlives the regions that a test body creates with it on the stack.
    CDocumentLayout layout;
};

// One row of the default type test; info names the exact class expected for the region info.
struct DefaultTypeCase
{
    const char* value; // null: not set
    int type;
    const std::type_info* info;
};

// The row with the null value has to come first: the parameter is static and is not reset between
// rows, so after the first SetDefaultType there is no "not set" state left to check. An empty
// text, "image" in lower case and "Frame" all fall back to text, while "Unknown" is a type of its
// own and gets its own info class.
TEST_F(LayoutRegionTest, NewRegionsFollowTheDefaultType)
{
    const DefaultTypeCase cases[] = {
        {nullptr, CLayoutRegion::TYPE_TEXT, &typeid(CTextRegionInfo)},
        {"Text", CLayoutRegion::TYPE_TEXT, &typeid(CTextRegionInfo)},
        {"", CLayoutRegion::TYPE_TEXT, &typeid(CTextRegionInfo)},
        {"image", CLayoutRegion::TYPE_TEXT, &typeid(CTextRegionInfo)},
        {"Frame", CLayoutRegion::TYPE_TEXT, &typeid(CTextRegionInfo)},
        {"Unknown", CLayoutRegion::TYPE_UNKNOWN, &typeid(CUnknownRegionInfo)},
        {"Line Drawing", CLayoutRegion::TYPE_LINEART, &typeid(CLineDrawingRegionInfo)},
        {"Noise", CLayoutRegion::TYPE_NOISE, &typeid(CNoiseRegionInfo)},
        {"Advert", CLayoutRegion::TYPE_ADVERT, &typeid(CAdvertRegionInfo)},
    };
    for (const DefaultTypeCase& c : cases) {
        if (c.value != nullptr)
            SetDefaultType(c.value);
        CLayoutRegion region(&layout, false);
        EXPECT_EQ(region.GetType(), c.type) << (c.value ? c.value : "(not set)");
        ASSERT_NE(region.GetRegionInfo(), nullptr);
        // Bound to a reference so that typeid looks at the object behind it. The comparison
        // demands the exact class, where a dynamic_cast would also accept a derived one.
        const CRegionInfo& info = *region.GetRegionInfo();
        EXPECT_EQ(typeid(info), *c.info) << (c.value ? c.value : "(not set)");
        // The info points back to its region, so the two must be linked in both directions from
        // the start.
        EXPECT_EQ(region.GetRegionInfo()->GetRegion(), &region);
    }
}

TEST_F(LayoutRegionTest, TypeNames)
{
    // The deprecated frame type, 3 and 0 share the name of the real TYPE_UNKNOWN, so a type cannot
    // be recovered from that name.
    const std::pair<int, const char*> names[] = {
        {CLayoutRegion::TYPE_TEXT, "Text"},
        {CLayoutRegion::TYPE_LINEART, "Line Drawing"},
        {CLayoutRegion::TYPE_CHEM, "Chem"},
        {CLayoutRegion::TYPE_ADVERT, "Advert"},
        {CLayoutRegion::TYPE_UNKNOWN, "Unknown"},
        {CLayoutRegion::DEPRECATED_TYPE_FRAME, "Unknown"},
        {3, "Unknown"},
        {0, "Unknown"},
    };
    for (const auto& [type, name] : names)
        EXPECT_EQ(CLayoutRegion::GetTypeName(type), CUniString(name)) << type;
    CLayoutRegion region(&layout, false);
    EXPECT_EQ(region.GetTypeName(), CUniString("Text"));
    EXPECT_EQ(region.GetBgColour(), RGBCOLOUR_WHITE);
    EXPECT_EQ(region.GetFgColour(), RGBCOLOUR_BLACK);
}

// The bool of the constructor (and of the layout's AddRegion) applies the default values.
TEST_F(LayoutRegionTest, ApplyDefaultsTakesTheDefaultValues)
{
    // Lives on the stack and is put into the map by address, so it is declared first and outlives
    // the map.
    CStringParameter direction(1003, "readingDirection", "", CUniString("right-to-left"));
    direction.SetSet(true);
    CParameterMap defaults;
    defaults.Add(&direction);
    CDocumentLayoutContext::SetDefaultValues(&defaults);

    // Both regions are made while the same defaults are in force; only the flag differs. The one
    // without them keeps the built-in left-to-right.
    CLayoutRegion withDefaults(&layout, true);
    CLayoutRegion without(&layout, false);
    EXPECT_EQ(TextInfo(&withDefaults)->GetReadingDirection(), CUniString("right-to-left"));
    EXPECT_EQ(TextInfo(&without)->GetReadingDirection(), CUniString("left-to-right"));
    ASSERT_TRUE(layout.AddRegion(true));
    // Index 0 is the region just added: the two above were built with the layout but never added
    // to its list.
    EXPECT_EQ(TextInfo(layout.GetRegion(0))->GetReadingDirection(), CUniString("right-to-left"));
    // Takes the parameter, which the test itself owns, out of the map before the map is destroyed.
    defaults.Clear();
}

TEST_F(LayoutRegionTest, SetTypeKeepsOrReplacesTheRegionInfo)
{
    CLayoutRegion region(&layout, false);
    DeletionCounter lineListener;
    TextInfo(&region)->AddTextLine()->AddListener(&lineListener);
    TextInfo(&region)->SetReadingDirection("top-to-bottom");

    // With false only the type changes. The region is now an image whose info is still the text
    // info with its line, so the type alone does not tell which info class is there.
    EXPECT_TRUE(region.SetType(CLayoutRegion::TYPE_IMAGE, false));
    EXPECT_EQ(region.GetType(), CLayoutRegion::TYPE_IMAGE);
    ASSERT_NE(TextInfo(&region), nullptr);
    EXPECT_EQ(TextInfo(&region)->GetTextLineCount(), 1);

    // With true the info is rebuilt: the old line is deleted, and the reading direction set above
    // is gone with it.
    EXPECT_TRUE(region.SetType(CLayoutRegion::TYPE_TEXT, true));
    EXPECT_EQ(lineListener.deleted, 1);
    ASSERT_NE(TextInfo(&region), nullptr);
    EXPECT_EQ(TextInfo(&region)->GetTextLineCount(), 0);
    EXPECT_FALSE(TextInfo(&region)->IsReadingDirectionSet());
    // The parameters come from the current info, so their name changes when the info is replaced.
    EXPECT_EQ(region.GetParameters()->GetName(), CUniString("TextRegionType"));

    EXPECT_TRUE(region.SetType(CLayoutRegion::TYPE_TABLE, true));
    EXPECT_NE(dynamic_cast<CTableRegionInfo*>(region.GetRegionInfo()), nullptr);
    EXPECT_EQ(region.GetParameters()->GetName(), CUniString("TableRegionType"));
}

TEST_F(LayoutRegionTest, SetTypeRefusesValuesThatAreNoType)
{
    CLayoutRegion region(&layout, false);
    // Starts from a type other than the default text, so a refused call that fell back to the
    // default would be noticed.
    region.SetType(CLayoutRegion::TYPE_CHART, true);
    CRegionInfo* info = region.GetRegionInfo();
    // Each value is tried with and without replacement, and a refusal must leave both the type and
    // the info object untouched. TYPE_ALL is refused too, although it is a named constant.
    for (int type : {0, 256, 3, 16384, -1, CLayoutRegion::TYPE_ALL}) {
        for (bool replace : {true, false}) {
            EXPECT_FALSE(region.SetType(type, replace)) << type;
            EXPECT_EQ(region.GetType(), CLayoutRegion::TYPE_CHART);
            EXPECT_EQ(region.GetRegionInfo(), info);
        }
    }
}

// A temporary region has no other owner of its region info: replacing it must free it.
TEST_F(LayoutRegionTest, ReplacingTheInfoOfATemporaryRegionFreesTheOldOne)
{
    // A region counts as temporary by its id, so the suffix has to be part of the id given to the
    // constructor.
    CUniString id("tempReg");
    id.Append(CRegion::TEMP_ID_SUFFIX);
    CLayoutRegion region(&layout, id, false);
    ASSERT_TRUE(region.IsTemporary());
    DeletionCounter lineListener;
    TextInfo(&region)->AddTextLine()->AddListener(&lineListener);
    // The region takes over the new info and frees the old one, whose line goes with it; the
    // counter sees that as one deletion.
    region.SetRegionInfo(new CTextRegionInfo(&layout, &region, false));
    EXPECT_EQ(lineListener.deleted, 1);
    // Handing the region the info it already has must not free it, since the lines below go on
    // using it.
    region.SetRegionInfo(region.GetRegionInfo());
    ASSERT_NE(TextInfo(&region), nullptr);
    region.DeleteRegionInfo();
    EXPECT_EQ(region.GetRegionInfo(), nullptr);
}

TEST_F(LayoutRegionTest, CloneCopiesLinesOnlyWhenDeep)
{
    ASSERT_TRUE(layout.AddRegion(false));
    CLayoutRegion* region = layout.GetRegion(0);
    region->GetCoords()->AddPoint(1, 2);
    region->SetComments("note");
    TextInfo(region)->SetTextType("heading");
    CTextLine* line = TextInfo(region)->AddTextLine();
    line->AddWord()->AddGlyph();
    region->AddRegion(new CLayoutRegion(&layout, false));
    // A null region is not stored: the deep copy below counts one nested region, not two.
    region->AddRegion(nullptr);

    CDocumentLayout target;
    // The target has a register of its own, so the copy can carry the same id there without a
    // clash.
    std::unique_ptr<CLayoutRegion> shallow(region->Clone(&target, false));
    EXPECT_EQ(shallow->GetId(), region->GetId());
    EXPECT_EQ(shallow->GetDocumentLayout(), &target);
    EXPECT_EQ(target.GetIdRegister()->GetRegion(region->GetId()),
              static_cast<CRegion*>(shallow.get()));
    EXPECT_EQ(shallow->GetComments(), CUniString("note"));
    EXPECT_EQ(shallow->GetCoords()->GetNoPoints(), 1);
    EXPECT_EQ(TextInfo(shallow.get())->GetTextType(), CUniString("heading"));
    // A shallow copy takes the region's own values, such as outline, comments and text type, but
    // neither its lines nor its nested regions.
    EXPECT_EQ(TextInfo(shallow.get())->GetTextLineCount(), 0);
    EXPECT_EQ(shallow->GetRegionCount(), 0);
    // Both copies bring the same id into the target's register, so the first is destroyed before
    // the second is made.
    shallow.reset();

    std::unique_ptr<CLayoutRegion> deep(region->Clone(&target, true));
    ASSERT_EQ(TextInfo(deep.get())->GetTextLineCount(), 1);
    CTextLine* lineCopy = TextInfo(deep.get())->GetTextLine(0);
    // The copied line keeps its id as well, but its parent is the copied region and not the
    // source.
    EXPECT_EQ(lineCopy->GetId(), line->GetId());
    EXPECT_EQ(lineCopy->GetParent(), deep.get());
    ASSERT_EQ(lineCopy->GetWordCount(), 1);
    EXPECT_EQ(lineCopy->GetWord(0)->GetGlyphCount(), 1);
    EXPECT_EQ(deep->GetRegionCount(), 1);
    EXPECT_EQ(deep->GetRegion(1), nullptr);
    EXPECT_EQ(deep->GetRegion(0)->GetId(), region->GetRegion(0)->GetId());

    // A register that holds the id already keeps its holder.
    std::unique_ptr<CLayoutRegion> same(region->Clone(&layout, true));
    EXPECT_EQ(same->GetId(), region->GetId());
    EXPECT_EQ(layout.GetIdRegister()->GetRegion(region->GetId()), static_cast<CRegion*>(region));
    // The copy shares the id without being its holder, so destroying it must not take the
    // original's entry out of the register.
    same.reset();
    EXPECT_EQ(layout.GetIdRegister()->GetRegion(region->GetId()), static_cast<CRegion*>(region));
}

TEST_F(LayoutRegionTest, ParamsHoldTheDefaultTypeOnce)
{
    CParameterMap* params = CLayoutRegion::GetParams();
    // Repeated calls give the same map, still with one entry, so the parameter is not added again
    // each time.
    EXPECT_EQ(CLayoutRegion::GetParams(), params);
    ASSERT_EQ(params->GetSize(), 1);
    CStringParameter* parameter = &CLayoutRegion::m_DefaultRegionType;
    // The map refers to the static parameter itself and not to a copy, so a value set through
    // either is seen through both.
    EXPECT_EQ(params->Get(0), parameter);
    EXPECT_EQ(parameter->GetId(), 3011);
    EXPECT_EQ(parameter->GetName(), CUniString("Default Region Type"));
    EXPECT_EQ(parameter->GetDescription(), CUniString("Default Type for new Regions"));
    EXPECT_EQ(parameter->GetTextType(), CStringParameter::TEXTTYPE_LIST);
    EXPECT_EQ(parameter->GetValidValues()->size(), 13u);
    // Holds after tests that set a default type only because TearDown clears the flag.
    EXPECT_FALSE(parameter->IsSet());
}

} // namespace
