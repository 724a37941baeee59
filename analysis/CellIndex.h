#pragma once
// Components in square cells, each in every cell its box covers, for the searches of the
// text-line segmenter's filters for components near a component. The components are borrowed.

#include "imaging/ConnectedComponent.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Ostrel {

// The gap between two boxes: the larger of the horizontal and vertical gaps, 0 when they meet.
inline int BoxGap(const CConnectedComponent& a, const CConnectedComponent& b)
{
    const int dx = std::max({a.GetX1() - b.GetX2(), b.GetX1() - a.GetX2(), 0});
    const int dy = std::max({a.GetY1() - b.GetY2(), b.GetY1() - a.GetY2(), 0});
    return std::max(dx, dy);
}

class CCellIndex
{
public:
    explicit CCellIndex(int cell) : m_Cell(std::max(cell, 1)) {}

    void Add(const CConnectedComponent* c)
    {
        for (int y = c->GetY1() / m_Cell; y <= c->GetY2() / m_Cell; ++y)
            for (int x = c->GetX1() / m_Cell; x <= c->GetX2() / m_Cell; ++x)
                m_Cells[Key(x, y)].push_back(c);
    }

    // True when a component of the index lies within the distance of the component's box.
    bool AnyWithin(const CConnectedComponent& c, int distance) const
    {
        return AnyWithin(c, distance, [](const CConnectedComponent&) { return true; });
    }

    // True when a component of the index for which accept is true lies within the distance of
    // the component's box.
    template <typename F>
    bool AnyWithin(const CConnectedComponent& c, int distance, F accept) const
    {
        const int x1 = std::max(c.GetX1() - distance, 0) / m_Cell;
        const int x2 = (c.GetX2() + distance) / m_Cell;
        const int y1 = std::max(c.GetY1() - distance, 0) / m_Cell;
        const int y2 = (c.GetY2() + distance) / m_Cell;
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) {
                const auto found = m_Cells.find(Key(x, y));
                if (found == m_Cells.end())
                    continue;
                for (const CConnectedComponent* other : found->second)
                    if (BoxGap(c, *other) <= distance && accept(*other))
                        return true;
            }
        }
        return false;
    }

private:
    static long long Key(int x, int y) { return (static_cast<long long>(y) << 32) | unsigned(x); }

    int m_Cell;
    std::unordered_map<long long, std::vector<const CConnectedComponent*>> m_Cells;
};

} // namespace Ostrel
