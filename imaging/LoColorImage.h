#pragma once
// CLoColorImage: an image of one palette index a pixel with a palette of 256 colours. Rows are
// GetBytesPerLine bytes long, top-down.

#include "imaging/Image.h"

#include <array>

namespace Ostrel {

class CLoColorImage : public CImage
{
public:
    CLoColorImage();

    // Every index 0.
    bool Create(int width, int height, RGBCOLOUR colour, const char* name, bool bottomUp) override;
    CLoColorImage* CreateNewImage() override;
    // New image with the palette and the same colours; caller owns.
    CLoColorImage* Clone(bool bottomUp) override;
    // The palette entry of the pixel.
    RGBCOLOUR GetRGBColor(int x, int y) const override;
    // Stores the index of the palette entry nearest to the colour (Euclidean in red, green and
    // blue; the lowest index wins a tie).
    void SetRGBColor(int x, int y, RGBCOLOUR colour) override;
    void Clear(RGBCOLOUR colour) override;

    int GetPaletteColor(int x, int y) const { return m_Lines[y][x]; }
    void SetPaletteColor(int x, int y, int index)
    {
        m_Lines[y][x] = static_cast<unsigned char>(index);
    }
    // The 256 entries.
    const RGBCOLOUR* GetPalette() const { return m_Palette.data(); }
    // Copies 256 entries.
    void SetPalette(const RGBCOLOUR* palette);
    // A line of that index, clipped; thick closes diagonal gaps.
    void DrawLine(int x1, int y1, int x2, int y2, int index, bool thick);

protected:
    int NearestIndex(RGBCOLOUR colour) const;

    std::array<RGBCOLOUR, 256> m_Palette{};
};

} // namespace Ostrel
