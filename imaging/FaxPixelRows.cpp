#include "imaging/FaxPixelRows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Ostrel {

namespace {

// The fill function libtiff's fax decoder calls with the runs of a row.
using FaxFill = void (*)(unsigned char*, std::uint32_t*, std::uint32_t*, std::uint32_t);

// The page being filled, for the fill function, which libtiff calls without an argument of ours.
struct FaxPage
{
    unsigned char clear = 255;
    unsigned char set = 0;
    // The row before the one being decoded; null for the first row.
    const unsigned char* previous = nullptr;
    // Whether the fill ran for the row being decoded.
    bool filled = false;
};

// Sets the pixels of the row from x to width to what a reused row buffer would hold there.
void KeepFromBefore(const FaxPage& page, unsigned char* row, std::size_t x, std::size_t width)
{
    if (x >= width)
        return;
    if (page.previous)
        std::memcpy(row + x, page.previous + x, width - x);
    else
        std::memset(row + x, page.clear, width - x);
}

thread_local FaxPage* t_Page = nullptr;

// Writes the runs, white (clear bits) and black (set bits) in turn, as libtiff writes them into
// bits: a run reaching past the row is cut at its end (and so kept for the next row's decoding),
// an odd count of runs is ended with an empty one, and what the runs do not reach keeps what the
// row buffer held there. buf is the row's pixels, of lastx bytes.
void FillPixels(unsigned char* buf, std::uint32_t* runs, std::uint32_t* erun, std::uint32_t lastx)
{
    FaxPage& page = *t_Page;
    page.filled = true;
    if ((erun - runs) & 1)
        *erun++ = 0;
    std::uint32_t x = 0;
    for (std::uint32_t* run = runs; run < erun; ++run) {
        if (*run > lastx - x)
            *run = lastx - x;
        const bool black = (run - runs) & 1;
        std::memset(buf + x, black ? page.set : page.clear, *run);
        x += *run;
    }
    KeepFromBefore(page, buf, x, lastx);
}

// Sets the page for FillPixels while the rows are decoded, and the handle's fill function back
// to libtiff's after.
class CFillPixels
{
public:
    CFillPixels(TIFF* tiff, FaxPage& page) : m_Tiff(tiff)
    {
        TIFFGetField(tiff, TIFFTAG_FAXFILLFUNC, &m_Previous);
        m_Set = m_Previous && TIFFSetField(tiff, TIFFTAG_FAXFILLFUNC, &FillPixels);
        t_Page = &page;
    }
    ~CFillPixels()
    {
        t_Page = nullptr;
        if (m_Set)
            TIFFSetField(m_Tiff, TIFFTAG_FAXFILLFUNC, m_Previous);
    }
    CFillPixels(const CFillPixels&) = delete;
    CFillPixels& operator=(const CFillPixels&) = delete;

    bool IsSet() const { return m_Set; }

private:
    TIFF* m_Tiff;
    FaxFill m_Previous = nullptr;
    bool m_Set = false;
};

} // namespace

bool HasFaxCompression(TIFF* tiff)
{
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3
           || compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW;
}

bool CanFillFaxPixels(TIFF* tiff, std::uint32_t width)
{
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    FaxFill fill = nullptr;
    return HasFaxCompression(tiff) && bitsPerSample == 1 && samplesPerPixel == 1
           && static_cast<std::uint64_t>(TIFFScanlineSize64(tiff)) == (width + 7) / 8
           && TIFFGetField(tiff, TIFFTAG_FAXFILLFUNC, &fill) && fill != nullptr;
}

bool ReadFaxRows(TIFF* tiff, cv::Mat& matrix, bool setIsWhite)
{
    FaxPage page;
    page.set = setIsWhite ? 255 : 0;
    page.clear = static_cast<unsigned char>(255 - page.set);
    CFillPixels fill(tiff, page);
    if (!fill.IsSet())
        return false;
    const auto width = static_cast<std::size_t>(matrix.cols);
    for (int row = 0; row < matrix.rows; ++row) {
        unsigned char* pixels = matrix.ptr<unsigned char>(row);
        page.filled = false;
        // libtiff takes the pixels for a scanline of packed bits: only the fill writes into them.
        if (TIFFReadScanline(tiff, pixels, static_cast<std::uint32_t>(row), 0) < 0)
            return false;
        if (!page.filled)
            KeepFromBefore(page, pixels, 0, width);
        page.previous = pixels;
    }
    return true;
}

} // namespace Ostrel
