#pragma once
// CBoundingBoxMap: a grid index of the bounding boxes of regions, for finding the regions whose
// boxes share a cell with a given box. The rows (CYInterval) are the intervals between the
// distinct tops and bottoms of all boxes; the columns of a row (CXInterval) are the intervals
// between the distinct lefts and rights of the boxes in that row. Intervals are half open,
// [from, to), except that the last row of the map and the last column of a row also hold their
// end value.
//
// The map owns its rows and a row its columns; regions are borrowed and must outlive the map.
// A region without outline points is left out.

#include <memory>
#include <set>
#include <vector>

namespace Ostrel {

class CRegion;
class CRegionIterator;

class CXInterval
{
public:
    CXInterval(int from, int to) : m_From(from), m_To(to) {}

    int GetFrom() const { return m_From; }
    int GetTo() const { return m_To; }
    const std::vector<CRegion*>& GetRegions() const { return m_Regions; }
    void AddRegion(CRegion* region) { m_Regions.push_back(region); }

private:
    int m_From;
    int m_To;
    std::vector<CRegion*> m_Regions;
};

class CYInterval
{
public:
    CYInterval(int from, int to) : m_From(from), m_To(to) {}
    CYInterval(const CYInterval& other);
    CYInterval& operator=(const CYInterval& other);

    int GetFrom() const { return m_From; }
    int GetTo() const { return m_To; }
    const std::vector<CRegion*>& GetRegions() const { return m_Regions; }
    void AddRegion(CRegion* region) { m_Regions.push_back(region); }
    int GetColumnCount() const { return int(m_Columns.size()); }
    const CXInterval* GetColumn(int index) const { return m_Columns[std::size_t(index)].get(); }

    // Builds the columns from the row's regions (replacing any earlier ones).
    void FindColumns();
    // The index of the column holding x; -1 beyond the last column's end (or without columns),
    // -2 before the first column's start.
    int FindColumn(int x) const;
    // A new set (caller owns) of the regions in the columns the region's box reaches.
    std::set<CRegion*>* GetOverlappingRegions(CRegion* region) const;

private:
    int m_From;
    int m_To;
    std::vector<CRegion*> m_Regions;
    std::vector<std::unique_ptr<CXInterval>> m_Columns;
};

class CBoundingBoxMap
{
public:
    // Builds the rows from the regions from the iterator's position on, then the columns of
    // every row. The iterator is borrowed and walked to its end twice.
    explicit CBoundingBoxMap(CRegionIterator* iterator);
    CBoundingBoxMap(const CBoundingBoxMap& other);
    CBoundingBoxMap& operator=(const CBoundingBoxMap& other);
    ~CBoundingBoxMap();

    int GetRowCount() const { return int(m_Rows.size()); }
    const CYInterval* GetRow(int index) const { return m_Rows[std::size_t(index)].get(); }

    // The index of the row holding y; -1 beyond the last row's end, -2 before the first row's
    // start (and -1 for a map without rows).
    int FindRow(int y) const;
    // A new set (caller owns) of every region that shares a cell with the region's box, the
    // region itself included when it is in the map.
    std::set<CRegion*>* GetOverlappingRegions(CRegion* region) const;

protected:
    // An empty map.
    CBoundingBoxMap() = default;

private:
    void FindRows(CRegionIterator* iterator);

    std::vector<std::unique_ptr<CYInterval>> m_Rows;
};

} // namespace Ostrel
