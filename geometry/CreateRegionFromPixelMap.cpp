#include "geometry/CreateRegionFromPixelMap.h"

#include "geometry/PointList.h"
#include "geometry/RegionMap.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace Ostrel {

CCreateRegionFromPixelMap::CCreateRegionFromPixelMap(CRegionMap* map, CPointList* result,
                                                     int shiftX, int shiftY)
    : m_Map(map), m_Result(result), m_ShiftX(shiftX), m_ShiftY(shiftY)
{
}

CCreateRegionFromPixelMap::~CCreateRegionFromPixelMap() = default;

void CCreateRegionFromPixelMap::GetCheckCoords(int x, int y, int& checkX, int& checkY,
                                               DirEnum direction)
{
    checkX = x;
    checkY = y;
    switch (direction) {
    case DIR_UP:
        --checkY;
        break;
    case DIR_RIGHT:
        ++checkX;
        break;
    case DIR_DOWN:
        ++checkY;
        break;
    case DIR_LEFT:
        --checkX;
        break;
    }
}

void CCreateRegionFromPixelMap::AddVisitedPixel(int x, int y)
{
    m_SeenPixels.push_back({x, y, m_SeenPixels.size(), nullptr});
}

void CCreateRegionFromPixelMap::AddMissedPixel(int x, int y, CRegionPoint* seenFrom)
{
    m_SeenPixels.push_back({x, y, m_SeenPixels.size(), seenFrom});
}

void CCreateRegionFromPixelMap::ProcessMissedPixels()
{
    // By column, then row, then the order seen: a pixel is missed when the walk never visited
    // it, and then belongs to the point it was first seen from.
    std::sort(m_SeenPixels.begin(), m_SeenPixels.end(),
              [](const SeenPixel& a, const SeenPixel& b) {
                  return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.order < b.order;
              });
    std::vector<std::pair<int, int>> missedPixels;
    std::vector<CRegionPoint*> seenFromPoints;
    for (auto first = m_SeenPixels.begin(); first != m_SeenPixels.end();) {
        auto end = first + 1;
        bool visited = first->seenFrom == nullptr;
        for (; end != m_SeenPixels.end() && end->x == first->x && end->y == first->y; ++end)
            visited = visited || end->seenFrom == nullptr;
        if (!visited) {
            missedPixels.emplace_back(int(std::int64_t(m_MapOffsetX) + first->x),
                                      int(std::int64_t(m_MapOffsetY) + first->y));
            seenFromPoints.push_back(first->seenFrom);
        }
        first = end;
    }
    // All inside tests against the traced border at once: an excursion goes out and back along
    // one edge, so it crosses any ray an even number of times and adding it changes the answer
    // for no other pixel.
    const std::vector<bool> inside = m_Result->ArePointsInside(missedPixels);
    for (std::size_t i = 0; i < missedPixels.size(); ++i) {
        if (inside[i])
            continue;
        // Out to the missed pixel and back: the list owns both new points.
        CRegionPoint* seenFrom = seenFromPoints[i];
        auto* missed = new CRegionPoint(missedPixels[i].first, missedPixels[i].second);
        m_Result->InsertAfter(seenFrom, missed);
        m_Result->InsertAfter(missed, new CRegionPoint(seenFrom->x, seenFrom->y));
    }
}

bool CCreateRegionFromPixelMap::IsSet(int x, int y) const
{
    return x >= 0 && x < m_Map->GetWidth() && y >= 0 && y < m_Map->GetHeight()
           && m_Map->GetValueDirect(x, y);
}

bool CCreateRegionFromPixelMap::FindStartPixel(int& startX, int& startY) const
{
    const int width = m_Map->GetWidth();
    const int height = m_Map->GetHeight();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (m_Map->GetValueDirect(x, y)) {
                startX = x;
                startY = y;
                return true;
            }
        }
    }
    return false;
}

bool CCreateRegionFromPixelMap::FindNextPixel(const WalkPosition& at, WalkPosition& next,
                                              std::vector<std::pair<int, int>>& seen) const
{
    // Neighbours clockwise from the one left of the last direction: the walk keeps the outside
    // on its left and turns into it whenever it can.
    bool found = false;
    for (int k = 0; k < 4; ++k) {
        const auto checkDirection = static_cast<DirEnum>((at.direction + 3 + k) % 4);
        int checkX;
        int checkY;
        GetCheckCoords(at.x, at.y, checkX, checkY, checkDirection);
        if (!IsSet(checkX, checkY))
            continue;
        if (!found) {
            found = true;
            next.x = checkX;
            next.y = checkY;
            next.direction = checkDirection;
        } else if (!at.hasPrevious || checkX != at.previousX || checkY != at.previousY) {
            seen.emplace_back(checkX, checkY);
        }
    }
    return found;
}

void CCreateRegionFromPixelMap::TraceBorder(int startX, int startY)
{
    const std::int64_t maxPoints = std::int64_t(m_Map->GetWidth()) * m_Map->GetHeight();
    WalkPosition at{startX, startY, DIR_RIGHT, false, 0, 0};
    int firstDirection = -1;
    std::int64_t steps = 0;
    std::vector<std::pair<int, int>> pending;
    CRegionPoint* previousPoint = nullptr;
    for (;;) {
        CRegionPoint* point = m_Result->AddPoint(int(std::int64_t(m_MapOffsetX) + at.x),
                                                 int(std::int64_t(m_MapOffsetY) + at.y));
        for (const auto& [x, y] : pending)
            AddMissedPixel(x, y, previousPoint);
        if (m_Result->GetNoPoints() > maxPoints)
            break;
        pending.clear();

        WalkPosition next = at;
        // Only a lone pixel has no set neighbour: every later pixel can step back.
        if (!FindNextPixel(at, next, pending))
            break;
        if (steps == 0)
            firstDirection = next.direction;
        AddVisitedPixel(next.x, next.y);

        ++steps;
        next.hasPrevious = true;
        next.previousX = at.x;
        next.previousY = at.y;
        at = next;
        previousPoint = point;
        if (at.previousX == startX && at.previousY == startY && at.direction == firstDirection
            && steps > 1)
            break;
    }
}

void CCreateRegionFromPixelMap::Run()
{
    m_SeenPixels.clear();
    if (m_Map == nullptr || m_Result == nullptr)
        return;
    // The true offset, negative ones included, so that the outline lies where the map lies.
    m_MapOffsetX = m_Map->GetOffsetX();
    m_MapOffsetY = m_Map->GetOffsetY();
    m_Result->DeletePoints();
    // About one visit a border pixel and a few sightings: one allocation for most shapes. Only a
    // guess; without the memory for it the walk grows the list as it goes.
    try {
        m_SeenPixels.reserve(std::size_t(4)
                             * (std::size_t(m_Map->GetWidth()) + m_Map->GetHeight()));
    } catch (const std::bad_alloc&) {
    }

    int startX = -1;
    int startY = -1;
    if (!FindStartPixel(startX, startY))
        return;
    TraceBorder(startX, startY);
    ProcessMissedPixels();
    if (m_ShiftX != 0 || m_ShiftY != 0)
        m_Result->Move(m_ShiftX, m_ShiftY);
    // Simplifying a single point would only delete it (it equals its own successor).
    if (m_Result->GetNoPoints() > 1)
        m_Result->SimplifyPolygon();
}

} // namespace Ostrel
