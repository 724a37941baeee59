#pragma once
// CCreateRegionFromPixelMap: traces the set pixels of a region map into an outline. It follows
// the outer border of the four-connected shape of the first set pixel (rows from the top, each
// from the left), clockwise on the screen through the centres of the border pixels, adds thin
// out-and-back excursions to set pixels the walk saw but did not visit, and simplifies the
// result. The points are page coordinates: map position plus the map's offset (negative
// offsets included), plus the shift given to the constructor.

#include <cstddef>
#include <utility>
#include <vector>

namespace Ostrel {

class CPointList;
class CRegionMap;
class CRegionPoint;

class CCreateRegionFromPixelMap
{
public:
    // Neither the map nor the result list is owned.
    CCreateRegionFromPixelMap(CRegionMap* map, CPointList* result, int shiftX, int shiftY);
    ~CCreateRegionFromPixelMap();
    CCreateRegionFromPixelMap(const CCreateRegionFromPixelMap&) = delete;
    CCreateRegionFromPixelMap& operator=(const CCreateRegionFromPixelMap&) = delete;

    // Empties the result list and fills it with the traced outline: empty for a map without set
    // pixels, one point for a lone pixel.
    void Run();

private:
    // The four neighbours of a pixel in clockwise order on the screen (y grows downwards).
    enum DirEnum { DIR_UP = 0, DIR_RIGHT = 1, DIR_DOWN = 2, DIR_LEFT = 3 };

    // Where the border walk stands: the pixel, the direction it came in and the pixel before.
    struct WalkPosition
    {
        int x;
        int y;
        DirEnum direction;
        bool hasPrevious;
        int previousX;
        int previousY;
    };

    static void GetCheckCoords(int x, int y, int& checkX, int& checkY, DirEnum direction);
    // Inside the map and set.
    bool IsSet(int x, int y) const;
    // The first set pixel, rows from the top, each from the left; false when there is none.
    bool FindStartPixel(int& startX, int& startY) const;
    // The border walk from the start pixel: one outline point per pixel visited, the set pixels
    // seen but not visited recorded as missed, until the walk is back at its start going the
    // first way again (or the outline has more points than the map has pixels).
    void TraceBorder(int startX, int startY);
    // Sets next to the first set neighbour of the walk's pixel, clockwise from the one left of
    // its direction, and appends the further set neighbours, the previous pixel excepted, to
    // seen. False for a pixel without set neighbours.
    bool FindNextPixel(const WalkPosition& at, WalkPosition& next,
                       std::vector<std::pair<int, int>>& seen) const;
    void AddVisitedPixel(int x, int y);
    void AddMissedPixel(int x, int y, CRegionPoint* seenFrom);
    void ProcessMissedPixels();

    // A pixel the walk visited (seenFrom null) or saw from an outline point, in the order of
    // the walk.
    struct SeenPixel
    {
        int x;
        int y;
        std::size_t order;
        CRegionPoint* seenFrom;
    };

    CRegionMap* m_Map;
    CPointList* m_Result;
    // One flat list instead of a node per pixel: an outline has thousands of border pixels, and
    // workers tracing side by side would otherwise queue for the heap at every step.
    std::vector<SeenPixel> m_SeenPixels;
    int m_MapOffsetX = 0;
    int m_MapOffsetY = 0;
    int m_ShiftX;
    int m_ShiftY;
};

} // namespace Ostrel
