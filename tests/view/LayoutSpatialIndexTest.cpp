// The layout's spatial index against a plain walk of each level: the same objects in the same
// order on random pages, and after the changes the index hears of, finds or is told.

#include "view/LayoutSpatialIndex.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/RegionIterator.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>

namespace {

using namespace Ostrel;

// Has four entries, which ExpectSameAsWalk relies on when it picks a level with q % 4.
constexpr int LEVELS[] = {CRegion::TYPE_LAYOUT_REGION, CRegion::TYPE_TEXT_LINE, CRegion::TYPE_WORD,
                          CRegion::TYPE_GLYPH};

class LayoutSpatialIndexTest : public ::testing::Test
{
protected:
    // A fixed seed, so a failing page can be produced again. Each test gets a new fixture and
    // starts the sequence afresh; adding a draw anywhere shifts the values drawn after it.
    std::mt19937 m_Random{20261213};

    // Both ends are included, so Random(0, 12) == 0 holds in one of 13 draws on average. Low must
    // not exceed high.
    int Random(int low, int high) { return std::uniform_int_distribution<>(low, high)(m_Random); }

    // A polygon of three to seven points in the box of left, top and the given size; now and
    // then none at all.
    void SetRandomOutline(CRegion* object, int left, int top, int width, int height)
    {
        // Handed to the object in the end even when it has no points. Such an object counts in its
        // level but has no box, so no query may return it.
        auto* outline = new CRegionPointList();
        const int points = Random(0, 12) == 0 ? 0 : Random(3, 7);
        for (int i = 0; i < points; ++i)
            outline->AddPoint(left + Random(0, width), top + Random(0, height));
        object->SetCoords(outline);
    }

    // Regions of all sizes (a few page-sized), image regions among them, with lines, words and
    // glyphs anywhere: objects need not lie inside their containers.
    std::unique_ptr<CDocumentLayout> RandomLayout(int regions)
    {
        auto layout = std::make_unique<CDocumentLayout>();
        for (int r = 0; r < regions; ++r) {
            layout->AddRegion(false);
            // AddRegion appends, so the new region is the last one.
            CLayoutRegion* region = layout->GetRegion(layout->GetRegionCount() - 1);
            // Changes the type before the region info is read below. An image region then yields
            // no CTextRegionInfo, the cast gives null and the region gets no lines.
            if (Random(0, 5) == 0)
                region->SetType(CLayoutRegion::TYPE_IMAGE, true);
            // About one region in nine is page-sized, so that the index has to cope with a few
            // huge boxes among many small ones.
            const int size = Random(0, 8) == 0 ? 3000 : Random(1, 400);
            SetRandomOutline(region, Random(-50, 2500), Random(-50, 3500), size, size);
            auto* text = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
            for (int l = text ? Random(0, 4) : 0; l > 0; --l) {
                CTextLine* line = text->AddTextLine();
                // Shared by the line, its words and their glyphs, which puts them at one height,
                // while the words get a left edge of their own that may lie far from the line.
                const int top = Random(0, 3400);
                SetRandomOutline(line, Random(0, 2000), top, Random(1, 500), Random(1, 60));
                for (int w = Random(0, 5); w > 0; --w) {
                    CWord* word = line->AddWord();
                    const int left = Random(0, 2400);
                    SetRandomOutline(word, left, top, Random(1, 120), Random(1, 60));
                    for (int g = Random(0, 6); g > 0; --g)
                        SetRandomOutline(word->AddGlyph(), left + Random(0, 100), top,
                                         Random(0, 30), Random(0, 50));
                }
            }
        }
        return layout;
    }

    // What a walk of the level finds: boxes compared coordinate by coordinate, edges included.
    static std::vector<CRegion*> Walk(CDocumentLayout* layout, int level, int x1, int y1, int x2,
                                      int y2)
    {
        // The reference for the index, kept simple on purpose: it visits the objects in layout
        // order and compares the four edges. Edges that touch count, so a box from x 10 to 30 is
        // found by a query ending at x 10 but not by one ending at 9. Objects without an outline
        // or without points are left out.
        std::vector<CRegion*> found;
        std::unique_ptr<CRegionIterator> iterator(
            CRegionIterator::GetRegionIterator(layout, level, nullptr));
        while (CRegion* object = iterator->Next()) {
            CRegionPointList* outline = object->GetCoords();
            if (outline && outline->GetNoPoints() > 0 && outline->GetBBX1() <= x2
                && outline->GetBBX2() >= x1 && outline->GetBBY1() <= y2 && outline->GetBBY2() >= y1)
                found.push_back(object);
        }
        return found;
    }

    // Random rectangles (from a point to more than the page) and points, every level.
    void ExpectSameAsWalk(CLayoutSpatialIndex& index, CDocumentLayout* layout, int queries)
    {
        // Makes two checks for each round, one with a rectangle and one with its top left point.
        // Comparing the vectors of pointers checks the order as well as the content. With 400
        // rounds, each level gets 100 of them.
        for (int q = 0; q < queries; ++q) {
            const int level = LEVELS[q % 4];
            // Starts up to 100 units before the page and reaches beyond its far side, so some
            // queries hit nothing.
            const int x = Random(-100, 2600);
            const int y = Random(-100, 3600);
            const int width = Random(0, 8) == 0 ? 4000 : Random(1, 600);
            const int height = Random(1, 600);
            // QRect includes its last column and row: x 10 with width 5 covers 10 to 14. Hence the
            // -1 when the same area is given to Walk as edges.
            EXPECT_EQ(index.FindObjects(level, QRect(x, y, width, height)),
                      Walk(layout, level, x, y, x + width - 1, y + height - 1))
                << "level " << level << " rect " << x << ',' << y << ' ' << width << 'x' << height;
            EXPECT_EQ(index.FindObjects(level, QPoint(x, y)), Walk(layout, level, x, y, x, y))
                << "level " << level << " point " << x << ',' << y;
        }
    }
};

TEST_F(LayoutSpatialIndexTest, FindsWhatAWalkFindsInLayoutOrder)
{
    // From an empty layout over single objects to hundreds of regions, with a new index for each
    // size.
    for (int regions : {0, 1, 3, 40, 400}) {
        std::unique_ptr<CDocumentLayout> layout = RandomLayout(regions);
        CLayoutSpatialIndex index;
        index.SetLayout(layout.get());
        ExpectSameAsWalk(index, layout.get(), 400);
        for (int level : LEVELS) {
            std::vector<CRegion*> all;
            std::unique_ptr<CRegionIterator> iterator(
                CRegionIterator::GetRegionIterator(layout.get(), level, nullptr));
            while (CRegion* object = iterator->Next())
                all.push_back(object);
            // An assertion, since the loop below indexes the walked list by the positions the
            // index reports. Objects without points are counted here too, although queries skip
            // them.
            ASSERT_EQ(index.GetObjectCount(level), static_cast<int>(all.size()));
            for (int position = 0; position < index.GetObjectCount(level); ++position)
                EXPECT_EQ(index.GetObjectAt(level, position), all[std::size_t(position)]);
            // The position just past the end must give null.
            EXPECT_EQ(index.GetObjectAt(level, index.GetObjectCount(level)), nullptr);
        }
    }
}

// The triangle's box runs from x 10 to 30 and y 20 to 40. The queries sit exactly on these edges
// or one unit beside them.
TEST_F(LayoutSpatialIndexTest, ReachesObjectsOnTheEdgesOfTheirBoxesAndNothingElse)
{
    CDocumentLayout layout;
    layout.AddRegion(false);
    CLayoutRegion* region = layout.GetRegion(0);
    auto* outline = new CRegionPointList();
    outline->AddPoint(10, 20);
    outline->AddPoint(30, 20);
    outline->AddPoint(30, 40);
    region->SetCoords(outline);
    CLayoutSpatialIndex index;
    index.SetLayout(&layout);
    const std::vector<CRegion*> hit{region};
    const std::vector<CRegion*> none;
    // This corner of the box lies outside the triangle itself, so a hit shows that boxes are
    // compared and not polygons.
    EXPECT_EQ(index.FindObjects(CRegion::TYPE_LAYOUT_REGION, QPoint(10, 40)), hit);
    EXPECT_EQ(index.FindObjects(CRegion::TYPE_LAYOUT_REGION, QPoint(30, 20)), hit);
    EXPECT_EQ(index.FindObjects(CRegion::TYPE_LAYOUT_REGION, QPoint(31, 20)), none);
    // Covers x 0 to 10 and y 0 to 20 and so touches the box in the single point (10,20). One
    // column less, as in the next check, ends at x 9 and misses it.
    EXPECT_EQ(index.FindObjects(CRegion::TYPE_LAYOUT_REGION, QRect(0, 0, 11, 21)), hit);
    EXPECT_EQ(index.FindObjects(CRegion::TYPE_LAYOUT_REGION, QRect(0, 0, 10, 21)), none);
    // A default QRect is empty and must find nothing.
    EXPECT_EQ(index.FindObjects(CRegion::TYPE_LAYOUT_REGION, QRect()), none);
    EXPECT_EQ(index.FindObjects(CRegion::TYPE_TEXT_LINE, QPoint(20, 30)), none);
    // The border is not one of the levels that the tests fill, and asking for it must give an
    // empty result instead of failing.
    EXPECT_EQ(index.FindObjects(CRegion::TYPE_BORDER, QPoint(20, 30)), none);
}

// A page file may hold any int: boxes that span more than an int can count, or reach its ends,
// are listed and found like any other.
TEST_F(LayoutSpatialIndexTest, FindsObjectsThatReachTheEndsOfTheCoordinateRange)
{
    constexpr int MIN = std::numeric_limits<int>::min();
    constexpr int MAX = std::numeric_limits<int>::max();
    // Given by their corners because a width would not fit: from the smallest to the largest int
    // the span exceeds what an int can hold. The last two are single points at the extreme ends.
    const QRect boxes[] = {
        {QPoint(MIN, MIN), QPoint(MAX, MAX)}, {QPoint(MIN, 10), QPoint(5, 20)},
        {QPoint(100, 10), QPoint(MAX, 20)},   {QPoint(10, 10), QPoint(30, 40)},
        {QPoint(MAX, MAX), QPoint(MAX, MAX)}, {QPoint(MIN, MIN), QPoint(MIN, MIN)}};
    CDocumentLayout layout;
    for (const QRect& box : boxes) {
        layout.AddRegion(false);
        auto* outline = new CRegionPointList();
        // Three corners are enough to span the whole box. For the single-point boxes the three
        // points coincide.
        outline->AddPoint(box.left(), box.top());
        outline->AddPoint(box.right(), box.top());
        outline->AddPoint(box.right(), box.bottom());
        layout.GetRegion(layout.GetRegionCount() - 1)->SetCoords(outline);
    }
    CLayoutSpatialIndex index;
    index.SetLayout(&layout);
    // The third query, x 6 to 99, falls in the gap between the box ending at 5 and the one
    // starting at 100, so it finds only the full-range box and the one from 10 to 30. The fourth
    // touches the right end, where the box starting at 100 must turn up as well.
    const QRect queries[] = {{QPoint(MIN, MIN), QPoint(MAX, MAX)},
                             {0, 0, 1000, 1000},
                             {QPoint(6, 0), QPoint(99, 100)},
                             {QPoint(MAX - 1, 0), QPoint(MAX, 15)},
                             {QPoint(MIN, MIN), QPoint(MIN + 1, 15)}};
    // The edges go to Walk as they are; computing them from a position and a width would overflow
    // here.
    for (const QRect& rect : queries)
        EXPECT_EQ(index.FindObjects(CRegion::TYPE_LAYOUT_REGION, rect),
                  Walk(&layout, CRegion::TYPE_LAYOUT_REGION, rect.left(), rect.top(), rect.right(),
                       rect.bottom()))
            << rect.left() << ',' << rect.top() << ' ' << rect.right() << ',' << rect.bottom();
    const QPoint points[] = {{0, 0},   {MIN, MIN}, {MAX, MAX}, {6, 15},
                             {50, 15}, {MAX, 15},  {MIN, 15},  {20, 30}};
    for (const QPoint& point : points)
        EXPECT_EQ(
            index.FindObjects(CRegion::TYPE_LAYOUT_REGION, point),
            Walk(&layout, CRegion::TYPE_LAYOUT_REGION, point.x(), point.y(), point.x(), point.y()))
            << point.x() << ',' << point.y();
}

// Takes one index through the ways its layout can change: regions added and removed, outlines
// edited with and without a call to UpdateObject, and the layout destroyed. The queries before the
// first change make sure that later answers cannot come from an index built only afterwards.
TEST_F(LayoutSpatialIndexTest, FollowsAdditionsRemovalsEditsAndTheLayoutsEnd)
{
    auto layout = RandomLayout(60);
    CLayoutSpatialIndex index;
    index.SetLayout(layout.get());
    ExpectSameAsWalk(index, layout.get(), 40);

    // Heard from the layout.
    for (int i = 0; i < 10; ++i) {
        layout->AddRegion(false);
        // The outline is set after AddRegion has returned, so the index must pick up the points as
        // well as the addition.
        SetRandomOutline(layout->GetRegion(layout->GetRegionCount() - 1), Random(0, 2000),
                         Random(0, 3000), 300, 300);
        // One region goes for each one added, so the number stays at 60 while positions shift. The
        // region removed may be the new one.
        layout->DeleteRegion(Random(0, layout->GetRegionCount() - 1), Random(0, 1) == 0);
    }
    ExpectSameAsWalk(index, layout.get(), 200);

    // Edited without a word: outlines moved within the page and out of it, given points they
    // lacked, and replaced. One object in each level is told of as well.
    for (int level : LEVELS) {
        std::unique_ptr<CRegionIterator> iterator(
            CRegionIterator::GetRegionIterator(layout.get(), level, nullptr));
        int n = 0;
        while (CRegion* object = iterator->Next()) {
            // Changes every third object and leaves the others as they are, so that moved and
            // unmoved boxes are mixed in a level.
            if (++n % 3 != 0)
                continue;
            // Every ninth object gets a new outline object instead of a changed one, so a
            // comparison with the old outline's address alone would not see the other edits.
            if (n % 9 == 0) {
                SetRandomOutline(object, Random(0, 2000), Random(0, 3000), 200, 200);
                continue;
            }
            // Moving an outline without points would change nothing, so it first gets one. The
            // object then has a box for the first time and must become findable.
            if (object->GetCoords()->GetNoPoints() == 0)
                object->GetCoords()->AddPoint(Random(0, 2000), Random(0, 3000));
            // Objects 30 and 60, for example, go 5000 units down and so leave the page; object 90
            // does not, because it is also a multiple of nine and was replaced above.
            object->GetCoords()->Move(Random(-200, 200), n % 30 == 0 ? 5000 : Random(-200, 200));
            // The sixth object is a multiple of three but not of nine, so it does get here. It is
            // reported after its move, while its neighbours are not.
            if (n == 6)
                index.UpdateObject(object);
        }
    }
    ExpectSameAsWalk(index, layout.get(), 400);

    // A second round, on levels built meanwhile.
    std::unique_ptr<CRegionIterator> glyphs(
        CRegionIterator::GetRegionIterator(layout.get(), CRegion::TYPE_GLYPH, nullptr));
    // A small equal shift of the glyphs only; the other levels stay unchanged and must still
    // answer correctly in the same round.
    while (CRegion* glyph = glyphs->Next())
        glyph->GetCoords()->Move(7, -7);
    ExpectSameAsWalk(index, layout.get(), 100);

    // The layout goes before the index. The index must let go of it, report null as its layout and
    // answer queries with an empty result.
    layout.reset();
    EXPECT_EQ(index.GetLayout(), nullptr);
    EXPECT_TRUE(index.FindObjects(CRegion::TYPE_GLYPH, QRect(0, 0, 3000, 4000)).empty());
}

} // namespace
