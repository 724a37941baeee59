#pragma once
// COutlineShape: what the outline rules need to know of an outline, read in one walk over its
// points: the point count, the bounding box and whether it is a rectangle with axis-parallel
// edges. The inside of such a rectangle (its outline included) is exactly its box, so a test
// against it needs no further walk over points, and its edges neither cross nor repeat.
//
// The validator keeps the shapes of a level in one array for the run, so that the rules read
// them in order instead of following every object's chain of points again.

#include <QRect>

namespace Ostrel {

class CRegionPoint;
class CRegionPointList;

struct COutlineShape
{
    // outline may be null (no points).
    static COutlineShape Of(const CRegionPointList* outline);
    // The same from the head of an outline's chain of points (may be null).
    static COutlineShape OfChain(const CRegionPoint* head);

    // Whether no point lies outside [left, right] x [top, bottom]; true without points.
    bool LiesWithin(int left, int top, int right, int bottom) const;
    // Whether every point lies inside container or on its outline, container being a
    // rectangle; true without points.
    bool LiesWithinRectangle(const COutlineShape& container) const;

    int points = 0;
    // Inclusive; invalid without points.
    QRect box;
    // Four corners in turn, joined by horizontal and vertical edges, of non-zero width and
    // height.
    bool rectangle = false;
};

} // namespace Ostrel
