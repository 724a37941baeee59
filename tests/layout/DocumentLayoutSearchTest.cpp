/*
 * Tests the searches over a document layout: by point, by polyline, by level and id, and by
 * identifier, for regions, text lines, words and glyphs. The fixture builds one small page, and
 * the tests compare results by index, pointer or object name. Searches that give an index answer a
 * miss with -1 or, for a point where the container holds temporary objects, with the temporary
 * one; searches that give a pointer answer it with null. A point miss can itself add temporary
 * objects to the page, so region counts depend on the searches made before.
 */
#include "layout/PageBuilderSupport.h"

#include "geometry/RegionPoint.h"
#include "layout/DocumentChangeListener.h"
#include "layout/Layer.h"
#include "layout/RegionIdentifier.h"
#include "layout/RegionIterator.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

class AdditionLog : public CDocumentChangeListener
{
public:
    void DocumentRegionAdded(CRegion* object) override { events += "+" + Name(object) + " "; }
    void DocumentRegionRemoved(CRegion* object) override { events += "-" + Name(object) + " "; }
    void DocumentLayoutDeleted(CDocumentLayout*) override {}

    std::string events;
};

// Text region A with lines L1 (words W1, W2; W1 with glyphs G1, G2) and L2, image region B
// beside it in layer "only B", text region C below both.
class SearchTest : public testing::Test
{
protected:
    // Containers are made before their contents because each line, word and glyph needs its
    // parent. The boxes leave gaps for misses: x 51 to 59 between A and B, y 26 to 29 between L1
    // and L2, x 31 between W1 and W2. G1 and G2 meet without a gap, at 20 and 21.
    void SetUp() override
    {
        a = AddRegion(&layout, "A", 10, 10, 50, 50);
        b = AddRegion(&layout, "B", 60, 10, 100, 50, CLayoutRegion::TYPE_IMAGE);
        c = AddRegion(&layout, "C", 10, 60, 100, 100);
        l1 = AddLine(a, "L1", 10, 10, 50, 25);
        l2 = AddLine(a, "L2", 10, 30, 50, 45);
        w1 = AddWord(l1, "W1", 10, 10, 30, 25);
        w2 = AddWord(l1, "W2", 32, 10, 50, 25);
        g1 = AddGlyph(w1, "G1", 10, 10, 20, 25);
        g2 = AddGlyph(w1, "G2", 21, 10, 30, 25);
        layer = new CLayer(layout.GetIdRegister());
        layer->AddRegionRef("B");
        layout.AddLayer(layer);
    }

    // Turns a found index into a name. A negative index gives "none", which keeps it apart from
    // the "null" that Name gives for a null pointer.
    std::string RegionAt(int index) { return index < 0 ? "none" : Name(layout.GetRegion(index)); }

    CDocumentLayout layout;
    CLayoutRegion* a = nullptr;
    CLayoutRegion* b = nullptr;
    CLayoutRegion* c = nullptr;
    CTextLine* l1 = nullptr;
    CTextLine* l2 = nullptr;
    CWord* w1 = nullptr;
    CWord* w2 = nullptr;
    CGlyph* g1 = nullptr;
    CGlyph* g2 = nullptr;
    CLayer* layer = nullptr;
};

std::vector<CRegionPoint> Polyline(std::initializer_list<std::pair<int, int>> points)
{
    std::vector<CRegionPoint> line;
    for (const auto& [x, y] : points)
        line.emplace_back(x, y);
    return line;
}

} // namespace

TEST_F(SearchTest, RegionOfPointCountsTheOutlineAndFallsBackToTheTemporaryRegion)
{
    struct Case
    {
        int x, y;
        bool withLayer;
        const char* region;
    };
    // The corner 10,10 and the edge point 50,30 belong to A. Point 20,20 also lies in A, but the
    // layer only holds B, so with the layer the search falls back to tempReg.
    const Case cases[] = {
        {20, 20, false, "A"},       {10, 10, false, "A"},      {50, 30, false, "A"},
        {70, 30, false, "B"},       {70, 30, true, "B"},       {20, 20, true, "tempReg"},
        {55, 55, false, "tempReg"}, {55, 55, true, "tempReg"}, {0, 0, false, "tempReg"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(RegionAt(layout.FindRegionOfPoint(k.x, k.y, k.withLayer ? layer : nullptr)),
                  k.region)
            << k.x << "," << k.y << (k.withLayer ? " in the layer" : "");
    }
    // A, B, C and one tempReg: the four misses above share a single temporary region.
    EXPECT_EQ(layout.GetRegionCount(), 4);
}

TEST(SearchOnEmptyPage, FirstMissMakesAndAnnouncesTheTemporaryObjectsOnce)
{
    CDocumentLayout layout;
    AdditionLog log;
    layout.AddListener(&log);
    EXPECT_EQ(layout.FindRegionOfPoint(5, 5, nullptr), 0);
    EXPECT_EQ(log.events, "+tempReg +tempLine +tempWord ");
    EXPECT_EQ(layout.FindRegionOfPoint(500, 5, nullptr), 0);
    EXPECT_EQ(log.events, "+tempReg +tempLine +tempWord ");

    // Nothing but the temporary region is hit: no line belongs anywhere.
    const std::vector<CRegionPoint> line = Polyline({{0, 0}, {30, 0}});
    // Unlike the point search, the line search reports a miss as -1 instead of giving the
    // temporary region.
    EXPECT_EQ(layout.FindRegionOfLine(&line, nullptr), -1);
    // log is destroyed before layout, being declared after it, so layout must drop its pointer
    // first.
    layout.RemoveListener(&log);
}

TEST_F(SearchTest, IteratorSearchLeavesTheOutlineOutUnlessBoundingBoxesAreAsked)
{
    CLayoutRegionIterator regions(&layout, -1);
    // Point 10,30 lies on A's left edge. The failed search runs the iterator to its end, hence the
    // Reset before the next one.
    EXPECT_EQ(Name(layout.FindRegionOfPoint(&regions, 10, 30, false)), "null");
    regions.Reset();
    EXPECT_EQ(Name(layout.FindRegionOfPoint(&regions, 10, 30, true)), "A");
    // The iterator stays where the search stopped.
    EXPECT_EQ(Name(regions.Next()), "B");

    EXPECT_EQ(Name(layout.FindTextLineOfPoint(15, 15, false)), "L1");
    EXPECT_EQ(Name(layout.FindWordOfPoint(15, 15, false)), "W1");
    EXPECT_EQ(Name(layout.FindGlyphOfPoint(25, 15, false)), "G2");
    EXPECT_EQ(Name(layout.FindTextLineOfPoint(10, 20, false)), "null");
    EXPECT_EQ(Name(layout.FindTextLineOfPoint(10, 20, true)), "L1");
    EXPECT_EQ(Name(layout.FindWordOfPoint(70, 30, true)), "null");
}

TEST_F(SearchTest, RegionOfLineIsTheOneMostPositionsFallInFirstHitWinningTies)
{
    struct Case
    {
        std::vector<CRegionPoint> points;
        bool withLayer;
        const char* region;
    };
    // A single point forms no segment, so it finds nothing even though 20,20 lies in A. The line
    // from 47 to 65 has four positions in A and six in B. With the layer, A's positions are not
    // counted, so the line from 46 to 64, a tie without it, goes to B.
    const Case cases[] = {
        {Polyline({{20, 20}}), false, "none"},
        {Polyline({{52, 55}, {58, 58}}), false, "none"},
        // Five positions in A (the edge at 50 included), five in B.
        {Polyline({{46, 30}, {64, 30}}), false, "A"},
        {Polyline({{47, 30}, {65, 30}}), false, "B"},
        {Polyline({{46, 30}, {64, 30}}), true, "B"},
        // Six positions in B; A's edge at 50, the joint of the two segments, counts twice.
        {Polyline({{46, 30}, {65, 30}}), false, "B"},
        {Polyline({{46, 30}, {50, 30}, {65, 30}}), false, "A"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(RegionAt(layout.FindRegionOfLine(&k.points, k.withLayer ? layer : nullptr)),
                  k.region)
            << "case " << &k - cases;
    }
    // The overload with a pointer and a count reads only that many points; with 1 there is no
    // segment, so the result is -1.
    const std::vector<CRegionPoint> points = Polyline({{47, 30}, {65, 30}});
    EXPECT_EQ(RegionAt(layout.FindRegionOfLine(points.data(), 2)), "B");
    EXPECT_EQ(layout.FindRegionOfLine(points.data(), 1), -1);
}

// A cut across an object whose points reach the ends of the int range finds it, without listing
// every pixel of the cut.
TEST_F(SearchTest, ALineAcrossTheWholeIntRangeFindsItsRegion)
{
    const int low = std::numeric_limits<int>::min();
    const int high = std::numeric_limits<int>::max();
    // Spans every int x, so a horizontal cut has 4294967296 positions in it, more than a 32-bit
    // counter holds, and the difference of its ends overflows an int.
    AddRegion(&layout, "whole", low, -1000000000, high, 1000000000);
    // The diagonal also crosses A and C, but collects far more positions in the large region. The
    // last line runs at y 2000000000, beyond that region's end at 1000000000, and hits nothing.
    const std::pair<std::vector<CRegionPoint>, const char*> cases[] = {
        {Polyline({{low, 0}, {high, 0}}), "whole"},
        {Polyline({{low, low}, {high, high}}), "whole"},
        {Polyline({{0, low}, {0, high}}), "whole"},
        {Polyline({{low, 2000000000}, {high, 2000000000}}), "none"}};
    for (const auto& [points, region] : cases)
        EXPECT_EQ(RegionAt(layout.FindRegionOfLine(&points, nullptr)), region);
}

TEST_F(SearchTest, FindByLevelAndId)
{
    struct Case
    {
        int level;
        const char* id;
        const char* found;
    };
    // Levels 1 to 4 are regions, text lines, words and glyphs. An id is looked for on the given
    // level only and with case respected; levels 0 and 5 match nothing.
    for (const Case& k :
         {Case{1, "A", "A"}, Case{2, "L2", "L2"}, Case{3, "W2", "W2"}, Case{4, "G2", "G2"},
          Case{2, "A", "null"}, Case{1, "a", "null"}, Case{5, "A", "null"}, Case{0, "A", "null"}}) {
        EXPECT_EQ(Name(layout.FindRegion(k.level, k.id)), k.found) << k.level << " " << k.id;
    }
    EXPECT_EQ(layout.GetRegionById("C"), c);
    EXPECT_EQ(layout.GetRegionById("L1"), nullptr);
}

TEST_F(SearchTest, FindByIdentifierSearchesItsPathFirstThenTheWholeLevel)
{
    // A second word "W1", in C: only the path tells the two apart.
    CTextLine* l3 = AddLine(c, "L3", 10, 60, 100, 80);
    auto* other = new CWord(&layout, "W1", l3, false);
    l3->AddWord(other);

    CRegionIdentifier onPath(other);
    EXPECT_EQ(layout.FindRegion(onPath), other);
    EXPECT_EQ(layout.FindRegion(CRegionIdentifier(w1)), w1);
    EXPECT_EQ(layout.FindRegion(CRegionIdentifier(g2)), g2);

    // No region is called "nowhere", so the path fails and the search of all lines finds L2 by its
    // id.
    CRegionIdentifier wrongRegion(l2);
    wrongRegion.m_RegionId = CUniString("nowhere");
    EXPECT_EQ(layout.FindRegion(wrongRegion), l2);
    // Without a line id the path cannot lead to the word in C, so the whole level is searched and
    // the first W1, the one in A, is returned.
    CRegionIdentifier noLine(other);
    noLine.m_TextLineId = CUniString();
    EXPECT_EQ(layout.FindRegion(noLine), w1);

    // The type picks the level: "L1" is no region's id, so even a correct path gives null.
    CRegionIdentifier regionLevel(l1);
    regionLevel.m_Type = CRegion::TYPE_LAYOUT_REGION;
    EXPECT_EQ(layout.FindRegion(regionLevel), nullptr);
    CRegionIdentifier empty(l1);
    empty.m_Id = CUniString();
    EXPECT_EQ(layout.FindRegion(empty), nullptr);
}

TEST_F(SearchTest, RegionsWithoutLayerLeaveOutLayeredAndTemporaryRegions)
{
    // Creates the temporary region, so that there is one for the result to leave out.
    layout.GetTempTextRegion();
    const std::unique_ptr<std::vector<CRegion*>> regions = layout.GetRegionsWithoutLayer();
    std::string names;
    for (CRegion* region : *regions)
        names += Name(region) + " ";
    EXPECT_EQ(names, "A C ");
}

TEST_F(SearchTest, LineOfPointCountsTheOutlineAndFallsBackToTheTemporaryLineOfItsRegion)
{
    auto* info = dynamic_cast<CTextRegionInfo*>(a->GetRegionInfo());
    EXPECT_EQ(info->FindTextLineOfPoint(50, 20), 0);
    EXPECT_EQ(info->FindTextLineOfPoint(20, 35), 1);
    // y 27 lies between the two lines. A does not hold the temporary line, so the miss gives -1.
    EXPECT_EQ(info->FindTextLineOfPoint(20, 27), -1);
    // The miss made the temporary objects.
    EXPECT_EQ(Name(layout.GetRegion(layout.GetRegionCount() - 1)), "tempReg");

    // The temporary region already holds tempLine at index 0, so the added line gets index 1. A
    // miss at 500,500 falls back to index 0, while a real hit goes before it.
    AddLine(layout.GetTempTextRegion(), "moved", 200, 200, 210, 210);
    auto* tempInfo = dynamic_cast<CTextRegionInfo*>(layout.GetTempTextRegion()->GetRegionInfo());
    EXPECT_EQ(tempInfo->FindTextLineOfPoint(500, 500), 0);
    EXPECT_EQ(tempInfo->FindTextLineOfPoint(205, 205), 1);
}

TEST_F(SearchTest, WordOfPointLeavesTheOutlineOutGlyphOfPointCountsIt)
{
    EXPECT_EQ(l1->FindWordOfPoint(20, 15), 0);
    EXPECT_EQ(l1->FindWordOfPoint(32, 15), -1);
    // Here the miss falls back to the temporary word, the first word of the temporary line.
    EXPECT_EQ(layout.GetTempTextLine()->FindWordOfPoint(30, 15), 0);
    EXPECT_EQ(l2->FindWordOfPoint(20, 35), -1);

    EXPECT_EQ(w1->FindGlyphOfPoint(20, 15), 0);
    EXPECT_EQ(w1->FindGlyphOfPoint(25, 15), 1);
    EXPECT_EQ(w1->FindGlyphOfPoint(31, 15), -1);
    EXPECT_EQ(w2->FindGlyphOfPoint(40, 15), -1);
}

TEST_F(SearchTest, LinesWordsAndGlyphsOfALineAreVotedForLikeRegions)
{
    auto* info = dynamic_cast<CTextRegionInfo*>(a->GetRegionInfo());
    // Fourteen positions in L1, eleven in L2.
    EXPECT_EQ(info->FindTextLineOfLine(Polyline({{20, 12}, {20, 40}})), 0);
    EXPECT_EQ(info->FindTextLineOfLine(Polyline({{20, 15}, {20, 45}})), 1);
    EXPECT_EQ(info->FindTextLineOfLine(Polyline({{20, 12}})), -1);
    const std::vector<CRegionPoint> between = Polyline({{20, 26}, {20, 29}});
    EXPECT_EQ(info->FindTextLineOfLine(between.data(), 2), -1);

    // W1 from 12 to 30, W2 from 33 to 48: its left edge at 32 is outside.
    const std::vector<CRegionPoint> across = Polyline({{12, 15}, {48, 15}});
    // 19 positions in W1 against 16 in W2; starting at 16 instead of 12 leaves W1 only 15, so W2
    // wins.
    EXPECT_EQ(l1->FindWordOfLine(across), 0);
    EXPECT_EQ(l1->FindWordOfLine(Polyline({{16, 15}, {48, 15}})), 1);
    EXPECT_EQ(l1->FindWordOfLine(across.data(), 1), -1);

    // G1 from 12 to 20, G2 from 21 to 28.
    EXPECT_EQ(w1->FindGlyphOfLine(Polyline({{12, 15}, {28, 15}})), 0);
    EXPECT_EQ(w1->FindGlyphOfLine(Polyline({{14, 15}, {28, 15}})), 1);
    const std::vector<CRegionPoint> outside = Polyline({{40, 15}, {45, 15}});
    EXPECT_EQ(w1->FindGlyphOfLine(outside.data(), 2), -1);
}

// The lookup of many identifiers together (a selection of a whole page) finds what the lookup of
// each alone finds, also where ids repeat and where a path is wrong or missing.
TEST_F(SearchTest, FindRegionsFindsWhatFindRegionFindsForEachIdentifier)
{
    // A second region "A" whose line "L1" holds a word "W9" and a second "W1" with glyphs "G1"
    // twice; a line "L1" in C too. Made with their ids as given, as a page read with clashing
    // ids could hold them.
    CLayoutRegion* a2 = AddRegion(&layout, "A", 10, 110, 50, 150);
    auto* l1b = new CTextLine(&layout, CUniString("L1"), a2, false);
    dynamic_cast<CTextRegionInfo*>(a2->GetRegionInfo())->AddTextLine(l1b);
    auto* w9 = new CWord(&layout, CUniString("W9"), l1b, false);
    l1b->AddWord(w9);
    auto* w1b = new CWord(&layout, CUniString("W1"), l1b, false);
    l1b->AddWord(w1b);
    for (const char* id : {"G1", "G1"})
        w1b->AddGlyph(new CGlyph(&layout, CUniString(id), w1b, false));
    w9->AddGlyph(new CGlyph(&layout, CUniString("G9"), w9, false));
    auto* l1c = new CTextLine(&layout, CUniString("L1"), c, false);
    dynamic_cast<CTextRegionInfo*>(c->GetRegionInfo())->AddTextLine(l1c);
    // The test depends on clashing ids, so it stops here if the objects did not keep the ids they
    // were given.
    ASSERT_EQ(Name(a2) + Name(l1b) + Name(w1b) + Name(w1b->GetGlyph(1)), "AL1W1G1");

    std::vector<CRegionIdentifier> identifiers;
    std::unique_ptr<CRegionIterator> levels[] = {
        std::unique_ptr<CRegionIterator>(CRegionIterator::GetRegionIterator(&layout, 1, nullptr)),
        std::unique_ptr<CRegionIterator>(CRegionIterator::GetRegionIterator(&layout, 2, nullptr)),
        std::unique_ptr<CRegionIterator>(CRegionIterator::GetRegionIterator(&layout, 3, nullptr)),
        std::unique_ptr<CRegionIterator>(CRegionIterator::GetRegionIterator(&layout, 4, nullptr))};
    for (const auto& level : levels)
        while (CRegion* object = level->Next()) {
            // Each object yields 14 identifiers: its own, one without a path, six with one path
            // field wrong or empty, and six with the type set to 0 through 5. For 17 objects that
            // makes 238, and the two missing ones below bring it to 240.
            const CRegionIdentifier own(object);
            identifiers.push_back(own);
            CRegionIdentifier noPath;
            noPath.m_Id = own.m_Id;
            noPath.m_Type = own.m_Type;
            identifiers.push_back(noPath);
            for (CUniString CRegionIdentifier::*field :
                 {&CRegionIdentifier::m_RegionId, &CRegionIdentifier::m_TextLineId,
                  &CRegionIdentifier::m_WordId}) {
                // A fresh copy per field, so that only one step of the path is changed at a time.
                CRegionIdentifier wrong = own;
                wrong.*field = CUniString("nowhere");
                identifiers.push_back(wrong);
                wrong.*field = CUniString();
                identifiers.push_back(wrong);
            }
            for (int type : {0, 1, 2, 3, 4, 5}) {
                CRegionIdentifier retyped = own;
                retyped.m_Type = type;
                identifiers.push_back(retyped);
            }
        }
    CRegionIdentifier missing(g1);
    missing.m_Id = CUniString("missing");
    identifiers.push_back(missing);
    missing.m_Id = CUniString();
    identifiers.push_back(missing);

    // Pointers are taken only once identifiers is complete, since a push_back could move its
    // elements.
    std::vector<const CRegionIdentifier*> all;
    for (const CRegionIdentifier& identifier : identifiers)
        all.push_back(&identifier);
    ASSERT_GT(all.size(), 200u);
    // A few together are looked up one by one, many through indexes: both must agree.
    for (const std::size_t count : {std::size_t(5), all.size()}) {
        const std::vector<const CRegionIdentifier*> some(all.begin(), all.begin() + count);
        const std::vector<CRegion*> found = layout.FindRegions(some);
        ASSERT_EQ(found.size(), count);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(found[i], layout.FindRegion(*some[i]))
                << i << " " << some[i]->m_Type << " " << some[i]->m_RegionId.toStdString() << "/"
                << some[i]->m_TextLineId.toStdString() << "/" << some[i]->m_WordId.toStdString()
                << "/" << some[i]->m_Id.toStdString();
    }
    // The line "L1" of C is found by its path, not as the first "L1" of the level.
    const CRegionIdentifier lineOfC(l1c);
    // Forty times the same pointer: repeats must each get an answer, and the last one is checked.
    EXPECT_EQ(layout.FindRegions(std::vector<const CRegionIdentifier*>(40, &lineOfC)).back(), l1c);
}
