#pragma once
// CLayoutSpatialIndex: finds the objects of one level of a document layout (layout regions,
// text lines, words or glyphs) whose bounding boxes meet a rectangle or hold a point, without
// walking the whole level. Each level is a uniform grid of cells over the page; an object is
// listed in every cell its bounding box touches. Results come in layout order (the order of
// CRegionIterator), so that painting and hit tests see objects as a walk would.
//
// A level is built on its first query and kept until the layout changes. The index hears
// additions and removals from the layout and then rebuilds on the next query. Edited outlines it
// finds itself: when any point list of the program changed since its last query (the lists'
// change stamps), it looks for its objects whose outline changed or was replaced and lists them
// anew. Objects reordered or moved between containers are told through Invalidate.
//
// GUI thread only, on a layout no other thread writes while it is queried; the listener calls
// merely mark the index outdated and may come from any thread. The layout is borrowed.

#include "layout/DocumentChangeListener.h"

#include <QPoint>
#include <QRect>

#include <array>
#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CRegion;
class CRegionPointList;

class CLayoutSpatialIndex : public CDocumentChangeListener
{
public:
    CLayoutSpatialIndex() = default;
    ~CLayoutSpatialIndex() override;
    CLayoutSpatialIndex(const CLayoutSpatialIndex&) = delete;
    CLayoutSpatialIndex& operator=(const CLayoutSpatialIndex&) = delete;

    // Indexes layout from now on (null: nothing); the same layout again keeps what is built.
    void SetLayout(CDocumentLayout* layout);
    CDocumentLayout* GetLayout() const { return m_Layout.load(); }

    // The objects of objectType (CRegion::TYPE_LAYOUT_REGION to TYPE_GLYPH) whose inclusive
    // bounding boxes meet the inclusive page rectangle, or hold the page point, in layout order.
    // Objects without outline points are never found; another type finds nothing.
    std::vector<CRegion*> FindObjects(int objectType, const QRect& rect);
    std::vector<CRegion*> FindObjects(int objectType, QPoint point);
    // The same by the objects' positions in the level (0 to GetObjectCount - 1, in layout order,
    // objects without points included), which stay valid until the generation changes; positions
    // is cleared first. With objects, the objects at those positions replace its contents too.
    void FindPositions(int objectType, const QRect& rect, std::vector<int>& positions,
                       std::vector<CRegion*>* objects = nullptr);
    int GetObjectCount(int objectType);
    // Null for a position out of range.
    CRegion* GetObjectAt(int objectType, int position);

    // The object's outline changed: it is listed under its new bounding box at once. An object
    // the index does not hold outdates the level, which is rebuilt on its next query.
    void UpdateObject(CRegion* object);
    // Anything may have changed: every level is rebuilt on its next query.
    void Invalidate();
    // Changes with every change the index hears of or is told (a new layout included), so that
    // whatever is kept per object can tell when it is outdated.
    std::uint64_t GetGeneration();

    // CDocumentChangeListener
    void DocumentRegionRemoved(CRegion* object) override;
    void DocumentLayoutDeleted(CDocumentLayout* layout) override;
    void DocumentRegionAdded(CRegion* object) override;

private:
    struct Entry
    {
        CRegion* object;
        // The outline the box was taken from.
        const CRegionPointList* outline;
        QRect box;
    };
    struct Level
    {
        bool built = false;
        std::vector<Entry> entries;
        std::unordered_map<const CRegion*, int> positions;
        // The grid's extent, the union of the listed boxes (inclusive; empty while right is
        // below left), and the size of its cells: in 64 bits, as a union of int boxes may span
        // more than an int counts.
        std::int64_t left = 0;
        std::int64_t top = 0;
        std::int64_t right = -1;
        std::int64_t bottom = -1;
        std::int64_t cellWidth = 1;
        std::int64_t cellHeight = 1;
        int columns = 0;
        int rows = 0;
        // Entry positions by cell, row by row; each cell's list ascending.
        std::vector<std::vector<int>> cells;
        // One bit per entry, set while a query collects its finds; all clear between queries.
        std::vector<std::uint64_t> found;
    };

    // The built level of objectType; null for another type or no layout.
    Level* GetLevel(int objectType);
    void Build(Level& level, int objectType);
    // Whether the box lies within the grid.
    static bool IsInGrid(const Level& level, const QRect& box);
    // The inclusive cell range a page rectangle covers, clipped to the grid; false when none.
    static bool CellRange(const Level& level, const QRect& rect, int& column1, int& row1,
                          int& column2, int& row2);
    // Calls action with each cell the entry's box covers.
    template <typename CellAction>
    static void ForEachCell(Level& level, int position, CellAction action);
    static void AddToCells(Level& level, int position);
    // Lists the entry under its outline's box now; false when that outgrew the grid and the
    // level was dropped.
    static bool Replace(Level& level, int position);
    // Re-places the entries whose outlines changed since the last look.
    void FollowOutlineChanges();
    static void RemoveFromCells(Level& level, int position);
    void MarkOutdated();

    std::atomic<CDocumentLayout*> m_Layout{nullptr};
    // Set by the listener calls; the next query of any level rebuilds all of them.
    std::atomic<bool> m_Outdated{false};
    // Levels 1 to 4 at index type - 1.
    std::array<Level, 4> m_Levels;
    std::uint64_t m_Generation = 1;
    // The last change stamp of the point lists that the levels reflect.
    std::uint64_t m_SeenStamp = 0;
};

} // namespace Ostrel
