#include "geometry/CreateRegionFromPixelMap.h"

#include "geometry/RegionMap.h"
#include "geometry/PointList.h"

#include <cstdint>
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
    switch (direction)
    {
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
    m_SeenPixels[x][y] = nullptr;
}

void CCreateRegionFromPixelMap::AddMissedPixel(int x, int y, CRegionPoint* seenFrom)
{
    m_SeenPixels[x].emplace(y, seenFrom);
}

void CCreateRegionFromPixelMap::ProcessMissedPixels()
{
    for (const auto& [x, column] : m_SeenPixels)
    {
        for (const auto& [y, seenFrom] : column)
        {
            if (seenFrom == nullptr)
                continue;
            const int missedX = int(std::int64_t(m_MapOffsetX) + x);
            const int missedY = int(std::int64_t(m_MapOffsetY) + y);
            if (m_Result->IsPointInside(missedX, missedY, false))
                continue;
            // Out to the missed pixel and back: the list owns both new points.
            auto* missed = new CRegionPoint(missedX, missedY);
            m_Result->InsertAfter(seenFrom, missed);
            m_Result->InsertAfter(missed, new CRegionPoint(seenFrom->x, seenFrom->y));
        }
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

    const int width = m_Map->GetWidth();
    const int height = m_Map->GetHeight();
    int startX = -1;
    int startY = -1;
    for (int y = 0; y < height && startY < 0; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if (m_Map->GetValueDirect(x, y))
            {
                startX = x;
                startY = y;
                break;
            }
        }
    }
    if (startY < 0)
        return;

    const std::int64_t maxPoints = std::int64_t(width) * height;
    const auto counts = [&](int x, int y) {
        return x >= 0 && x < width && y >= 0 && y < height && m_Map->GetValueDirect(x, y);
    };

    int currentX = startX;
    int currentY = startY;
    DirEnum direction = DIR_RIGHT;
    bool hasPrevious = false;
    int previousX = 0;
    int previousY = 0;
    int firstDirection = -1;
    std::int64_t steps = 0;
    std::vector<std::pair<int, int>> pending;
    CRegionPoint* previousPoint = nullptr;
    for (;;)
    {
        CRegionPoint* point = m_Result->AddPoint(int(std::int64_t(m_MapOffsetX) + currentX),
                                                 int(std::int64_t(m_MapOffsetY) + currentY));
        for (const auto& [x, y] : pending)
            AddMissedPixel(x, y, previousPoint);
        if (m_Result->GetNoPoints() > maxPoints)
            break;
        pending.clear();

        // Neighbours clockwise from the one left of the last direction: the walk keeps the
        // outside on its left and turns into it whenever it can.
        bool found = false;
        int nextX = 0;
        int nextY = 0;
        DirEnum nextDirection = direction;
        for (int k = 0; k < 4; ++k)
        {
            const auto checkDirection = static_cast<DirEnum>((direction + 3 + k) % 4);
            int checkX;
            int checkY;
            GetCheckCoords(currentX, currentY, checkX, checkY, checkDirection);
            if (!counts(checkX, checkY))
                continue;
            if (!found)
            {
                found = true;
                nextX = checkX;
                nextY = checkY;
                nextDirection = checkDirection;
            }
            else if (!hasPrevious || checkX != previousX || checkY != previousY)
            {
                pending.emplace_back(checkX, checkY);
            }
        }
        // Only a lone pixel has no set neighbour: every later pixel can step back.
        if (!found)
            break;
        direction = nextDirection;
        if (steps == 0)
            firstDirection = direction;
        AddVisitedPixel(nextX, nextY);

        ++steps;
        hasPrevious = true;
        previousX = currentX;
        previousY = currentY;
        currentX = nextX;
        currentY = nextY;
        previousPoint = point;
        if (previousX == startX && previousY == startY && direction == firstDirection && steps > 1)
            break;
    }

    ProcessMissedPixels();
    if (m_ShiftX != 0 || m_ShiftY != 0)
        m_Result->Move(m_ShiftX, m_ShiftY);
    // Simplifying a single point would only delete it (it equals its own successor).
    if (m_Result->GetNoPoints() > 1)
        m_Result->SimplifyPolygon();
}

} // namespace Ostrel
