#pragma once
// COutlineMap: which level's outline covers each pixel of the part the kept levels' bands hold,
// one byte a pixel (0: none, else 1 + the level's place among the levels, the last one drawn
// winning), and the levels' colours by that index: what the levels drawn in turn leave on the
// frame, for the frame to write in the same pass as the image. Made again only when a level was
// filled anew since. GUI thread only; the frame's workers read it while it draws.

#include "view/FrameRows.h"

#include <QPoint>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <span>
#include <vector>

namespace Ostrel {

class CLevelBands;

class COutlineMap
{
public:
    // Makes the map of levels, given in the order they are drawn, each filled; false, leaving
    // the map empty, for more levels than the map has colours for.
    bool Update(std::span<CLevelBands* const> levels);

    // The part mapped, in scrolled area pixels; empty while nothing is.
    const QRect& GetArea() const { return m_Area; }
    // The map bytes of a row of the part, from its left column.
    const std::uint8_t* Row(int y) const
    {
        return m_Index.data() + static_cast<std::size_t>(y - m_Area.top()) * m_Area.width();
    }
    const QRgb (&GetColours() const)[MAP_COLOURS] { return m_Colours; }

private:
    std::uint8_t* RowToWrite(int y) { return const_cast<std::uint8_t*>(Row(y)); }

    // The fillings of the levels the map was made of, in their order.
    std::vector<std::uint64_t> m_MadeOf;
    QRect m_Area;
    std::vector<std::uint8_t> m_Index;
    QRgb m_Colours[MAP_COLOURS] = {};
};

} // namespace Ostrel
