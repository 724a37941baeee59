/*
 * Holds one grey byte a pixel. Create has the base class set up the size and name, then makes the
 * rows and the palette; the other operations work on those rows, so they need Create first.
 * Colours go in through GreyOf, a weighted sum, and come out as three equal components, so the hue
 * of a colour is lost once it is stored.
 */
#include "imaging/GreyScaleImage.h"

#include <cstring>

namespace Ostrel {

bool CGreyScaleImage::Create(int width, int height, RGBCOLOUR colour, const char* name,
                             bool bottomUp)
{
    m_BitsPerPixel = 8;
    if (!CImage::Create(width, height, colour, name, bottomUp))
        return false;
    // The fill takes the green component alone, not GreyOf: the colour (10, 200, 30) fills with
    // 200 here, while Clear would store 118 + 3 + 3.3, cut to 124.
    AllocateRows(static_cast<std::size_t>(width), false, colour.green);
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<unsigned char>(i);
        m_Palette[i] = RGBCOLOUR{level, level, level, 255};
    }
    return true;
}

CGreyScaleImage* CGreyScaleImage::CreateNewImage()
{
    return new CGreyScaleImage;
}

CGreyScaleImage* CGreyScaleImage::Clone(bool)
{
    auto* image = new CGreyScaleImage;
    image->Create(m_Width, m_Height, m_BackColour, m_Name.c_str(), false);
    image->m_BitsPerPixel = m_BitsPerPixel;
    // Grey levels are copied as they are: a detour through SetRGBColor could darken them.
    for (int y = 0; y < m_Height; ++y)
        std::memcpy(image->m_Lines[y], m_Lines[y], static_cast<std::size_t>(m_Width));
    return image;
}

RGBCOLOUR CGreyScaleImage::GetRGBColor(int x, int y) const
{
    const unsigned char level = m_Lines[y][x];
    return RGBCOLOUR{level, level, level, 0};
}

unsigned char CGreyScaleImage::GreyOf(RGBCOLOUR colour)
{
    return static_cast<unsigned char>((0.59 * colour.green + 0.30 * colour.red)
                                      + 0.11 * colour.blue);
}

void CGreyScaleImage::SetRGBColor(int x, int y, RGBCOLOUR colour)
{
    m_Lines[y][x] = GreyOf(colour);
}

void CGreyScaleImage::Clear(RGBCOLOUR colour)
{
    const unsigned char level = GreyOf(colour);
    for (int y = 0; y < m_Height; ++y)
        std::memset(m_Lines[y], level, static_cast<std::size_t>(m_Width));
}

} // namespace Ostrel
