#pragma once
// CRegionOverlap: where two or more outlines, given as interval representations, cover the same
// pixels. The plane is cut into horizontal bands (CYIntervalOverlap) at every row boundary of
// every input and each band into cells (CXIntervalOverlap) at every interval boundary within
// it; each cell records the owning regions of the rows that cover it. From that follow the
// overlap area in pixels, the overlap rectangles, and per region the rectangles only it covers
// or that it shares.
//
// The work grows with the number of rows times the interval boundaries per band, not with the
// number of pixels. The inputs are only read and stay the caller's; the computation is done by
// the constructor. Rectangles hold inclusive pixel coordinates (right = last column, bottom =
// last row). Not copied: the bands and cells are owned.

#include <QRect>

#include <cstdint>
#include <memory>
#include <vector>

namespace Ostrel {

class CInterval;
class CIntervalRepresentation;
class CRegion;
class CRegionOverlap;

// One cell of a band: the columns firstX ... lastX (inclusive) and the owning regions of the
// rows that cover it, one entry per covering row (null entries allowed).
class CXIntervalOverlap
{
public:
    CXIntervalOverlap(int firstX, int lastX) : m_FirstX(firstX), m_LastX(lastX) {}
    int GetFirstX() const { return m_FirstX; }
    int GetLastX() const { return m_LastX; }
    const std::vector<CRegion*>& GetOwners() const { return m_Owners; }
    void AddOwner(CRegion* region) { m_Owners.push_back(region); }

private:
    int m_FirstX;
    int m_LastX;
    std::vector<CRegion*> m_Owners;
};

// One band: the rows firstY ... lastY (inclusive), the input rows that cover it and its cells in
// ascending x.
class CYIntervalOverlap
{
public:
    CYIntervalOverlap(int firstY, int lastY, CRegionOverlap* owner);
    CYIntervalOverlap(const CYIntervalOverlap&) = delete;
    CYIntervalOverlap& operator=(const CYIntervalOverlap&) = delete;
    int GetFirstY() const { return m_FirstY; }
    int GetLastY() const { return m_LastY; }
    // The row is not taken over.
    void AddRow(const CInterval* row) { m_Rows.push_back(row); }
    // Cuts the band into cells and records their owners; overlapping cells go to the owner's
    // area, flag and rectangles.
    void FindColumns();
    // The index of the cell with first x <= x <= last x; -2 when x lies before the first cell,
    // -1 after the last one, and -1 at once when search is false.
    int FindColumn(int x, bool search) const;
    int GetCellCount() const { return static_cast<int>(m_Cells.size()); }
    const CXIntervalOverlap* GetCell(int index) const
    {
        return m_Cells[static_cast<std::size_t>(index)].get();
    }
    // Append the rectangles of GetUniqueRects and GetRecalledRects of the owner for this band.
    // lastBand has no effect.
    void GetUniqueRects(CRegion* region, std::vector<QRect>& rects, bool lastBand) const;
    void GetRecalledRects(CRegion* region, std::vector<QRect>& rects, bool lastBand,
                          bool sameType) const;

private:
    QRect CellRect(const CXIntervalOverlap& cell) const;

    int m_FirstY;
    int m_LastY;
    std::vector<const CInterval*> m_Rows;
    std::vector<std::unique_ptr<CXIntervalOverlap>> m_Cells;
    CRegionOverlap* m_Owner;
};

class CRegionOverlap
{
public:
    CRegionOverlap(CIntervalRepresentation* a, CIntervalRepresentation* b);
    explicit CRegionOverlap(const std::vector<CIntervalRepresentation*>& inputs);
    CRegionOverlap(const CRegionOverlap&) = delete;
    CRegionOverlap& operator=(const CRegionOverlap&) = delete;
    ~CRegionOverlap();

    bool IsOverlapping() const { return m_Overlapping; }
    void SetOverlapping(bool overlapping) { m_Overlapping = overlapping; }
    std::int64_t GetOverlapArea() const { return m_OverlapArea; }
    void AddOverlapArea(std::int64_t area) { m_OverlapArea += area; }
    // One rectangle per cell that two or more inputs cover, in the order found.
    const std::vector<QRect>& GetOverlapRects() const { return m_OverlapRects; }
    void AddOverlapRect(const QRect& rect) { m_OverlapRects.push_back(rect); }

    // The cells, band by band, that only region covers.
    std::vector<QRect> GetUniqueRects(CRegion* region) const;
    // The cells, band by band, that region shares with another input; with sameType only those
    // where another owner is of the same kind (a layout region's type; 0 for other objects).
    std::vector<QRect> GetRecalledRects(CRegion* region, bool sameType) const;

    int GetBandCount() const { return static_cast<int>(m_Bands.size()); }
    const CYIntervalOverlap* GetBand(int index) const
    {
        return m_Bands[static_cast<std::size_t>(index)].get();
    }
    // The index of the band with first y <= y <= last y; -2 when y lies before the first band,
    // -1 after the last one, and -1 at once when search is false.
    int FindRow(int y, bool search) const;

private:
    void CalculateOverlap(const std::vector<CIntervalRepresentation*>& inputs);
    void FindRows(const std::vector<CIntervalRepresentation*>& inputs);

    std::vector<std::unique_ptr<CYIntervalOverlap>> m_Bands;
    bool m_Overlapping = false;
    std::int64_t m_OverlapArea = 0;
    std::vector<QRect> m_OverlapRects;
};

} // namespace Ostrel
