/*
 * Stores a picture as one byte a pixel, each an index into a palette of 256 colours. SetRGBColor
 * and Clear turn a colour into an index with NearestIndex, a search through the whole palette,
 * while DrawLine writes the index it is given. The palette therefore has to be set before colours
 * are written, and replacing it later recolours existing pixels without touching their indices.
 */
#include "imaging/LoColorImage.h"

#include "imaging/LinePixels.h"

#include <algorithm>
#include <cstring>

namespace Ostrel {

CLoColorImage::CLoColorImage()
{
    m_BitsPerPixel = 8;
}

bool CLoColorImage::Create(int width, int height, RGBCOLOUR colour, const char* name, bool bottomUp)
{
    m_BitsPerPixel = 8;
    if (!CImage::Create(width, height, colour, name, bottomUp))
        return false;
    AllocateRows(static_cast<std::size_t>(m_BytesPerLine), false, 0);
    return true;
}

CLoColorImage* CLoColorImage::CreateNewImage()
{
    return new CLoColorImage;
}

CLoColorImage* CLoColorImage::Clone(bool)
{
    CLoColorImage* image = CreateNewImage();
    image->Create(m_Width, m_Height, m_BackColour, m_Name.c_str(), false);
    image->m_BitsPerPixel = m_BitsPerPixel;
    // The palette goes in before the mapping is built, because NearestIndex on the copy searches
    // the copy's own entries.
    image->SetPalette(m_Palette.data());
    // Every pixel of index i maps to the entry nearest to palette entry i of the copy.
    std::array<unsigned char, 256> mapping{};
    // Equal palette entries collapse to the lowest index: if entries 3 and 7 hold the same colour,
    // pixels of index 7 become 3 in the copy.
    for (int i = 0; i < 256; ++i)
        mapping[i] = static_cast<unsigned char>(image->NearestIndex(m_Palette[i]));
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            image->m_Lines[y][x] = mapping[m_Lines[y][x]];
    return image;
}

RGBCOLOUR CLoColorImage::GetRGBColor(int x, int y) const
{
    return m_Palette[m_Lines[y][x]];
}

int CLoColorImage::NearestIndex(RGBCOLOUR colour) const
{
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const int dr = m_Palette[i].red - colour.red;
        const int dg = m_Palette[i].green - colour.green;
        const int db = m_Palette[i].blue - colour.blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void CLoColorImage::SetRGBColor(int x, int y, RGBCOLOUR colour)
{
    m_Lines[y][x] = static_cast<unsigned char>(NearestIndex(colour));
}

void CLoColorImage::Clear(RGBCOLOUR colour)
{
    // One search serves the whole image, since every pixel gets the same index.
    const unsigned char index = static_cast<unsigned char>(NearestIndex(colour));
    for (int y = 0; y < m_Height; ++y)
        std::memset(m_Lines[y], index, static_cast<std::size_t>(m_Width));
}

void CLoColorImage::SetPalette(const RGBCOLOUR* palette)
{
    std::copy(palette, palette + 256, m_Palette.begin());
}

void CLoColorImage::DrawLine(int x1, int y1, int x2, int y2, int index, bool thick)
{
    const unsigned char value = static_cast<unsigned char>(index);
    ForEachLinePixel(x1, y1, x2, y2, thick, m_Width, m_Height, [&](int x, int y) {
        // Sloping lines are not clipped while stepping, so this test keeps writes inside the rows.
        if (IsInside(x, y))
            m_Lines[y][x] = value;
    });
}

} // namespace Ostrel
