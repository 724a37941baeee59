/*
 * Lays the rows of several interval representations over one another and finds where they overlap.
 * The constructor does the whole computation: FindRows cuts the y axis into bands and hands each
 * band the rows that cover it, then FindColumns cuts each band into cells and records which
 * regions cover them. A band reports overlapping cells back to its CRegionOverlap, which gathers
 * the flag, the rectangles and the area. The rectangle queries afterwards only read the owners
 * stored in the cells.
 */
#include "validation/RegionOverlap.h"

#include "imaging/IntervalRepresentation.h"
#include "layout/LayoutRegion.h"

#include <algorithm>
#include <set>

namespace Ostrel {

namespace {

// The kind GetRecalledRects compares: a layout region's type, 0 for every other object.
int KindOf(const CRegion* region)
{
    // The type id has to be tested before the cast. Objects that are not layout regions all give
    // 0, so they count as the same kind as one another.
    if (region == nullptr || region->GetTypeId() != CRegion::TYPE_LAYOUT_REGION)
        return 0;
    return static_cast<const CLayoutRegion*>(region)->GetType();
}

CRegion* OwnerOf(const CInterval* row)
{
    return row->GetOwner() != nullptr ? row->GetOwner()->GetRegion() : nullptr;
}

// Binary search over items ordered by [first, last]: the index holding value, -2 before the
// first item, -1 after the last one.
template <class Items, class First, class Last>
int FindItem(const Items& items, int value, First first, Last last)
{
    // The empty test comes first because back() and front() need an item. Past both range tests,
    // the loop finds the first item whose last value is not below value: with [0, 4], [5, 9], [10,
    // 12] and 7 it returns 1.
    if (items.empty() || value > last(*items.back()))
        return -1;
    if (value < first(*items.front()))
        return -2;
    std::size_t low = 0;
    std::size_t high = items.size() - 1;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (last(*items[middle]) < value)
            low = middle + 1;
        else
            high = middle;
    }
    return static_cast<int>(low);
}

} // namespace

CYIntervalOverlap::CYIntervalOverlap(int firstY, int lastY, CRegionOverlap* owner)
    : m_FirstY(firstY), m_LastY(lastY), m_Owner(owner)
{
}

void CYIntervalOverlap::FindColumns()
{
    // One past an interval that ends at the last int is beyond an int: the boundaries are
    // wider, and each cell, lying before its next boundary, fits an int again.
    std::set<std::int64_t> boundaries;
    for (const CInterval* row : m_Rows) {
        const std::vector<int>& x = row->GetXValues();
        for (std::size_t i = 0; i + 1 < x.size(); i += 2) {
            boundaries.insert(x[i]);
            boundaries.insert(std::int64_t(x[i + 1]) + 1);
        }
    }
    // The intervals [2, 5] and [4, 9] give the boundaries 2, 4, 6, 10 and so the cells [2, 3], [4,
    // 5], [6, 9]. The last boundary merely closes the cell before it, and a gap between intervals
    // becomes a cell that no row covers.
    for (auto next = boundaries.begin(); next != boundaries.end();) {
        const std::int64_t first = *next++;
        if (next != boundaries.end())
            m_Cells.push_back(std::make_unique<CXIntervalOverlap>(int(first), int(*next - 1)));
    }
    // Both ends are inclusive: a band from 10 to 12 is 3 high, and an overlapping cell [4, 5] in
    // it adds 2 * 3 = 6 to the area. The 64-bit type keeps large products from overflowing an int.
    const std::int64_t height = std::int64_t(m_LastY) - m_FirstY + 1;
    for (const CInterval* row : m_Rows) {
        CRegion* owner = OwnerOf(row);
        const std::vector<int>& x = row->GetXValues();
        for (std::size_t i = 0; i + 1 < x.size(); i += 2) {
            // Interval starts are boundaries, so the cell found begins exactly at x[i], and the
            // walk covers whole cells up to x[i + 1].
            int cell = FindColumn(x[i], true);
            for (; cell >= 0 && cell < GetCellCount(); ++cell) {
                CXIntervalOverlap& current = *m_Cells[static_cast<std::size_t>(cell)];
                if (current.GetLastX() > x[i + 1])
                    break;
                // A second covering row makes the cell an overlap; later ones add nothing.
                if (current.GetOwners().size() == 1) {
                    m_Owner->SetOverlapping(true);
                    m_Owner->AddOverlapRect(CellRect(current));
                    m_Owner->AddOverlapArea(
                        (std::int64_t(current.GetLastX()) - current.GetFirstX() + 1) * height);
                }
                // Added after the test above, where one owner means that an earlier row already
                // covers the cell; adding first would report cells covered just once.
                current.AddOwner(owner);
            }
        }
    }
}

int CYIntervalOverlap::FindColumn(int x, bool search) const
{
    if (!search)
        return -1;
    return FindItem(
        m_Cells, x, [](const CXIntervalOverlap& cell) { return cell.GetFirstX(); },
        [](const CXIntervalOverlap& cell) { return cell.GetLastX(); });
}

QRect CYIntervalOverlap::CellRect(const CXIntervalOverlap& cell) const
{
    return QRect(QPoint(cell.GetFirstX(), m_FirstY), QPoint(cell.GetLastX(), m_LastY));
}

void CYIntervalOverlap::GetUniqueRects(CRegion* region, std::vector<QRect>& rects,
                                       bool /*lastBand*/) const
{
    // Neighbouring cells are not merged, so one stretch of a region can come back as several
    // rectangles.
    for (const auto& cell : m_Cells) {
        if (cell->GetOwners().size() == 1 && cell->GetOwners().front() == region)
            rects.push_back(CellRect(*cell));
    }
}

void CYIntervalOverlap::GetRecalledRects(CRegion* region, std::vector<QRect>& rects,
                                         bool /*lastBand*/, bool sameType) const
{
    for (const auto& cell : m_Cells) {
        const std::vector<CRegion*>& owners = cell->GetOwners();
        if (owners.size() < 2 || std::find(owners.begin(), owners.end(), region) == owners.end())
            continue;
        bool recalled = !sameType;
        if (sameType) {
            // Another covering row of the same kind; the region's own entry does not count.
            bool ownSkipped = false;
            for (CRegion* other : owners) {
                if (other == region && !ownSkipped) {
                    ownSkipped = true;
                    continue;
                }
                // With sameType, a cell shared by regions of types 1 and 2 is not recalled for the
                // first, but a third owner of type 1 makes it so. A second entry of region itself
                // matches too.
                if (KindOf(other) == KindOf(region)) {
                    recalled = true;
                    break;
                }
            }
        }
        if (recalled)
            rects.push_back(CellRect(*cell));
    }
}

CRegionOverlap::CRegionOverlap(CIntervalRepresentation* a, CIntervalRepresentation* b)
{
    // Either pointer may be null; FindRows skips it.
    CalculateOverlap({a, b});
}

CRegionOverlap::CRegionOverlap(const std::vector<CIntervalRepresentation*>& inputs)
{
    CalculateOverlap(inputs);
}

CRegionOverlap::~CRegionOverlap() = default;

void CRegionOverlap::CalculateOverlap(const std::vector<CIntervalRepresentation*>& inputs)
{
    m_Overlapping = false;
    m_OverlapArea = 0;
    // The bands need their complete set of rows before FindColumns runs, since the cell boundaries
    // come from those rows.
    FindRows(inputs);
    for (const auto& band : m_Bands)
        band->FindColumns();
}

void CRegionOverlap::FindRows(const std::vector<CIntervalRepresentation*>& inputs)
{
    // As the boundaries of the cells: a row may end at the last int.
    std::set<std::int64_t> boundaries;
    for (const CIntervalRepresentation* input : inputs) {
        if (input == nullptr)
            continue;
        for (int i = 0; i < input->GetIntervalCount(); ++i) {
            boundaries.insert(input->GetInterval(i)->GetTopY());
            boundaries.insert(std::int64_t(input->GetInterval(i)->GetBottomY()) + 1);
        }
    }
    // Rows from 0 to 4 and from 3 to 9 give the bands 0 to 2, 3 to 4 and 5 to 9; the middle one
    // receives both rows. Without rows there are no bands, and the queries return empty lists.
    for (auto next = boundaries.begin(); next != boundaries.end();) {
        const std::int64_t first = *next++;
        if (next != boundaries.end())
            m_Bands.push_back(
                std::make_unique<CYIntervalOverlap>(int(first), int(*next - 1), this));
    }
    // A second pass is needed because a later input can still split a band that an earlier row
    // covers.
    for (const CIntervalRepresentation* input : inputs) {
        if (input == nullptr)
            continue;
        for (int i = 0; i < input->GetIntervalCount(); ++i) {
            const CInterval* row = input->GetInterval(i);
            // The row's top is a boundary, so the walk starts at the band that begins there and
            // stops at the first band reaching below the row's bottom. A negative index from
            // FindRow skips the loop.
            for (int band = FindRow(row->GetTopY(), true);
                 band >= 0 && band < GetBandCount()
                 && m_Bands[static_cast<std::size_t>(band)]->GetLastY() <= row->GetBottomY();
                 ++band)
                m_Bands[static_cast<std::size_t>(band)]->AddRow(row);
        }
    }
}

int CRegionOverlap::FindRow(int y, bool search) const
{
    if (!search)
        return -1;
    return FindItem(
        m_Bands, y, [](const CYIntervalOverlap& band) { return band.GetFirstY(); },
        [](const CYIntervalOverlap& band) { return band.GetLastY(); });
}

std::vector<QRect> CRegionOverlap::GetUniqueRects(CRegion* region) const
{
    std::vector<QRect> rects;
    for (std::size_t i = 0; i < m_Bands.size(); ++i)
        m_Bands[i]->GetUniqueRects(region, rects, i + 1 == m_Bands.size());
    return rects;
}

// Without sameType this complements GetUniqueRects: a cell that has region among its owners
// appears in exactly one of the two lists. Both go through the bands from top to bottom and the
// cells from left to right.
std::vector<QRect> CRegionOverlap::GetRecalledRects(CRegion* region, bool sameType) const
{
    std::vector<QRect> rects;
    for (std::size_t i = 0; i < m_Bands.size(); ++i)
        m_Bands[i]->GetRecalledRects(region, rects, i + 1 == m_Bands.size(), sameType);
    return rects;
}

} // namespace Ostrel
