/*
 * Computes plane geometry on image coordinates and supplies integer orderings for sorting. Both
 * angle functions pass atan2 results through one normaliser, and the comparison functions share
 * one clamped subtraction. The segment functions build on projections and cross products, with
 * exact zero or equality tests placed before the divisions they guard. No function keeps state, so
 * calls need no particular order.
 */
#include "foundation/ExtraMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace Ostrel {

namespace {

// Degrees from atan2, brought into [0, 360).
double NormaliseDegrees(double degrees)
{
    if (degrees < 0.0)
        degrees += 360.0;
    // A tiny negative angle such as -1e-20 plus 360 rounds to exactly 360.0, which must become 0
    // to stay inside the half-open range.
    return degrees >= 360.0 ? degrees - 360.0 : degrees;
}

int SaturatedDifference(int a, int b)
{
    // The subtraction is done in 64 bits because INT_MAX - (-1) does not fit an int; it is clamped
    // to INT_MAX and keeps its sign.
    const std::int64_t difference = std::int64_t(a) - std::int64_t(b);
    if (difference > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (difference < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(difference);
}

} // namespace

double CExtraMath::AngleTwoPoints(double x1, double y1, double x2, double y2)
{
    if (x1 == x2)
        return y2 > y1 ? 180.0 : 0.0;
    // Giving atan2 the x difference first measures clockwise from up. From (0, 0) to (-1, 0) it
    // yields -90, normalised to 270.
    return NormaliseDegrees(RadiansToDegrees(std::atan2(x2 - x1, y1 - y2)));
}

double CExtraMath::NewAngleTwoPoints(double x1, double y1, double x2, double y2)
{
    if (x1 == x2)
        return y2 > y1 ? 270.0 : 90.0;
    // The y difference is reversed because y grows downward: from (0, 0) to (1, 1) gives atan2(-1,
    // 1), which is -45 and becomes 315.
    return NormaliseDegrees(RadiansToDegrees(std::atan2(y1 - y2, x2 - x1)));
}

double CExtraMath::DegreesToRadians(double degrees)
{
    return degrees * PI / 180.0;
}

double CExtraMath::RadiansToDegrees(double radians)
{
    return radians * 180.0 / PI;
}

double CExtraMath::DistanceTwoPoints(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

double CExtraMath::DistancePointLine(double px, double py, double x1, double y1, double x2,
                                     double y2, int* nearestX, int* nearestY)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared == 0.0)
        return DistanceTwoPoints(px, py, x1, y1);
    // Position of the perpendicular's foot as a fraction of the segment: 0 at point 1, 1 at point
    // 2. Exactly 0 or 1 still takes the rounding path and writes the outputs.
    const double t = ((px - x1) * dx + (py - y1) * dy) / lengthSquared;
    if (t < 0.0)
        return DistanceTwoPoints(px, py, x1, y1);
    if (t > 1.0)
        return DistanceTwoPoints(px, py, x2, y2);
    // For (3.4, 4) and the segment (0, 0) to (10, 0), t is 0.34 and the foot becomes (3, 0), so
    // the result is about 4.02 instead of 4.
    const int x = static_cast<int>(t * dx + x1 + 0.5);
    const int y = static_cast<int>(t * dy + y1 + 0.5);
    if (nearestX != nullptr)
        *nearestX = x;
    if (nearestY != nullptr)
        *nearestY = y;
    return DistanceTwoPoints(px, py, x, y);
}

bool CExtraMath::DoLineSegmentsIntersect(double x1, double y1, double x2, double y2, double x3,
                                         double y3, double x4, double y4, double tolerance)
{
    // This must come first: it keeps the length divided by below from being zero, and it makes a
    // point-like segment fail even when it shares an end point.
    if ((x1 == x2 && y1 == y2) || (x3 == x4 && y3 == y4))
        return false;
    if ((x3 == x1 && y3 == y1) || (x3 == x2 && y3 == y2) || (x4 == x1 && y4 == y1)
        || (x4 == x2 && y4 == y2))
        return true;

    // Work in the frame of segment 1-2: p is the position along it, c the signed distance.
    const double length = DistanceTwoPoints(x1, y1, x2, y2);
    const double ux = (x2 - x1) / length;
    const double uy = (y2 - y1) / length;
    const double p3 = (x3 - x1) * ux + (y3 - y1) * uy;
    const double c3 = (y3 - y1) * ux - (x3 - x1) * uy;
    const double p4 = (x4 - x1) * ux + (y4 - y1) * uy;
    const double c4 = (y4 - y1) * ux - (x4 - x1) * uy;

    // A distance of zero counts as the positive side, so collinear segments end here. Past this
    // test the signs differ, and c4 - c3 cannot be zero.
    if ((c3 < 0.0 && c4 < 0.0) || (c3 >= 0.0 && c4 >= 0.0))
        return false;
    // Interpolates to where the signed distance is zero. With 1-2 from (0, 0) to (10, 0) and 3-4
    // from (4, -2) to (6, 2), s is 6 + 2 * (4 - 6) / 4 = 5, inside the segment.
    const double s = p4 + c4 * (p3 - p4) / (c4 - c3);
    return s >= -tolerance && s <= length + tolerance;
}

EdgeType CExtraMath::GetEdgeType(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 && y1 == y2)
        return EDGE_TYPE_POINT;
    if (x1 == x2)
        return EDGE_TYPE_VERTICAL;
    if (y1 == y2)
        return EDGE_TYPE_HORIZONTAL;
    // Widened first, since the difference of two ints can overflow an int. An exact diagonal
    // counts as steep here, whereas GetPointsOfLine walks it along x.
    const std::int64_t width = std::llabs(std::int64_t(x2) - x1);
    const std::int64_t height = std::llabs(std::int64_t(y2) - y1);
    return height >= width ? EDGE_TYPE_STEEP : EDGE_TYPE_FLAT;
}

bool CExtraMath::GetInterceptionPointOfTwoLines(double x1, double y1, double x2, double y2,
                                                double x3, double y3, double x4, double y4,
                                                double& x, double& y)
{
    // Cross product of the two directions. It is also zero when either pair of points coincides,
    // so such a pair returns false too.
    const double denominator = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    if (denominator == 0.0)
        return false;
    // Fraction along 1-2, which may lie outside 0 to 1 as the lines are infinite. For (0, 0)-(4,
    // 4) and (0, 4)-(4, 0) it is -16 / -32 = 0.5, giving (2, 2).
    const double t = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / denominator;
    x = x1 + (x2 - x1) * t;
    y = y1 + (y2 - y1) * t;
    return true;
}

std::list<Point>* CExtraMath::GetPointsOfLine(int x1, int y1, int x2, int y2)
{
    auto* points = new std::list<Point>;
    if (x1 == x2) {
        // The end test sits after the push so that the counter is never raised past INT_MAX. Equal
        // points also come here and give one point.
        for (int y = std::min(y1, y2), last = std::max(y1, y2);; ++y) {
            points->push_back({x1, y});
            if (y == last)
                break;
        }
        return points;
    }
    if (y1 == y2) {
        for (int x = std::min(x1, x2), last = std::max(x1, x2);; ++x) {
            points->push_back({x, y1});
            if (x == last)
                break;
        }
        return points;
    }
    const bool steep = std::llabs(std::int64_t(x2) - x1) < std::llabs(std::int64_t(y2) - y1);
    if (steep) {
        // Both coordinates swap together, so the list is the same whichever end the caller names
        // first.
        const bool firstIsStart = y1 < y2;
        const int xStart = firstIsStart ? x1 : x2;
        const int yStart = firstIsStart ? y1 : y2;
        const int xEnd = firstIsStart ? x2 : x1;
        const int yEnd = firstIsStart ? y2 : y1;
        const double slope = (double(xEnd) - xStart) / (double(yEnd) - yStart);
        for (int y = yStart;; ++y) {
            // Only the offset is truncated, not the coordinate, so both slope signs step alike: at
            // three rows from the start, slope 0.4 gives 1 and slope -0.4 gives -1.
            points->push_back({xStart + static_cast<int>(slope * (double(y) - yStart)), y});
            if (y == yEnd)
                break;
        }
    } else {
        const bool firstIsStart = x1 < x2;
        const int xStart = firstIsStart ? x1 : x2;
        const int yStart = firstIsStart ? y1 : y2;
        const int xEnd = firstIsStart ? x2 : x1;
        const int yEnd = firstIsStart ? y2 : y1;
        const double slope = (double(yEnd) - yStart) / (double(xEnd) - xStart);
        for (int x = xStart;; ++x) {
            points->push_back({x, yStart + static_cast<int>(slope * (double(x) - xStart))});
            if (x == xEnd)
                break;
        }
    }
    return points;
}

bool CExtraMath::IsIn(int value, const int* values, int count)
{
    // A null array or a count of zero or less finds nothing.
    for (int i = 0; values != nullptr && i < count; ++i) {
        if (values[i] == value)
            return true;
    }
    return false;
}

int CExtraMath::IsSmaller(int a, int b)
{
    return SaturatedDifference(a, b);
}

int CExtraMath::IsGreater(int a, int b)
{
    // Swapped operands sort in descending order: 5 against 9 gives 4, placing 5 after 9.
    return SaturatedDifference(b, a);
}

int CExtraMath::IsSmallerP(const int* p, const int* q)
{
    // Both pointers are read without a test, so neither may be null.
    return SaturatedDifference(*p, *q);
}

int CExtraMath::IsGreaterP(const int* p, const int* q)
{
    return SaturatedDifference(*q, *p);
}

int CExtraMath::CompareLineSegments(const LineSegment& a, const LineSegment& b)
{
    return SaturatedDifference(b.y1, a.y1);
}

int CExtraMath::Max(int a, int b)
{
    return a >= b ? a : b;
}

int CExtraMath::Max(int a, int b, int c)
{
    return Max(Max(a, b), c);
}

double CExtraMath::Max(double a, double b)
{
    // Comparisons with NaN are false, so a NaN in either place makes b the result; FMin does the
    // same.
    return a >= b ? a : b;
}

long CExtraMath::Min(long a, long b)
{
    return a <= b ? a : b;
}

unsigned CExtraMath::Min(unsigned a, unsigned b)
{
    return a <= b ? a : b;
}

int CExtraMath::Min(int a, int b, int c)
{
    const int ab = a <= b ? a : b;
    return ab <= c ? ab : c;
}

double CExtraMath::FMin(double a, double b)
{
    return a <= b ? a : b;
}

} // namespace Ostrel
