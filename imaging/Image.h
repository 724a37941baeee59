#pragma once
// CImage: base of the images over plain pixel arrays (bi-level, palette, grey and true colour),
// the image family of the bridge program and of the TIFF reader and writer.
//
// The image owns its pixel block and row array; row y starts at GetLineArray()[y]. Positions are
// (x, y), x the column; operations taking positions do not check them unless they say so. The
// ICC profile is shared with sub-images made from the image. One thread uses an image at a time.

#include "foundation/UniString.h"
#include "geometry/RgbColour.h"

#include <memory>
#include <string>
#include <vector>

namespace Ostrel {

class CImage
{
public:
    static constexpr int ERR_NONE = 0;
    static constexpr int ERR_UNKNOWN = 1;
    static constexpr int ERR_OUT_OF_MEMORY = 2;

    CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    virtual ~CImage();

    // Base part of every Create: stores colour and size, computes the bytes per line and copies
    // the name (null for none). False for a negative size or one beyond the accepted limits.
    virtual bool Create(int width, int height, RGBCOLOUR colour, const char* name, bool bottomUp);
    // New empty image of the same class; caller owns.
    virtual CImage* CreateNewImage() = 0;
    // The bridge program's hook for a baseline-distance detector; no image class overrides it.
    // Always false.
    virtual bool DetectBaselineDist(int unused);
    virtual void Frame(int width, bool black);
    virtual int GetBaselineDist();
    // New image of the same class with the pixels; caller owns.
    virtual CImage* Clone(bool bottomUp) = 0;
    // White in the base.
    virtual RGBCOLOUR GetRGBColor(int x, int y) const;
    virtual void SetRGBColor(int x, int y, RGBCOLOUR colour);
    virtual void Clear(RGBCOLOUR colour) = 0;

    void SetName(const char* name);

    // New image of the same class holding the rectangle, with bits per pixel, ICC profile and
    // resolutions; caller owns. Null unless (x, y) lies inside and the size is positive; a
    // rectangle reaching past the right or bottom edge is clipped there.
    CImage* CreateSubImage(int x, int y, int width, int height);

    // |sum of a's red, green, blue - sum of b's| / 3.
    static double GetColourDistance(RGBCOLOUR a, RGBCOLOUR b);

    // Replaces the profile by a copy of the bytes (none when length is 0).
    void SetICCProfile(unsigned long length, const unsigned char* data);
    // The profile, owned by the image (data null and length 0 when there is none).
    void GetICCProfile(unsigned long* length, const unsigned char** data) const;
    unsigned long GetIccLength() const;
    const unsigned char* GetIccProfile() const;

    void SetFilePath(const CUniString& path) { m_FilePath = path; }
    CUniString GetFilePath() const { return m_FilePath; }

    RGBCOLOUR GetBackColour() const { return m_BackColour; }
    unsigned short GetBitsPerPixel() const { return m_BitsPerPixel; }
    void SetBitsPerPixel(unsigned short bits) { m_BitsPerPixel = bits; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetResolution(double x, double y);
    double GetXRes() const { return m_XResolution; }
    double GetYRes() const { return m_YResolution; }
    // A packed row of the bits per pixel, rounded up to 16 bits (32 bits a pixel for 24-bit
    // images): the row length of the TIFF scanlines.
    int GetBytesPerLine() const { return m_BytesPerLine; }
    unsigned char** GetLineArray() { return m_Lines.data(); }
    const unsigned char* const* GetLineArray() const { return m_Lines.data(); }
    unsigned char* GetArray() { return m_Array.get(); }

protected:
    bool IsInside(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    // Frees the pixels and allocates height rows of rowLength bytes, all set to fill; with
    // bottomUp row 0 is the last row of the block.
    void AllocateRows(std::size_t rowLength, bool bottomUp, unsigned char fill);
    void CopyPropertiesTo(CImage* target) const;

    std::unique_ptr<unsigned char[]> m_Array;
    std::vector<unsigned char*> m_Lines;
    RGBCOLOUR m_BackColour = RGBCOLOUR_WHITE;
    int m_BaselineDist = -1;
    unsigned short m_BitsPerPixel = 0;
    int m_BytesPerLine = 0;
    RGBCOLOUR m_ForegroundColour{255, 0, 0, 255};
    int m_Width = 0;
    int m_Height = 0;
    std::shared_ptr<const std::vector<unsigned char>> m_IccProfile;
    std::string m_Name;
    double m_XResolution = 0.0;
    double m_YResolution = 0.0;
    CUniString m_FilePath;
};

} // namespace Ostrel
