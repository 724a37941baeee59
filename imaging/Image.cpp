/*
 * Keeps the size, name, resolutions and ICC profile shared by the pixel-array images and gives
 * derived classes their row storage. Create only records the geometry; AllocateRows then takes its
 * row count from the height stored there, so it has to come second. Sub-images are built through
 * the virtual CreateNewImage and Create, which lets the base code produce an image of the caller's
 * own class.
 */
#include "imaging/Image.h"

#include "geometry/ImageLimits.h"
#include "imaging/LoColorImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Ostrel {

CImage::CImage() = default;

CImage::~CImage() = default;

bool CImage::Create(int width, int height, RGBCOLOUR colour, const char* name, bool)
{
    // A zero width or height skips the limit check and is accepted. A refused size leaves every
    // field as it was.
    if (width < 0 || height < 0 || (width > 0 && height > 0 && !IsImageSizeSane(width, height)))
        return false;
    m_BackColour = colour;
    m_Width = width;
    m_Height = height;
    // The depth must be set before this point. A 1-bit row of 17 pixels gives (17 + 15) / 16 * 2 =
    // 4 bytes; 64-bit arithmetic keeps the product from overflowing.
    const std::int64_t bits = m_BitsPerPixel == 24 ? 32 : m_BitsPerPixel;
    m_BytesPerLine = static_cast<int>((width * bits + 15) / 16 * 2);
    SetName(name);
    return true;
}

void CImage::Frame(int, bool) {}

bool CImage::DetectBaselineDist(int)
{
    return false;
}

int CImage::GetBaselineDist()
{
    return -1;
}

RGBCOLOUR CImage::GetRGBColor(int, int) const
{
    return RGBCOLOUR_WHITE;
}

void CImage::SetRGBColor(int, int, RGBCOLOUR) {}

void CImage::SetName(const char* name)
{
    m_Name = name ? name : "";
}

void CImage::AllocateRows(std::size_t rowLength, bool bottomUp, unsigned char fill)
{
    const std::size_t rows = static_cast<std::size_t>(m_Height);
    // At least one byte is requested, so the block is non-null even for an image without rows.
    m_Array.reset(new unsigned char[std::max<std::size_t>(rowLength * rows, 1)]);
    std::memset(m_Array.get(), fill, rowLength * rows);
    m_Lines.assign(rows, nullptr);
    for (std::size_t y = 0; y < rows; ++y)
        m_Lines[y] = m_Array.get() + rowLength * (bottomUp ? rows - 1 - y : y);
}

void CImage::CopyPropertiesTo(CImage* target) const
{
    target->m_BitsPerPixel = m_BitsPerPixel;
    target->m_IccProfile = m_IccProfile;
    target->m_XResolution = m_XResolution;
    target->m_YResolution = m_YResolution;
}

CImage* CImage::CreateSubImage(int x, int y, int width, int height)
{
    if (!IsInside(x, y) || width <= 0 || height <= 0)
        return nullptr;
    // IsInside guarantees that m_Width - x is at least 1. With width 100, x 90 and a request of
    // 20, 10 columns remain.
    width = std::min(width, m_Width - x);
    height = std::min(height, m_Height - y);
    CImage* image = CreateNewImage();
    if (!image->Create(width, height, m_BackColour, m_Name.c_str(), false)) {
        delete image;
        return nullptr;
    }
    CopyPropertiesTo(image);
    auto* source = dynamic_cast<const CLoColorImage*>(this);
    auto* target = dynamic_cast<CLoColorImage*>(image);
    if (source && target) {
        // Palette and grey images keep their indices (and the palette that gives them colour).
        target->SetPalette(source->GetPalette());
        // Offset and count are in bytes, which relies on one byte per pixel here.
        for (int row = 0; row < height; ++row)
            std::memcpy(target->GetLineArray()[row], m_Lines[y + row] + x, width);
        return image;
    }
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            image->SetRGBColor(column, row, GetRGBColor(x + column, y + row));
    return image;
}

// Compares brightness only: pure red and pure blue have distance 0, black and white 255.
double CImage::GetColourDistance(RGBCOLOUR a, RGBCOLOUR b)
{
    const int sumA = a.red + a.green + a.blue;
    const int sumB = b.red + b.green + b.blue;
    return std::abs(sumA - sumB) / 3.0;
}

void CImage::SetICCProfile(unsigned long length, const unsigned char* data)
{
    if (length == 0 || !data)
        m_IccProfile.reset();
    else
        m_IccProfile = std::make_shared<const std::vector<unsigned char>>(data, data + length);
}

void CImage::GetICCProfile(unsigned long* length, const unsigned char** data) const
{
    *length = GetIccLength();
    *data = GetIccProfile();
}

unsigned long CImage::GetIccLength() const
{
    return m_IccProfile ? static_cast<unsigned long>(m_IccProfile->size()) : 0;
}

const unsigned char* CImage::GetIccProfile() const
{
    return m_IccProfile ? m_IccProfile->data() : nullptr;
}

void CImage::SetResolution(double x, double y)
{
    m_XResolution = x;
    m_YResolution = y;
}

} // namespace Ostrel
