/*
 * Turns an isothetic outline into horizontal bands of pixel intervals and counts the pixels in
 * them. Each vertex is classed by how the walk arrives and leaves; the classes give the y values
 * where bands begin, and then tell which rows a vertical edge covers. Such an edge leaves its x in
 * the bands it crosses, and the sorted values pair up as left and right ends. The bands and
 * classes must exist before the edges are entered, and both passes walk from the same start point
 * in the same direction.
 */
#include "imaging/IntervalRepresentation.h"

#include "geometry/RegionPoint.h"
#include "geometry/RegionPointList.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

namespace Ostrel {

namespace {

enum class Heading { North, East, South, West };

// The direction in which the outline leaves a vertex of the given class.
Heading Leaves(int type)
{
    switch (type) {
    case CIntervalRepresentation::CT_2:
    case CIntervalRepresentation::CT_8:
    case CIntervalRepresentation::CT_12:
        return Heading::North;
    case CIntervalRepresentation::CT_1:
    case CIntervalRepresentation::CT_4:
    case CIntervalRepresentation::CT_10:
        return Heading::East;
    case CIntervalRepresentation::CT_3:
    case CIntervalRepresentation::CT_5:
    case CIntervalRepresentation::CT_11:
        return Heading::South;
    default:
        return Heading::West;
    }
}

// Twice the signed area of the closed outline; positive when it runs clockwise on the screen.
__int128 SignedDoubleArea(const CRegionPointList& outline)
{
    __int128 sum = 0;
    for (const CRegionPoint* p = outline.GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        const CRegionPoint* q = p->GetNextPoint(true);
        sum += __int128(p->x) * q->y - __int128(q->x) * p->y;
    }
    // The rectangle (0, 0), (9, 0), (9, 9), (0, 9) sums to 0 + 81 + 81 + 0 = 162, so it runs
    // clockwise.
    return sum;
}

} // namespace

CIntervalRepresentation::CIntervalRepresentation() = default;

CIntervalRepresentation::CIntervalRepresentation(CRegionPointList* outline, bool makeIsothetic,
                                                 CRegion* region)
    : m_Region(region)
{
    CreateFromPolygon(outline, makeIsothetic);
}

CIntervalRepresentation::~CIntervalRepresentation() = default;

// Adds up band height times interval widths, both ends included: rows 0 to 9 with the x values 0
// and 9 give 10 * 10 = 100. The result is kept in m_Area, where -1 means not yet counted.
int CIntervalRepresentation::GetArea()
{
    if (m_Area >= 0)
        return m_Area;
    __int128 area = 0;
    for (const auto& row : m_Rows) {
        const std::vector<int>& xs = row->m_XValues;
        __int128 width = 0;
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
            width += std::int64_t(xs[i + 1]) - xs[i] + 1;
        area += (std::int64_t(row->m_BottomY) - row->m_TopY + 1) * width;
        if (area > INT_MAX)
            break;
    }
    m_Area = area > INT_MAX ? INT_MAX : int(area);
    return m_Area;
}

bool CIntervalRepresentation::CreateFromPolygon(CRegionPointList* outline, bool makeIsothetic)
{
    if (outline == nullptr || outline->GetNoPoints() <= 1)
        return false;
    // The outline is read as one state: a viewer may draw it meanwhile.
    CSingleLock lock;
    if (CCriticalSection* section = outline->GetCriticalSection())
        lock = CSingleLock(*section);
    if (makeIsothetic && !outline->ConvertToIsothetic(true))
        throw std::bad_alloc();
    outline->SimplifyPolygon();
    if (outline->GetNoPoints() <= 1)
        return false;
    // The direction must be known before FindRows, whose steps from vertex to vertex depend on it.
    m_WalkForward = SignedDoubleArea(*outline) >= 0;
    FindRows(outline);
    FindIntervalParts(outline);
    // The outline is not kept: forget the walk.
    m_CornerTypes.clear();
    m_StartPoint = nullptr;
    return true;
}

void CIntervalRepresentation::FindRows(CRegionPointList* outline)
{
    const int count = outline->GetNoPoints();
    m_CornerTypes.assign(std::size_t(count), 0);
    std::set<std::int64_t> boundaries;

    m_StartPoint = FindTopmostHorizontalLine(outline);
    if (m_StartPoint == nullptr) {
        // Only vertical edges: a line walked down and up again. Its bottom pixel belongs to it
        // like the top one, so the rows end below the lowest turn (as CT_12 says).
        m_StartPoint = outline->GetHeadPoint();
        const CRegionPoint* p = m_StartPoint;
        for (int i = 0; i < count; ++i, p = GetNextPoint(p)) {
            const int type = GetNextPoint(p)->y > p->y ? CT_11 : CT_12;
            m_CornerTypes[std::size_t(i)] = type;
            AddIntervalY(boundaries, p->y, type);
        }
    } else {
        const CRegionPoint* previous = GetPrevPoint(m_StartPoint);
        int type = previous->y < m_StartPoint->y   ? CT_1
                   : previous->y > m_StartPoint->y ? CT_4
                                                   : CT_10;
        // The start's own y is not entered as a boundary: the next vertex lies in the same row and
        // is reached going east, so its class (CT_2, CT_3 or CT_9) enters it.
        m_CornerTypes[0] = type;
        const CRegionPoint* p = GetNextPoint(m_StartPoint);
        for (int i = 1; i < count; ++i, p = GetNextPoint(p)) {
            type = GetCornerType(p, GetNextPoint(p), type);
            m_CornerTypes[std::size_t(i)] = type;
            AddIntervalY(boundaries, p->y, type);
        }
    }

    // Each boundary is the first row of a band, and the last one only closes the band above it: 0,
    // 5 and 10 give rows 0 to 4 and 5 to 9.
    for (auto b = boundaries.begin(); b != boundaries.end(); ++b) {
        const auto next = std::next(b);
        if (next == boundaries.end())
            break;
        // Every row lies within the outline's rows, which are ints.
        m_Rows.push_back(std::make_unique<CInterval>(this, int(*b), int(*next - 1)));
    }
}

// For the outline (5, 0), (9, 0), (9, 9), (0, 9), (0, 5), (5, 5) the bands are rows 0 to 4 and 5
// to 9. The edge at x = 5 is entered in the first, the one at x = 0 in the second and the one at x
// = 9 in both, giving 5 to 9 and 0 to 9: 25 + 50 = 75 pixels.
void CIntervalRepresentation::FindIntervalParts(CRegionPointList* outline)
{
    const int count = outline->GetNoPoints();
    const CRegionPoint* v = m_StartPoint;
    for (int i = 0; i < count; ++i, v = GetNextPoint(v)) {
        const std::int64_t start = GetIntervalY1(v, m_CornerTypes[std::size_t(i)]);
        if (start == NO_SPAN)
            continue;
        const CRegionPoint* w = GetNextPoint(v);
        const std::int64_t end = GetIntervalY2(w, m_CornerTypes[std::size_t((i + 1) % count)]);
        // The tip of a horizontal spur begins a span that the next vertex may not end; the span is
        // then the tip's single row.
        const std::int64_t low = end == NO_SPAN ? start : std::min(start, end);
        const std::int64_t high = end == NO_SPAN ? start : std::max(start, end);
        // A span outside every band (an outline that is not isothetic) adds nothing.
        int row = FindRow(low);
        if (row < 0)
            continue;
        m_Rows[std::size_t(row)]->m_XValues.push_back(v->x);
        for (++row; row < int(m_Rows.size()) && m_Rows[std::size_t(row)]->m_BottomY <= high; ++row)
            m_Rows[std::size_t(row)]->m_XValues.push_back(v->x);
    }
    for (auto& row : m_Rows)
        std::sort(row->m_XValues.begin(), row->m_XValues.end());
}

CRegionPoint* CIntervalRepresentation::FindTopmostHorizontalLine(CRegionPointList* outline) const
{
    CRegionPoint* found = nullptr;
    for (CRegionPoint* p = outline->GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        const CRegionPoint* next = GetNextPoint(p);
        if (next->y == p->y && next->x > p->x && (found == nullptr || p->y < found->y))
            found = p;
    }
    return found;
}

int CIntervalRepresentation::GetCornerType(const CRegionPoint* point, const CRegionPoint* next,
                                           int previousType)
{
    // The previous class tells how the edge arrives here, so one comparison with the next vertex
    // settles the class. Going straight on would be read as turning back, so no vertex may be left
    // in the middle of a straight edge.
    switch (Leaves(previousType)) {
    case Heading::East:
        return next->y < point->y ? CT_2 : next->y > point->y ? CT_3 : CT_9;
    case Heading::West:
        return next->y < point->y ? CT_8 : next->y > point->y ? CT_5 : CT_10;
    case Heading::North:
        return next->x < point->x ? CT_6 : next->x > point->x ? CT_4 : CT_11;
    case Heading::South:
        return next->x < point->x ? CT_7 : next->x > point->x ? CT_1 : CT_12;
    }
    return 0;
}

void CIntervalRepresentation::AddIntervalY(std::set<std::int64_t>& boundaries, int y, int type)
{
    switch (type) {
    case CT_1:
    case CT_2:
    case CT_3:
    case CT_4:
    case CT_11:
        boundaries.insert(y);
        break;
    case CT_5:
    case CT_6:
    case CT_7:
    case CT_8:
    case CT_12:
        // Row y is still part of the band above, because outline pixels belong to the area: a
        // bottom edge at y = 9 enters 10.
        boundaries.insert(std::int64_t(y) + 1);
        break;
    case CT_9:
    case CT_10:
        boundaries.insert(y);
        boundaries.insert(std::int64_t(y) + 1);
        break;
    default:
        break;
    }
}

std::int64_t CIntervalRepresentation::GetIntervalY1(const CRegionPoint* point, int type)
{
    switch (type) {
    case CT_2:
        // At this inner corner row y belongs to the band below, so the edge going north from (5,
        // 5) starts at row 4.
        return std::int64_t(point->y) - 1;
    case CT_3:
    case CT_8:
    case CT_9:
    case CT_10:
    case CT_11:
    case CT_12:
        return point->y;
    case CT_5:
        return std::int64_t(point->y) + 1;
    default:
        return NO_SPAN;
    }
}

std::int64_t CIntervalRepresentation::GetIntervalY2(const CRegionPoint* point, int type)
{
    switch (type) {
    case CT_1:
        // An edge that comes down to an inner corner at (9, 5) and turns east ends in row 4, as
        // row 5 reaches further right.
        return std::int64_t(point->y) - 1;
    case CT_4:
    case CT_7:
    case CT_9:
    case CT_10:
    case CT_11:
    case CT_12:
        return point->y;
    case CT_6:
        return std::int64_t(point->y) + 1;
    default:
        return NO_SPAN;
    }
}

CRegionPoint* CIntervalRepresentation::GetNextPoint(const CRegionPoint* point, bool reverse) const
{
    // The two flags cancel out: a reversed step in a backward walk goes forward through the list.
    return m_WalkForward != reverse ? point->GetNextPoint(true) : point->GetPrevPoint(true);
}

CRegionPoint* CIntervalRepresentation::GetPrevPoint(const CRegionPoint* point, bool reverse) const
{
    return GetNextPoint(point, !reverse);
}

int CIntervalRepresentation::FindRow(std::int64_t y) const
{
    // Halving works because FindRows adds the rows in ascending order and without overlap.
    int low = 0;
    int high = int(m_Rows.size()) - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const CInterval& row = *m_Rows[std::size_t(middle)];
        if (y < row.m_TopY)
            high = middle - 1;
        else if (y > row.m_BottomY)
            low = middle + 1;
        else
            return middle;
    }
    return -1;
}

} // namespace Ostrel
