#include "geometry/RegionMap.h"

#include <algorithm>
#include <new>

namespace Ostrel {

CRegionMap::~CRegionMap()
{
    Delete();
}

bool CRegionMap::IsSizeAllowed(std::int64_t width, std::int64_t height)
{
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX)
        return false;
    return width * height <= MAX_PIXELS;
}

bool CRegionMap::Create(int width, int height, int offsetX, int offsetY)
{
    Delete();
    if (!IsSizeAllowed(width, height))
        return false;
    const std::size_t bytesPerRow = (std::size_t(width) + 7) / 8;
    try
    {
        m_Bits.resize(bytesPerRow * std::size_t(height));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    m_BytesPerRow = bytesPerRow;
    m_Width = width;
    m_Height = height;
    m_OffsetX = offsetX;
    m_OffsetY = offsetY;
    return true;
}

void CRegionMap::Delete()
{
    std::vector<std::uint8_t>().swap(m_Bits);
    m_BytesPerRow = 0;
    m_Width = 0;
    m_Height = 0;
}

void CRegionMap::SetValueOffsetSave(int x, int y, bool value)
{
    const std::int64_t directX = std::int64_t(x) - m_OffsetX;
    const std::int64_t directY = std::int64_t(y) - m_OffsetY;
    if (directX < 0 || directX >= m_Width || directY < 0 || directY >= m_Height)
        return;
    SetValueDirect(int(directX), int(directY), value);
}

void CRegionMap::SetAll(bool value)
{
    std::fill(m_Bits.begin(), m_Bits.end(), value ? std::uint8_t(0xFF) : std::uint8_t(0));
}

void CRegionMap::Smear(int maxGap, SmearDir direction, bool value)
{
    if (direction == SMEAR_VERTICAL)
    {
        // Row by row for all columns at once: each column's fills reach only rows already
        // scanned, so this equals smearing the columns one after another.
        std::vector<int> last(std::size_t(m_Width), -1);
        for (int y = 0; y < m_Height; ++y)
        {
            for (int x = 0; x < m_Width; ++x)
            {
                if (GetValueDirect(x, y) != value)
                    continue;
                const int previous = last[std::size_t(x)];
                if (previous >= 0 && y - previous - 1 <= maxGap)
                {
                    for (int fill = previous + 1; fill < y; ++fill)
                        SetValueDirect(x, fill, value);
                }
                last[std::size_t(x)] = y;
            }
        }
    }
    else if (direction == SMEAR_HORIZONTAL)
    {
        for (int y = 0; y < m_Height; ++y)
        {
            int last = -1;
            for (int x = 0; x < m_Width; ++x)
            {
                if (GetValueDirect(x, y) != value)
                    continue;
                if (last >= 0 && x - last - 1 <= maxGap)
                {
                    for (int fill = last + 1; fill < x; ++fill)
                        SetValueDirect(fill, y, value);
                }
                last = x;
            }
        }
    }
}

} // namespace Ostrel
