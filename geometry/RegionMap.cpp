#include "geometry/RegionMap.h"

#include "geometry/MapWork.h"

#include <algorithm>
#include <cstring>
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
    return (width + 7) / 8 * height <= MAX_BYTES;
}

bool CRegionMap::Create(int width, int height, int offsetX, int offsetY)
{
    Delete();
    if (!IsSizeAllowed(width, height))
        return false;
    const std::size_t bytesPerRow = (std::size_t(width) + 7) / 8;
    try {
        m_Bits.resize(bytesPerRow * std::size_t(height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    AddMapWork(std::int64_t(width) * height);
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

namespace {

// Eight row bytes at once, for passing over stretches where nothing changes.
std::uint64_t Word(const std::uint8_t* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

} // namespace

void CRegionMap::GetRowRuns(int y, std::vector<std::pair<int, int>>& runs) const
{
    runs.clear();
    const std::uint8_t* row = m_Bits.data() + std::size_t(y) * m_BytesPerRow;
    const int bytes = int(m_BytesPerRow);
    // The row bits beyond the last column are not pixels of the map.
    const std::uint8_t lastMask =
        m_Width > 0 ? std::uint8_t(0xFFu << (7 - ((m_Width - 1) & 7))) : std::uint8_t(0);
    int start = -1;
    for (int b = 0; b < bytes; ++b) {
        // Eight bytes of the stretch under way at once (never the last byte: it is masked).
        while (b + 8 < bytes && Word(row + b) == (start < 0 ? 0 : ~std::uint64_t(0)))
            b += 8;
        const std::uint8_t byte = b == bytes - 1 ? std::uint8_t(row[b] & lastMask) : row[b];
        if (byte == (start < 0 ? 0x00 : 0xFF))
            continue;
        for (int bit = 0; bit < 8; ++bit) {
            const bool set = (byte & (0x80u >> bit)) != 0;
            if (set && start < 0) {
                start = b * 8 + bit;
            } else if (!set && start >= 0) {
                runs.emplace_back(start, b * 8 + bit - 1);
                start = -1;
            }
        }
    }
    if (start >= 0)
        runs.emplace_back(start, m_Width - 1);
}

namespace {

// The pixels of a row byte that equal value, as set bits.
std::uint8_t Equal(std::uint8_t byte, bool value)
{
    return value ? byte : std::uint8_t(~byte);
}

} // namespace

void CRegionMap::FillRow(int y, int x1, int x2, bool value)
{
    std::uint8_t* row = m_Bits.data() + std::size_t(y) * m_BytesPerRow;
    const int firstByte = x1 >> 3;
    const int lastByte = x2 >> 3;
    const auto fill = [&](int b, std::uint8_t mask) {
        row[b] = value ? std::uint8_t(row[b] | mask) : std::uint8_t(row[b] & ~mask);
    };
    const std::uint8_t firstMask = std::uint8_t(0xFFu >> (x1 & 7));
    const std::uint8_t lastMask = std::uint8_t(0xFFu << (7 - (x2 & 7)));
    if (firstByte == lastByte) {
        fill(firstByte, std::uint8_t(firstMask & lastMask));
        return;
    }
    fill(firstByte, firstMask);
    std::memset(row + firstByte + 1, value ? 0xFF : 0x00, std::size_t(lastByte - firstByte - 1));
    fill(lastByte, lastMask);
}

void CRegionMap::FillRectangle(int x1, int y1, int x2, int y2, bool value)
{
    for (int y = y1; y <= y2; ++y)
        FillRow(y, x1, x2, value);
}

void CRegionMap::Smear(int maxGap, SmearDir direction, bool value)
{
    // A gap lies between two pixels equal to value, so it is at least one pixel long.
    if (maxGap < 1 || m_Width <= 0 || m_Height <= 0)
        return;
    // The row bits beyond the last column are not pixels of the map.
    const std::uint8_t lastMask = std::uint8_t(0xFFu << (7 - ((m_Width - 1) & 7)));
    const int bytes = int(m_BytesPerRow);
    if (direction == SMEAR_VERTICAL) {
        // Row by row for all columns at once, a byte of columns at a time. A gap starts below a
        // pixel equal to value and ends above the next one; only the columns where a gap starts
        // or ends are looked at one by one. The fills reach only rows already scanned.
        // Words of eight bytes that equal the row above (before the last byte, which holds bits
        // beyond the last column) are passed at once: no gap starts or ends there. The columns
        // of a byte whose gaps end together and started together are filled together.
        std::vector<int> gapStart(std::size_t(m_Width), -1);
        std::vector<std::uint8_t> previous(m_BytesPerRow, 0);
        const int wordBytes = (bytes - 1) / 8 * 8;
        for (int y = 0; y < m_Height; ++y) {
            const std::uint8_t* row = m_Bits.data() + std::size_t(y) * m_BytesPerRow;
            const auto scanByte = [&](int b) {
                const std::uint8_t valid = b == bytes - 1 ? lastMask : std::uint8_t(0xFF);
                const std::uint8_t equal = std::uint8_t(Equal(row[b], value) & valid);
                const std::uint8_t other = std::uint8_t(~equal & valid);
                const std::uint8_t starts = y > 0 ? std::uint8_t(other & previous[b]) : 0;
                const std::uint8_t ends = y > 0 ? std::uint8_t(equal & ~previous[b] & valid) : 0;
                previous[b] = equal;
                // The gaps to fill: (first row, columns of the byte as bits).
                std::pair<int, std::uint8_t> fills[8];
                int fillCount = 0;
                for (std::uint8_t bits = starts | ends; bits != 0; bits &= std::uint8_t(bits - 1)) {
                    const int bit = __builtin_ctz(bits);
                    int& start = gapStart[std::size_t(b * 8 + 7 - bit)];
                    if ((starts >> bit) & 1) {
                        start = y;
                        continue;
                    }
                    if (start >= 0 && y - start <= maxGap) {
                        int i = 0;
                        while (i < fillCount && fills[i].first != start)
                            ++i;
                        if (i == fillCount)
                            fills[fillCount++] = {start, 0};
                        fills[i].second |= std::uint8_t(1u << bit);
                    }
                    start = -1;
                }
                for (int i = 0; i < fillCount; ++i) {
                    const std::uint8_t mask = fills[i].second;
                    for (int fill = fills[i].first; fill < y; ++fill) {
                        std::uint8_t& byte = m_Bits[std::size_t(fill) * m_BytesPerRow + b];
                        byte = value ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
                    }
                }
            };
            for (int b = 0; b < bytes;) {
                if (y > 0 && b < wordBytes) {
                    const std::uint64_t word = Word(row + b);
                    if ((value ? word : ~word) == Word(previous.data() + b)) {
                        b += 8;
                        continue;
                    }
                    for (const int end = b + 8; b < end; ++b)
                        scanByte(b);
                    continue;
                }
                scanByte(b);
                ++b;
            }
        }
    } else if (direction == SMEAR_HORIZONTAL) {
        // Along each row from one run of pixels equal to value to the next, whole bytes without
        // such pixels (or with nothing else) passed at once.
        const std::uint8_t none = value ? 0x00 : 0xFF;
        const std::uint8_t all = value ? 0xFF : 0x00;
        for (int y = 0; y < m_Height; ++y) {
            const std::uint8_t* row = m_Bits.data() + std::size_t(y) * m_BytesPerRow;
            int last = -1;
            int x = 0;
            const std::uint64_t noneWord = value ? 0 : ~std::uint64_t(0);
            while (x < m_Width) {
                if ((x & 7) == 0 && (x >> 3) + 8 <= bytes && Word(row + (x >> 3)) == noneWord) {
                    x += 64;
                    continue;
                }
                if ((x & 7) == 0 && row[x >> 3] == none) {
                    x += 8;
                    continue;
                }
                if (((row[x >> 3] & Mask(x)) != 0) != value) {
                    ++x;
                    continue;
                }
                if (last >= 0 && x - last - 1 <= maxGap)
                    FillRow(y, last + 1, x - 1, value);
                while (x < m_Width) {
                    if ((x & 7) == 0 && (x >> 3) + 8 <= bytes && Word(row + (x >> 3)) == ~noneWord)
                        x += 64;
                    else if ((x & 7) == 0 && row[x >> 3] == all)
                        x += 8;
                    else if (((row[x >> 3] & Mask(x)) != 0) == value)
                        ++x;
                    else
                        break;
                }
                x = std::min(x, m_Width);
                last = x - 1;
            }
        }
    }
}

} // namespace Ostrel
