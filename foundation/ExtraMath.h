#pragma once
// CExtraMath: angles, distances, segment intersection, edge classification, line
// rasterisation and comparison functions for sorting. Static functions only.
// Coordinates are image coordinates: x grows to the right, y grows downward.

#include <list>

namespace Ostrel {

// One integer point of a rasterised line.
struct Point
{
    int x;
    int y;

    bool operator==(const Point&) const = default;
};

// How an edge between two points runs.
enum EdgeType : int {
    EDGE_TYPE_POINT = 0, // the two points are equal
    EDGE_TYPE_VERTICAL = 1,
    EDGE_TYPE_HORIZONTAL = 2,
    EDGE_TYPE_STEEP = 3, // the vertical extent is at least the horizontal one
    EDGE_TYPE_FLAT = 4   // the vertical extent is smaller
};

// A box of inclusive coordinates; y1 is the sort key of CompareLineSegments.
struct LineSegment
{
    int x1;
    int y1;
    int x2;
    int y2;
};

class CExtraMath
{
public:
    CExtraMath() = delete;

    static constexpr double PI = 3.141592653589793;

    // Bearing of point 2 from point 1 in degrees in [0, 360), clockwise from up:
    // up 0, right 90, down 180, left 270. Equal points give 0.
    static double AngleTwoPoints(double x1, double y1, double x2, double y2);
    // Direction of point 2 from point 1 as seen on the screen, in degrees in [0, 360),
    // counter-clockwise from the positive x axis: right 0, up 90, left 180, down 270.
    // Equal points give 90.
    static double NewAngleTwoPoints(double x1, double y1, double x2, double y2);

    static double DegreesToRadians(double degrees);
    static double RadiansToDegrees(double radians);

    static double DistanceTwoPoints(double x1, double y1, double x2, double y2);

    // Distance from (px, py) to the segment 1-2. When the foot of the perpendicular lies
    // inside the segment it is rounded to whole pixels, written to nearestX / nearestY (when
    // given) and the distance is measured to that rounded point; otherwise the distance is
    // to the nearer end point and the outputs are left alone. A segment whose end points are
    // equal gives the distance to that point (outputs left alone).
    static double DistancePointLine(double px, double py, double x1, double y1, double x2,
                                    double y2, int* nearestX = nullptr, int* nearestY = nullptr);

    // True when segment 1-2 and segment 3-4 cross. A segment of equal end points crosses
    // nothing; a shared end point counts as a crossing; otherwise collinear segments do not
    // cross. The tolerance lengthens segment 1-2 at both ends (segment 3-4 is not lengthened).
    static bool DoLineSegmentsIntersect(double x1, double y1, double x2, double y2, double x3,
                                        double y3, double x4, double y4, double tolerance);

    static EdgeType GetEdgeType(int x1, int y1, int x2, int y2);

    // Intersection of the infinite lines through 1-2 and 3-4; false (x, y untouched) when
    // the lines are parallel.
    static bool GetInterceptionPointOfTwoLines(double x1, double y1, double x2, double y2,
                                               double x3, double y3, double x4, double y4,
                                               double& x, double& y);

    // The integer points of the segment, one for each value of the longer axis, from the
    // smaller to the larger end, both ends included. The caller owns the list.
    static std::list<Point>* GetPointsOfLine(int x1, int y1, int x2, int y2);

    // True when value is among the first count entries of values.
    static bool IsIn(int value, const int* values, int count);

    // Comparison functions for sorting: negative, zero or positive. The difference is
    // saturated at the int limits so that extreme values keep their order.
    static int IsSmaller(int a, int b);
    static int IsGreater(int a, int b);
    static int IsSmallerP(const int* p, const int* q);
    static int IsGreaterP(const int* p, const int* q);
    // Descending by y1.
    static int CompareLineSegments(const LineSegment& a, const LineSegment& b);

    // On ties the first argument is returned.
    static int Max(int a, int b);
    static int Max(int a, int b, int c);
    static double Max(double a, double b);
    static long Min(long a, long b);
    static unsigned Min(unsigned a, unsigned b);
    static int Min(int a, int b, int c);
    static double FMin(double a, double b);
};

} // namespace Ostrel
