#pragma once
// CCoverMask: which pixels of a part of a frame opaque boxes drawn later will cover, so that
// what is drawn before them can be left out where they hide it. One bit a pixel.

#include <QRect>

#include <cstdint>
#include <vector>

namespace Ostrel {

class CCoverMask
{
public:
    explicit CCoverMask(const QRect& area);

    // The bounding rectangle of the pixels of rect within the area not covered yet; empty when
    // there are none.
    QRect Uncovered(const QRect& rect) const;
    // Marks the pixels of rect within the area covered.
    void Cover(const QRect& rect);

private:
    std::uint64_t* Row(int y)
    {
        return m_Bits.data() + static_cast<std::size_t>(y - m_Area.top()) * m_Words;
    }
    const std::uint64_t* Row(int y) const
    {
        return m_Bits.data() + static_cast<std::size_t>(y - m_Area.top()) * m_Words;
    }

    QRect m_Area;
    std::size_t m_Words = 0;
    std::vector<std::uint64_t> m_Bits;
};

} // namespace Ostrel
