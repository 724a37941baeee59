/*
 * Stores colour pixels of four bytes and draws on them. Create makes the rows and must come before
 * any pixel is touched; filling, drawing, masking and assignment then go through SetRGBColor,
 * which puts the components into the stored byte order. DrawLine breaks a line into rectangles for
 * DrawRect, the one place where drawing is clipped, so its own coordinates may lie outside the
 * image.
 */
#include "imaging/HiColorImage.h"

#include "imaging/BiLevelImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Ostrel {

CHiColorImage::CHiColorImage()
{
    m_BitsPerPixel = 32;
}

bool CHiColorImage::Create(int width, int height, RGBCOLOUR colour, const char* name, bool bottomUp)
{
    m_BitsPerPixel = 32;
    if (!CImage::Create(width, height, colour, name, bottomUp))
        return false;
    AllocateRows(static_cast<std::size_t>(width) * 4, false, 0);
    m_ForegroundColour = RGBCOLOUR{255, 0, 0, 255};
    // The alpha of the given colour is dropped: a new image starts opaque.
    const RGBCOLOUR fill{colour.red, colour.green, colour.blue, 255};
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            SetRGBColor(x, y, fill);
    return true;
}

CHiColorImage* CHiColorImage::CreateNewImage()
{
    return new CHiColorImage;
}

CHiColorImage* CHiColorImage::Clone(bool)
{
    auto* image = new CHiColorImage;
    image->Create(m_Width, m_Height, m_BackColour, m_Name.c_str(), false);
    image->m_BitsPerPixel = m_BitsPerPixel;
    // Whole rows are copied, alpha included; cloning the clone brings the rows back into their
    // first order.
    for (int y = 0; y < m_Height; ++y)
        std::memcpy(image->m_Lines[y], m_Lines[m_Height - 1 - y],
                    static_cast<std::size_t>(m_Width) * 4);
    return image;
}

RGBCOLOUR CHiColorImage::GetRGBColor(int x, int y) const
{
    const unsigned char* p = m_Lines[y] + 4 * x;
    return RGBCOLOUR{p[2], p[1], p[0], p[3]};
}

void CHiColorImage::SetRGBColor(int x, int y, RGBCOLOUR colour)
{
    unsigned char* p = m_Lines[y] + 4 * x;
    p[0] = colour.blue;
    p[1] = colour.green;
    p[2] = colour.red;
    p[3] = colour.alpha;
}

void CHiColorImage::Clear(RGBCOLOUR colour)
{
    for (int y = 0; y < m_Height; ++y) {
        unsigned char* p = m_Lines[y];
        for (int x = 0; x < m_Width; ++x, p += 4) {
            p[0] = colour.blue;
            p[1] = colour.green;
            p[2] = colour.red;
        }
    }
}

void CHiColorImage::DrawRect(int x1, int y1, int x2, int y2)
{
    // A rectangle wholly outside the image, or one with x1 > x2 or y1 > y2, leaves a loop empty
    // and draws nothing.
    for (int y = std::max(y1, 0); y <= std::min(y2, m_Height - 1); ++y)
        for (int x = std::max(x1, 0); x <= std::min(x2, m_Width - 1); ++x)
            SetRGBColor(x, y, m_ForegroundColour);
}

void CHiColorImage::DrawLine(int x1, int y1, int x2, int y2, int thickness)
{
    // An odd thickness is centred on the line, an even one reaches one pixel further to the left
    // or top: at x = 10, thickness 3 covers 9 to 11 and thickness 4 covers 8 to 11.
    const int half = thickness / 2;
    // A single point (both ends equal) is drawn here too, so n below is at least 1 and can be
    // divided by.
    if (x1 == x2) {
        DrawRect(x1 - half, std::min(y1, y2), x1 - half + thickness - 1, std::max(y1, y2));
        return;
    }
    if (y1 == y2) {
        DrawRect(std::min(x1, x2), y1 - half, std::max(x1, x2), y1 - half + thickness - 1);
        return;
    }
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    // With as many steps as the longer side, neither coordinate moves more than one pixel a step
    // and the line has no holes. From (0, 0) to (4, 2), n is 4 and stepY 0.5, which puts the
    // squares at rows 0, 0, 1, 1.
    const int n = std::max(std::abs(dx), std::abs(dy));
    const float stepX = static_cast<float>(dx) / static_cast<float>(n);
    const float stepY = static_cast<float>(dy) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const int left = x1 + static_cast<int>(stepX * static_cast<float>(i)) - half;
        const int top = y1 + static_cast<int>(stepY * static_cast<float>(i)) - half;
        DrawRect(left, top, left + thickness - 1, top + thickness - 1);
    }
}

void CHiColorImage::AndOffset(const CBiLevelImage* mask, int dx, int dy)
{
    if (!mask)
        return;
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x) {
            // The mask's top left corner lies at (dx, dy) of the image: with an offset of (10, 5),
            // pixel (12, 5) is judged by mask pixel (2, 0).
            const int maskX = x - dx;
            const int maskY = y - dy;
            const bool inside =
                maskX >= 0 && maskY >= 0 && maskX < mask->GetWidth() && maskY < mask->GetHeight();
            // The bounds are tested first, so the mask is not asked for a pixel it does not have.
            if (!inside || mask->IsWhite(maskX, maskY))
                SetRGBColor(x, y, RGBCOLOUR_WHITE);
        }
}

CHiColorImage& CHiColorImage::operator=(const CImage& other)
{
    // Create refills the pixels before the loop reads them, so an image assigned to itself must
    // return here.
    if (&other == this)
        return *this;
    Create(other.GetWidth(), other.GetHeight(), other.GetBackColour(), nullptr, false);
    // Alpha comes over as the other image reports it, replacing Create's 255: a grey image, which
    // reports 0, leaves 0.
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            SetRGBColor(x, y, other.GetRGBColor(x, y));
    return *this;
}

} // namespace Ostrel
