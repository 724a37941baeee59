#pragma once
// CHiColorImage: an image of four bytes a pixel, rows of width x 4 bytes, top-down. The bytes
// of a pixel are blue, green, red, alpha (the order of 32-bit bitmaps), the order in which the
// TIFF reader stores a file's pixels; the colour operations map them to and from RGBCOLOUR.

#include "imaging/Image.h"

namespace Ostrel {

class CBiLevelImage;

class CHiColorImage : public CImage
{
public:
    CHiColorImage();

    // Every pixel the colour with alpha 255; foreground colour red.
    bool Create(int width, int height, RGBCOLOUR colour, const char* name, bool bottomUp) override;
    CHiColorImage* CreateNewImage() override;
    // New image, upside down: pixel (x, y) from (x, height - 1 - y); caller owns.
    CHiColorImage* Clone(bool bottomUp) override;
    RGBCOLOUR GetRGBColor(int x, int y) const override;
    // Stores red, green, blue and alpha.
    void SetRGBColor(int x, int y, RGBCOLOUR colour) override;
    // Stores red, green and blue; alpha is kept.
    void Clear(RGBCOLOUR colour) override;

    int GetR(int x, int y) const { return m_Lines[y][4 * x + 2]; }
    int GetG(int x, int y) const { return m_Lines[y][4 * x + 1]; }
    int GetB(int x, int y) const { return m_Lines[y][4 * x]; }
    int GetA(int x, int y) const { return m_Lines[y][4 * x + 3]; }

    void SetForegroundColor(RGBCOLOUR colour) { m_ForegroundColour = colour; }
    // Fills the inclusive rectangle, clipped to the image, with the foreground colour.
    void DrawRect(int x1, int y1, int x2, int y2);
    // A line of squares of that thickness in the foreground colour, clipped; the end point
    // itself is not drawn for slanted lines.
    void DrawLine(int x1, int y1, int x2, int y2, int thickness = 1);
    // Pixel (x, y) becomes white where (x - dx, y - dy) lies outside the mask or is white there.
    void AndOffset(const CBiLevelImage* mask, int dx, int dy);
    // Size and pixels of the other image.
    CHiColorImage& operator=(const CImage& other);
};

} // namespace Ostrel
