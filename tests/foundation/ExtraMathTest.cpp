#include "foundation/ExtraMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

using Ostrel::CExtraMath;
using Ostrel::EdgeType;
using Ostrel::LineSegment;
using Ostrel::Point;

namespace {

std::vector<Point> PointsOfLine(int x1, int y1, int x2, int y2)
{
    const std::unique_ptr<std::list<Point>> points(CExtraMath::GetPointsOfLine(x1, y1, x2, y2));
    return {points->begin(), points->end()};
}

} // namespace

TEST(ExtraMath, AnglesInBothConventions)
{
    struct Case
    {
        int x2;
        int y2;
        double bearing;
        double screen;
    };
    // From (0, 0); image y grows downward.
    for (const Case& c : {Case{0, -5, 0, 90}, Case{5, 0, 90, 0}, Case{0, 5, 180, 270},
                          Case{-5, 0, 270, 180}, Case{1, 1, 135, 315}, Case{1, -1, 45, 45},
                          Case{-1, -1, 315, 135}, Case{-1, 1, 225, 225}, Case{0, 0, 0, 90}}) {
        EXPECT_NEAR(CExtraMath::AngleTwoPoints(0, 0, c.x2, c.y2), c.bearing, 1e-9)
            << c.x2 << "," << c.y2;
        EXPECT_NEAR(CExtraMath::NewAngleTwoPoints(0, 0, c.x2, c.y2), c.screen, 1e-9)
            << c.x2 << "," << c.y2;
    }
    // Just below the positive x axis on screen stays below 360.
    const double angle = CExtraMath::NewAngleTwoPoints(0, 0, 1000000, 1);
    EXPECT_GE(angle, 359.9);
    EXPECT_LT(angle, 360.0);
    EXPECT_DOUBLE_EQ(CExtraMath::DegreesToRadians(180), 3.141592653589793);
    EXPECT_DOUBLE_EQ(CExtraMath::RadiansToDegrees(3.141592653589793 / 2), 90);
}

TEST(ExtraMath, DistancePointLine)
{
    EXPECT_DOUBLE_EQ(CExtraMath::DistanceTwoPoints(1, 1, 4, 5), 5.0);

    int x = -1;
    int y = -1;
    // Foot inside the segment: rounded and written.
    EXPECT_DOUBLE_EQ(CExtraMath::DistancePointLine(5, 3, 0, 0, 10, 0, &x, &y), 3.0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 0);
    // The distance is measured to the rounded foot (1, 1), not to the exact one (0.5, 0.5).
    EXPECT_DOUBLE_EQ(CExtraMath::DistancePointLine(0, 1, 0, 0, 1, 1, &x, &y), 1.0);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);

    // Beyond either end: distance to that end, outputs untouched.
    x = y = -1;
    EXPECT_DOUBLE_EQ(CExtraMath::DistancePointLine(-3, 4, 0, 0, 10, 0, &x, &y), 5.0);
    EXPECT_DOUBLE_EQ(CExtraMath::DistancePointLine(13, -4, 0, 0, 10, 0, &x, &y), 5.0);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);

    // A segment of one point: distance to it, no division by zero.
    EXPECT_DOUBLE_EQ(CExtraMath::DistancePointLine(3, 4, 0, 0, 0, 0, &x, &y), 5.0);
    EXPECT_DOUBLE_EQ(CExtraMath::DistancePointLine(2, 2, 2, 2, 2, 2), 0.0);
    EXPECT_EQ(x, -1);
}

TEST(ExtraMath, DoLineSegmentsIntersect)
{
    struct Case
    {
        double x1, y1, x2, y2, x3, y3, x4, y4, tolerance;
        bool expected;
    };
    for (const Case& c :
         {Case{0, 0, 10, 10, 0, 10, 10, 0, 0, true},  // diagonals of a square
          Case{0, 0, 10, 0, 0, 0, 10, 0, 0, true},    // with itself: shared end points
          Case{0, 0, 10, 0, 10, 0, 20, 5, 0, true},   // only an end point shared
          Case{0, 0, 10, 0, 0, 5, 10, 5, 100, false}, // parallel, apart
          Case{0, 0, 10, 0, 2, 0, 8, 0, 0, false},    // collinear, overlapping
          Case{0, 0, 0, 0, -1, -1, 1, 1, 5, false},   // segment 1-2 is a point
          Case{-1, -1, 1, 1, 0, 0, 0, 0, 5, false},   // segment 3-4 is a point
          Case{0, 0, 10, 0, 12, -5, 12, 5, 0, false}, // crosses the line beyond 1-2
          Case{0, 0, 10, 0, 12, -5, 12, 5, 2, true},  // ... within the tolerance
          Case{0, 0, 10, 0, -2, -5, -2, 5, 2, true},  // ... at the other end too
          Case{12, -5, 12, 5, 0, 0, 10, 0, 2, false}, // segment 3-4 is not lengthened
          Case{0, 0, 10, 0, 5, 1, 5, 7, 0, false},    // both ends on one side
          Case{0, 0, 10, 0, 5, 0, 5, -7, 0, true},    // touches from the negative side
          Case{0, 0, 10, 0, 5, 0, 5, 7, 0, false}}) { // a zero counts as positive
        EXPECT_EQ(CExtraMath::DoLineSegmentsIntersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4,
                                                      c.y4, c.tolerance),
                  c.expected)
            << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ") / (" << c.x3 << ","
            << c.y3 << ")-(" << c.x4 << "," << c.y4 << ") tol " << c.tolerance;
    }
}

TEST(ExtraMath, GetEdgeType)
{
    struct Case
    {
        int x2;
        int y2;
        EdgeType type;
    };
    for (const Case& c :
         {Case{0, 0, Ostrel::EDGE_TYPE_POINT}, Case{0, -4, Ostrel::EDGE_TYPE_VERTICAL},
          Case{-4, 0, Ostrel::EDGE_TYPE_HORIZONTAL}, Case{3, 2, Ostrel::EDGE_TYPE_FLAT},
          Case{2, 3, Ostrel::EDGE_TYPE_STEEP}, Case{2, 2, Ostrel::EDGE_TYPE_STEEP},
          Case{-3, 2, Ostrel::EDGE_TYPE_FLAT}})
        EXPECT_EQ(CExtraMath::GetEdgeType(0, 0, c.x2, c.y2), c.type) << c.x2 << "," << c.y2;
    EXPECT_EQ(CExtraMath::GetEdgeType(0, 0, 3, 2), 4);
    EXPECT_EQ(CExtraMath::GetEdgeType(0, 0, 2, 3), 3);
}

TEST(ExtraMath, GetInterceptionPointOfTwoLines)
{
    double x = -1;
    double y = -1;
    EXPECT_TRUE(CExtraMath::GetInterceptionPointOfTwoLines(0, 0, 10, 10, 0, 10, 10, 0, x, y));
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
    // The lines, not the segments: the crossing lies outside both.
    EXPECT_TRUE(CExtraMath::GetInterceptionPointOfTwoLines(0, 0, 1, 0, 5, 1, 5, 2, x, y));
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 0);

    x = y = -1;
    EXPECT_FALSE(CExtraMath::GetInterceptionPointOfTwoLines(0, 0, 10, 0, 0, 5, 10, 5, x, y));
    EXPECT_FALSE(CExtraMath::GetInterceptionPointOfTwoLines(0, 0, 10, 0, 2, 0, 8, 0, x, y));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

TEST(ExtraMath, GetPointsOfLine)
{
    using Points = std::vector<Point>;
    EXPECT_EQ(PointsOfLine(0, 0, 4, 2), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
    EXPECT_EQ(PointsOfLine(4, 2, 0, 0), PointsOfLine(0, 0, 4, 2));
    EXPECT_EQ(PointsOfLine(2, 5, 2, 3), (Points{{2, 3}, {2, 4}, {2, 5}}));
    EXPECT_EQ(PointsOfLine(5, 1, 3, 1), (Points{{3, 1}, {4, 1}, {5, 1}}));
    EXPECT_EQ(PointsOfLine(7, 7, 7, 7), (Points{{7, 7}}));
    // Steep: driven by y from the smaller end.
    EXPECT_EQ(PointsOfLine(2, 4, 0, 0), (Points{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}));
    // Truncation toward zero with a negative slope.
    EXPECT_EQ(PointsOfLine(0, 0, 4, -2), (Points{{0, 0}, {1, 0}, {2, -1}, {3, -1}, {4, -2}}));
    EXPECT_EQ(PointsOfLine(0, 0, -2, 4), (Points{{0, 0}, {0, 1}, {-1, 2}, {-1, 3}, {-2, 4}}));
    // A diagonal is driven by x.
    EXPECT_EQ(PointsOfLine(0, 0, 2, 2), (Points{{0, 0}, {1, 1}, {2, 2}}));
    // Up to the int limit without overflowing the loop.
    EXPECT_EQ(PointsOfLine(INT_MAX - 1, 0, INT_MAX, 0), (Points{{INT_MAX - 1, 0}, {INT_MAX, 0}}));
}

TEST(ExtraMath, ComparisonsAndExtremes)
{
    const int values[] = {4, 8, 15};
    EXPECT_TRUE(CExtraMath::IsIn(15, values, 3));
    EXPECT_FALSE(CExtraMath::IsIn(15, values, 2));
    EXPECT_FALSE(CExtraMath::IsIn(4, values, 0));
    EXPECT_FALSE(CExtraMath::IsIn(4, nullptr, 3));

    EXPECT_EQ(CExtraMath::IsSmaller(5, 3), 2);
    EXPECT_EQ(CExtraMath::IsGreater(5, 3), -2);
    const int a = 7;
    const int b = 9;
    EXPECT_EQ(CExtraMath::IsSmallerP(&a, &b), -2);
    EXPECT_EQ(CExtraMath::IsGreaterP(&a, &b), 2);
    // Extreme values keep their order instead of overflowing.
    EXPECT_LT(CExtraMath::IsSmaller(INT_MIN, 1), 0);
    EXPECT_GT(CExtraMath::IsSmaller(INT_MAX, -1), 0);
    EXPECT_GT(CExtraMath::IsGreater(INT_MIN, INT_MAX), 0);

    std::vector<LineSegment> segments{{0, 3, 1, 4}, {0, 9, 1, 10}, {0, 5, 1, 6}};
    std::sort(segments.begin(), segments.end(), [](const LineSegment& l, const LineSegment& r) {
        return CExtraMath::CompareLineSegments(l, r) < 0;
    });
    EXPECT_EQ(segments[0].y1, 9);
    EXPECT_EQ(segments[1].y1, 5);
    EXPECT_EQ(segments[2].y1, 3);
    EXPECT_EQ(CExtraMath::CompareLineSegments({0, 3, 0, 0}, {0, 9, 0, 0}), 6);

    EXPECT_EQ(CExtraMath::Max(3, 7), 7);
    EXPECT_EQ(CExtraMath::Max(3, 9, 7), 9);
    EXPECT_EQ(CExtraMath::Max(2.5, -1.0), 2.5);
    EXPECT_EQ(CExtraMath::Min(-3L, 2L), -3L);
    EXPECT_EQ(CExtraMath::Min(3u, 2u), 2u);
    EXPECT_EQ(CExtraMath::Min(4, 1, 9), 1);
    EXPECT_EQ(CExtraMath::FMin(0.25, 0.5), 0.25);
    // Ties give the first argument.
    EXPECT_TRUE(std::signbit(CExtraMath::Max(-0.0, 0.0)));
    EXPECT_FALSE(std::signbit(CExtraMath::FMin(0.0, -0.0)));
}
