/*
 * Holds a polygon as a doubly linked list of points it owns and answers geometric questions about
 * it: box, area, inside tests and a rectangle that fits within. Edits relink the points and then
 * go through Changed, which drops the cached box and inner rectangle; queries rebuild these caches
 * when they next need them. Operations take the optional lock for their whole scope and call one
 * another while holding it, so the section must be one its holder can enter again. The last point
 * is joined to the first, so the closing edge takes part in the sums and tests.
 */
#include "geometry/PointList.h"

#include "foundation/ExtraMath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace Ostrel {

namespace {

// Truncates toward zero, saturating at the int limits (a NaN gives 0).
int TruncateToInt(double value)
{
    // NaN is the one value unequal to itself. It and the out-of-range values must be dealt with
    // before the cast, whose result is undefined for a value that does not fit an int.
    if (!(value == value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// Cross product of consecutive points; exact in 64 bits for any int coordinates.
std::int64_t Cross(const CRegionPoint* p, const CRegionPoint* q)
{
    return std::int64_t(p->x) * q->y - std::int64_t(q->x) * p->y;
}

} // namespace

CPointList::CPointList() = default;

CPointList::~CPointList()
{
    DeletePointsUnlocked();
}

// The caller owns the copy. It comes out marked as modified, because copying counts as a change;
// CloneWithMark carries over the mark of the source instead.
CPointList* CPointList::Clone()
{
    auto* copy = new CPointList();
    copy->CopyPoints(this);
    return copy;
}

CSingleLock CPointList::LockIfSynchronized() const
{
    // The pointer is read once, so the null test and the lock use the same section even if
    // SetSynchronized clears the member in between. Without a section the returned lock is an
    // empty one.
    CCriticalSection* section = m_CriticalSection.load();
    if (section == nullptr)
        return CSingleLock();
    return CSingleLock(*section);
}

// One counter serves all lists, so changes to two different lists do not get the same stamp
// either. Relaxed order will do, since only the uniqueness of the numbers matters.
std::atomic<std::uint64_t> CPointList::s_LastChangeStamp{0};

void CPointList::Changed()
{
    m_BoundingBoxValid = false;
    m_InboundRectValid = false;
    m_Modified = true;
    // fetch_add returns the value before the addition; the 1 added here makes the first change
    // number 1.
    m_ChangeStamp = s_LastChangeStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

CRegionPoint* CPointList::AddPoint()
{
    return AddPoint(0, 0);
}

CRegionPoint* CPointList::AddPoint(int x, int y)
{
    CSingleLock lock = LockIfSynchronized();
    // The point is allocated before any link is touched, so a failed allocation leaves the list
    // unchanged.
    auto* p = new CRegionPoint(x, y, this);
    p->m_PrevPoint = m_TailPoint;
    if (m_TailPoint != nullptr)
        m_TailPoint->m_NextPoint = p;
    else
        m_HeadPoint = p;
    m_TailPoint = p;
    ++m_NoPoints;
    Changed();
    return p;
}

// Takes over p, which must not be linked into a list already; a null after puts it at the front.
// Starting from A, B, inserting M after A and then a copy of A after M gives A, M, A, B, the
// out-and-back form the pixel map tracing relies on.
void CPointList::InsertAfter(CRegionPoint* after, CRegionPoint* p)
{
    if (p == nullptr)
        return;
    CSingleLock lock = LockIfSynchronized();
    p->m_ParentList = this;
    if (after == nullptr) {
        p->m_PrevPoint = nullptr;
        p->m_NextPoint = m_HeadPoint;
        if (m_HeadPoint != nullptr)
            m_HeadPoint->m_PrevPoint = p;
        m_HeadPoint = p;
        if (m_TailPoint == nullptr)
            m_TailPoint = p;
    } else {
        p->m_PrevPoint = after;
        // The old successor has to be read before after is pointed at p further down, or the rest
        // of the list would be lost.
        p->m_NextPoint = after->m_NextPoint;
        if (after->m_NextPoint != nullptr)
            after->m_NextPoint->m_PrevPoint = p;
        else
            m_TailPoint = p;
        after->m_NextPoint = p;
    }
    m_HeadPoint->m_ParentList = this;
    m_TailPoint->m_ParentList = this;
    ++m_NoPoints;
    Changed();
}

// p must belong to this list, as it is unlinked through its own neighbours and then freed.
// Deleting the only point takes both else branches and leaves head and tail null.
void CPointList::DeletePoint(CRegionPoint* p)
{
    if (p == nullptr)
        return;
    CSingleLock lock = LockIfSynchronized();
    if (p->m_PrevPoint != nullptr)
        p->m_PrevPoint->m_NextPoint = p->m_NextPoint;
    else
        m_HeadPoint = p->m_NextPoint;
    if (p->m_NextPoint != nullptr)
        p->m_NextPoint->m_PrevPoint = p->m_PrevPoint;
    else
        m_TailPoint = p->m_PrevPoint;
    delete p;
    --m_NoPoints;
    Changed();
}

void CPointList::DeletePoint(int index)
{
    // Held from the range check to the deletion, so that the index still means the same point when
    // it is removed.
    CSingleLock lock = LockIfSynchronized();
    if (index < 0 || index >= m_NoPoints)
        return;
    CRegionPoint* p = m_HeadPoint;
    for (int i = 0; i < index && p != nullptr; ++i)
        p = p->m_NextPoint;
    DeletePoint(p);
}

// Neither locks nor calls Changed: the callers do what they need of both. The destructor needs
// neither, since no other thread may use a list that is being destroyed.
void CPointList::DeletePointsUnlocked()
{
    CRegionPoint* p = m_HeadPoint;
    while (p != nullptr) {
        // The successor is read first because the point holding the link is about to be freed.
        CRegionPoint* next = p->m_NextPoint;
        delete p;
        p = next;
    }
    m_HeadPoint = nullptr;
    m_TailPoint = nullptr;
    m_NoPoints = 0;
}

void CPointList::DeletePoints()
{
    CSingleLock lock = LockIfSynchronized();
    DeletePointsUnlocked();
    Changed();
}

void CPointList::CopyPoints(CPointList* other)
{
    if (other == nullptr || other == this)
        return;
    // The copies are made before the old points go: memory that runs out on the way leaves the
    // list as it was, not half copied.
    CPointList copies;
    copies.AppendPointList(other);
    // The new points change hands and copies is left empty, so its destructor frees nothing.
    TakePoints(copies);
}

// Moves the points without allocating. Only this list is locked, so the caller must have other to
// itself for the duration.
void CPointList::TakePoints(CPointList& other)
{
    if (&other == this)
        return;
    CSingleLock lock = LockIfSynchronized();
    DeletePointsUnlocked();
    m_HeadPoint = other.m_HeadPoint;
    m_TailPoint = other.m_TailPoint;
    m_NoPoints = other.m_NoPoints;
    // The points still name the old list as their parent, so each one is re-labelled.
    for (CRegionPoint* p = m_HeadPoint; p != nullptr; p = p->m_NextPoint)
        p->m_ParentList = this;
    // The source must forget the points, or both lists would delete them.
    other.m_HeadPoint = other.m_TailPoint = nullptr;
    other.m_NoPoints = 0;
    other.Changed();
    Changed();
}

void CPointList::CopyPoints(CPointList& other)
{
    CopyPoints(&other);
}

CPointList* CPointList::CloneWithMark()
{
    CPointList* copy = Clone();
    copy->m_Modified = m_Modified;
    return copy;
}

void CPointList::CopyPointsWithMark(CPointList* other)
{
    if (other == nullptr || other == this)
        return;
    CopyPoints(other);
    // Set after the copy, because CopyPoints ends in Changed, which sets the mark.
    m_Modified = other->m_Modified;
}

// Adds copies, so the two lists share no point. If memory runs out midway the points added so far
// remain, which is why CopyPoints appends to a temporary list first.
void CPointList::AppendPointList(CPointList* other)
{
    if (other == nullptr)
        return;
    CSingleLock lock = LockIfSynchronized();
    // Counted first, so that appending a list to itself copies each point once.
    const int count = other->GetNoPoints();
    const CRegionPoint* p = other->GetHeadPoint();
    for (int i = 0; i < count && p != nullptr; ++i, p = p->m_NextPoint)
        AddPoint(p->x, p->y);
}

// Replaces the contents with n points at (0, 0), to be filled in by the caller. A count below 1 is
// refused and leaves the list as it was; from 1 upwards AddPoint runs at least once and so records
// the change.
bool CPointList::SetNoPoints(int n)
{
    if (n < 1)
        return false;
    CSingleLock lock = LockIfSynchronized();
    DeletePointsUnlocked();
    for (int i = 0; i < n; ++i)
        AddPoint(0, 0);
    return true;
}

// The shift is plain int addition, so the moved coordinates must still fit an int.
void CPointList::Move(int dx, int dy)
{
    CSingleLock lock = LockIfSynchronized();
    for (CRegionPoint* p = m_HeadPoint; p != nullptr; p = p->m_NextPoint) {
        p->x += dx;
        p->y += dy;
    }
    Changed();
}

// Deletes b from three successive points a, b, c when it repeats a or lies strictly between a and
// c on a vertical or horizontal line. From (0,0), (5,0), (9,0), (9,4) only (5,0) goes, since 0 < 5
// < 9. The successors wrap round the end, so the seam between tail and head is checked too.
void CPointList::SimplifyPolygon()
{
    CSingleLock lock = LockIfSynchronized();
    // Restarting the walk from the head after each deletion only re-checks unchanged triples
    // up to the deleted point's neighbours, so the walk resumes at the predecessor of `a`:
    // the same deletions in the same order, without the quadratic rescans.
    CRegionPoint* a = m_HeadPoint;
    while (a != nullptr) {
        CRegionPoint* b = a->GetNextPoint(true);
        CRegionPoint* c = b->GetNextPoint(true);
        const bool repeated = b->x == a->x && b->y == a->y;
        // The strict order keeps the tip of an out-and-back spike: in (2,0), (2,3), (2,0) the
        // middle point is not between its neighbours and stays.
        const bool vertical = !repeated && a->x == b->x && b->x == c->x
                              && ((a->y < b->y && b->y < c->y) || (c->y < b->y && b->y < a->y));
        const bool horizontal = !repeated && !vertical && a->y == b->y && b->y == c->y
                                && ((a->x < b->x && b->x < c->x) || (c->x < b->x && b->x < a->x));
        if (!repeated && !vertical && !horizontal) {
            a = a->m_NextPoint;
            continue;
        }
        // A lone point is its own successor. Deleting it frees a as well, so the walk must go on
        // from the head, which is now null, and not from a.
        if (b == a) {
            DeletePoint(b);
            a = m_HeadPoint;
            continue;
        }
        DeletePoint(b);
        // The predecessor's triple ended in the deleted point and now has a new third point, so it
        // is checked again. At the head there is nothing to step back to.
        if (a->m_PrevPoint != nullptr)
            a = a->m_PrevPoint;
    }
}

void CPointList::SetHeadPoint(CRegionPoint* p)
{
    CSingleLock lock = LockIfSynchronized();
    m_HeadPoint = p;
}

void CPointList::SetTailPoint(CRegionPoint* p)
{
    CSingleLock lock = LockIfSynchronized();
    m_TailPoint = p;
}

void CPointList::RecalculateBoundingBox() const
{
    CSingleLock lock = LockIfSynchronized();
    // Every box getter comes through here, so the list is walked once after a change and later
    // calls cost only this test.
    if (m_BoundingBoxValid)
        return;
    if (m_HeadPoint != nullptr) {
        m_BBX1 = m_BBX2 = m_HeadPoint->x;
        m_BBY1 = m_BBY2 = m_HeadPoint->y;
    }
    // Each cross product fits 64 bits but their sum may not, hence the wider type. The sum is
    // twice the signed area: the square (0,0), (4,0), (4,4), (0,4) gives 0 + 16 + 16 + 0 = 32, so
    // an area of 16. Dropping the sign makes the direction of the outline irrelevant.
    __int128 sum = 0;
    for (const CRegionPoint* p = m_HeadPoint; p != nullptr; p = p->m_NextPoint) {
        m_BBX1 = std::min(m_BBX1, p->x);
        m_BBX2 = std::max(m_BBX2, p->x);
        m_BBY1 = std::min(m_BBY1, p->y);
        m_BBY2 = std::max(m_BBY2, p->y);
        sum += Cross(p, p->GetNextPoint(true));
    }
    const __int128 area = (sum < 0 ? -sum : sum) / 2;
    m_Area = area > INT64_MAX ? INT64_MAX : std::int64_t(area);
    m_BoundingBoxValid = true;
}

int CPointList::GetBBX1() const
{
    CSingleLock lock = LockIfSynchronized();
    RecalculateBoundingBox();
    return m_BBX1;
}

int CPointList::GetBBX2() const
{
    CSingleLock lock = LockIfSynchronized();
    RecalculateBoundingBox();
    return m_BBX2;
}

int CPointList::GetBBY1() const
{
    CSingleLock lock = LockIfSynchronized();
    RecalculateBoundingBox();
    return m_BBY1;
}

int CPointList::GetBBY2() const
{
    CSingleLock lock = LockIfSynchronized();
    RecalculateBoundingBox();
    return m_BBY2;
}

unsigned int CPointList::GetWidth() const
{
    CSingleLock lock = LockIfSynchronized();
    RecalculateBoundingBox();
    // Both box edges belong to the box, so x from 10 to 19 gives a width of 10. The difference is
    // taken in 64 bits because it may exceed an int.
    return static_cast<unsigned int>(std::int64_t(m_BBX2) - m_BBX1 + 1);
}

unsigned int CPointList::GetHeight() const
{
    CSingleLock lock = LockIfSynchronized();
    RecalculateBoundingBox();
    return static_cast<unsigned int>(std::int64_t(m_BBY2) - m_BBY1 + 1);
}

int CPointList::GetCenterX() const
{
    CSingleLock lock = LockIfSynchronized();
    RecalculateBoundingBox();
    // Half the extent is added to the lower edge, which rounds towards that edge: -5 to -2 gives
    // -5 + 1 = -4. GetCentroidX rounds the sum towards zero instead and gives -7 / 2 = -3.
    return int(m_BBX1 + (std::int64_t(m_BBX2) - m_BBX1) / 2);
}

int CPointList::GetCenterY() const
{
    CSingleLock lock = LockIfSynchronized();
    RecalculateBoundingBox();
    return int(m_BBY1 + (std::int64_t(m_BBY2) - m_BBY1) / 2);
}

int CPointList::GetCentroidX() const
{
    CSingleLock lock = LockIfSynchronized();
    RecalculateBoundingBox();
    return int((std::int64_t(m_BBX1) + m_BBX2) / 2);
}

int CPointList::GetCentroidY() const
{
    CSingleLock lock = LockIfSynchronized();
    RecalculateBoundingBox();
    return int((std::int64_t(m_BBY1) + m_BBY2) / 2);
}

std::int64_t CPointList::GetArea() const
{
    CSingleLock lock = LockIfSynchronized();
    RecalculateBoundingBox();
    return m_Area;
}

// Weights the sum of each edge's end points by its cross product and divides by six times the
// signed area. For the square from (0,0) to (4,4) sumX is 16 * 8 + 16 * 4 = 192, the signed area
// 16, and 192 / 96 = 2. The sign is kept here so that it cancels out for either direction of the
// outline.
CRegionPoint CPointList::GetCenterOfMass() const
{
    CSingleLock lock = LockIfSynchronized();
    double sumX = 0.0;
    double sumY = 0.0;
    __int128 crossSum = 0;
    for (const CRegionPoint* p = m_HeadPoint; p != nullptr; p = p->m_NextPoint) {
        const CRegionPoint* q = p->GetNextPoint(true);
        const std::int64_t c = Cross(p, q);
        crossSum += c;
        sumX += double(c) * double(std::int64_t(p->x) + q->x);
        sumY += double(c) * double(std::int64_t(p->y) + q->y);
    }
    const __int128 signedArea = crossSum / 2;
    if (signedArea == 0)
        return CRegionPoint(TruncateToInt(sumX), TruncateToInt(sumY));
    const double divisor = 6.0 * double(signedArea);
    return CRegionPoint(TruncateToInt(sumX / divisor), TruncateToInt(sumY / divisor));
}

QRect CPointList::GetInboundRect() const
{
    CSingleLock lock = LockIfSynchronized();
    RecalculateInboundRect();
    // QRect built from two corner points includes both, so left 1 and right 4 make a width of 4.
    return QRect(QPoint(m_InboundLeft, m_InboundTop), QPoint(m_InboundRight, m_InboundBottom));
}

// Looks outwards from the centre of the box along its row and column only, nearest first, trying
// right, left, down and up at each distance. With x from 0 to 10 the centre is 5 and i runs to 4
// at most, so columns 1 to 9 are tried.
CRegionPoint CPointList::FindCenterMostPointInsidePolygon() const
{
    CSingleLock lock = LockIfSynchronized();
    const int cx = GetCenterX();
    const int cy = GetCenterY();
    if (IsPointInside(cx, cy, false))
        return CRegionPoint(cx, cy);
    // The box fields can be read directly because GetCenterX has just brought them up to date
    // under the same lock.
    const std::int64_t halfW = (std::int64_t(m_BBX2) - m_BBX1) / 2;
    const std::int64_t halfH = (std::int64_t(m_BBY2) - m_BBY1) / 2;
    const std::int64_t n = std::max(halfW, halfH);
    for (std::int64_t i = 1; i < n; ++i) {
        // i < halfW keeps cx +- i inside the box, so the sums fit an int.
        if (i < halfW) {
            if (IsPointInside(int(cx + i), cy, false))
                return CRegionPoint(int(cx + i), cy);
            if (IsPointInside(int(cx - i), cy, false))
                return CRegionPoint(int(cx - i), cy);
        }
        if (i < halfH) {
            if (IsPointInside(cx, int(cy + i), false))
                return CRegionPoint(cx, int(cy + i));
            if (IsPointInside(cx, int(cy - i), false))
                return CRegionPoint(cx, int(cy - i));
        }
    }
    // Nothing was found on either line, so the answer is the centre although it is not inside;
    // callers cannot take the result as proof of an inside point.
    return CRegionPoint(cx, cy);
}

// Tests the four corners and the middles of the four sides, so the cost does not depend on the
// size of the rectangle. The box comparison first spares the eight polygon tests for a rectangle
// that sticks out.
bool CPointList::AreRectCornersInside(int left, int right, int top, int bottom) const
{
    CSingleLock lock = LockIfSynchronized();
    RecalculateBoundingBox();
    if (left < m_BBX1 || right > m_BBX2 || top < m_BBY1 || bottom > m_BBY2)
        return false;
    const int mx = int((std::int64_t(left) + right) / 2);
    const int my = int((std::int64_t(top) + bottom) / 2);
    return IsPointInside(left, top, false) && IsPointInside(right, top, false)
           && IsPointInside(left, bottom, false) && IsPointInside(right, bottom, false)
           && IsPointInside(mx, top, false) && IsPointInside(mx, bottom, false)
           && IsPointInside(left, my, false) && IsPointInside(right, my, false);
}

// Grows a rectangle from a single start point, one side at a time in turn, so that it spreads in
// all directions. In the square from (0,0) to (4,4) it starts at (2,2) with steps of 1 and ends at
// left 1, top 1, right 4, bottom 4, because the tests count the left and top edges as outside.
void CPointList::RecalculateInboundRect() const
{
    CSingleLock lock = LockIfSynchronized();
    if (m_InboundRectValid)
        return;
    RecalculateBoundingBox();
    const CRegionPoint start = FindCenterMostPointInsidePolygon();

    // Sides and steps are kept in 64 bits: a step past the bounding box is rejected before the
    // side is narrowed back to an int.
    std::int64_t side[4] = {start.x, start.x, start.y, start.y}; // left, right, top, bottom
    // A twentieth of the extent, at least 1: an extent of 200 starts with steps of 10.
    const std::int64_t horizontalStep =
        std::max<std::int64_t>(1, (std::int64_t(m_BBX2) - m_BBX1) / 20);
    const std::int64_t verticalStep =
        std::max<std::int64_t>(1, (std::int64_t(m_BBY2) - m_BBY1) / 20);
    std::int64_t step[4] = {horizontalStep, horizontalStep, verticalStep, verticalStep};
    const std::int64_t outwards[4] = {-1, 1, -1, 1};
    bool active[4] = {true, true, true, true};
    const std::int64_t limit[4] = {m_BBX1, m_BBX2, m_BBY1, m_BBY2};

    while (active[0] || active[1] || active[2] || active[3]) {
        for (int s = 0; s < 4; ++s) {
            if (!active[s])
                continue;
            std::int64_t grown[4] = {side[0], side[1], side[2], side[3]};
            grown[s] += outwards[s] * step[s];
            const bool withinBox = outwards[s] < 0 ? grown[s] >= limit[s] : grown[s] <= limit[s];
            if (withinBox
                && AreRectCornersInside(int(grown[0]), int(grown[1]), int(grown[2]),
                                        int(grown[3]))) {
                side[s] = grown[s];
            } else if (step[s] == 1) {
                // A side stops for good once a single pixel fails. Larger steps are halved first,
                // such as 10, 5, 2, 1, so the side closes in on the border; this also makes the
                // loop end.
                active[s] = false;
            } else {
                step[s] /= 2;
            }
        }
    }
    m_InboundLeft = int(side[0]);
    m_InboundTop = int(side[2]);
    m_InboundRight = int(side[1]);
    m_InboundBottom = int(side[3]);
    m_InboundRectValid = true;
}

// Counts the edges that a ray to the right crosses; an odd number means inside. Without
// onLineCounts the border is split: in the square from (0,0) to (4,4), (4,4) is inside while (0,0)
// is outside.
bool CPointList::IsPointInside(int x, int y, bool onLineCounts) const
{
    CSingleLock lock = LockIfSynchronized();
    if (m_NoPoints < 1)
        return false;
    RecalculateBoundingBox();
    if (x < m_BBX1 || x > m_BBX2 || y < m_BBY1 || y > m_BBY2)
        return false;
    if (onLineCounts && IsPointOnLine(x, y))
        return true;

    bool inside = false;
    // Starting with the tail as a makes the first edge the one that closes the polygon.
    const CRegionPoint* a = m_TailPoint;
    for (const CRegionPoint* b = m_HeadPoint; b != nullptr; a = b, b = b->m_NextPoint) {
        if (CrossesRayToTheRight(*a, *b, x, y))
            inside = !inside;
    }
    return inside;
}

bool CPointList::CrossesRayToTheRight(const CRegionPoint& a, const CRegionPoint& b, int x, int y)
{
    // Half-open in y, so a vertex on the ray's row is counted once.
    if ((a.y >= y) == (b.y >= y))
        return false;
    const bool aRight = a.x >= x;
    const bool bRight = b.x >= x;
    // An edge with both ends at or right of x needs no arithmetic, nor does one wholly to the
    // left. For the rest the crossing is computed: the edge (0,0) to (4,4) meets row 2 at x = 2,
    // so it counts for the point (1,2) but not for (3,2). The row test above rules out a zero
    // divisor.
    if (aRight && bRight)
        return true;
    if (aRight == bRight)
        return false;
    const double crossingX =
        double(a.x) - (double(a.y) - y) * (double(b.x) - a.x) / (double(b.y) - a.y);
    return crossingX >= x;
}

// Gives the answers of IsPointInside with onLineCounts false, in the order of points. Each edge
// visits only the points in its rows instead of each point visiting all edges.
std::vector<bool> CPointList::ArePointsInside(const std::vector<std::pair<int, int>>& points) const
{
    CSingleLock lock = LockIfSynchronized();
    std::vector<bool> inside(points.size(), false);
    if (m_NoPoints < 1)
        return inside;
    // The points by row, in one list; an edge crosses the rows y with
    // min(a.y, b.y) < y <= max(a.y, b.y).
    std::vector<std::size_t> byRow(points.size());
    std::iota(byRow.begin(), byRow.end(), std::size_t(0));
    std::sort(byRow.begin(), byRow.end(), [&](std::size_t i, std::size_t j) {
        return points[i].second < points[j].second;
    });
    const CRegionPoint* a = m_TailPoint;
    for (const CRegionPoint* b = m_HeadPoint; b != nullptr; a = b, b = b->m_NextPoint) {
        const int low = std::min(a->y, b->y);
        const int high = std::max(a->y, b->y);
        // Skips the rows up to and including low: an edge from y 2 to y 5 looks at rows 3, 4 and
        // 5. A horizontal edge gets an empty range.
        auto it = std::upper_bound(byRow.begin(), byRow.end(), low,
                                   [&](int y, std::size_t i) { return y < points[i].second; });
        for (; it != byRow.end() && points[*it].second <= high; ++it) {
            const std::size_t i = *it;
            if (CrossesRayToTheRight(*a, *b, points[i].first, points[i].second))
                inside[i] = !inside[i];
        }
    }
    return inside;
}

bool CPointList::IsPointOnLine(int x, int y) const
{
    CSingleLock lock = LockIfSynchronized();
    for (const CRegionPoint* p = m_HeadPoint; p != nullptr; p = p->m_NextPoint) {
        const CRegionPoint* q = p->GetNextPoint(true);
        // Upright and level edges are compared exactly in integers; slanted ones get a tolerance
        // of half a pixel. A lone point is its own successor and lands in this branch, matching
        // just itself.
        if (p->x == q->x) {
            if (x == p->x && y >= std::min(p->y, q->y) && y <= std::max(p->y, q->y))
                return true;
        } else if (p->y == q->y) {
            if (y == p->y && x >= std::min(p->x, q->x) && x <= std::max(p->x, q->x))
                return true;
        } else if (CExtraMath::DistancePointLine(x, y, p->x, p->y, q->x, q->y) <= 0.5) {
            return true;
        }
    }
    return false;
}

bool CPointList::IsPointInsideBoundingBox(int x, int y) const
{
    CSingleLock lock = LockIfSynchronized();
    if (m_NoPoints < 1)
        return false;
    RecalculateBoundingBox();
    return x >= m_BBX1 && x <= m_BBX2 && y >= m_BBY1 && y <= m_BBY2;
}

bool CPointList::IsAreaInside(int x1, int y1, int x2, int y2) const
{
    CSingleLock lock = LockIfSynchronized();
    return IsPointInside(x1, y1, false) && IsPointInside(x2, y1, false)
           && IsPointInside(x2, y2, false) && IsPointInside(x1, y2, false);
}

bool CPointList::DoBoundingBoxesOverlap(int x1, int y1, int x2, int y2) const
{
    const auto inRect = [&](int x, int y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
    const auto inBox = [&](int x, int y) {
        return x >= m_BBX1 && x <= m_BBX2 && y >= m_BBY1 && y <= m_BBY2;
    };
    return inRect(m_BBX1, m_BBY1) || inRect(m_BBX2, m_BBY1) || inRect(m_BBX1, m_BBY2)
           || inRect(m_BBX2, m_BBY2) || inBox(x1, y1) || inBox(x2, y1) || inBox(x1, y2)
           || inBox(x2, y2);
}

bool CPointList::DoBoundingBoxesOverlap(const CPointList* other) const
{
    if (other == nullptr)
        return false;
    // The overload called next reads the box fields as they stand, so they must be refreshed
    // first.
    RecalculateBoundingBox();
    return DoBoundingBoxesOverlap(other->GetBBX1(), other->GetBBY1(), other->GetBBX2(),
                                  other->GetBBY2());
}

// Going through Changed also marks the list as modified and gives it a new stamp.
void CPointList::SetBBOutdated()
{
    Changed();
}

void CPointList::SetSynchronized(bool synchronized)
{
    if (synchronized) {
        if (m_Synchronized.load())
            return;
        m_Synchronized = true;
        m_RetiredCriticalSection = std::make_unique<CCriticalSection>();
        // Published last: LockIfSynchronized looks only at this pointer and so finds either null
        // or a finished section.
        m_CriticalSection = m_RetiredCriticalSection.get();
        return;
    }
    if (!m_Synchronized.load())
        return;
    CCriticalSection* section = m_CriticalSection.load();
    // Waits for any holder; the second enter lets a thread that read the pointer just before
    // the flag fell finish its operation before the section stops being current.
    section->lock();
    m_Synchronized = false;
    section->unlock();
    section->lock();
    section->unlock();
    // Only the pointer is cleared. The section itself stays owned by m_RetiredCriticalSection, so
    // a thread that has already read the pointer still locks a living object.
    m_CriticalSection = nullptr;
}

// Resets the fields without deleting the points, unlike DeletePoints. The stamp is taken by hand
// because Changed would set the modified mark that is cleared here.
void CPointList::Clear()
{
    m_BoundingBoxValid = false;
    m_InboundRectValid = false;
    m_Modified = false;
    m_Area = -1;
    m_BBX1 = m_BBX2 = m_BBY1 = m_BBY2 = -1;
    m_InboundLeft = m_InboundTop = m_InboundRight = m_InboundBottom = 0;
    m_HeadPoint = nullptr;
    m_NoPoints = 0;
    m_TailPoint = nullptr;
    m_Synchronized = false;
    // The section of the synchronised period stays owned (retired) until the list is
    // destroyed or synchronised again, so that it is neither leaked nor freed under a holder.
    m_CriticalSection = nullptr;
    // Cleared points are a change too.
    m_ChangeStamp = s_LastChangeStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace Ostrel
