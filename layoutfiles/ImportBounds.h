#pragma once
// CImportBounds: keeps the coordinates an importer takes from a file within what a page can
// hold, before they make outlines that drive outline fitting (region maps) or allocations: a
// value below 0 or beyond the largest page image side is brought to the nearest bound. The
// objects whose coordinates had to be brought within bounds (these or an importer's own) are
// told in one "Polygon out of bounds" message per page.

#include "foundation/UniString.h"

namespace Ostrel {

class CMessages;
class CRegion;
class CRegionPointList;

class CImportBounds
{
public:
    // The largest coordinate a point may have: the last pixel of the largest page image.
    static int MaxCoordinate();

    // The value brought into [0, MaxCoordinate()].
    static int Bound(long long value);
    // Whether a value read from the file lies outside [0, MaxCoordinate()].
    static bool IsOutside(long long value);

    // A new outline (x1, y1), (x2, y1), (x2, y2), (x1, y2) with every value bounded; the caller
    // owns it.
    static CRegionPointList* Rectangle(long long x1, long long y1, long long x2, long long y2);
    // Whether the object's outline encloses an area (three points or more): an object without
    // one is dropped on loading or saving, with what it holds.
    static bool HasOutline(const CRegion* object);

    // Remembers object's id for the message of the page; the object noted last is not noted
    // again.
    void NoteClipped(const CRegion* object);
    // Adds the message when objects were noted since the last call, and forgets them.
    void Report(CMessages* messages, const CUniString& fileName);

private:
    CUniString m_ClippedObjects;
    // Only compared, never followed.
    const CRegion* m_LastNoted = nullptr;
};

} // namespace Ostrel
