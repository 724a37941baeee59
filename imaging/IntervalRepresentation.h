#pragma once
// CIntervalRepresentation: the pixels enclosed by an isothetic outline as horizontal bands
// (CInterval), top to bottom, each band a sorted list of x values read in pairs: x0 to x1,
// x2 to x3, ... (inclusive). It gives an outline's area in pixels and lets callers fill, test or
// overlap outlines band by band instead of testing every pixel against the polygon.
//
// Outline points are pixels of the area (inclusive outline), so the rectangle (0, 0), (9, 0),
// (9, 9), (0, 9) encloses 100 pixels. The bands are worked out for an outline running clockwise
// on the screen (y down); a counter-clockwise outline is walked backwards, so it gives the same
// bands as the clockwise one.

#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace Ostrel {

class CIntervalRepresentation;
class CRegion;
class CRegionPoint;
class CRegionPointList;

// One band of rows with the same intervals.
class CInterval
{
public:
    explicit CInterval(CIntervalRepresentation* owner, int topY, int bottomY)
        : m_TopY(topY), m_BottomY(bottomY), m_Owner(owner)
    {
    }

    // Sorted ascending; consecutive pairs are the intervals, an unpaired last value is ignored.
    const std::vector<int>& GetXValues() const { return m_XValues; }
    int GetTopY() const { return m_TopY; }
    int GetBottomY() const { return m_BottomY; }
    CIntervalRepresentation* GetOwner() const { return m_Owner; }

private:
    friend class CIntervalRepresentation;

    std::vector<int> m_XValues;
    int m_TopY;
    int m_BottomY;
    CIntervalRepresentation* m_Owner;
};

class CIntervalRepresentation
{
public:
    // Vertex classes by the direction in which the outline arrives and leaves (moving north is
    // towards smaller y).
    static constexpr int CT_1 = 1;   // south, then east
    static constexpr int CT_2 = 2;   // east, then north
    static constexpr int CT_3 = 3;   // east, then south
    static constexpr int CT_4 = 4;   // north, then east
    static constexpr int CT_5 = 5;   // west, then south
    static constexpr int CT_6 = 6;   // north, then west
    static constexpr int CT_7 = 7;   // south, then west
    static constexpr int CT_8 = 8;   // west, then north
    static constexpr int CT_9 = 9;   // east, turning back west
    static constexpr int CT_10 = 10; // west, turning back east
    static constexpr int CT_11 = 11; // north, turning back south
    static constexpr int CT_12 = 12; // south, turning back north

    // No rows, no region, area 0.
    CIntervalRepresentation();
    // Builds the bands of the outline, which is changed in place: with makeIsothetic made
    // isothetic with its loops removed, then simplified in every case. An outline that is null or
    // keeps fewer than two points gives no rows. Without makeIsothetic the outline must already
    // be isothetic. Neither the outline nor the region is owned; the outline is not kept.
    // std::bad_alloc when memory runs out, also where only the loops could not be removed:
    // bands with the loops would give other areas.
    explicit CIntervalRepresentation(CRegionPointList* outline, bool makeIsothetic = false,
                                     CRegion* region = nullptr);
    ~CIntervalRepresentation();
    CIntervalRepresentation(const CIntervalRepresentation&) = delete;
    CIntervalRepresentation& operator=(const CIntervalRepresentation&) = delete;

    void SetRegion(CRegion* region) { m_Region = region; }
    CRegion* GetRegion() const { return m_Region; }

    int GetIntervalCount() const { return int(m_Rows.size()); }
    // 0 <= index < GetIntervalCount().
    CInterval* GetInterval(int index) const { return m_Rows[std::size_t(index)].get(); }

    // Pixels enclosed, computed on the first call; INT_MAX when the count does not fit an int.
    int GetArea();

private:
    // Where a vertex begins or ends no vertical span. Row bounds one beyond a vertex may lie
    // beyond an int (an outline may reach the last int): they are 64 bits wide.
    static constexpr std::int64_t NO_SPAN = INT64_MIN;

    bool CreateFromPolygon(CRegionPointList* outline, bool makeIsothetic);
    void FindRows(CRegionPointList* outline);
    void FindIntervalParts(CRegionPointList* outline);
    // The vertex with the smallest y whose edge to the next vertex runs east; the first in list
    // order on a tie; null when there is no such edge.
    CRegionPoint* FindTopmostHorizontalLine(CRegionPointList* outline) const;
    // The class of `point` when the vertex before it has class previousType.
    static int GetCornerType(const CRegionPoint* point, const CRegionPoint* next, int previousType);
    static void AddIntervalY(std::set<std::int64_t>& boundaries, int y, int type);
    // The first and last row of the vertical span a vertex begins or ends; NO_SPAN when none.
    static std::int64_t GetIntervalY1(const CRegionPoint* point, int type);
    static std::int64_t GetIntervalY2(const CRegionPoint* point, int type);
    // Neighbours in walk order, wrapping around the list; reverse steps the other way.
    CRegionPoint* GetNextPoint(const CRegionPoint* point, bool reverse = false) const;
    CRegionPoint* GetPrevPoint(const CRegionPoint* point, bool reverse = false) const;
    // The row with top y <= y <= bottom y, or -1.
    int FindRow(std::int64_t y) const;

    std::vector<std::unique_ptr<CInterval>> m_Rows;
    CRegion* m_Region = nullptr;
    // While building: vertex classes in walk order, starting with the start point.
    std::vector<int> m_CornerTypes;
    CRegionPoint* m_StartPoint = nullptr;
    // False for a counter-clockwise outline, which is then walked from its tail to its head.
    bool m_WalkForward = true;
    int m_Area = -1;
};

} // namespace Ostrel
