#pragma once
// CPointList: a polygon or polyline in pixel coordinates, held as a doubly linked chain of
// CRegionPoints, with the geometric queries the model, the view and the algorithms ask of it.
//
// The chain is open in memory; where a polygon is meant, the last point's edge runs back to
// the first. The list owns its points. Bounding box and area are cached and recomputed by the
// first reader after a change; the inbound rectangle is computed only when asked for.
//
// Threads: the list takes no lock unless it is switched into synchronised mode
// (SetSynchronized(true)); then every changing and geometric operation holds the list's own
// re-entrant critical section. A caller that needs several operations to see one state holds
// GetCriticalSection() around them. Head, tail and count accessors never lock.

#include "geometry/RegionPoint.h"
#include "platform/CriticalSection.h"

#include <QRect>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Ostrel {

class CPointList
{
public:
    CPointList();
    // Deletes all points and the list's critical sections.
    virtual ~CPointList();
    CPointList(const CPointList&) = delete;
    CPointList& operator=(const CPointList&) = delete;

    // New list of the same class with a copy of every point, not synchronised; caller owns.
    virtual CPointList* Clone();

    // Appends a new point at the tail and returns it (owned by the list).
    CRegionPoint* AddPoint();
    CRegionPoint* AddPoint(int x, int y);
    // Links the caller's point p behind `after` (or at the front when `after` is null); the
    // list owns p from then on.
    void InsertAfter(CRegionPoint* after, CRegionPoint* p);
    // Unlinks and deletes a point of this list.
    void DeletePoint(CRegionPoint* p);
    // The same by 0-based index; an index outside the list changes nothing.
    void DeletePoint(int index);
    // Deletes all points. The bounding box keeps its last values; the area becomes 0.
    void DeletePoints();
    // Replaces this list's points by copies of the other list's points; when memory runs out,
    // std::bad_alloc leaves the list unchanged.
    void CopyPoints(CPointList* other);
    void CopyPoints(CPointList& other);
    // Clone and CopyPoints that carry the IsModified mark along with the points, for a copy kept
    // to give an outline back as it was: an outline given back as read is saved as read.
    CPointList* CloneWithMark();
    void CopyPointsWithMark(CPointList* other);
    // Replaces this list's points by the other list's own points, which leaves the other list
    // empty. Allocates nothing, so it cannot fail.
    void TakePoints(CPointList& other);
    // Appends copies of the other list's points behind the tail; the other list is unchanged.
    void AppendPointList(CPointList* other);
    // Replaces the points by n points at (0, 0); false (and no change) when n < 1.
    bool SetNoPoints(int n);
    void Move(int dx, int dy);
    // Removes repeated points and the middle points of straight horizontal and vertical runs
    // (exact integer comparisons) until none is left. A spike that turns back stays; a list
    // whose points are all equal ends empty.
    void SimplifyPolygon();

    CRegionPoint* GetHeadPoint() const { return m_HeadPoint; }
    CRegionPoint* GetTailPoint() const { return m_TailPoint; }
    int GetNoPoints() const { return m_NoPoints; }
    // For callers that build a chain by hand; they keep the count with IncPointCount.
    CRegionPoint** GetHeadPointRef() { return &m_HeadPoint; }
    CRegionPoint** GetTailPointRef() { return &m_TailPoint; }
    // Set the link only: no cache, count or parent changes.
    void SetHeadPoint(CRegionPoint* p);
    void SetTailPoint(CRegionPoint* p);
    void IncPointCount() { ++m_NoPoints; }

    // The inclusive bounding box, recomputed first when outdated (-1 each on a list that never
    // had points).
    int GetBBX1() const;
    int GetBBX2() const;
    int GetBBY1() const;
    int GetBBY2() const;
    unsigned int GetWidth() const;
    unsigned int GetHeight() const;
    // Centres of the bounding box, not of the area: x1 + (x2 - x1) / 2 and y1 + (y2 - y1) / 2.
    int GetCenterX() const;
    int GetCenterY() const;
    // (x1 + x2) / 2 and (y1 + y2) / 2.
    int GetCentroidX() const;
    int GetCentroidY() const;
    // The polygon's area in pixels (never negative), 64-bit.
    std::int64_t GetArea() const;
    // A free point; each coordinate truncated toward zero.
    CRegionPoint GetCenterOfMass() const;
    // A rectangle inside the polygon (inclusive left, top, right, bottom), grown around the
    // most central inside point; recomputed when outdated.
    QRect GetInboundRect() const;

    // Even-odd test with the edges closed from tail to head; with onLineCounts a point on the
    // outline is inside.
    bool IsPointInside(int x, int y, bool onLineCounts) const;
    // IsPointInside(x, y, false) for each of many points, in one walk over the edges: an edge is
    // tested only against the points of the rows it crosses.
    std::vector<bool> ArePointsInside(const std::vector<std::pair<int, int>>& points) const;
    bool IsPointOnLine(int x, int y) const;
    bool IsPointInsideBoundingBox(int x, int y) const;
    // Whether the four corners of the rectangle are inside (points on the outline are not).
    bool IsAreaInside(int x1, int y1, int x2, int y2) const;
    // True when a corner of either box lies in the other (inclusive). Uses the box as last
    // computed; boxes crossing like a plus sign do not count.
    bool DoBoundingBoxesOverlap(int x1, int y1, int x2, int y2) const;
    // Refreshes both boxes first.
    bool DoBoundingBoxesOverlap(const CPointList* other) const;

    // Recomputes bounding box and area when outdated.
    void RecalculateBoundingBox() const;
    // Marks both caches outdated and the list modified.
    void SetBBOutdated();
    bool IsModified() const { return m_Modified; }
    void ResetModified() { m_Modified = false; }
    // Every change of any list takes the next stamp of the program, so that a holder of derived
    // data (a view's index of outlines) can tell whether any list changed since a stamp it noted,
    // and which: a list's stamp is that of its last change, 0 before any.
    std::uint64_t GetChangeStamp() const { return m_ChangeStamp; }
    static std::uint64_t GetLastChangeStamp() { return s_LastChangeStamp.load(); }

    void SetSynchronized(bool synchronized);
    bool IsSynchronized() const { return m_Synchronized.load(); }
    // The current section; null while not synchronised.
    CCriticalSection* GetCriticalSection() const { return m_CriticalSection.load(); }

    // Forgets the points without deleting them (for a caller that has taken them over) and
    // puts every other field back to its constructed state; the change stamp moves on.
    void Clear();

protected:
    // Holds the current section for the caller's scope while synchronised; empty otherwise.
    CSingleLock LockIfSynchronized() const;
    void RecalculateInboundRect() const;
    bool AreRectCornersInside(int left, int right, int top, int bottom) const;
    CRegionPoint FindCenterMostPointInsidePolygon() const;
    // Marks both caches outdated and the list modified, without locking.
    void Changed();

private:
    void DeletePointsUnlocked();
    // Whether the edge a-b crosses the ray from (x, y) to the right (the even-odd test's step).
    static bool CrossesRayToTheRight(const CRegionPoint& a, const CRegionPoint& b, int x, int y);

    mutable bool m_BoundingBoxValid = false;
    mutable bool m_InboundRectValid = false;
    bool m_Modified = false;
    std::uint64_t m_ChangeStamp = 0;
    static std::atomic<std::uint64_t> s_LastChangeStamp;
    mutable std::int64_t m_Area = -1;
    mutable int m_BBX1 = -1;
    mutable int m_BBX2 = -1;
    mutable int m_BBY1 = -1;
    mutable int m_BBY2 = -1;
    mutable int m_InboundLeft = 0;
    mutable int m_InboundTop = 0;
    mutable int m_InboundRight = 0;
    mutable int m_InboundBottom = 0;
    CRegionPoint* m_HeadPoint = nullptr;
    int m_NoPoints = 0;
    CRegionPoint* m_TailPoint = nullptr;
    std::atomic<bool> m_Synchronized{false};
    // The current section is the retired one of the running synchronised period; the retired
    // section outlives a switch-off so that a thread that just read the pointer can still
    // enter it.
    std::atomic<CCriticalSection*> m_CriticalSection{nullptr};
    std::unique_ptr<CCriticalSection> m_RetiredCriticalSection;
};

} // namespace Ostrel
