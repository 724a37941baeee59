#include "view/OutlineMap.h"

#include "view/LevelBands.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Ostrel {

bool COutlineMap::Update(std::span<CLevelBands* const> levels)
{
    const bool current = !m_Area.isEmpty() && m_MadeOf.size() == levels.size()
                         && std::equal(levels.begin(), levels.end(), m_MadeOf.begin(),
                                       [](const CLevelBands* level, std::uint64_t filling) {
                                           return level->GetFilling() == filling;
                                       });
    if (current)
        return true;
    m_MadeOf.clear();
    m_Area = QRect();
    QRect area;
    for (const CLevelBands* level : levels)
        area = area.united(level->GetArea());
    if (levels.size() >= static_cast<std::size_t>(MAP_COLOURS) || area.isEmpty())
        return false;
    try {
        m_Index.assign(static_cast<std::size_t>(area.width()) * area.height(), 0);
    } catch (const std::bad_alloc&) {
        // The frame then draws the levels' rectangles as they are.
        m_Index = {};
        return false;
    }
    m_Area = area;
    std::fill(std::begin(m_Colours), std::end(m_Colours), 0);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::uint8_t index = static_cast<std::uint8_t>(i + 1);
        m_Colours[index] = levels[i]->GetColour() | 0xFF000000u;
        // Each level's rectangles lie in its part, cut to their bands' rows.
        for (const CBandedFrame::Edges& rect : levels[i]->GetRects().rects)
            for (int y = rect.y1; y <= rect.y2; ++y)
                std::memset(RowToWrite(y) + (rect.x1 - area.left()), index,
                            static_cast<std::size_t>(rect.x2 - rect.x1 + 1));
        m_MadeOf.push_back(levels[i]->GetFilling());
    }
    return true;
}

} // namespace Ostrel
