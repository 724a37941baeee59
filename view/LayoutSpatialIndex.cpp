/*
 * Finds the layout objects of one type that touch a rectangle or a point, using a separate uniform
 * grid for each type. Queries go through GetLevel, which first drops outdated grids, then follows
 * changed outlines, and builds a missing grid on demand. Layout callbacks do no more than set a
 * flag or forget the layout; the real work waits for the next query. An object's position is its
 * index in layout order, and results come back in that order. The generation number rises when
 * grids are dropped or entries change, so positions kept by a caller can be checked against it.
 */
#include "view/LayoutSpatialIndex.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace Ostrel {

namespace {

// Enough cells that a level of evenly spread objects lists about one object per cell, few enough
// that a page-sized object costs little.
constexpr int MAX_CELLS = 256 * 256;

// Whether the inclusive box holds the point. QRect::contains reaches past the box's edges when
// they lie at the ends of the int range.
bool BoxHolds(const QRect& box, QPoint point)
{
    return box.left() <= point.x() && point.x() <= box.right() && box.top() <= point.y()
           && point.y() <= box.bottom();
}

// The inclusive bounding box of the object's outline; empty without points.
QRect BoundingBox(const CRegion* object)
{
    const CRegionPointList* outline = object->GetCoords();
    if (!outline || outline->GetNoPoints() == 0)
        return {};
    // Built from two corners, a QRect includes both, so an outline of one point gives a box of 1
    // by 1 and doesn't count as empty.
    return QRect(QPoint(outline->GetBBX1(), outline->GetBBY1()),
                 QPoint(outline->GetBBX2(), outline->GetBBY2()));
}

} // namespace

CLayoutSpatialIndex::~CLayoutSpatialIndex()
{
    // Takes the index off the layout's listener list, which would otherwise keep a pointer to a
    // destroyed object.
    SetLayout(nullptr);
}

void CLayoutSpatialIndex::SetLayout(CDocumentLayout* layout)
{
    CDocumentLayout* previous = m_Layout.load();
    // Setting the same layout again keeps the grids and avoids registering twice.
    if (previous == layout)
        return;
    if (previous)
        previous->RemoveListener(this);
    m_Layout = layout;
    if (layout)
        layout->AddListener(this);
    // The grids still point to objects of the previous layout and have to go.
    Invalidate();
}

// Empties all levels; each is built again when it is next asked for. The generation rises even if
// no level was built.
void CLayoutSpatialIndex::Invalidate()
{
    for (Level& level : m_Levels)
        level = Level();
    m_Outdated = false;
    ++m_Generation;
    // Levels are built from the outlines as they are from now on.
    m_SeenStamp = CPointList::GetLastChangeStamp();
}

std::uint64_t CLayoutSpatialIndex::GetGeneration()
{
    // Pending changes are applied before the number is read. Otherwise a caller could compare
    // generations, find them equal and go on using positions that the next query makes invalid.
    if (m_Outdated.load())
        Invalidate();
    FollowOutlineChanges();
    return m_Generation;
}

// Just sets the flag, so removing 500 objects in a row leads to one rebuild at the next query, not
// 500.
void CLayoutSpatialIndex::MarkOutdated()
{
    m_Outdated = true;
}

void CLayoutSpatialIndex::DocumentRegionRemoved(CRegion*)
{
    MarkOutdated();
}

void CLayoutSpatialIndex::DocumentRegionAdded(CRegion*)
{
    MarkOutdated();
}

void CLayoutSpatialIndex::DocumentLayoutDeleted(CDocumentLayout* layout)
{
    // The layout drops its listeners itself; only forget it.
    CDocumentLayout* expected = layout;
    // Clears the pointer just when it still names the deleted layout; another one set in the
    // meantime stays.
    m_Layout.compare_exchange_strong(expected, nullptr);
    MarkOutdated();
}

// Returns the level ready for use, or null for a type without a grid or when no layout is set. The
// pointer is good for the current query: a later change may empty the level.
CLayoutSpatialIndex::Level* CLayoutSpatialIndex::GetLevel(int objectType)
{
    if (objectType < CRegion::TYPE_LAYOUT_REGION || objectType > CRegion::TYPE_GLYPH)
        return nullptr;
    // Has to come before FollowOutlineChanges, which reads through the stored object pointers;
    // after a removal these may point to objects that are gone.
    if (m_Outdated.load())
        Invalidate();
    if (!m_Layout.load())
        return nullptr;
    FollowOutlineChanges();
    Level& level = m_Levels[objectType - 1];
    if (!level.built)
        Build(level, objectType);
    return &level;
}

void CLayoutSpatialIndex::Build(Level& level, int objectType)
{
    level = Level();
    // Set even if the layout turns out to have no objects, so that an empty level isn't built anew
    // for each query.
    level.built = true;
    std::unique_ptr<CRegionIterator> iterator(
        CRegionIterator::GetRegionIterator(m_Layout.load(), objectType, -1, nullptr, true));
    // Objects without points are kept outside the grid, so that points given to them later
    // are noticed.
    while (CRegion* object = iterator->Next()) {
        const QRect box = BoundingBox(object);
        level.positions.emplace(object, static_cast<int>(level.entries.size()));
        level.entries.push_back({object, object->GetCoords(), box});
        if (box.isEmpty())
            continue;
        // Right less than left marks a grid without extent, so the first box sets all four edges
        // and later ones widen them.
        const bool first = level.right < level.left;
        level.left = first ? box.left() : std::min<std::int64_t>(level.left, box.left());
        level.top = first ? box.top() : std::min<std::int64_t>(level.top, box.top());
        level.right = first ? box.right() : std::max<std::int64_t>(level.right, box.right());
        level.bottom = first ? box.bottom() : std::max<std::int64_t>(level.bottom, box.bottom());
    }
    // No object has points. The level stays without cells, and CellRange rejects each rectangle
    // before it could divide by a cell size.
    if (level.right < level.left)
        return;
    // Computed in 64 bits, since outlines far apart could exceed the int range.
    const std::int64_t width = level.right - level.left + 1;
    const std::int64_t height = level.bottom - level.top + 1;
    // 600 objects on 2000 by 3000 give the square root of 600 * 2000 / 3000, that is 20 columns,
    // then 30 rows, with cells of 100 by 100.
    const double cells = std::min<double>(MAX_CELLS, level.entries.size());
    // About as many cells as objects, however narrow the grid.
    const double columns = std::ceil(std::sqrt(cells * double(width) / double(height)));
    level.columns = static_cast<int>(
        std::clamp<double>(columns, 1, double(std::min<std::int64_t>(width, std::int64_t(cells)))));
    level.rows = static_cast<int>(std::clamp<double>(
        std::ceil(cells / level.columns), 1, double(std::min<std::int64_t>(height, MAX_CELLS))));
    // Rounded up so that the last pixel still falls into the last cell. With a width of 2001 and
    // 20 columns the cell width is 101, and offset 2000 gives column 19; a width of 100 would give
    // column 20, past the end.
    level.cellWidth = (width + level.columns - 1) / level.columns;
    level.cellHeight = (height + level.rows - 1) / level.rows;
    level.cells.resize(static_cast<std::size_t>(level.columns) * level.rows);
    // A second pass, because the cell size depends on the extent of all boxes.
    for (int position = 0; position < static_cast<int>(level.entries.size()); ++position)
        AddToCells(level, position);
}

bool CLayoutSpatialIndex::IsInGrid(const Level& level, const QRect& box)
{
    return level.left <= box.left() && box.right() <= level.right && level.top <= box.top()
           && box.bottom() <= level.bottom;
}

// Clips the rectangle to the grid and returns inclusive cell indexes, or false if nothing is left.
// With the grid starting at 100 and cells 50 wide, a span from 120 to 260 covers columns 0 to 3.
// The clipping keeps the indexes within the cell array.
bool CLayoutSpatialIndex::CellRange(const Level& level, const QRect& rect, int& column1, int& row1,
                                    int& column2, int& row2)
{
    const std::int64_t left = std::max<std::int64_t>(rect.left(), level.left);
    const std::int64_t right = std::min<std::int64_t>(rect.right(), level.right);
    const std::int64_t top = std::max<std::int64_t>(rect.top(), level.top);
    const std::int64_t bottom = std::min<std::int64_t>(rect.bottom(), level.bottom);
    if (left > right || top > bottom)
        return false;
    column1 = static_cast<int>((left - level.left) / level.cellWidth);
    column2 = static_cast<int>((right - level.left) / level.cellWidth);
    row1 = static_cast<int>((top - level.top) / level.cellHeight);
    row2 = static_cast<int>((bottom - level.top) / level.cellHeight);
    return true;
}

// Visits the cells under the entry's stored box. An entry without points has an empty box, which
// CellRange rejects, so it is in no cell.
template <typename CellAction>
void CLayoutSpatialIndex::ForEachCell(Level& level, int position, CellAction action)
{
    int column1, row1, column2, row2;
    if (!CellRange(level, level.entries[position].box, column1, row1, column2, row2))
        return;
    for (int row = row1; row <= row2; ++row)
        for (int column = column1; column <= column2; ++column)
            action(level.cells[static_cast<std::size_t>(row) * level.columns + column]);
}

void CLayoutSpatialIndex::AddToCells(Level& level, int position)
{
    // Cells stay sorted by position, so queries return objects in layout order.
    ForEachCell(level, position, [position](std::vector<int>& cell) {
        cell.insert(std::lower_bound(cell.begin(), cell.end(), position), position);
    });
}

// Finds the cells by the stored box, so it must run before that box is replaced.
void CLayoutSpatialIndex::RemoveFromCells(Level& level, int position)
{
    ForEachCell(level, position, [position](std::vector<int>& cell) {
        const auto found = std::lower_bound(cell.begin(), cell.end(), position);
        if (found != cell.end() && *found == position)
            cell.erase(found);
    });
}

void CLayoutSpatialIndex::FindPositions(int objectType, const QRect& rect,
                                        std::vector<int>& positions, std::vector<CRegion*>* objects)
{
    // Cleared up front, so each early return leaves empty lists. If objects are wanted, their list
    // runs parallel to the positions.
    positions.clear();
    if (objects)
        objects->clear();
    Level* level = GetLevel(objectType);
    int column1, row1, column2, row2;
    if (!level || level->entries.empty() || rect.isEmpty()
        || !CellRange(*level, rect, column1, row1, column2, row2))
        return;
    // One bit per entry, so 130 entries need 3 words. The marks are all zero at this point,
    // because each query clears those it has set.
    level->found.resize((level->entries.size() + 63) / 64);
    int first = static_cast<int>(level->entries.size());
    // Without a hit, first stays at the entry count and last at -1. The loop that reads the marks
    // needs its test of first against last for this case: -1 / 64 is 0 in C++, so the word test
    // alone would let a small level in.
    int last = -1;
    // An entry listed in several cells is marked as often; the mark is set only once.
    for (int row = row1; row <= row2; ++row)
        for (int column = column1; column <= column2; ++column)
            for (int position :
                 level->cells[static_cast<std::size_t>(row) * level->columns + column]) {
                const QRect& box = level->entries[static_cast<std::size_t>(position)].box;
                // A shared cell doesn't mean an overlap, so the box itself is compared. Edges are
                // inclusive: boxes that share a single pixel column or row count as touching.
                if (box.left() > rect.right() || box.right() < rect.left()
                    || box.top() > rect.bottom() || box.bottom() < rect.top())
                    continue;
                // Position 130 sets bit 2 of word 2.
                level->found[static_cast<std::size_t>(position) / 64] |= std::uint64_t(1)
                                                                         << (position % 64);
                first = std::min(first, position);
                last = std::max(last, position);
            }
    // Read back in position order, clearing the marks for the next query: a walk over the
    // marked range's words, cheaper than sorting what the cells gave.
    for (int word = first / 64; word <= last / 64 && first <= last; ++word) {
        std::uint64_t bits = level->found[static_cast<std::size_t>(word)];
        level->found[static_cast<std::size_t>(word)] = 0;
        while (bits) {
            const int position = word * 64 + std::countr_zero(bits);
            positions.push_back(position);
            if (objects)
                objects->push_back(level->entries[static_cast<std::size_t>(position)].object);
            // Removes the lowest set bit, the one just handled: binary 1100 becomes 1000.
            bits &= bits - 1;
        }
    }
}

std::vector<CRegion*> CLayoutSpatialIndex::FindObjects(int objectType, const QRect& rect)
{
    std::vector<int> positions;
    std::vector<CRegion*> found;
    FindPositions(objectType, rect, positions, &found);
    return found;
}

int CLayoutSpatialIndex::GetObjectCount(int objectType)
{
    Level* level = GetLevel(objectType);
    return level ? static_cast<int>(level->entries.size()) : 0;
}

// A position is meaningful just for the generation it was obtained in; one out of range gives
// null.
CRegion* CLayoutSpatialIndex::GetObjectAt(int objectType, int position)
{
    Level* level = GetLevel(objectType);
    return level && position >= 0 && position < static_cast<int>(level->entries.size())
               ? level->entries[position].object
               : nullptr;
}

std::vector<CRegion*> CLayoutSpatialIndex::FindObjects(int objectType, QPoint point)
{
    std::vector<CRegion*> found;
    Level* level = GetLevel(objectType);
    int column, row, column2, row2;
    if (!level || level->entries.empty()
        || !CellRange(*level, QRect(point, point), column, row, column2, row2))
        return found;
    // One cell, whose list is in layout order already.
    for (int position : level->cells[static_cast<std::size_t>(row) * level->columns + column])
        if (BoxHolds(level->entries[position].box, point))
            found.push_back(level->entries[position].object);
    return found;
}

// Updates a single object at once, without waiting for the next query. The generation rises even
// if the level isn't built, as the caller reports a change either way.
void CLayoutSpatialIndex::UpdateObject(CRegion* object)
{
    if (!object)
        return;
    const int objectType = object->GetTypeId();
    if (objectType < CRegion::TYPE_LAYOUT_REGION || objectType > CRegion::TYPE_GLYPH)
        return;
    Level& level = m_Levels[objectType - 1];
    ++m_Generation;
    if (!level.built)
        return;
    const auto found = level.positions.find(object);
    // Unknown to the index: rebuilt when next asked.
    if (found == level.positions.end()) {
        level = Level();
        return;
    }
    Replace(level, found->second);
}

// Moves one entry to the cells of its present outline while its position, and with it the layout
// order, stays the same. Returns false if the whole level was dropped instead.
bool CLayoutSpatialIndex::Replace(Level& level, int position)
{
    Entry& entry = level.entries[position];
    entry.outline = entry.object->GetCoords();
    const QRect box = BoundingBox(entry.object);
    // Grown beyond the grid: rebuilt when next asked.
    if (!box.isEmpty() && !IsInGrid(level, box)) {
        // This destroys the entry that the reference above points to, so nothing may use it
        // afterwards.
        level = Level();
        return false;
    }
    // The order matters: the old box is needed to find the cells to leave, the new one to find
    // those to enter.
    RemoveFromCells(level, position);
    entry.box = box;
    AddToCells(level, position);
    return true;
}

// Compares a stamp shared by all point lists, so an unchanged stamp ends the check without looking
// at any object. Otherwise the built levels are scanned for entries whose outline changed.
void CLayoutSpatialIndex::FollowOutlineChanges()
{
    const std::uint64_t last = CPointList::GetLastChangeStamp();
    if (last == m_SeenStamp)
        return;
    const std::uint64_t seen = m_SeenStamp;
    m_SeenStamp = last;
    for (Level& level : m_Levels) {
        // Tested at each step because Replace may drop the level during the scan, which then ends
        // for that level.
        for (int position = 0; level.built && position < static_cast<int>(level.entries.size());
             ++position) {
            const Entry& entry = level.entries[position];
            const CRegionPointList* outline = entry.object->GetCoords();
            // With 40 as the last seen stamp, an outline stamped 38 is skipped and one stamped 41
            // is moved. A different point list counts as changed whatever its stamp.
            if (outline == entry.outline && (!outline || outline->GetChangeStamp() <= seen))
                continue;
            ++m_Generation;
            Replace(level, position);
        }
    }
}

} // namespace Ostrel
