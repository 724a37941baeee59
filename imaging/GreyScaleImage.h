#pragma once
// CGreyScaleImage: an image of one grey byte a pixel. Rows are exactly the width long, top-down.

#include "imaging/LoColorImage.h"

namespace Ostrel {

class CGreyScaleImage : public CLoColorImage
{
public:
    // Every pixel the colour's green value; the palette holds the 256 greys.
    bool Create(int width, int height, RGBCOLOUR colour, const char* name, bool bottomUp) override;
    CGreyScaleImage* CreateNewImage() override;
    // New image with the same grey levels; caller owns.
    CGreyScaleImage* Clone(bool bottomUp) override;
    // (v, v, v, 0).
    RGBCOLOUR GetRGBColor(int x, int y) const override;
    // Stores (int)((0.59 green + 0.30 red) + 0.11 blue), truncated: a grey colour (v, v, v)
    // can come out one lower.
    void SetRGBColor(int x, int y, RGBCOLOUR colour) override;
    void Clear(RGBCOLOUR colour) override;

    int GetGreyLevel(int x, int y) const { return m_Lines[y][x]; }
    void SetGreyLevel(int x, int y, int level)
    {
        m_Lines[y][x] = static_cast<unsigned char>(level);
    }

private:
    static unsigned char GreyOf(RGBCOLOUR colour);
};

} // namespace Ostrel
