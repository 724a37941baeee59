// The queries on a finished component set: subsets, overlaps, nearest neighbours, histograms,
// averages, extremes and sorts. The labelling itself is in ConnectedComponents.cpp.

#include "imaging/ConnectedComponents.h"

#include "foundation/Diagnostics.h"
#include "foundation/ExtraMath.h"
#include "geometry/PointList.h"
#include "imaging/Histogram.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Ostrel {

namespace {

// The runs of a component by row, each row's runs sorted and joined where they touch, so that
// "every pixel lies on a run" is one search per row.
class CRowCover
{
public:
    // Sorting by row and then by start lets one pass join the runs: after it, runs 0..3 and 4..9
    // of a row are the single stretch 0..9, so a span that crosses the seam is still found in one
    // lookup.
    explicit CRowCover(const CConnectedComponent& component)
    {
        for (int i = 0; i < component.GetRunCount(); ++i) {
            const CRun* run = component.GetRun(i);
            m_Runs.push_back({run->GetY(), run->GetX1(), run->GetX2()});
        }
        std::sort(m_Runs.begin(), m_Runs.end());
        std::vector<Stretch> joined;
        for (const Stretch& s : m_Runs) {
            // The sum is done in 64 bits so that a stretch ending at INT_MAX does not overflow.
            // The larger end is kept because a later run can lie inside an earlier one: 0..9
            // followed by 2..5 must stay 0..9.
            if (!joined.empty() && joined.back().y == s.y
                && std::int64_t(joined.back().x2) + 1 >= s.x1)
                joined.back().x2 = std::max(joined.back().x2, s.x2);
            else
                joined.push_back(s);
        }
        // From here on, two stretches of the same row have at least one uncovered pixel between
        // them. Covers depends on that, since it looks at one stretch only.
        m_Runs.swap(joined);
    }

    // Whether every pixel of row y from x1 to x2 lies on a run.
    bool Covers(int y, int x1, int x2) const
    {
        // The last stretch starting at or before (y, x1).
        auto it = std::upper_bound(m_Runs.begin(), m_Runs.end(), Stretch{y, x1, INT_MAX});
        // INT_MAX as the end in the search key places it after every stretch that starts at x1
        // itself, so such a stretch is not skipped. If the search stops at the beginning, no
        // stretch starts early enough.
        if (it == m_Runs.begin())
            return false;
        --it;
        // The step back can land on an earlier row, so the row is compared as well as the two
        // ends.
        return it->y == y && it->x1 <= x1 && x2 <= it->x2;
    }

private:
    // The order of the fields matters: the defaulted comparison goes by y, then x1, then x2, and
    // both the sort and the search in Covers rely on it.
    struct Stretch
    {
        int y;
        int x1;
        int x2;

        auto operator<=>(const Stretch&) const = default;
    };

    std::vector<Stretch> m_Runs;
};

// Centre of a component's box as the queries use it (integer division).
int CentreX(const CConnectedComponent* c)
{
    // The halved sum drops its fraction, so a box from 3 to 6 has its centre at 4. The neighbour
    // search and the histograms both use this value and therefore measure between the same points.
    return (c->GetX1() + c->GetX2()) / 2;
}

int CentreY(const CConnectedComponent* c)
{
    return (c->GetY1() + c->GetY2()) / 2;
}

// Whether the boxes overlap, inclusive, the second shifted by (dx, dy).
bool BoxesOverlap(const CConnectedComponent* a, const CConnectedComponent* b, int dx, int dy)
{
    // The shift is added in 64 bits so that a large dx or dy cannot overflow. Boxes that share a
    // single column and row count as overlapping.
    return std::int64_t(a->GetX1()) <= std::int64_t(b->GetX2()) + dx
           && std::int64_t(a->GetX2()) >= std::int64_t(b->GetX1()) + dx
           && std::int64_t(a->GetY1()) <= std::int64_t(b->GetY2()) + dy
           && std::int64_t(a->GetY2()) >= std::int64_t(b->GetY1()) + dy;
}

// A new component of the set holding the component's runs themselves, which then name the new
// component as their owner.
bool AddSharedCC(CConnectedComponents& set, const CConnectedComponent* component)
{
    if (!set.AddCC())
        return false;
    // The component just added is the last of the set. If one of its runs cannot be added, the
    // function reports failure without removing the component again.
    CConnectedComponent* taken = set.GetCC(set.GetCcCount() - 1);
    for (int i = 0; i < component->GetRunCount(); ++i) {
        if (!taken->AddRun(component->GetRun(i), true))
            return false;
    }
    return true;
}

// Distance of two centres, truncated, as the neighbour search measures it.
int CentreDistance(int x1, int y1, int x2, int y2)
{
    const double dx = double(x2) - x1;
    const double dy = double(y2) - y1;
    // Truncation makes ties common: offsets (2, 2) and (2, 0) both give 2. The search therefore
    // needs a fixed rule for equal distances, which is the component index.
    return int(std::sqrt(dx * dx + dy * dy));
}

// The distance histogram of the neighbours in a direction; with newAngle the direction is the
// folded screen angle.
CHistogram* CreateNNDistHistogram(const CConnectedComponents& set, double angle, double tolerance,
                                  bool newAngle)
{
    // The sign of the tolerance does not matter. Angle 90 with tolerance 10 or -10 accepts
    // directions from 80 to 100, both ends included.
    const double spread = std::fabs(tolerance);
    // The histogram passes to the caller, who has to delete it; a null result means that it could
    // not grow.
    auto* histogram = new CHistogram();
    for (int i = 0; i < set.GetCcCount(); ++i) {
        const CConnectedComponent* c = set.GetCC(i);
        for (int j = 0; j < c->GetNeighbourCount(); ++j) {
            const CConnectedComponent* neighbour = c->GetNeighbour(j);
            // A component with fewer neighbours than places can have empty places in its list.
            if (neighbour == nullptr)
                continue;
            const double x1 = CentreX(c);
            const double y1 = CentreY(c);
            const double x2 = CentreX(neighbour);
            const double y2 = CentreY(neighbour);
            double direction;
            if (newAngle) {
                direction = CExtraMath::NewAngleTwoPoints(x1, y1, x2, y2);
                // The quadrants are folded onto one: 135 becomes 45, 200 becomes 20 and 300
                // becomes 30. The upper ends belong to the lower quadrant, so exactly 180 becomes
                // 90.
                if (direction > 90 && direction <= 180)
                    direction -= 90;
                else if (direction > 180 && direction <= 270)
                    direction -= 180;
                else
                    direction -= 270;
            } else {
                direction = CExtraMath::AngleTwoPoints(x1, y1, x2, y2);
            }
            if (direction < angle - spread || direction > angle + spread)
                continue;
            const int distance = int(CExtraMath::DistanceTwoPoints(x1, y1, x2, y2));
            // The distance is itself the bin number, so distance 12 needs 13 bins. The histogram
            // grows as larger distances turn up.
            if (distance >= histogram->GetNoBins() && !histogram->Resize(distance + 1)) {
                delete histogram;
                return nullptr;
            }
            histogram->Increment(distance);
        }
    }
    return histogram;
}

// The component centres in a grid of square cells, about one centre a cell, so that a search
// for the nearest centres looks at the cells around its component only.
class CCentreGrid
{
public:
    CCentreGrid(std::vector<int> centreX, std::vector<int> centreY)
        : m_CentreX(std::move(centreX)), m_CentreY(std::move(centreY))
    {
    }

    // Sizes the grid and sorts the centres into it; false when memory runs out.
    bool Build()
    {
        // There must be at least one centre, because the cell size below divides by n.
        // FindNearestNeighbours returns early for an empty set.
        const int n = int(m_CentreX.size());
        int maxX = INT_MIN;
        int maxY = INT_MIN;
        for (int i = 0; i < n; ++i) {
            m_MinX = std::min(m_MinX, m_CentreX[std::size_t(i)]);
            m_MinY = std::min(m_MinY, m_CentreY[std::size_t(i)]);
            maxX = std::max(maxX, m_CentreX[std::size_t(i)]);
            maxY = std::max(maxY, m_CentreY[std::size_t(i)]);
        }
        const std::int64_t spanX = std::int64_t(maxX) - m_MinX + 1;
        const std::int64_t spanY = std::int64_t(maxY) - m_MinY + 1;
        // The side is the root of the area per centre: 100 centres spread over 1000 by 1000 pixels
        // give cells of 100 and a grid of 10 by 10.
        m_Cell = std::max<std::int64_t>(
            1, std::int64_t(std::ceil(std::sqrt(double(spanX) * double(spanY) / n))));
        auto cellsAcross = [&](std::int64_t span) { return (span + m_Cell - 1) / m_Cell; };
        // Long thin layouts would otherwise get far too many cells. With 100 centres in one row
        // spanning 1000000 pixels, the side starts at 100 and gives 10000 cells; doubling it to
        // 3200 leaves 313, under the limit of 416.
        while (cellsAcross(spanX) * cellsAcross(spanY) > 4 * std::int64_t(n) + 16)
            m_Cell *= 2;
        m_Columns = int(cellsAcross(spanX));
        m_Rows = int(cellsAcross(spanY));
        try {
            // The extra entry at the end gives the last cell an end position too, so VisitCell
            // needs no special case for it.
            m_CellStart.assign(std::size_t(m_Columns) * std::size_t(m_Rows) + 1, 0);
            m_Members.resize(std::size_t(n));
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Each count goes one slot past its cell, so that the running sum below yields start
        // positions. Cells holding 2, 0 and 3 centres give 0, 2, 0, 3 and then 0, 2, 2, 5.
        for (int i = 0; i < n; ++i)
            ++m_CellStart[CellIndex(CellColumn(i), CellRow(i)) + 1];
        for (std::size_t c = 1; c < m_CellStart.size(); ++c)
            m_CellStart[c] += m_CellStart[c - 1];
        // These are write positions that advance as the cells fill. They are a copy because
        // m_CellStart must keep the starts for the search.
        std::vector<int> next(m_CellStart.begin(), m_CellStart.end() - 1);
        // Index order within each cell.
        for (int i = 0; i < n; ++i)
            m_Members[std::size_t(next[CellIndex(CellColumn(i), CellRow(i))]++)] = i;
        return true;
    }

    // The indexes of the k nearest centres to centre i (other than i, nearer than maxDist),
    // nearest first; equal distances keep index order, the order in which a scan of all
    // components meets them. best is the caller's, so that its room is reused.
    void FindNearest(int i, int k, std::int64_t maxDist,
                     std::vector<std::pair<std::int64_t, int>>& best) const
    {
        best.clear();
        const int column = CellColumn(i);
        const int row = CellRow(i);
        // No cell of the grid is further than this many rings from another, so the loop reaches
        // the whole grid if nothing stops it earlier.
        const int maxRing = std::max(m_Columns, m_Rows);
        // The test on k also protects the heap check below: with k at 0 an empty heap would count
        // as full, and its front would be read.
        for (int ring = 0; k > 0 && ring <= maxRing; ++ring) {
            // Every centre in a cell of this ring or beyond is at least this far away.
            const std::int64_t bound = ring == 0 ? 0 : (ring - 1) * m_Cell + 1;
            // With cells of 100, ring 3 has two whole cells in between, so its centres are at
            // least 201 away. The comparison with the worst kept distance is strict because a
            // centre at an equal distance but with a lower index may still replace it.
            if (bound >= maxDist || (int(best.size()) == k && best.front().first < bound))
                break;
            if (ring == 0) {
                VisitCell(column, row, i, k, maxDist, best);
                continue;
            }
            // The top and bottom rows of the ring include its corners.
            for (int cx = column - ring; cx <= column + ring; ++cx) {
                VisitCell(cx, row - ring, i, k, maxDist, best);
                VisitCell(cx, row + ring, i, k, maxDist, best);
            }
            // The sides leave the corners out. Visiting a cell twice would put the same centre
            // into the heap twice.
            for (int cy = row - ring + 1; cy <= row + ring - 1; ++cy) {
                VisitCell(column - ring, cy, i, k, maxDist, best);
                VisitCell(column + ring, cy, i, k, maxDist, best);
            }
        }
        // The heap becomes an ascending list, ordered by distance and then by index.
        std::sort_heap(best.begin(), best.end());
    }

private:
    int CellColumn(int i) const
    {
        // The smallest centre is the origin, so the result is never negative. The subtraction is
        // done in 64 bits because two int coordinates can lie further apart than an int can hold.
        return int((std::int64_t(m_CentreX[std::size_t(i)]) - m_MinX) / m_Cell);
    }
    int CellRow(int i) const
    {
        return int((std::int64_t(m_CentreY[std::size_t(i)]) - m_MinY) / m_Cell);
    }
    std::size_t CellIndex(int column, int row) const
    {
        return std::size_t(row) * m_Columns + column;
    }

    // Offers the centres of one cell to the heap of the k best (its largest on top).
    void VisitCell(int cx, int cy, int i, int k, std::int64_t maxDist,
                   std::vector<std::pair<std::int64_t, int>>& best) const
    {
        // Rings around a component near the edge reach past the grid, and those cells are skipped
        // here so that the callers need not clip them.
        if (cx < 0 || cy < 0 || cx >= m_Columns || cy >= m_Rows)
            return;
        const std::size_t c = CellIndex(cx, cy);
        for (int m = m_CellStart[c]; m < m_CellStart[c + 1]; ++m) {
            const int j = m_Members[std::size_t(m)];
            if (j == i)
                continue;
            const std::pair<std::int64_t, int> candidate{
                CentreDistance(m_CentreX[std::size_t(i)], m_CentreY[std::size_t(i)],
                               m_CentreX[std::size_t(j)], m_CentreY[std::size_t(j)]),
                j};
            // The limit itself is excluded, which matches the search stopping once the bound
            // reaches maxDist.
            if (candidate.first >= maxDist)
                continue;
            // Until k centres are held, each one within the limit is taken. After that a candidate
            // must beat the worst pair: with (7, 4) on top, (7, 3) replaces it and (7, 6) does
            // not.
            if (int(best.size()) < k) {
                best.push_back(candidate);
                std::push_heap(best.begin(), best.end());
            } else if (candidate < best.front()) {
                // pop_heap moves the worst pair to the back, where the candidate overwrites it, so
                // the vector never grows beyond k entries.
                std::pop_heap(best.begin(), best.end());
                best.back() = candidate;
                std::push_heap(best.begin(), best.end());
            }
        }
    }

    std::vector<int> m_CentreX;
    std::vector<int> m_CentreY;
    // Both minimums start at INT_MAX so that the first centre replaces them. Build lowers them but
    // does not reset them.
    int m_MinX = INT_MAX;
    int m_MinY = INT_MAX;
    // The side is kept in 64 bits so that the ring bound and the cell counts are computed in 64
    // bits as well.
    std::int64_t m_Cell = 1;
    int m_Columns = 0;
    int m_Rows = 0;
    // The members of cell c are m_Members[m_CellStart[c]] up to m_CellStart[c + 1].
    std::vector<int> m_CellStart;
    std::vector<int> m_Members;
};

} // namespace

// Keeps the source components that lie in the polygon, with all their runs or with at least one,
// and whose box area reaches minArea. A run is judged by its two end pixels. The kept components
// share their runs with the source, and those runs then name the components of this set as owner.
bool CConnectedComponents::CreateSubSet(CConnectedComponents* source, CPointList* polygon,
                                        int minArea, bool allInside)
{
    // This is checked before SetSize, so a null polygon leaves the present contents alone. The
    // order of the conditions below does the same for a null source or the set itself.
    if (polygon == nullptr)
        return false;
    // Like labelling: everything held is freed first; then the source's size and connectivity.
    if (source == nullptr || source == this || !SetSize(source->m_Width, source->m_Height))
        return false;
    m_FourConnected = source->m_FourConnected;
    // A polygon without points matches nothing, and the result is an empty set with a return of
    // true.
    const bool hasPoints = polygon->GetNoPoints() > 0;
    for (int i = 0; i < source->GetCcCount(); ++i) {
        const CConnectedComponent* c = source->GetCC(i);
        // Every point inside or on the polygon lies in its bounding box.
        if (c->GetRunCount() == 0 || !hasPoints || c->GetX2() < polygon->GetBBX1()
            || c->GetX1() > polygon->GetBBX2() || c->GetY2() < polygon->GetBBY1()
            || c->GetY1() > polygon->GetBBY2())
            continue;
        // The starting value is the answer when no run decides otherwise: for allInside one run
        // outside ends the loop with false, and in the other mode one run touching the polygon
        // ends it with true.
        bool qualifies = allInside;
        for (int r = 0; r < c->GetRunCount(); ++r) {
            const CRun* run = c->GetRun(r);
            if (allInside) {
                if (!polygon->IsPointInside(run->GetX1(), run->GetY(), true)
                    || !polygon->IsPointInside(run->GetX2(), run->GetY(), true)) {
                    qualifies = false;
                    break;
                }
            } else if (polygon->IsPointInside(run->GetX1(), run->GetY(), true)
                       || polygon->IsPointInside(run->GetX2(), run->GetY(), true)) {
                qualifies = true;
                break;
            }
        }
        if (qualifies && c->GetArea() >= minArea && !AddSharedCC(*this, c))
            return false;
    }
    return true;
}

// Keeps the components whose size lies from minSize to maxSize, both included. Unlike the other
// two subsets, it passes on only the coordinates of the runs, so the source's own runs are not
// handed over and keep their owner.
bool CConnectedComponents::CreateSubSet(CConnectedComponents* source, int minSize, int maxSize)
{
    // Like labelling: everything held is freed first; then the source's size and connectivity.
    if (source == nullptr || source == this || !SetSize(source->m_Width, source->m_Height))
        return false;
    m_FourConnected = source->m_FourConnected;
    for (int i = 0; i < source->GetCcCount(); ++i) {
        const CConnectedComponent* c = source->GetCC(i);
        const std::int64_t size = c->GetSize();
        if (size < minSize || size > maxSize)
            continue;
        for (int r = 0; r < c->GetRunCount(); ++r) {
            const CRun* run = c->GetRun(r);
            if (!AddRun(run->GetY(), run->GetX1(), run->GetX2(), false))
                return false;
        }
    }
    return true;
}

// Keeps the source components that lie wholly on the pixels of the given component after it is
// moved by the offset. The component must not belong to this set, because its runs are read after
// SetSize has freed what the set held.
bool CConnectedComponents::CreateSubSet(CConnectedComponents* source,
                                        CConnectedComponent* component, int offsetX, int offsetY)
{
    CDiagnostics::Print(CDiagnostics::Stream::Output, "OffsetX = " + std::to_string(offsetX)
                                                          + "\tOffsetY = " + std::to_string(offsetY)
                                                          + "\n");
    if (component == nullptr)
        return false;
    // Like labelling: everything held is freed first; then the source's size and connectivity.
    if (source == nullptr || source == this || !SetSize(source->m_Width, source->m_Height))
        return false;
    m_FourConnected = source->m_FourConnected;
    // Built once for all source components, so that testing a run costs one binary search and not
    // a pass over the component's runs.
    const CRowCover cover(*component);
    for (int i = 0; i < source->GetCcCount(); ++i) {
        const CConnectedComponent* c = source->GetCC(i);
        if (c->GetRunCount() == 0)
            continue;
        bool qualifies = true;
        for (int r = 0; r < c->GetRunCount() && qualifies; ++r) {
            const CRun* run = c->GetRun(r);
            // The run is moved back by the offset instead of moving the component: with offsetX
            // 10, a run 15..18 is looked up as 5..8.
            const std::int64_t y = std::int64_t(run->GetY()) - offsetY;
            const std::int64_t x1 = std::int64_t(run->GetX1()) - offsetX;
            const std::int64_t x2 = std::int64_t(run->GetX2()) - offsetX;
            // The box test comes first for two reasons: it rejects most distant runs cheaply, and
            // it ensures that the 64-bit values fit an int before they are narrowed for Covers.
            qualifies = y >= component->GetY1() && y <= component->GetY2()
                        && x1 >= component->GetX1() && x2 <= component->GetX2()
                        && cover.Covers(int(y), int(x1), int(x2));
        }
        if (qualifies && !AddSharedCC(*this, c))
            return false;
    }
    return true;
}

// Returns the first component that shares a pixel with the given one moved by (dx, dy). With
// preferCentre, a component that also has the moved centre on one of its runs wins over earlier
// ones that merely overlap. The result is null if nothing overlaps.
CConnectedComponent* CConnectedComponents::FindOverlappingComponent(CConnectedComponent* component,
                                                                    bool preferCentre, int dx,
                                                                    int dy) const
{
    const std::int64_t centreX = std::int64_t(component->GetCenterX()) + dx;
    const std::int64_t centreY = std::int64_t(component->GetCenterY()) + dy;
    CConnectedComponent* fallback = nullptr;
    for (int i = 0; i < m_CcCount; ++i) {
        CConnectedComponent* c = m_Components[std::size_t(i)];
        if (!BoxesOverlap(c, component, dx, dy))
            continue;
        bool overlaps = false;
        bool holdsCentre = false;
        for (int r = 0; r < c->GetRunCount(); ++r) {
            const CRun* run = c->GetRun(r);
            // The given component's runs are taken to run top to bottom.
            for (int q = 0; q < component->GetRunCount() && !overlaps; ++q) {
                const CRun* other = component->GetRun(q);
                const std::int64_t y = std::int64_t(other->GetY()) + dy;
                // The remaining runs lie at this row or lower, so none of them can match. This
                // shortcut is what makes the top-to-bottom order necessary.
                if (y > run->GetY())
                    break;
                if (y != run->GetY())
                    continue;
                const std::int64_t x1 = std::int64_t(other->GetX1()) + dx;
                const std::int64_t x2 = std::int64_t(other->GetX2()) + dx;
                if (x1 > run->GetX2() || x2 < run->GetX1())
                    continue;
                if (!preferCentre || holdsCentre)
                    return c;
                // This ends the overlap test for the component, but its remaining runs are still
                // searched for the centre.
                overlaps = true;
                // Only the first overlapping component is remembered, so set order decides when
                // none holds the centre.
                if (fallback == nullptr)
                    fallback = c;
            }
            if (preferCentre && run->GetY() == centreY && run->GetX1() <= centreX
                && centreX <= run->GetX2()) {
                // The centre can turn up before or after the overlap, which is why both places can
                // return the component.
                holdsCentre = true;
                if (overlaps)
                    return c;
            }
        }
    }
    // Without preferCentre the first overlap has already returned, so the fallback is null here.
    return fallback;
}

// Returns the first component in set order whose box contains the shifted point; the runs are not
// consulted, so the point may lie on a gap inside the box. A maxArea of 0 or less lifts the limit,
// while 100 excludes a box area of exactly 100.
CConnectedComponent* CConnectedComponents::FindComponent(int x, int y, int dx, int dy,
                                                         int maxArea) const
{
    const std::int64_t px = std::int64_t(x) + dx;
    const std::int64_t py = std::int64_t(y) + dy;
    for (int i = 0; i < m_CcCount; ++i) {
        CConnectedComponent* c = m_Components[std::size_t(i)];
        if (px >= c->GetX1() && px <= c->GetX2() && py >= c->GetY1() && py <= c->GetY2()
            && (maxArea <= 0 || c->GetArea() < maxArea))
            return c;
    }
    return nullptr;
}

// Gives each component a list of up to k neighbours, nearest first, measured between box centres.
// The angle and distance histograms read these lists, so this has to run before them.
bool CConnectedComponents::FindNearestNeighbours(int k)
{
    const int n = m_CcCount;
    const double diagonal = std::sqrt(double(m_Height) * m_Height + double(m_Width) * m_Width);
    // A neighbour must be nearer than this; it is beyond every distance inside the image.
    const std::int64_t maxDist = std::int64_t(diagonal) + 1;
    if (n == 0)
        return true;

    std::vector<int> centreX(static_cast<std::size_t>(n));
    std::vector<int> centreY(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        centreX[std::size_t(i)] = CentreX(m_Components[std::size_t(i)]);
        centreY[std::size_t(i)] = CentreY(m_Components[std::size_t(i)]);
    }
    // A centre has the same index in the grid as its component in m_Components, which lets the
    // results be turned back into pointers below.
    CCentreGrid grid(std::move(centreX), std::move(centreY));
    if (!grid.Build())
        return false;

    std::vector<std::pair<std::int64_t, int>> best;
    // A negative k is treated as 0 for the reservation; FindNearest finds nothing in that case.
    best.reserve(std::size_t(std::max(k, 0)) + 1);
    for (int i = 0; i < n; ++i) {
        CConnectedComponent* component = m_Components[std::size_t(i)];
        // The places must exist before they are filled. On failure the components handled earlier
        // keep their new lists.
        if (!component->SetNoNeighbours(k))
            return false;
        grid.FindNearest(i, k, maxDist, best);
        for (int place = 0; place < int(best.size()); ++place)
            component->SetNeighbour(place,
                                    m_Components[std::size_t(best[std::size_t(place)].second)]);
    }
    return true;
}

CHistogram* CConnectedComponents::CreateNNAngleHist(double binWidth) const
{
    // The condition is written in the negative so that NaN is rejected along with widths out of
    // range.
    if (!(binWidth > 0 && binWidth <= 180))
        return nullptr;
    // The number of bins is rounded down and the bins then share the 180 degrees evenly: a width
    // of 50 gives 3 bins of 60 degrees, and direction 100 falls into bin 1.
    const int bins = int(180 / binWidth);
    auto* histogram = new CHistogram(bins);
    for (int i = 0; i < m_CcCount; ++i) {
        const CConnectedComponent* c = m_Components[std::size_t(i)];
        for (int j = 0; j < c->GetNeighbourCount(); ++j) {
            const CConnectedComponent* neighbour = c->GetNeighbour(j);
            if (neighbour == nullptr)
                continue;
            double direction = CExtraMath::AngleTwoPoints(CentreX(c), CentreY(c),
                                                          CentreX(neighbour), CentreY(neighbour));
            // Opposite directions fold together, 200 to 20 and -30 to 150, so a line counts the
            // same whichever end it is seen from.
            if (direction >= 180)
                direction -= 180;
            else if (direction < 0)
                direction += 180;
            const int bin = int(direction * bins / 180);
            // Adding 180 to a tiny negative direction can round to exactly 180, which would give a
            // bin one past the end.
            if (bin < bins)
                histogram->Increment(bin);
        }
    }
    return histogram;
}

CHistogram* CConnectedComponents::CreateNNNewAngleHist(double binWidth) const
{
    return CreateNNAngleHist(binWidth);
}

CHistogram* CConnectedComponents::CreateWithinLineNNDistHistogram(double angle,
                                                                  double tolerance) const
{
    return CreateNNDistHistogram(*this, angle, tolerance, false);
}

CHistogram* CConnectedComponents::CreateBetweenLineNNDistHistogram(double angle,
                                                                   double tolerance) const
{
    // The counting is the same as for the distances within a line; only the angle passed in
    // selects other neighbours.
    return CreateNNDistHistogram(*this, angle, tolerance, false);
}

CHistogram*
CConnectedComponents::CreateBetweenLineNNDistHistogramWithNewAngle(double angle,
                                                                   double tolerance) const
{
    return CreateNNDistHistogram(*this, angle, tolerance, true);
}

// Each size has its own bin: sizes 3, 3 and 7 give 2 in bin 3 and 1 in bin 7. The caller owns the
// result, which is null if the histogram could not grow.
CHistogram* CConnectedComponents::CreateComponentSizeHistogram() const
{
    auto* histogram = new CHistogram();
    for (int i = 0; i < m_CcCount; ++i) {
        const int size = int(m_Components[std::size_t(i)]->GetSize());
        if (size >= histogram->GetNoBins() && !histogram->Resize(size + 1)) {
            delete histogram;
            return nullptr;
        }
        histogram->Increment(size);
    }
    return histogram;
}

namespace {

// The mean of a measure over the components whose box area exceeds n, or over all for n <= 0.
template <class Measure>
double Average(const CConnectedComponents& set, int n, Measure measure)
{
    std::int64_t sum = 0;
    int count = 0;
    for (int i = 0; i < set.GetCcCount(); ++i) {
        const CConnectedComponent* c = set.GetCC(i);
        // The limit is exclusive, so a box area equal to n is left out.
        if (n > 0 && c->GetArea() <= n)
            continue;
        sum += measure(c);
        ++count;
    }
    // An empty set has no average; 0 keeps callers away from NaN.
    if (count == 0)
        return n > 0 ? 1.0 : 0.0;
    return double(sum) / count;
}

} // namespace

double CConnectedComponents::GetAverageArea(int n) const
{
    return Average(*this, n, [](const CConnectedComponent* c) { return c->GetArea(); });
}

double CConnectedComponents::GetAverageHeight(int n) const
{
    // The filter still goes by box area, not by height, so n means the same in all three averages.
    return Average(*this, n,
                   [](const CConnectedComponent* c) { return std::int64_t(c->GetHeight()); });
}

double CConnectedComponents::GetAverageWidth(int n) const
{
    return Average(*this, n,
                   [](const CConnectedComponent* c) { return std::int64_t(c->GetWidth()); });
}

double CConnectedComponents::GetAverageAreaN() const
{
    return GetAverageArea(0);
}

int CConnectedComponents::GetCCMinX() const
{
    // An empty set returns this starting value, so callers have to check for components before
    // using the result as a coordinate.
    int value = 1000000;
    for (int i = 0; i < m_CcCount; ++i)
        value = std::min(value, m_Components[std::size_t(i)]->GetX1());
    return value;
}

int CConnectedComponents::GetCCMinY() const
{
    int value = 1000000;
    for (int i = 0; i < m_CcCount; ++i)
        value = std::min(value, m_Components[std::size_t(i)]->GetY1());
    return value;
}

int CConnectedComponents::GetCCMaxX() const
{
    // An empty set returns -1, which lies left of the first image column.
    int value = -1;
    for (int i = 0; i < m_CcCount; ++i)
        value = std::max(value, m_Components[std::size_t(i)]->GetX2());
    return value;
}

int CConnectedComponents::GetCCMaxY() const
{
    int value = -1;
    for (int i = 0; i < m_CcCount; ++i)
        value = std::max(value, m_Components[std::size_t(i)]->GetY2());
    return value;
}

// Orders the components from left to right by the sum of their box edges, twice the centre. No
// fraction is lost that way: boxes 3..6 and 4..4 both have CentreX 4, but their sums 9 and 8 still
// separate them. Only the first m_CcCount entries take part.
void CConnectedComponents::SortComponentsX()
{
    // Stable, so equal keys keep their order, like swapping only neighbours strictly out of
    // order.
    std::stable_sort(m_Components.begin(), m_Components.begin() + m_CcCount,
                     [](const CConnectedComponent* a, const CConnectedComponent* b) {
                         return std::int64_t(a->GetX1()) + a->GetX2()
                                < std::int64_t(b->GetX1()) + b->GetX2();
                     });
}

// Puts first the components whose vertical extent, Y2 minus Y1, is closest to the average width.
// With an average of 10, extents 4, 9 and 25 have the keys 6, 1 and 15 and end up as 9, 4, 25.
void CConnectedComponents::SortComponentsSizeMedium()
{
    // The average does not change while the components are reordered.
    const double averageWidth = GetAverageWidth(0);
    // The average is captured by value, so each comparison costs two subtractions a key and not
    // another pass over the set.
    auto key = [averageWidth](const CConnectedComponent* c) {
        return std::fabs(double(c->GetY2()) - c->GetY1() - averageWidth);
    };
    std::stable_sort(m_Components.begin(), m_Components.begin() + m_CcCount,
                     [&key](const CConnectedComponent* a, const CConnectedComponent* b) {
                         return key(a) < key(b);
                     });
}

} // namespace Ostrel
