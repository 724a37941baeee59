/*
 * Tests CPointList, a list of integer points read as a closed polygon, along with its points and
 * the subclass CRegionPointList. Most tests fill a list from a plain vector, run one operation and
 * read the points back to compare them with a written result, while others use random outlines
 * with fixed seeds and check against a slower calculation. Two things the list keeps beside its
 * points matter throughout: cached values such as the bounding box, and a change stamp. Some tests
 * therefore depend on the order of their steps, since a reading taken before a change is what
 * would expose an outdated cache.
 */
#include "geometry/PointList.h"
#include "geometry/RegionPointList.h"

#include "support/PointLists.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>
#include <utility>
#include <vector>

using namespace Ostrel;
using TestSupport::ExpectConsistent;
using TestSupport::Fill;
using TestSupport::Points;
using TestSupport::ToPoints;

namespace {

// The same square in both directions: inside tests, area and centre of mass must not depend on the
// winding, although the usual cross-product sums change sign with it.
const Points kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Points kSquareReversed = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};

// The simplification as the obvious reading has it: after every deletion the walk starts
// again from the head. The list's own version resumes near the deletion instead.
Points SimplifyByRestarting(Points points)
{
    // The walk breaks off at the first deletion, so no index is used after the vector has shifted.
    // The loop ends after a full pass that deletes nothing, or once no points are left.
    bool deleted = true;
    while (deleted && !points.empty()) {
        deleted = false;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::size_t n = points.size();
            const auto a = points[i];
            // Indices wrap round, so the closing edge is simplified too. A lone point is its own
            // successor, counts as a duplicate and is deleted, leaving an empty outline. With two
            // distinct points c is a again, nothing lies strictly between them, and both stay.
            const std::size_t bi = (i + 1) % n;
            const auto b = points[bi];
            const auto c = points[(i + 2) % n];
            // The middle point goes if it repeats a, or lies strictly between a and c on a shared
            // vertical or horizontal line: (5,0) goes from (0,0), (5,0), (10,0). In (0,0), (10,0),
            // (5,0) the middle one is a turning point and stays. Points in line on a slant are
            // kept.
            const bool remove = b == a
                                || (a.first == b.first && b.first == c.first
                                    && ((a.second < b.second && b.second < c.second)
                                        || (c.second < b.second && b.second < a.second)))
                                || (a.second == b.second && b.second == c.second
                                    && ((a.first < b.first && b.first < c.first)
                                        || (c.first < b.first && b.first < a.first)));
            if (remove) {
                // For the last i, bi is 0 and the head itself is erased, so the outline then
                // starts at the next point.
                points.erase(points.begin() + std::ptrdiff_t(bi));
                deleted = true;
                break;
            }
        }
    }
    return points;
}

} // namespace

TEST(PointListTest, PointInsideSquareInEitherOrder)
{
    struct Case
    {
        int x, y;
        // Expected answer when the third argument is false. Points on the right and bottom edges
        // count and those on the left and top do not, which here means 0 < x <= 10 and 0 < y <=
        // 10: (10,5) is inside, (0,5) and the corner (10,0) are not.
        bool insideStrict;
    };
    const Case cases[] = {{10, 5, true},  {5, 10, true},  {10, 10, true}, {5, 5, true},
                          {0, 5, false},  {5, 0, false},  {0, 0, false},  {10, 0, false},
                          {0, 10, false}, {11, 5, false}, {5, -1, false}};
    for (const Points& order : {kSquare, kSquareReversed}) {
        CPointList list;
        Fill(list, order);
        for (const Case& c : cases) {
            // With true the whole outline belongs to the inside, so both ranges include their two
            // ends.
            const bool onOutline = c.x >= 0 && c.x <= 10 && c.y >= 0 && c.y <= 10;
            EXPECT_EQ(list.IsPointInside(c.x, c.y, false), c.insideStrict) << c.x << "," << c.y;
            EXPECT_EQ(list.IsPointInside(c.x, c.y, true), onOutline) << c.x << "," << c.y;
        }
    }
}

TEST(PointListTest, ManyPointsInsideAgreeWithOnePointAtATime)
{
    std::mt19937 random(29);
    // The grid below runs from -4 to 13, one step beyond these coordinates on each side, so every
    // outline is also tested with points outside its bounding box.
    std::uniform_int_distribution<int> coordinate(-3, 12);
    // Lengths 0, 1 and 2 are wanted: the batch version must agree on outlines that enclose nothing
    // as well.
    std::uniform_int_distribution<int> length(0, 14);
    std::vector<std::pair<int, int>> grid;
    for (int y = -4; y <= 13; ++y)
        for (int x = -4; x <= 13; ++x)
            grid.emplace_back(x, y);
    for (int round = 0; round < 500; ++round) {
        Points points;
        const int n = length(random);
        for (int i = 0; i < n; ++i)
            points.emplace_back(coordinate(random), coordinate(random));
        CPointList list;
        Fill(list, points);
        // The answers come back in the order of the grid, one for each point. The size is asserted
        // first because the loop indexes both vectors.
        const std::vector<bool> inside = list.ArePointsInside(grid);
        ASSERT_EQ(inside.size(), grid.size());
        for (std::size_t i = 0; i < grid.size(); ++i)
            ASSERT_EQ(inside[i], list.IsPointInside(grid[i].first, grid[i].second, false))
                << "round " << round << " at " << grid[i].first << "," << grid[i].second;
    }
}

TEST(PointListTest, AnOutAndBackExcursionChangesNoOtherPointsInsideTest)
{
    // The outline tracer tests its missed pixels all at once before it adds their excursions.
    const Points outline = {{2, 1}, {6, 1}, {6, 2}, {7, 3}, {6, 4},
                            {6, 6}, {4, 6}, {3, 5}, {2, 6}, {1, 3}};
    // The four straight neighbours and two diagonal ones, so that the excursions include slanted
    // edges as well as level and upright ones.
    const std::pair<int, int> steps[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, 1}, {-1, -1}};
    for (std::size_t at = 0; at < outline.size(); ++at) {
        for (const auto& [dx, dy] : steps) {
            Points spiked = outline;
            const auto [x, y] = outline[at];
            // Puts the neighbour and then the point itself behind the point: for the first point
            // and step (0,-1) the outline begins (2,1), (2,0), (2,1), (6,1). The two added edges
            // are the same segment run both ways, so their crossings should cancel out.
            spiked.insert(spiked.begin() + std::ptrdiff_t(at) + 1, {{x + dx, y + dy}, {x, y}});
            CPointList plain;
            CPointList withExcursion;
            Fill(plain, outline);
            Fill(withExcursion, spiked);
            for (int py = -1; py <= 8; ++py) {
                for (int px = -1; px <= 9; ++px) {
                    // The tip is the one place where the answers may differ, so it is left out.
                    // All other points must agree, including those on the original outline.
                    if (px == x + dx && py == y + dy)
                        continue;
                    ASSERT_EQ(withExcursion.IsPointInside(px, py, false),
                              plain.IsPointInside(px, py, false))
                        << "excursion at " << at << " to " << dx << "," << dy << ", point " << px
                        << "," << py;
                }
            }
        }
    }
}

TEST(PointListTest, PointOnLineAndEmptyList)
{
    CPointList triangle;
    Fill(triangle, {{0, 0}, {10, 0}, {0, 10}});
    EXPECT_TRUE(triangle.IsPointOnLine(5, 5)); // on the slanted edge
    // The edge from the last point (0,10) back to (0,0) is not stored; the list has to supply it.
    EXPECT_TRUE(triangle.IsPointOnLine(0, 7)); // on the closing edge
    EXPECT_FALSE(triangle.IsPointOnLine(3, 3));
    EXPECT_TRUE(triangle.IsPointInside(5, 5, true));
    EXPECT_FALSE(triangle.IsPointInside(6, 6, true));

    CPointList empty;
    // An empty list is asked about (-1,-1) because -1 is also what a list without a computed box
    // reports for its edges. Those placeholder values must not be taken for a real box holding
    // that point.
    EXPECT_FALSE(empty.IsPointInside(-1, -1, true));
    EXPECT_FALSE(empty.IsPointOnLine(0, 0));
    EXPECT_FALSE(empty.IsPointInsideBoundingBox(-1, -1));
}

TEST(PointListTest, AreaBoundingBoxAndCentres)
{
    struct Case
    {
        Points points;
        std::int64_t area;
        int x1, y1, x2, y2;
    };
    // The area is positive for either winding and zero for a lone point or a two-point line. The
    // large square needs a 64-bit result as well as 64-bit sums, since 10000000000 does not fit an
    // int.
    const Case cases[] = {
        {kSquare, 100, 0, 0, 10, 10},
        {kSquareReversed, 100, 0, 0, 10, 10},
        {{{0, 0}, {3, 0}, {0, 3}}, 4, 0, 0, 3, 3}, // 4.5 truncated
        {{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, 100, -5, -5, 5, 5},
        {{{7, 8}}, 0, 7, 8, 7, 8},
        {{{0, 0}, {100, 100}}, 0, 0, 0, 100, 100},
        // Past the int range: the sums are 64-bit.
        {{{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, 10000000000LL, 0, 0, 100000, 100000},
    };
    for (const Case& c : cases) {
        CPointList list;
        Fill(list, c.points);
        EXPECT_EQ(list.GetArea(), c.area);
        EXPECT_EQ(list.GetBBX1(), c.x1);
        EXPECT_EQ(list.GetBBY1(), c.y1);
        EXPECT_EQ(list.GetBBX2(), c.x2);
        EXPECT_EQ(list.GetBBY2(), c.y2);
        // Width and height count pixels with both border columns or rows included: edges 0 and 10
        // give 11, and a lone point gives 1.
        EXPECT_EQ(list.GetWidth(), unsigned(c.x2 - c.x1 + 1));
        EXPECT_EQ(list.GetHeight(), unsigned(c.y2 - c.y1 + 1));
    }

    // The box runs from -3 to 0, with its middle at -1.5, and the two getters land on different
    // sides of it. Half the extent, 3 / 2 = 1, added to -3 gives -2, while -3 / 2 gives -1. An odd
    // extent at negative coordinates is needed to tell them apart.
    CPointList odd;
    Fill(odd, {{-3, -3}, {0, -3}, {0, 0}});
    EXPECT_EQ(odd.GetCenterX(), -2);   // -3 + 3 / 2
    EXPECT_EQ(odd.GetCentroidX(), -1); // -3 / 2, toward zero
}

TEST(PointListTest, CachesFollowChangesAndDeletion)
{
    CPointList fresh;
    EXPECT_EQ(fresh.GetBBX1(), -1);
    EXPECT_EQ(fresh.GetBBY2(), -1);
    EXPECT_EQ(fresh.GetArea(), 0);

    CPointList list;
    Fill(list, kSquare);
    // Reading the area before the move gives the list a chance to cache values that the move must
    // then bring up to date.
    EXPECT_EQ(list.GetArea(), 100);
    list.Move(5, 1);
    EXPECT_EQ(list.GetBBX1(), 5);
    EXPECT_EQ(list.GetBBY2(), 11);
    list.GetHeadPoint()->SetXY(-5, 1); // the point accessors leave the caches alone
    EXPECT_EQ(list.GetBBX1(), 5);
    // Code that changes a point directly has to call this itself. The head already stands at x =
    // -5, but the box keeps reporting 5 until it is marked outdated.
    list.SetBBOutdated();
    EXPECT_EQ(list.GetBBX1(), -5);

    // The flag is reset first so that the two deletions outside the range, at -1 and one past the
    // last index, can be seen to leave the list unmodified.
    list.ResetModified();
    list.DeletePoint(-1);
    list.DeletePoint(list.GetNoPoints());
    EXPECT_FALSE(list.IsModified());
    EXPECT_EQ(list.GetNoPoints(), 4);

    // Removes the head at (-5,1), the only point holding the left edge out there, so the box has
    // to shrink back to 5.
    list.DeletePoint(0);
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(ToPoints(list), (Points{{15, 1}, {15, 11}, {5, 11}}));
    EXPECT_EQ(list.GetBBX1(), 5);
    ExpectConsistent(list);

    list.DeletePoints();
    EXPECT_EQ(list.GetNoPoints(), 0);
    EXPECT_EQ(list.GetHeadPoint(), nullptr);
    EXPECT_EQ(list.GetTailPoint(), nullptr);
    EXPECT_EQ(list.GetBBX1(), 5); // the last computed box stays
    EXPECT_EQ(list.GetBBX2(), 15);
    EXPECT_EQ(list.GetArea(), 0);
}

TEST(PointListTest, InsertDeleteAndCopy)
{
    CPointList list;
    auto* only = new CRegionPoint(3, 4);
    // A null predecessor means insertion at the front; in an empty list the new point becomes head
    // and tail at once. The points are created with new and not deleted here, as the list takes
    // them over.
    list.InsertAfter(nullptr, only);
    EXPECT_EQ(list.GetNoPoints(), 1);
    EXPECT_EQ(list.GetHeadPoint(), only);
    EXPECT_EQ(list.GetTailPoint(), only);
    ExpectConsistent(list);

    list.InsertAfter(only, new CRegionPoint(5, 6));    // becomes the tail
    list.InsertAfter(nullptr, new CRegionPoint(1, 2)); // becomes the head
    list.InsertAfter(only, new CRegionPoint(9, 9));    // in the middle
    EXPECT_EQ(ToPoints(list), (Points{{1, 2}, {3, 4}, {9, 9}, {5, 6}}));
    ExpectConsistent(list);

    // Deleting at both ends checks that the tail and head pointers move on to the neighbours,
    // leaving the point held in only at the front.
    list.DeletePoint(list.GetTailPoint());
    list.DeletePoint(list.GetHeadPoint());
    EXPECT_EQ(ToPoints(list), (Points{{3, 4}, {9, 9}}));
    ExpectConsistent(list);

    CPointList other;
    Fill(other, kSquare);
    // Copying replaces the contents: the two points held before are gone, and the square is not
    // added to them.
    list.CopyPoints(other);
    EXPECT_EQ(ToPoints(list), kSquare);
    ExpectConsistent(list);
    // Source and target are the same list, so the source grows while it is read. The append must
    // stop after the original four points, giving 8, instead of following the points it has just
    // added.
    list.AppendPointList(&list);
    EXPECT_EQ(list.GetNoPoints(), 8);
    ExpectConsistent(list);

    // Zero is refused with false and the eight points stay; emptying a list is left to
    // DeletePoints or Clear.
    EXPECT_FALSE(list.SetNoPoints(0));
    EXPECT_EQ(list.GetNoPoints(), 8);
    // The list is rebuilt with three points at the origin. It is not cut down to the first three
    // corners, which would be (0,0), (10,0) and (10,10).
    EXPECT_TRUE(list.SetNoPoints(3));
    EXPECT_EQ(ToPoints(list), (Points{{0, 0}, {0, 0}, {0, 0}}));
    ExpectConsistent(list);
}

TEST(PointListTest, CloneKeepsClassAndPointsButNotSynchronisation)
{
    CRegionPointList outline;
    Fill(outline, kSquare);
    outline.SetSynchronized(true);
    // The caller owns the clone, hence the unique_ptr. Cloning goes by the object's real class, so
    // a caller holding only a CPointList pointer still gets the subclass.
    std::unique_ptr<CPointList> copy(outline.Clone());
    EXPECT_NE(dynamic_cast<CRegionPointList*>(copy.get()), nullptr);
    EXPECT_EQ(ToPoints(*copy), kSquare);
    EXPECT_FALSE(copy->IsSynchronized());
    ExpectConsistent(*copy);

    CPointList plain;
    Fill(plain, kSquare);
    std::unique_ptr<CPointList> plainCopy(plain.Clone());
    EXPECT_EQ(dynamic_cast<CRegionPointList*>(plainCopy.get()), nullptr);
}

TEST(PointListTest, PointLinksAndWrap)
{
    CPointList list;
    Fill(list, {{1, 1}, {2, 2}, {3, 3}});
    CRegionPoint* head = list.GetHeadPoint();
    CRegionPoint* tail = list.GetTailPoint();
    // Without the argument the chain ends in null at the tail, which lets plain loops stop.
    // Passing true follows the closing edge round to the other end.
    EXPECT_EQ(tail->GetNextPoint(), nullptr);
    EXPECT_EQ(tail->GetNextPoint(true), head);
    EXPECT_EQ(head->GetPrevPoint(true), tail);

    // Linking the tail to the head closes nothing: the closing edge is implicit.
    tail->SetNextPoint(head, true);
    EXPECT_EQ(tail->GetNextPoint(), nullptr);
    EXPECT_EQ(list.GetHeadPoint(), head);

    CRegionPoint free(7, 7);
    // Copying a point takes its coordinates but not its place in the list: the copy has no parent
    // and no neighbours, so even a wrapping step finds nothing.
    CRegionPoint copy(*head);
    EXPECT_EQ(copy.GetParentList(), nullptr);
    EXPECT_EQ(copy.GetNextPoint(true), nullptr);
    copy = free;
    EXPECT_TRUE(copy.Equals(&free));
    EXPECT_FALSE(copy.Equals(nullptr));
}

TEST(PointListTest, SimplifyPolygonCases)
{
    struct Case
    {
        Points in;
        Points out;
    };
    // A lone point, or several equal ones, shrinks to nothing because the successor of the last
    // remaining point is that point itself. In the sixth case the head (0,5) lies between (0,10)
    // and (0,0) across the closing edge, so the result starts at (0,0).
    const Case cases[] = {
        {{{4, 4}}, {}},
        {{{4, 4}, {4, 4}, {4, 4}}, {}},
        {{{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}},
        {{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {{{0, 0}, {10, 0}, {5, 0}, {5, 10}}, {{0, 0}, {10, 0}, {5, 0}, {5, 10}}}, // a spike stays
        {{{0, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {{{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
    };
    for (const Case& c : cases) {
        CPointList list;
        Fill(list, c.in);
        list.SimplifyPolygon();
        EXPECT_EQ(ToPoints(list), c.out);
        ExpectConsistent(list);
    }
}

TEST(PointListTest, SimplifyPolygonMatchesRestartingWalk)
{
    std::mt19937 random(17);
    // Only 16 positions are possible, so duplicates and points in line turn up often, and one
    // deletion often makes the next possible.
    std::uniform_int_distribution<int> coordinate(0, 3);
    std::uniform_int_distribution<int> length(1, 12);
    for (int round = 0; round < 3000; ++round) {
        Points points;
        const int n = length(random);
        for (int i = 0; i < n; ++i)
            points.emplace_back(coordinate(random), coordinate(random));
        CPointList list;
        Fill(list, points);
        list.SimplifyPolygon();
        // The order is compared as well, so both versions must agree on which point ends up as the
        // head.
        ASSERT_EQ(ToPoints(list), SimplifyByRestarting(points)) << "round " << round;
        ExpectConsistent(list);
    }
}

TEST(PointListTest, InboundRectangle)
{
    CPointList line;
    Fill(line, {{0, 0}, {100, 100}});
    // A line encloses no area, and the result is the single pixel in the middle of its box. QRect
    // made from two points includes both, so equal corners give width 1.
    EXPECT_EQ(line.GetInboundRect(), QRect(QPoint(50, 50), QPoint(50, 50)));

    // An L whose bounding-box centre lies outside: the rectangle grows from an inside point
    // and keeps all its corners inside.
    CPointList shape;
    // The box centre (50,50) lies in the notch: the upright arm reaches only to x = 20 and the
    // foot begins at y = 80.
    Fill(shape, {{0, 0}, {20, 0}, {20, 80}, {100, 80}, {100, 100}, {0, 100}});
    const QRect rect = shape.GetInboundRect();
    EXPECT_GT(rect.width(), 1);
    EXPECT_GT(rect.height(), 1);
    // The test with false leaves out the left and top edges, so no corner of the rectangle may lie
    // on those either.
    for (const QPoint corner :
         {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        EXPECT_TRUE(shape.IsPointInside(corner.x(), corner.y(), false))
            << corner.x() << "," << corner.y();

    CPointList square;
    Fill(square, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const QRect inner = square.GetInboundRect();
    EXPECT_TRUE(square.IsAreaInside(inner.left(), inner.top(), inner.right(), inner.bottom()));
    EXPECT_GE(inner.width(), 90);
    EXPECT_GE(inner.height(), 90);
    // The rectangle was already read once. One remembered from before the move would still start
    // near 0.
    square.Move(1000, 0);
    EXPECT_GE(square.GetInboundRect().left(), 1000);
}

TEST(PointListTest, CentreOfMass)
{
    struct Case
    {
        Points points;
        int x, y;
    };
    // Reversing the points flips the sign of both the area and the weighted sums, so the quotient
    // stays at 5. The triangle gives (0 + 30 + 0) / 3 = 10 on each axis, and an empty list gives
    // the origin without dividing by its zero area. In the last case a single product is already
    // about 10^12.
    const Case cases[] = {
        {kSquare, 5, 5},
        {kSquareReversed, 5, 5},
        {{{0, 0}, {30, 0}, {0, 30}}, 10, 10},
        {{}, 0, 0},
        // Cross products beyond the int range.
        {{{1000000, 1000000}, {1100000, 1000000}, {1100000, 1100000}, {1000000, 1100000}},
         1050000,
         1050000},
    };
    for (const Case& c : cases) {
        CPointList list;
        Fill(list, c.points);
        const CRegionPoint centre = list.GetCenterOfMass();
        EXPECT_EQ(centre.x, c.x);
        EXPECT_EQ(centre.y, c.y);
        EXPECT_EQ(centre.GetParentList(), nullptr);
    }
}

TEST(PointListTest, BoundingBoxOverlap)
{
    CPointList box;
    Fill(box, {{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    box.RecalculateBoundingBox();
    EXPECT_TRUE(box.DoBoundingBoxesOverlap(15, 15, 30, 30));
    EXPECT_TRUE(box.DoBoundingBoxesOverlap(20, 12, 30, 18)); // shares an edge
    EXPECT_TRUE(box.DoBoundingBoxesOverlap(20, 20, 30, 30)); // shares a corner
    EXPECT_TRUE(box.DoBoundingBoxesOverlap(0, 0, 40, 40));   // contains the box
    EXPECT_FALSE(box.DoBoundingBoxesOverlap(21, 10, 30, 20));
    EXPECT_FALSE(box.DoBoundingBoxesOverlap(5, 14, 25, 16)); // a plus sign

    CPointList other;
    Fill(other, {{20, 20}, {25, 25}});
    EXPECT_TRUE(box.DoBoundingBoxesOverlap(&other));
    // The boxes shared the corner (20,20). One step right puts the other's left edge at 21, past
    // 20.
    other.Move(1, 0);
    EXPECT_FALSE(box.DoBoundingBoxesOverlap(&other));
}

TEST(PointListTest, SynchronisedModeSerialisesWriters)
{
    CPointList list;
    EXPECT_EQ(list.GetCriticalSection(), nullptr);
    list.SetSynchronized(true);
    ASSERT_NE(list.GetCriticalSection(), nullptr);
    EXPECT_TRUE(list.IsSynchronized());

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The list is shared by reference, but t is copied because the loop goes on changing it
        // while the threads run.
        threads.emplace_back([&list, t] {
            for (int i = 0; i < 500; ++i) {
                list.AddPoint(t, i);
                // Reading the area between additions mixes readers that may refresh cached values
                // with writers on other threads.
                list.GetArea();
            }
        });
    }
    // All threads must have finished before the points are counted: 4 threads with 500 additions
    // each make 2000, and a lost update would show as fewer.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(list.GetNoPoints(), 2000);
    ExpectConsistent(list);

    list.SetSynchronized(false);
    EXPECT_FALSE(list.IsSynchronized());
    EXPECT_EQ(list.GetCriticalSection(), nullptr);
    list.SetSynchronized(true);
    EXPECT_NE(list.GetCriticalSection(), nullptr);
}

TEST(PointListTest, ClearForgetsPointsTakenOver)
{
    CPointList list;
    Fill(list, kSquare);
    list.SetSynchronized(true);
    // The head has to be fetched before Clear, which forgets the points without deleting them.
    // Afterwards this pointer is the only way to reach them.
    CRegionPoint* head = list.GetHeadPoint();
    // Clear returns the list to its fresh state, with the flags off and the box at -1, whereas
    // DeletePoints keeps the last computed box.
    list.Clear();
    EXPECT_EQ(list.GetNoPoints(), 0);
    EXPECT_EQ(list.GetHeadPoint(), nullptr);
    EXPECT_FALSE(list.IsModified());
    EXPECT_FALSE(list.IsSynchronized());
    EXPECT_EQ(list.GetBBX1(), -1);

    // The caller owns the points now.
    CPointList taker;
    for (CRegionPoint* p = head; p != nullptr;) {
        // The successor is read first because InsertAfter relinks p into the new list, where it
        // becomes the tail with no next point.
        CRegionPoint* next = p->GetNextPoint();
        taker.InsertAfter(taker.GetTailPoint(), p);
        p = next;
    }
    EXPECT_EQ(ToPoints(taker), kSquare);
    ExpectConsistent(taker);
}

// Whoever keeps data derived from outlines learns of a change from the stamps: every change
// gives the list a stamp above all earlier ones, and a reading leaves it.
TEST(PointListTest, EveryChangeAndNoReadingMovesTheChangeStamp)
{
    using Change = void (*)(CPointList&);
    // The changes run in this order on one list, and each finds what the one before left.
    // SetNoPoints leaves three equal points, so SimplifyPolygon really deletes, and it empties the
    // list.
    const std::pair<const char*, Change> changes[] = {
        {"AddPoint", [](CPointList& l) { l.AddPoint(3, 4); }},
        {"InsertAfter",
         [](CPointList& l) { l.InsertAfter(l.GetHeadPoint(), new CRegionPoint(5, 5, &l)); }},
        {"DeletePoint", [](CPointList& l) { l.DeletePoint(l.GetHeadPoint()); }},
        {"DeletePoint by index", [](CPointList& l) { l.DeletePoint(1); }},
        {"Move", [](CPointList& l) { l.Move(1, 1); }},
        {"SetNoPoints", [](CPointList& l) { l.SetNoPoints(3); }},
        {"SimplifyPolygon", [](CPointList& l) { l.SimplifyPolygon(); }},
        {"CopyPoints",
         [](CPointList& l) {
             // Filling this second list draws stamps of its own, so the copy must be stamped after
             // that to hold the latest one.
             CRegionPointList other;
             Fill(other, kSquare);
             l.CopyPoints(&other);
         }},
        {"DeletePoints", [](CPointList& l) { l.DeletePoints(); }},
        {"SetBBOutdated", [](CPointList& l) { l.SetBBOutdated(); }},
    };
    CRegionPointList list;
    Fill(list, kSquare);
    for (const auto& [name, change] : changes) {
        const std::uint64_t before = list.GetChangeStamp();
        change(list);
        EXPECT_GT(list.GetChangeStamp(), before) << name;
        // The latest stamp is shared by all lists, so one comparison with it tells whether
        // anything has changed anywhere.
        EXPECT_EQ(list.GetChangeStamp(), CPointList::GetLastChangeStamp()) << name;
        if (list.GetNoPoints() == 0)
            Fill(list, kSquare);
    }
    // The box was just marked outdated, so the readings below have to compute it anew. Refreshing
    // a cache is not a change and must leave the stamp alone.
    const std::uint64_t stamp = list.GetChangeStamp();
    list.GetBBX2();
    list.GetArea();
    list.GetInboundRect();
    list.IsPointInside(5, 5, true);
    EXPECT_EQ(list.GetChangeStamp(), stamp);
}
