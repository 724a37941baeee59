/*
 * Flattens the outlines of several levels into one byte map, so that a pixel's colour is a single
 * table lookup. Update compares the levels' filling numbers with those the map was made of and
 * returns at once when they match. Otherwise it resets the map, sizes it to the union of the
 * levels' areas and paints the bands in parallel.
 */
#include "view/OutlineMap.h"

#include "view/LevelBands.h"

#include <opencv2/core/utility.hpp>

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
    // Emptied before the checks, so that an early return leaves an empty area and the next call
    // cannot take the old map for current.
    m_MadeOf.clear();
    m_Area = QRect();
    QRect area;
    for (const CLevelBands* level : levels)
        area = area.united(level->GetArea());
    // Index 0 means no outline, so one colour slot is lost to it: with MAP_COLOURS slots, at most
    // MAP_COLOURS - 1 levels fit.
    if (levels.size() >= static_cast<std::size_t>(MAP_COLOURS) || area.isEmpty())
        return false;
    try {
        m_Index.resize(static_cast<std::size_t>(area.width()) * area.height());
    } catch (const std::bad_alloc&) {
        // The frame then draws the levels' rectangles as they are.
        m_Index = {};
        return false;
    }
    m_Area = area;
    std::fill(std::begin(m_Colours), std::end(m_Colours), 0);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        m_Colours[i + 1] = levels[i]->GetColour() | 0xFF000000u;
        m_MadeOf.push_back(levels[i]->GetFilling());
    }
    // Band by band on the image library's workers: each band's rows, and the rectangles the
    // levels list under it, are its own.
    constexpr int ROWS = CBandedFrame::BAND_ROWS;
    // The end of a cv::Range is exclusive, hence the + 1 to include the last band.
    cv::parallel_for_(
        cv::Range(CBandedFrame::BandOf(area.top()), CBandedFrame::BandOf(area.bottom()) + 1),
        [&](const cv::Range& bands) {
            for (int band = bands.start; band < bands.end; ++band) {
                const int top = std::max(band * ROWS, area.top());
                const int bottom = std::min(band * ROWS + ROWS - 1, area.bottom());
                // The resize keeps old bytes, so each band is cleared before its rectangles are
                // painted.
                std::memset(RowToWrite(top), 0,
                            static_cast<std::size_t>(bottom - top + 1) * area.width());
                // The levels are painted in drawing order within a band, so a later level
                // overwrites an earlier one where they overlap.
                for (std::size_t i = 0; i < levels.size(); ++i) {
                    const CBandedFrame::BinnedRects& rects = levels[i]->GetRects();
                    const int index = band - rects.firstBand;
                    // bandStarts holds a start and, one place on, the end of each band's
                    // rectangles. A band without both entries has none from this level.
                    if (index < 0 || static_cast<std::size_t>(index) + 1 >= rects.bandStarts.size())
                        continue;
                    const auto level = static_cast<std::uint8_t>(i + 1);
                    // Each level's rectangles lie in its part, cut to their band's rows.
                    for (std::uint32_t r = rects.bandStarts[index]; r < rects.bandStarts[index + 1];
                         ++r) {
                        const CBandedFrame::Edges& rect = rects.rects[r];
                        for (int y = rect.y1; y <= rect.y2; ++y)
                            std::memset(RowToWrite(y) + (rect.x1 - area.left()), level,
                                        static_cast<std::size_t>(rect.x2 - rect.x1 + 1));
                    }
                }
            }
        });
    return true;
}

} // namespace Ostrel
