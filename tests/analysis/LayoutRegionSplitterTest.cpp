// The layout region splitter on a small page: pieces, the lines that follow them, layers and the
// splits that must leave the page alone.

#include "analysis/LayoutRegionSplitter.h"
#include "layout/Layer.h"
#include "layout/PageBuilderSupport.h"
#include "layout/ReadingOrder.h"
#include "layout/Relation.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

using Polyline = std::vector<std::pair<int, int>>;

// Builds the points on the heap because the splitter's constructor is given the owning pointer.
std::unique_ptr<std::vector<CRegionPoint>> Line(const Polyline& points)
{
    auto line = std::make_unique<std::vector<CRegionPoint>>();
    for (const auto& [x, y] : points)
        line->emplace_back(x, y);
    return line;
}

// The corners of the bounding box as "x1,y1 x2,y2", both inclusive: the fixture's r1 gives "0,0
// 199,99".
std::string Box(const CRegion* object)
{
    const CRegionPointList* outline = object->GetCoords();
    return std::to_string(outline->GetBBX1()) + "," + std::to_string(outline->GetBBY1()) + " "
           + std::to_string(outline->GetBBX2()) + "," + std::to_string(outline->GetBBY2());
}

// Runs the work directly, so that a stop signal sent before it is not cleared by Run.
class StoppedSplitter : public CLayoutRegionSplitter
{
public:
    using CLayoutRegionSplitter::CLayoutRegionSplitter;
    void RunStopped()
    {
        // The signal has to come first: DoRun is a plain call here, so a signal sent after it
        // would find the work already over.
        SendStopSignal();
        DoRun();
    }
};

// A text region r1 with its own text and language and two lines, "top" and "bottom", one above
// the other.
class SplitterPage : public testing::Test
{
protected:
    void SetUp() override
    {
        // The centres of the two lines lie at y 25 and y 75, so a cut at y 50 leaves one on either
        // side. Text and language are set so that a test can see them copied into the pieces.
        r1 = AddRegion(&layout, "r1", 0, 0, 199, 99);
        TextRegionInfoOf(r1)->SetTextUnicode("two lines");
        TextRegionInfoOf(r1)->SetPrimaryLanguage("German");
        top = AddLine(r1, "top", 10, 10, 189, 40);
        bottom = AddLine(r1, "bottom", 10, 60, 189, 90);
    }

    // The regions that are not temporary, by id.
    std::vector<std::string> RegionIds() const
    {
        std::vector<std::string> ids;
        for (int i = 0; i < layout.GetRegionCount(); ++i) {
            if (!layout.GetRegion(i)->IsTemporary())
                ids.push_back(Name(layout.GetRegion(i)));
        }
        return ids;
    }

    static std::vector<std::string> LineIds(CRegion* region)
    {
        std::vector<std::string> ids;
        CTextRegionInfo* info = TextRegionInfoOf(region);
        // A region without text info gives an empty list instead of an access through null.
        for (int i = 0; info != nullptr && i < info->GetTextLineCount(); ++i)
            ids.push_back(Name(info->GetTextLine(i)));
        return ids;
    }

    CDocumentLayout layout;
    // After a split of r1 the region is no longer in the page, so tests must not use this pointer
    // then; they go by ids and by the new parts instead.
    CLayoutRegion* r1 = nullptr;
    CTextLine* top = nullptr;
    CTextLine* bottom = nullptr;
};

TEST_F(SplitterPage, StraightCutMakesTwoRegionsThatEachTakeTheirLine)
{
    // The cut starts and ends outside r1, which spans x 0 to 199. Its own row, y 50, belongs to
    // neither piece, so the boxes end at 49 and begin at 51. The null layer means no restriction.
    CLayoutRegionSplitter splitter(Line({{-10, 50}, {210, 50}}), &layout, nullptr);
    splitter.Run();
    ASSERT_TRUE(splitter.IsSuccess());
    EXPECT_EQ(splitter.GetMessage().toStdString(), "");
    EXPECT_TRUE(splitter.AreAllTextLinesReassigned());

    const std::vector<CRegion*>& parts = splitter.GetNewRegions();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Box(parts[0]), "0,0 199,49");
    EXPECT_EQ(Box(parts[1]), "0,51 199,99");
    EXPECT_EQ(RegionIds(), (std::vector<std::string>{Name(parts[0]), Name(parts[1])}));
    EXPECT_EQ(layout.FindRegion(CRegion::TYPE_LAYOUT_REGION, "r1"), nullptr);
    EXPECT_NE(Name(parts[0]), Name(parts[1]));
    for (CRegion* part : parts) {
        EXPECT_NE(Name(part), "r1");
        EXPECT_EQ(layout.GetIdRegister()->GetRegion(part->GetId()), static_cast<void*>(part));
        auto* region = static_cast<CLayoutRegion*>(part);
        ASSERT_EQ(region->GetType(), CLayoutRegion::TYPE_TEXT);
        // Each piece carries the whole text, not just the share of the line it takes.
        EXPECT_EQ(TextRegionInfoOf(region)->GetTextUnicode().toStdString(), "two lines");
        EXPECT_EQ(TextRegionInfoOf(region)->GetPrimaryLanguage().toStdString(), "German");
    }
    EXPECT_EQ(LineIds(parts[0]), std::vector<std::string>{"top"});
    EXPECT_EQ(LineIds(parts[1]), std::vector<std::string>{"bottom"});
    EXPECT_EQ(top->GetParent(), parts[0]);
    // The temporary region holds just its own line, so neither of the two was parked there.
    EXPECT_EQ(LineIds(layout.GetTempTextRegion()), std::vector<std::string>{"tempLine"});
}

// The pieces take r1's place in the reading order, in piece order, inside the group that held it.
TEST_F(SplitterPage, PiecesTakeTheRegionsPlaceInTheReadingOrder)
{
    AddRegion(&layout, "r2", 0, 120, 199, 150);
    AddRegion(&layout, "r3", 0, 160, 199, 190);
    CReadingOrderGroup* root = layout.GetReadingOrder()->GetRoot();
    root->AddElement(new CReadingOrderRegionRef(root, "r3"));
    auto* group = new CReadingOrderGroup(root, layout.GetIdRegister(), nullptr);
    // r1 sits between two neighbours, so that pieces put at the end or in the wrong order would
    // show. References go by id: r3x names no region of this page and must still stay.
    group->AddElement(new CReadingOrderRegionRef(group, "r2"));
    group->AddElement(new CReadingOrderRegionRef(group, "r1"));
    group->AddElement(new CReadingOrderRegionRef(group, "r3x"));
    root->AddElement(group);

    CLayoutRegionSplitter splitter(Line({{-10, 50}, {210, 50}}), &layout, nullptr);
    splitter.Run();
    ASSERT_TRUE(splitter.IsSuccess());
    const std::vector<CRegion*>& parts = splitter.GetNewRegions();
    ASSERT_EQ(parts.size(), 2u);
    std::vector<std::string> order;
    for (int i = 0; i < group->GetSize(); ++i)
        order.push_back(group->GetElement(i)->GetId().toStdString());
    EXPECT_EQ(order, (std::vector<std::string>{"r2", Name(parts[0]), Name(parts[1]), "r3x"}));
    // Still r3 and the group: pieces added to the root as well would raise the count.
    EXPECT_EQ(root->GetSize(), 2);
    EXPECT_FALSE(root->ContainsRegionRef("r1", true));
}

// Which piece a relation of r1 was meant for cannot be told: each piece keeps it, the first one
// with the relation's own id; the relations of r1's lines stay as they were.
TEST_F(SplitterPage, EveryPieceKeepsTheRelationsOfTheRegion)
{
    CLayoutRegion* r2 = AddRegion(&layout, "r2", 0, 120, 199, 150);
    auto* relations = new CRelations;
    // r1 is the second end here, so the change must reach that end and leave r2, the first, alone.
    auto* link = new CRelation(CRegionIdentifier(r2), CRegionIdentifier(r1), CRelation::TYPE_LINK);
    link->SetId("rel1");
    link->SetCustom("caption");
    relations->AddRelation(link);
    relations->AddRelation(CRegionIdentifier(top), CRegionIdentifier(r2), CRelation::TYPE_JOIN);
    layout.SetRelations(relations);

    CLayoutRegionSplitter splitter(Line({{-10, 50}, {210, 50}}), &layout, nullptr);
    splitter.Run();
    ASSERT_TRUE(splitter.IsSuccess());
    const std::vector<CRegion*>& parts = splitter.GetNewRegions();
    ASSERT_EQ(parts.size(), 2u);
    // The link is doubled and the join is not: 2 + 1 = 3. The copy goes right behind its original,
    // which moves the join from index 1 to 2.
    ASSERT_EQ(relations->GetSize(), 3);
    const CRelation* first = relations->GetRelation(0);
    EXPECT_EQ(first->GetRegion1().m_Id.toStdString(), "r2");
    EXPECT_EQ(first->GetRegion2(), CRegionIdentifier(parts[0]));
    EXPECT_EQ(first->GetId().toStdString(), "rel1");
    EXPECT_EQ(first->GetCustom().toStdString(), "caption");
    const CRelation* second = relations->GetRelation(1);
    EXPECT_EQ(second->GetRegion2(), CRegionIdentifier(parts[1]));
    // The original keeps the id, so the copy goes without one and no id appears twice, while the
    // custom text is kept on both.
    EXPECT_EQ(second->GetId().toStdString(), "");
    EXPECT_EQ(second->GetCustom().toStdString(), "caption");
    EXPECT_EQ(relations->GetRelation(2)->GetType(), CRelation::TYPE_JOIN);
    EXPECT_NE(relations->ContainsRelation(CRegionIdentifier(top), CRegionIdentifier(r2)), nullptr);
}

struct CutCase
{
    const char* name;
    Polyline line;
    // The bounding boxes of the pieces, in piece order.
    std::vector<std::string> boxes;
};

// GoogleTest finds this overload by the argument type and prints the case by name; without it the
// raw bytes would be shown.
void PrintTo(const CutCase& cut, std::ostream* out)
{
    *out << cut.name;
}

class SplitterCut : public SplitterPage, public testing::WithParamInterface<CutCase>
{
};

TEST_P(SplitterCut, GivesOneRegionPerPiece)
{
    CLayoutRegionSplitter splitter(Line(GetParam().line), &layout, nullptr);
    splitter.Run();
    ASSERT_TRUE(splitter.IsSuccess()) << splitter.GetMessage().toStdString();
    std::vector<std::string> boxes;
    for (CRegion* part : splitter.GetNewRegions())
        boxes.push_back(Box(part));
    EXPECT_EQ(boxes, GetParam().boxes);
}

// The line's pixels belong to no piece, so each box follows from where the line meets r1. Bent
// runs down column 50 and then to (150, -5), passing y 99 near x 55.5 and y 0 near x 145.5: the
// middle piece spans 51 to 145 and the last begins at 56. Corner follows x = y + 155 and cuts off
// a triangle from x 156 and down to y 43; the rest still touches all four sides, so its box is
// that of r1. Boxes may overlap, as in Slanted.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SplitterCut,
    testing::Values(
        CutCase{"Vertical", {{100, -5}, {100, 105}}, {"0,0 99,99", "101,0 199,99"}},
        // A slanted line is drawn eight-connected: its diagonal steps still part the pieces.
        CutCase{"Slanted", {{-1, 0}, {200, 99}}, {"2,0 199,98", "0,1 197,99"}},
        // Two segments cross the region twice: three pieces.
        CutCase{
            "Bent", {{50, -5}, {50, 105}, {150, -5}}, {"0,0 49,99", "51,0 145,99", "56,0 199,99"}},
        CutCase{"Corner", {{150, -5}, {205, 50}}, {"0,0 199,99", "156,0 199,43"}}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST_F(SplitterPage, LineWhoseCentreLiesOnTheCutStaysInTheTemporaryRegion)
{
    // Its centre is y (45 + 55) / 2 = 50, a row of the cut and so of neither piece.
    CTextLine* middle = AddLine(r1, "middle", 10, 45, 189, 55);
    CLayoutRegionSplitter splitter(Line({{-10, 50}, {210, 50}}), &layout, nullptr);
    splitter.Run();
    ASSERT_TRUE(splitter.IsSuccess());
    // The split counts as a success all the same; this flag tells the caller that a line was left
    // over.
    EXPECT_FALSE(splitter.AreAllTextLinesReassigned());
    EXPECT_EQ(middle->GetParent(), layout.GetTempTextRegion());
    EXPECT_EQ(LineIds(splitter.GetNewRegions()[0]), std::vector<std::string>{"top"});
    EXPECT_EQ(LineIds(splitter.GetNewRegions()[1]), std::vector<std::string>{"bottom"});
}

TEST_F(SplitterPage, RegionOfAnotherTypeIsSplitWithoutLines)
{
    AddRegion(&layout, "image", 300, 0, 399, 99, CLayoutRegion::TYPE_IMAGE);
    CLayoutRegionSplitter splitter(Line({{350, -5}, {350, 105}}), &layout, nullptr);
    splitter.Run();
    ASSERT_TRUE(splitter.IsSuccess());
    // With no lines to hand on, none is left over, so the flag is true.
    EXPECT_TRUE(splitter.AreAllTextLinesReassigned());
    ASSERT_EQ(splitter.GetNewRegions().size(), 2u);
    for (CRegion* part : splitter.GetNewRegions())
        EXPECT_EQ(static_cast<CLayoutRegion*>(part)->GetType(), CLayoutRegion::TYPE_IMAGE);
    EXPECT_EQ(layout.FindRegion(CRegion::TYPE_LAYOUT_REGION, "image"), nullptr);
    EXPECT_EQ(LineIds(r1), (std::vector<std::string>{"top", "bottom"}));
}

TEST_F(SplitterPage, NestedRegionsGoToThePieceHoldingTheirCentre)
{
    CLayoutRegion* table = AddRegion(&layout, "table", 300, 0, 499, 99, CLayoutRegion::TYPE_TABLE);
    const auto nest = [&](const char* id, int left, int right) {
        auto* nested = new CLayoutRegion(&layout, CUniString(id), false);
        nested->SetId(CUniString(id), true);
        SetRectangle(nested, left, 10, right, 90);
        TextRegionInfoOf(nested)->SetTextUnicode(CUniString(id));
        table->AddRegion(nested);
        return nested;
    };
    // The centres are x 350 for left, 450 for right and 400 for across, against a cut at x 400.
    CLayoutRegion* left = nest("left", 310, 390);
    CLayoutRegion* right = nest("right", 410, 490);
    // Its centre lies on the cut, in neither piece.
    CLayoutRegion* across = nest("across", 380, 420);
    CLayoutRegionSplitter splitter(Line({{400, -5}, {400, 105}}), &layout, nullptr);
    splitter.Run();
    ASSERT_TRUE(splitter.IsSuccess());
    const std::vector<CRegion*>& parts = splitter.GetNewRegions();
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(Box(parts[0]), "300,0 399,99");
    const auto nested = [](CRegion* part) {
        std::vector<CLayoutRegion*> regions;
        for (int i = 0; i < static_cast<CLayoutRegion*>(part)->GetRegionCount(); ++i)
            regions.push_back(static_cast<CLayoutRegion*>(part)->GetRegion(i));
        return regions;
    };
    // A nested region whose centre is in neither piece goes to the first one, unlike a text line,
    // which would go to the temporary region.
    ASSERT_EQ(nested(parts[0]), (std::vector<CLayoutRegion*>{left, across}));
    ASSERT_EQ(nested(parts[1]), std::vector<CLayoutRegion*>{right});
    // The same objects move over and stay registered under their ids; a copy would have another
    // address.
    for (CLayoutRegion* region : {left, right, across})
        EXPECT_EQ(layout.GetIdRegister()->GetRegion(region->GetId()), static_cast<void*>(region));
    EXPECT_EQ(TextRegionInfoOf(across)->GetTextUnicode().toStdString(), "across");
}

struct FailedCase
{
    const char* name;
    Polyline line;
    const char* message;
};

void PrintTo(const FailedCase& failed, std::ostream* out)
{
    *out << failed.name;
}

class SplitterFailure : public SplitterPage, public testing::WithParamInterface<FailedCase>
{
};

// A split that fails leaves r1, its id and its lines as they were.
TEST_P(SplitterFailure, LeavesThePageAsItWas)
{
    CLayoutRegionSplitter splitter(Line(GetParam().line), &layout, nullptr);
    splitter.Run();
    EXPECT_FALSE(splitter.IsSuccess());
    EXPECT_EQ(splitter.GetMessage().toStdString(), GetParam().message);
    EXPECT_TRUE(splitter.GetNewRegions().empty());
    EXPECT_EQ(RegionIds(), std::vector<std::string>{"r1"});
    EXPECT_EQ(LineIds(r1), (std::vector<std::string>{"top", "bottom"}));
}

// OnePoint lies inside r1, but a single point makes no segment that could cross a region.
// EndsInside comes in from the left and stops at x 150, so the halves stay joined through x 151 to
// 199. WhollyInside touches no edge, so r1 stays in one piece around it. The two messages tell a
// line that found no region from one that found a region but did not cut it through.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitterFailure,
    testing::Values(
        FailedCase{"OnePoint", {{100, 50}}, "No region could be associated with the split line."},
        FailedCase{"OutsideEveryRegion",
                   {{300, 0}, {300, 99}},
                   "No region could be associated with the split line."},
        FailedCase{"EndsInside",
                   {{-10, 50}, {150, 50}},
                   "The split line does not divide the region into parts."},
        FailedCase{"WhollyInside",
                   {{20, 50}, {150, 50}, {150, 70}},
                   "The split line does not divide the region into parts."}),
    [](const testing::TestParamInfo<FailedCase>& info) { return std::string(info.param.name); });

TEST_F(SplitterPage, StopDuringThePiecesChangesNothingAndSaysNothing)
{
    // The same cut succeeds without the stop. The empty message sets a stop apart from a failed
    // split, which gives a reason.
    StoppedSplitter splitter(Line({{-10, 50}, {210, 50}}), &layout, nullptr);
    splitter.RunStopped();
    EXPECT_FALSE(splitter.IsSuccess());
    EXPECT_EQ(splitter.GetMessage().toStdString(), "");
    EXPECT_TRUE(splitter.GetNewRegions().empty());
    EXPECT_EQ(RegionIds(), std::vector<std::string>{"r1"});
    EXPECT_EQ(LineIds(r1), (std::vector<std::string>{"top", "bottom"}));
}

// r1 lies in layer "front"; r2, over r1's right half but later in the list, in layer "back".
class SplitterLayers : public SplitterPage, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, as it creates r1 and puts it before r2 in the region
        // list.
        SplitterPage::SetUp();
        r2 = AddRegion(&layout, "r2", 100, 0, 199, 99);
        layout.SetLayers(new CLayerCollection(layout.GetIdRegister()));
        front = new CLayer(layout.GetIdRegister());
        layout.AddLayer(front);
        front->AddRegionRef("r1");
        back = new CLayer(layout.GetIdRegister());
        layout.AddLayer(back);
        back->AddRegionRef("r2");
    }

    CLayoutRegion* r2 = nullptr;
    CLayer* front = nullptr;
    CLayer* back = nullptr;
};

TEST_P(SplitterLayers, NewRegionsJoinTheOldRegionsLayer)
{
    // The cut at x 20 misses r2, which begins at x 100, so r1 is split with and without the
    // restriction, and the outcome for the layers has to be the same.
    CLayoutRegionSplitter splitter(Line({{20, -5}, {20, 105}}), &layout,
                                   GetParam() ? front : nullptr);
    splitter.Run();
    ASSERT_TRUE(splitter.IsSuccess());
    EXPECT_FALSE(front->ContainsRegionRef("r1"));
    ASSERT_EQ(splitter.GetNewRegions().size(), 2u);
    for (CRegion* part : splitter.GetNewRegions())
        EXPECT_TRUE(front->ContainsRegionRef(part->GetId())) << Name(part);
    // Still r2 alone: no piece was added to the other layer.
    EXPECT_EQ(back->GetRegionRefCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Restricted, SplitterLayers, testing::Bool());

TEST_P(SplitterLayers, RestrictedSplitOnlyFindsRegionsOfTheLayer)
{
    // Unrestricted, r1 is found first under the line; restricted to "back", r2.
    CLayoutRegionSplitter splitter(Line({{150, -5}, {150, 105}}), &layout,
                                   GetParam() ? back : nullptr);
    splitter.Run();
    ASSERT_TRUE(splitter.IsSuccess());
    // Exactly one of the two regions is gone: with false r1 was split, with true r2 was, seen by
    // the old id no longer finding a region.
    EXPECT_EQ(layout.FindRegion(CRegion::TYPE_LAYOUT_REGION, "r1") == nullptr, !GetParam());
    EXPECT_EQ(layout.FindRegion(CRegion::TYPE_LAYOUT_REGION, "r2") == nullptr, GetParam());
}

// A plain TEST_F on a fixture with a parameter: it runs once and must not call GetParam, which has
// no value here.
TEST_F(SplitterLayers, RestrictionToALayerWithoutRegionsFindsNothing)
{
    auto* empty = new CLayer(layout.GetIdRegister());
    layout.AddLayer(empty);
    // The cut crosses both r1 and r2, so only the restriction can hide them. A layer without
    // regions is not the same as a null pointer, which would lift the restriction.
    CLayoutRegionSplitter splitter(Line({{150, -5}, {150, 105}}), &layout, empty);
    splitter.Run();
    EXPECT_FALSE(splitter.IsSuccess());
    EXPECT_EQ(splitter.GetMessage().toStdString(),
              "No region could be associated with the split line.");
    EXPECT_EQ(RegionIds(), (std::vector<std::string>{"r1", "r2"}));
}

} // namespace
