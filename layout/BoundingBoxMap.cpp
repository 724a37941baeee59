/*
 * Finds the regions whose bounding boxes meet that of a given region without comparing it with
 * each one. The tops and bottoms of all boxes cut the page into rows, and within each row the
 * lefts and rights of its regions cut it into columns, each holding the regions that cover it. A
 * query walks the rows its box reaches and gathers the regions of the columns it reaches there.
 * The map keeps plain region pointers and the extents of the moment it was built, so it must be
 * rebuilt when regions move or go.
 */
#include "layout/BoundingBoxMap.h"

#include "geometry/RegionPointList.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"

#include <algorithm>

namespace Ostrel {

namespace {

struct Extent
{
    int left;
    int top;
    int right;
    int bottom;
};

// On false (no region, no outline or no points) the extent keeps its former values, so callers
// that reuse one must test the result.
bool ExtentOf(const CRegion* region, Extent& extent)
{
    const CRegionPointList* outline = region != nullptr ? region->GetCoords() : nullptr;
    if (outline == nullptr || outline->GetNoPoints() == 0)
        return false;
    extent = {outline->GetBBX1(), outline->GetBBY1(), outline->GetBBX2(), outline->GetBBY2()};
    return true;
}

// The intervals between neighbouring values of the starts and ends, sorted together; a value
// that is both a start and an end stands twice.
std::vector<int> Boundaries(const std::set<int>& starts, const std::set<int>& ends)
{
    // Tops 10 and 20 with bottoms 20 and 30 give 10, 20, 20, 30; the empty interval from 20 to 20
    // is passed over by FindInterval unless it is the last.
    std::vector<int> values(starts.begin(), starts.end());
    values.insert(values.end(), ends.begin(), ends.end());
    std::sort(values.begin(), values.end());
    return values;
}

// The binary search of FindRow and FindColumn over intervals of [from, to).
template <typename Interval>
int FindInterval(const std::vector<std::unique_ptr<Interval>>& intervals, int value)
{
    // Returns an index, -1 past the end or without intervals, and -2 before the first. With 10 to
    // 20 and 20 to 30, the value 20 gives 1, 30 gives 1, 31 gives -1 and 9 gives -2.
    if (intervals.empty())
        return -1;
    const int last = int(intervals.size()) - 1;
    int low = 0;
    int high = last;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const Interval& interval = *intervals[std::size_t(middle)];
        if (value >= interval.GetFrom() && value < interval.GetTo())
            return middle;
        // The last interval also takes its end, as no other follows to hold it.
        if (value == interval.GetTo() && middle == last)
            return middle;
        if (value >= interval.GetFrom()) {
            if (middle == last)
                return -1;
            low = middle + 1;
        } else {
            if (middle == 0)
                return -2;
            high = middle - 1;
        }
    }
    return -1;
}

// Copies the intervals themselves, so two maps share no rows or columns, only the regions pointed
// to.
template <typename Interval>
std::vector<std::unique_ptr<Interval>>
CopyIntervals(const std::vector<std::unique_ptr<Interval>>& from)
{
    std::vector<std::unique_ptr<Interval>> copy;
    for (const auto& interval : from)
        copy.push_back(std::make_unique<Interval>(*interval));
    return copy;
}

} // namespace

CYInterval::CYInterval(const CYInterval& other)
    : m_From(other.m_From),
      m_To(other.m_To),
      m_Regions(other.m_Regions),
      m_Columns(CopyIntervals(other.m_Columns))
{
}

CYInterval& CYInterval::operator=(const CYInterval& other)
{
    if (this != &other) {
        m_From = other.m_From;
        m_To = other.m_To;
        m_Regions = other.m_Regions;
        m_Columns = CopyIntervals(other.m_Columns);
    }
    return *this;
}

// Needs the row's regions to be complete, since their edges make the columns.
void CYInterval::FindColumns()
{
    m_Columns.clear();
    std::set<int> lefts;
    std::set<int> rights;
    Extent extent{};
    for (CRegion* region : m_Regions)
        if (ExtentOf(region, extent)) {
            lefts.insert(extent.left);
            rights.insert(extent.right);
        }
    const std::vector<int> values = Boundaries(lefts, rights);
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
        m_Columns.push_back(std::make_unique<CXInterval>(values[i], values[i + 1]));
    for (CRegion* region : m_Regions) {
        if (!ExtentOf(region, extent))
            continue;
        const int first = FindColumn(extent.left);
        if (first < 0)
            continue;
        m_Columns[std::size_t(first)]->AddRegion(region);
        // A region's right edge is itself a boundary, so a column ending at or before it is fully
        // covered.
        for (std::size_t c = std::size_t(first) + 1;
             c < m_Columns.size() && m_Columns[c]->GetTo() <= extent.right; ++c)
            m_Columns[c]->AddRegion(region);
    }
}

int CYInterval::FindColumn(int x) const
{
    return FindInterval(m_Columns, x);
}

std::set<CRegion*>* CYInterval::GetOverlappingRegions(CRegion* region) const
{
    auto* result = new std::set<CRegion*>();
    Extent extent{};
    if (m_Columns.empty() || !ExtentOf(region, extent))
        return result;
    int start = FindColumn(extent.left);
    // Starting right of the last column finds nothing; starting left of the first (-2) may still
    // reach into it.
    if (start == -1)
        return result;
    if (start == -2)
        start = 0;
    for (std::size_t c = std::size_t(start);
         c < m_Columns.size() && m_Columns[c]->GetFrom() < extent.right; ++c)
        result->insert(m_Columns[c]->GetRegions().begin(), m_Columns[c]->GetRegions().end());
    return result;
}

CBoundingBoxMap::CBoundingBoxMap(CRegionIterator* iterator)
{
    // Rows first: FindColumns works on the regions they were given.
    FindRows(iterator);
    for (const auto& row : m_Rows)
        row->FindColumns();
}

CBoundingBoxMap::CBoundingBoxMap(const CBoundingBoxMap& other) : m_Rows(CopyIntervals(other.m_Rows))
{
}

CBoundingBoxMap& CBoundingBoxMap::operator=(const CBoundingBoxMap& other)
{
    if (this != &other)
        m_Rows = CopyIntervals(other.m_Rows);
    return *this;
}

CBoundingBoxMap::~CBoundingBoxMap() = default;

void CBoundingBoxMap::FindRows(CRegionIterator* iterator)
{
    if (iterator == nullptr)
        return;
    std::set<int> tops;
    std::set<int> bottoms;
    Extent extent{};
    while (iterator->HasNext())
        if (ExtentOf(iterator->Next(), extent)) {
            tops.insert(extent.top);
            bottoms.insert(extent.bottom);
        }
    const std::vector<int> values = Boundaries(tops, bottoms);
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
        m_Rows.push_back(std::make_unique<CYInterval>(values[i], values[i + 1]));

    // A second pass is needed because the rows exist only once all edges are known.
    iterator->Reset();
    while (iterator->HasNext()) {
        CRegion* region = iterator->Next();
        if (!ExtentOf(region, extent))
            continue;
        const int first = FindRow(extent.top);
        if (first < 0)
            continue;
        m_Rows[std::size_t(first)]->AddRegion(region);
        for (std::size_t r = std::size_t(first) + 1;
             r < m_Rows.size() && m_Rows[r]->GetTo() <= extent.bottom; ++r)
            m_Rows[r]->AddRegion(region);
    }
}

int CBoundingBoxMap::FindRow(int y) const
{
    return FindInterval(m_Rows, y);
}

// The caller owns the returned set, which is never null. Boxes that only touch at a boundary do
// not count: a query ending at 20 stops before a row starting at 20.
std::set<CRegion*>* CBoundingBoxMap::GetOverlappingRegions(CRegion* region) const
{
    auto* result = new std::set<CRegion*>();
    Extent extent{};
    if (m_Rows.empty() || !ExtentOf(region, extent))
        return result;
    int start = FindRow(extent.top);
    if (start == -1)
        return result;
    if (start == -2)
        start = 0;
    for (std::size_t r = std::size_t(start);
         r < m_Rows.size() && m_Rows[r]->GetFrom() < extent.bottom; ++r) {
        // Each row hands over a new set, freed here after merging; a region spanning several rows
        // enters the result once.
        std::unique_ptr<std::set<CRegion*>> row(m_Rows[r]->GetOverlappingRegions(region));
        result->insert(row->begin(), row->end());
    }
    return result;
}

} // namespace Ostrel
