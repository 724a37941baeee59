#pragma once
// CBiLevelImage: a black-and-white image of one byte a pixel, 0 black and 1 white (not packed).
// Rows are the width rounded up to the next multiple of 8, plus 8 when already a multiple.
// The black and white counts are cached; every pixel change drops them.

#include "imaging/Image.h"

#include <QRect>

#include <utility>
#include <vector>

namespace Ostrel {

class CConnectedComponent;

class CBiLevelImage : public CImage
{
public:
    CBiLevelImage();
    // Copy of the other image: size, background, name, pixels, bits per pixel, ICC profile and
    // resolutions.
    explicit CBiLevelImage(const CBiLevelImage* other);

    // Every pixel white when any of red, green or blue exceeds 128, else black.
    bool Create(int width, int height, RGBCOLOUR colour, const char* name, bool bottomUp) override;
    CBiLevelImage* CreateNewImage() override;
    // A border of that many pixels on all four sides.
    void Frame(int width, bool black) override;
    int GetBaselineDist() override;
    using CImage::DetectBaselineDist;
    // Detects the distance between text baselines from three strips of a third of an inch at
    // random places: their horizontal projection profiles give baselines whose distances are
    // counted, and the most frequent distance becomes the baseline distance. False, with the
    // distance 0 once a strip fits the image, when the strip is wider than the image, a profile
    // has no valleys or the most frequent distance is below 3 (or there is none).
    bool DetectBaselineDist();
    // Clone(bottomUp, false): the copy is upside down.
    CBiLevelImage* Clone(bool bottomUp) override;
    // Black (0, 0, 0, 255) for a black pixel inside the image, white for any other position.
    RGBCOLOUR GetRGBColor(int x, int y) const override;
    // White only when red, green and blue are all 255.
    void SetRGBColor(int x, int y, RGBCOLOUR colour) override;
    void Clear(RGBCOLOUR colour) override;
    // New image; pixel (x, y) copied from (x, y) when upright, else from (x, height - 1 - y).
    virtual CBiLevelImage* Clone(bool bottomUp, bool upright);

    // Create with the other's size, then white where the other is white, else black.
    CBiLevelImage& operator=(const CBiLevelImage& other);
    // Create with the other's size, then white where red + green + blue is at least 384.
    CBiLevelImage& operator=(const CImage& other);

    // False outside the image.
    bool IsBlack(int x, int y) const { return IsInside(x, y) && m_Lines[y][x] == 0; }
    bool IsWhite(int x, int y) const { return m_Lines[y][x] == 1; }
    void SetBlack(int x, int y) { SetPixel(x, y, true); }
    void SetWhite(int x, int y) { SetPixel(x, y, false); }
    void SetPixel(int x, int y, bool black)
    {
        m_Lines[y][x] = black ? 0 : 1;
        ForgetCounts();
    }

    // Lines clipped to the image; thick (ClearLine) closes diagonal gaps.
    void SetLine(int x1, int y1, int x2, int y2, bool black);
    void SetLine(int x1, int y1, int x2, int y2);
    void ClearLine(int x1, int y1, int x2, int y2, bool thick);

    // Paints the 4-connected region of the seed's colour black or white.
    void FloodFill(int x, int y, bool black);
    // The k-fill noise filter over every k x k window inside the image; true.
    bool ModifiedKFill(int k);
    // Vertical smearing: white stretches shorter than n between black pixels (or an edge)
    // become black.
    void Smear(int n);
    // Over the common area, pixels white in the other image become white.
    void And(const CBiLevelImage* other);
    // Pixel (x, y) becomes white where (x - dx, y - dy) lies outside the other image or is white.
    void AndOffset(const CBiLevelImage* other, int dx, int dy);

    // Black or white pixels of the inclusive rectangle; positions outside are not counted.
    int CountPixels(int x1, int y1, int x2, int y2, bool black) const;
    // The same for a rectangle (inclusive edges) and summed over a list of rectangles.
    int CountPixels(const QRect& rect, bool black) const;
    int CountPixels(const std::vector<QRect>& rects, bool black) const;
    // All black or white pixels, cached.
    int CountPixels(bool black);

    // Replaces the pixels by the packed rows (GetBytesPerLine bytes each, most significant bit
    // first, bit 1 white); bits must hold GetBytesPerLine() x height bytes.
    void UnPackBitArray(const unsigned char* bits);

    // Paints every run of the component black.
    void DrawComponent(const CConnectedComponent* component);

    // Length of a pixel row in bytes.
    int GetRowLength() const { return RowLength(m_Width); }

private:
    // The opposite-colour pixels on the ring of a k-fill window, their separate stretches and
    // the corners among them.
    struct KFillRingCounts
    {
        int pixels = 0;
        int stretches = 0;
        int corners = 0;
    };

    static int RowLength(int width) { return (width / 8 + 1) * 8; }
    // The offsets of the ring of a k x k window, clockwise from the top-left corner.
    static std::vector<std::pair<int, int>> KFillRing(int k);
    // Whether at least half the core (the window without its ring) is black.
    bool IsKFillCoreBlack(int left, int top, int core) const;
    // Counts the ring pixels of the window at (left, top) whose value is opposite.
    KFillRingCounts CountKFillRing(int left, int top, const std::vector<std::pair<int, int>>& ring,
                                   int k, unsigned char opposite) const;
    void ForgetCounts()
    {
        m_BlackCount = -1;
        m_WhiteCount = -1;
    }

    int m_BlackCount = -1;
    int m_WhiteCount = -1;
};

} // namespace Ostrel
