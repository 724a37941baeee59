/*
 * Fills, copies, counts and filters black-and-white pixels held one byte each in m_Lines, indexed
 * by row and then column. The copying and assigning methods go through Create, which lays out the
 * rows, before they write pixels. The drawing and filtering methods write the rows in place and
 * drop the cached counts through ForgetCounts, so the next CountPixels(bool) scans the image
 * again. A method added here that writes m_Lines directly has to do the same, or old counts are
 * returned.
 */
#include "imaging/BiLevelImage.h"

#include "imaging/ConnectedComponent.h"
#include "imaging/Run.h"

#include "imaging/LinePixels.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

namespace Ostrel {

namespace {

bool IsAllWhite(RGBCOLOUR colour)
{
    return colour.red == 255 && colour.green == 255 && colour.blue == 255;
}

} // namespace

CBiLevelImage::CBiLevelImage()
{
    m_BitsPerPixel = 1;
}

CBiLevelImage::CBiLevelImage(const CBiLevelImage* other)
{
    if (!Create(other->m_Width, other->m_Height, other->m_BackColour, other->m_Name.c_str(), false))
        return;
    const std::size_t length = static_cast<std::size_t>(GetRowLength());
    for (int y = 0; y < m_Height; ++y)
        std::memcpy(m_Lines[y], other->m_Lines[y], length);
    other->CopyPropertiesTo(this);
}

bool CBiLevelImage::Create(int width, int height, RGBCOLOUR colour, const char* name, bool bottomUp)
{
    m_BitsPerPixel = 1;
    if (!CImage::Create(width, height, colour, name, bottomUp))
        return false;
    // One bright channel is enough here: (200, 0, 0) fills the image white, while Clear with the
    // same colour fills it black. The bound is strict, so (128, 128, 128) gives black.
    const bool white = colour.red > 128 || colour.green > 128 || colour.blue > 128;
    AllocateRows(static_cast<std::size_t>(RowLength(width)), bottomUp, white ? 1 : 0);
    ForgetCounts();
    return true;
}

CBiLevelImage* CBiLevelImage::CreateNewImage()
{
    return new CBiLevelImage;
}

int CBiLevelImage::GetBaselineDist()
{
    return m_BaselineDist;
}

void CBiLevelImage::Frame(int width, bool black)
{
    const unsigned char value = black ? 0 : 1;
    for (int y = 0; y < m_Height; ++y) {
        const bool borderRow = y < width || y >= m_Height - width;
        for (int x = 0; x < m_Width; ++x)
            if (borderRow || x < width || x >= m_Width - width)
                m_Lines[y][x] = value;
    }
    ForgetCounts();
}

CBiLevelImage* CBiLevelImage::Clone(bool bottomUp)
{
    return Clone(bottomUp, false);
}

// The caller owns the returned image. Unlike the copying constructor, this does not call
// CopyPropertiesTo. Without upright, row 0 of a ten-row copy takes row 9 of this image.
CBiLevelImage* CBiLevelImage::Clone(bool bottomUp, bool upright)
{
    auto* image = new CBiLevelImage;
    image->Create(m_Width, m_Height, m_BackColour, m_Name.c_str(), bottomUp);
    image->m_BitsPerPixel = m_BitsPerPixel;
    const std::size_t length = static_cast<std::size_t>(GetRowLength());
    for (int y = 0; y < m_Height; ++y)
        std::memcpy(image->m_Lines[y], m_Lines[upright ? y : m_Height - 1 - y], length);
    return image;
}

RGBCOLOUR CBiLevelImage::GetRGBColor(int x, int y) const
{
    return IsBlack(x, y) ? RGBCOLOUR_BLACK : RGBCOLOUR_WHITE;
}

// SetPixel does no range check, so the position must lie inside the image, whereas GetRGBColor
// accepts any position.
void CBiLevelImage::SetRGBColor(int x, int y, RGBCOLOUR colour)
{
    SetPixel(x, y, !IsAllWhite(colour));
}

void CBiLevelImage::Clear(RGBCOLOUR colour)
{
    const unsigned char value = IsAllWhite(colour) ? 1 : 0;
    for (int y = 0; y < m_Height; ++y)
        std::memset(m_Lines[y], value, static_cast<std::size_t>(m_Width));
    ForgetCounts();
}

CBiLevelImage& CBiLevelImage::operator=(const CBiLevelImage& other)
{
    // Create refills the rows, so assigning an image to itself would wipe the pixels before they
    // are read.
    if (&other == this)
        return *this;
    Create(other.m_Width, other.m_Height, RGBCOLOUR_WHITE, nullptr, false);
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            m_Lines[y][x] = other.IsBlack(x, y) ? 0 : 1;
    return *this;
}

CBiLevelImage& CBiLevelImage::operator=(const CImage& other)
{
    if (&other == this)
        return *this;
    if (auto* biLevel = dynamic_cast<const CBiLevelImage*>(&other))
        return *this = *biLevel;
    Create(other.GetWidth(), other.GetHeight(), RGBCOLOUR_WHITE, nullptr, false);
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x) {
            const RGBCOLOUR colour = other.GetRGBColor(x, y);
            // 384 is three times 128: (128, 128, 128) becomes white and (127, 128, 128), with the
            // sum 383, black. The bytes are added as int, so the sum cannot overflow.
            m_Lines[y][x] = colour.red + colour.green + colour.blue >= 384 ? 1 : 0;
        }
    return *this;
}

void CBiLevelImage::SetLine(int x1, int y1, int x2, int y2, bool black)
{
    const unsigned char value = black ? 0 : 1;
    ForEachLinePixel(x1, y1, x2, y2, false, m_Width, m_Height, [&](int x, int y) {
        if (IsInside(x, y))
            m_Lines[y][x] = value;
    });
    ForgetCounts();
}

void CBiLevelImage::SetLine(int x1, int y1, int x2, int y2)
{
    SetLine(x1, y1, x2, y2, true);
}

void CBiLevelImage::ClearLine(int x1, int y1, int x2, int y2, bool thick)
{
    ForEachLinePixel(x1, y1, x2, y2, thick, m_Width, m_Height, [&](int x, int y) {
        if (IsInside(x, y))
            m_Lines[y][x] = 1;
    });
    ForgetCounts();
}

// Works by stretches instead of single pixels: each seed is widened to the full run of open pixels
// in its row, the run is painted, and the rows above and below are searched for new seeds. A
// painted pixel equals the target and is not open again, which serves as the visited mark and ends
// the loop.
void CBiLevelImage::FloodFill(int x, int y, bool black)
{
    const unsigned char target = black ? 0 : 1;
    if (!IsInside(x, y) || m_Lines[y][x] == target)
        return;
    ForgetCounts();
    std::deque<std::pair<int, int>> seeds{{x, y}};
    // Queues one seed for every stretch of pixels lacking the target colour along [left, right].
    auto queueStretches = [&](int row, int left, int right) {
        if (row < 0 || row >= m_Height)
            return;
        const unsigned char* line = m_Lines[row];
        bool inStretch = false;
        for (int column = left; column <= right; ++column) {
            const bool open = line[column] != target;
            if (open && !inStretch)
                seeds.emplace_back(column, row);
            inStretch = open;
        }
    };
    while (!seeds.empty()) {
        const auto [seedX, seedY] = seeds.front();
        seeds.pop_front();
        unsigned char* line = m_Lines[seedY];
        // Two runs can queue seeds for the same stretch; the later seed finds it painted already.
        if (line[seedX] == target)
            continue;
        int left = seedX;
        while (left > 0 && line[left - 1] != target)
            --left;
        int right = seedX;
        while (right < m_Width - 1 && line[right + 1] != target)
            ++right;
        std::memset(line + left, target, static_cast<std::size_t>(right - left + 1));
        queueStretches(seedY - 1, left, right);
        queueStretches(seedY + 1, left, right);
    }
}

// Each side gives k - 1 offsets, beginning with its corner and leaving the next corner to the next
// side. So the corners sit at the multiples of k - 1, which CountKFillRing relies on: for k = 3
// the ring has 8 offsets with corners at indices 0, 2, 4 and 6.
std::vector<std::pair<int, int>> CBiLevelImage::KFillRing(int k)
{
    std::vector<std::pair<int, int>> ring;
    ring.reserve(static_cast<std::size_t>(4 * (k - 1)));
    for (int i = 0; i < k - 1; ++i)
        ring.emplace_back(i, 0);
    for (int i = 0; i < k - 1; ++i)
        ring.emplace_back(k - 1, i);
    for (int i = k - 1; i > 0; --i)
        ring.emplace_back(i, k - 1);
    for (int i = k - 1; i > 0; --i)
        ring.emplace_back(0, i);
    return ring;
}

bool CBiLevelImage::IsKFillCoreBlack(int left, int top, int core) const
{
    int coreBlack = 0;
    for (int y = top + 1; y < top + 1 + core; ++y)
        for (int x = left + 1; x < left + 1 + core; ++x)
            coreBlack += m_Lines[y][x] == 0 ? 1 : 0;
    // A tie counts as black: two black pixels in a core of 2 x 2 give 4 >= 4.
    return 2 * coreBlack >= core * core;
}

CBiLevelImage::KFillRingCounts
CBiLevelImage::CountKFillRing(int left, int top, const std::vector<std::pair<int, int>>& ring,
                              int k, unsigned char opposite) const
{
    KFillRingCounts counts;
    bool previous = false;
    const int ringLength = static_cast<int>(ring.size());
    for (int i = 0; i < ringLength; ++i) {
        const bool hit = m_Lines[top + ring[i].second][left + ring[i].first] == opposite;
        if (hit) {
            ++counts.pixels;
            if (i % (k - 1) == 0)
                ++counts.corners;
            if (!previous)
                ++counts.stretches;
        }
        previous = hit;
    }
    // A stretch running over the ring's start was counted twice.
    const bool firstHit = m_Lines[top + ring[0].second][left + ring[0].first] == opposite;
    // For k = 3, hits at indices 7 and 0 were counted as two stretches but are neighbours on the
    // ring, so one is taken off.
    if (firstHit && previous)
        --counts.stretches;
    return counts;
}

// Writes into the image it reads, so later windows see the cores changed by earlier ones and the
// order of the loops affects the result.
bool CBiLevelImage::ModifiedKFill(int k)
{
    if (k < 3 || k > m_Width || k > m_Height)
        return true;
    ForgetCounts();
    const int core = k - 2;
    const std::vector<std::pair<int, int>> ring = KFillRing(k);
    const int limit = 3 * k - 4;
    for (int top = 0; top + k <= m_Height; ++top) {
        for (int left = 0; left + k <= m_Width; ++left) {
            const bool coreIsBlack = IsKFillCoreBlack(left, top, core);
            const KFillRingCounts counts = CountKFillRing(left, top, ring, k, coreIsBlack ? 1 : 0);
            // For k = 3 the limit is 5 of the 8 ring pixels: a single stretch of 6 flips the core,
            // and one of 5 does so only with exactly two corners in it, as at indices 1 to 5, but
            // not at 0 to 4, which holds three.
            const bool flip =
                counts.stretches == 1
                && (counts.pixels > limit || (counts.pixels == limit && counts.corners == 2));
            // The core is written even without a flip, so a mixed core takes on its majority
            // colour.
            const unsigned char value = (coreIsBlack != flip) ? 0 : 1;
            for (int y = top + 1; y < top + 1 + core; ++y)
                std::memset(m_Lines[y] + left + 1, value, static_cast<std::size_t>(core));
        }
    }
    return true;
}

void CBiLevelImage::Smear(int n)
{
    ForgetCounts();
    for (int x = 0; x < m_Width; ++x) {
        int stretchStart = 0;
        // The extra step y == m_Height acts as a black row under the image and closes the last
        // white stretch. With n = 3, black at rows 0 and 3 fills rows 1 and 2, while black at rows
        // 0 and 4 leaves the stretch of 3 white.
        for (int y = 0; y <= m_Height; ++y) {
            if (y < m_Height && m_Lines[y][x] != 0)
                continue;
            if (y - stretchStart < n)
                for (int fill = stretchStart; fill < y; ++fill)
                    m_Lines[fill][x] = 0;
            stretchStart = y + 1;
        }
    }
}

void CBiLevelImage::And(const CBiLevelImage* other)
{
    if (!other)
        return;
    const int width = std::min(m_Width, other->m_Width);
    const int height = std::min(m_Height, other->m_Height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (other->m_Lines[y][x] == 1)
                m_Lines[y][x] = 1;
    ForgetCounts();
}

void CBiLevelImage::AndOffset(const CBiLevelImage* other, int dx, int dy)
{
    if (!other)
        return;
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x) {
            // The other image lies with its top-left corner at (dx, dy): with dx = 5, column 3
            // maps to column -2, which is outside, and turns white.
            const int otherX = x - dx;
            const int otherY = y - dy;
            if (!other->IsInside(otherX, otherY) || other->m_Lines[otherY][otherX] == 1)
                m_Lines[y][x] = 1;
        }
    ForgetCounts();
}

int CBiLevelImage::CountPixels(int x1, int y1, int x2, int y2, bool black) const
{
    const unsigned char value = black ? 0 : 1;
    int count = 0;
    for (int y = std::max(y1, 0); y <= std::min(y2, m_Height - 1); ++y)
        for (int x = std::max(x1, 0); x <= std::min(x2, m_Width - 1); ++x)
            count += m_Lines[y][x] == value ? 1 : 0;
    return count;
}

int CBiLevelImage::CountPixels(const QRect& rect, bool black) const
{
    return CountPixels(rect.left(), rect.top(), rect.right(), rect.bottom(), black);
}

int CBiLevelImage::CountPixels(const std::vector<QRect>& rects, bool black) const
{
    int count = 0;
    for (const QRect& rect : rects)
        count += CountPixels(rect, black);
    return count;
}

int CBiLevelImage::CountPixels(bool black)
{
    // A negative count means unknown; one scan for black settles both, since white is the
    // remainder.
    if (m_BlackCount < 0) {
        m_BlackCount = CountPixels(0, 0, m_Width - 1, m_Height - 1, true);
        m_WhiteCount = m_Width * m_Height - m_BlackCount;
    }
    return black ? m_BlackCount : m_WhiteCount;
}

void CBiLevelImage::UnPackBitArray(const unsigned char* bits)
{
    const int rowLength = GetRowLength();
    AllocateRows(static_cast<std::size_t>(rowLength), true, 0);
    ForgetCounts();
    for (int y = 0; y < m_Height; ++y) {
        const unsigned char* packed = bits + static_cast<std::size_t>(m_BytesPerLine) * y;
        unsigned char* row = m_Lines[y];
        // Pixel 10 is bit 5 of byte 1 (10 / 8 = 1, 7 - 10 % 8 = 5). The loop runs on into the
        // row's padding, so the second test keeps it from reading past the packed row.
        for (int x = 0; x < rowLength && x / 8 < m_BytesPerLine; ++x)
            row[x] = (packed[x / 8] >> (7 - x % 8)) & 1;
    }
}

void CBiLevelImage::DrawComponent(const CConnectedComponent* component)
{
    for (int i = 0; i < component->GetRunCount(); ++i) {
        const CRun* run = component->GetRun(i);
        SetLine(run->GetX1(), run->GetY(), run->GetX2(), run->GetY(), true);
    }
}

} // namespace Ostrel
