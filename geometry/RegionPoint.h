#pragma once
// CRegionPoint: one pixel position of a point list, linked to its neighbours in the list's
// chain. A point is owned by the list that holds it; a point without a list is free.
//
// Points made with new come from the point pool (geometry/RegionPointPool.h), not each from the
// heap; delete gives them back there, on any thread.

#include <cstddef>

namespace Ostrel {

class CPointList;

class CRegionPoint
{
public:
    CRegionPoint();
    explicit CRegionPoint(CPointList* parentList);
    CRegionPoint(int x, int y);
    CRegionPoint(int x, int y, CPointList* parentList);
    // A copy is a free point at the same position: no links, no list.
    CRegionPoint(const CRegionPoint& other);
    // Copies x and y only; the links and the parent list stay as they were.
    CRegionPoint& operator=(const CRegionPoint& other);

    // The accessors do not touch the parent list's caches: a caller that moves a point of a
    // list calls SetBBOutdated on the list.
    int GetX() const { return x; }
    int GetY() const { return y; }
    void SetX(int value) { x = value; }
    void SetY(int value) { y = value; }
    void SetXY(int newX, int newY)
    {
        x = newX;
        y = newY;
    }

    CPointList* GetParentList() const { return m_ParentList; }
    void SetParentList(CPointList* list) { m_ParentList = list; }

    // With wrap, the last point's successor is its list's head (and the first point's
    // predecessor its list's tail), so the chain is walked as a closed polygon.
    CRegionPoint* GetNextPoint(bool wrap = false) const;
    CRegionPoint* GetPrevPoint(bool wrap = false) const;

    // Links p behind this point; p takes this point's list. With adjustEnds and p being the
    // list's head, this point becomes the new head, unless it is the tail (then nothing happens:
    // the closing edge is implicit).
    void SetNextPoint(CRegionPoint* p, bool adjustEnds = false);
    // The mirror image of SetNextPoint for the list's tail.
    void SetPrevPoint(CRegionPoint* p, bool adjustEnds = false);

    // False for null; otherwise whether both coordinates are equal.
    bool Equals(const CRegionPoint* other) const;

    static void* operator new(std::size_t size);
    static void operator delete(void* point, std::size_t size) noexcept;

    int x = 0;
    int y = 0;

private:
    // The list links and unlinks its own chain directly.
    friend class CPointList;

    CRegionPoint* m_NextPoint = nullptr;
    CRegionPoint* m_PrevPoint = nullptr;
    CPointList* m_ParentList = nullptr;
};

} // namespace Ostrel
