/*
 * Keeps a bitmap of the covered pixels of an area, in rows of 64-bit words. Cover sets bits, and
 * Uncovered scans for clear ones and returns the box around them, so boxes have to be covered
 * before a query can take them into account. Both clip to the area first.
 */
#include "view/CoverMask.h"

#include <algorithm>
#include <bit>

namespace Ostrel {

namespace {

// The bits from first to last (0 to 63) of a word.
std::uint64_t BitsFromTo(int first, int last)
{
    // For first 2 and last 4, (2 << 4) - 1 is 31, and dropping bits 0 and 1 leaves 28: bits 2 to
    // 4.
    const std::uint64_t upToLast = last == 63 ? ~std::uint64_t(0) : (std::uint64_t(2) << last) - 1;
    return upToLast & (~std::uint64_t(0) << first);
}

} // namespace

// The width is rounded up to whole words, so 130 pixels take 3 words a row. All bits start clear,
// meaning uncovered.
CCoverMask::CCoverMask(const QRect& area)
    : m_Area(area.normalized()),
      m_Words(static_cast<std::size_t>(std::max(m_Area.width(), 0) + 63) / 64),
      m_Bits(m_Words * static_cast<std::size_t>(std::max(m_Area.height(), 0)))
{
}

QRect CCoverMask::Uncovered(const QRect& rect) const
{
    const QRect part = rect & m_Area;
    if (part.isEmpty())
        return {};
    const int left = part.left() - m_Area.left();
    const int right = part.right() - m_Area.left();
    // The limits start crossed over, so that a row without open pixels leaves them alone; if they
    // are still crossed at the end, everything is covered.
    int minX = right + 1;
    int maxX = left - 1;
    int minY = part.bottom() + 1;
    int maxY = part.top() - 1;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const std::uint64_t* row = Row(y);
        int first = -1;
        for (int word = left / 64; word <= right / 64 && first < 0; ++word) {
            const std::uint64_t open = ~row[word]
                                       & BitsFromTo(word == left / 64 ? left % 64 : 0,
                                                    word == right / 64 ? right % 64 : 63);
            // The lowest open bit is the leftmost pixel: bit 5 of word 1 is column 69.
            if (open)
                first = word * 64 + std::countr_zero(open);
        }
        if (first < 0)
            continue;
        // Searched from the right, no further than the word of first, which is known to hold an
        // open pixel.
        int last = first;
        for (int word = right / 64; word >= first / 64; --word) {
            const std::uint64_t open = ~row[word]
                                       & BitsFromTo(word == first / 64 ? first % 64 : 0,
                                                    word == right / 64 ? right % 64 : 63);
            if (open) {
                last = word * 64 + 63 - std::countl_zero(open);
                break;
            }
        }
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (maxY < minY)
        return {};
    // Columns were counted from the left of the area and are shifted back; rows were frame
    // coordinates throughout.
    return QRect(QPoint(minX + m_Area.left(), minY), QPoint(maxX + m_Area.left(), maxY));
}

void CCoverMask::Cover(const QRect& rect)
{
    const QRect part = rect & m_Area;
    if (part.isEmpty())
        return;
    const int left = part.left() - m_Area.left();
    const int right = part.right() - m_Area.left();
    for (int y = part.top(); y <= part.bottom(); ++y) {
        std::uint64_t* row = Row(y);
        for (int word = left / 64; word <= right / 64; ++word)
            row[word] |=
                BitsFromTo(word == left / 64 ? left % 64 : 0, word == right / 64 ? right % 64 : 63);
    }
}

} // namespace Ostrel
