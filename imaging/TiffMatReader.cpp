#include "imaging/TiffMatReader.h"

#include "geometry/ImageLimits.h"
#include "imaging/ChannelOrder.h"
#include "imaging/FaxPixelRows.h"
#include "imaging/PackedBits.h"
#include "imaging/PageMatAllocator.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Ostrel {

namespace {

// The page layouts the scanline reader decodes; every other one goes through the RGBA reader.
enum class Layout { Other, BiLevel, Grey, Palette, Rgb };

struct Page
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t photometric = 0;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
    Layout layout = Layout::Other;
};

cv::Mat NewPage(const Page& page, int type)
{
    return CPageMatAllocator::CreateMat(static_cast<int>(page.height), static_cast<int>(page.width),
                                        type);
}

Layout LayoutOf(TIFF* tiff, const Page& page)
{
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (TIFFIsTiled(tiff) || planar != PLANARCONFIG_CONTIG)
        return Layout::Other;
    const bool grey =
        page.photometric == PHOTOMETRIC_MINISWHITE || page.photometric == PHOTOMETRIC_MINISBLACK;
    if (grey && page.samplesPerPixel == 1 && page.bitsPerSample == 1)
        return Layout::BiLevel;
    if (grey && page.samplesPerPixel == 1 && page.bitsPerSample == 8)
        return Layout::Grey;
    if (page.photometric == PHOTOMETRIC_PALETTE && page.samplesPerPixel == 1
        && page.bitsPerSample == 8)
        return Layout::Palette;
    // With alpha the RGBA reader weights the colours by it, as the image library shows them.
    if (page.photometric == PHOTOMETRIC_RGB && page.samplesPerPixel == 3 && page.bitsPerSample == 8)
        return Layout::Rgb;
    return Layout::Other;
}

// Whether every strip holds whole rows of scanlineSize bytes, rowsPerStrip of them but the
// last; sets rowsPerStrip.
bool HasStripsOfWholeRows(TIFF* tiff, std::uint32_t height, std::size_t scanlineSize,
                          std::uint32_t& rowsPerStrip)
{
    rowsPerStrip = height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
    return TIFFNumberOfStrips(tiff) == (height - 1) / rowsPerStrip + 1
           && static_cast<std::size_t>(TIFFStripSize64(tiff)) == rowsPerStrip * scanlineSize;
}

// Decodes every row of a page of height rows and hands it to take(row, bytes) while it is in the
// cache: a strip at a time through a strip buffer where every strip holds whole rows, for libtiff
// decodes a strip in one call in three quarters of the time it takes row by row. Row by row
// through one row buffer all the same for fax pages: their decoder ends a damaged strip early
// without a failure, and the rows it leaves are those of the row buffer, as they were. All on the
// calling thread: a page is decoded in a few milliseconds, about what a helper thread costs to
// start and wake on a busy machine. False when the scanline size is below minimumSize or a strip
// or row cannot be decoded.
template <typename Take>
bool ForEachRow(TIFF* tiff, std::uint32_t height, std::size_t minimumSize, Take take)
{
    const std::size_t scanlineSize = static_cast<std::size_t>(TIFFScanlineSize64(tiff));
    if (scanlineSize < minimumSize)
        return false;
    std::uint32_t rowsPerStrip = 1;
    if (!HasFaxCompression(tiff)
        && HasStripsOfWholeRows(tiff, height, scanlineSize, rowsPerStrip)) {
        // Not cleared: every row is written before it is taken.
        const auto strip =
            std::make_unique_for_overwrite<unsigned char[]>(rowsPerStrip * scanlineSize);
        for (std::uint32_t index = 0, row = 0; row < height; ++index, row += rowsPerStrip) {
            const std::uint32_t end = row + std::min(rowsPerStrip, height - row);
            const std::size_t size = (end - row) * scanlineSize;
            if (TIFFReadEncodedStrip(tiff, index, strip.get(), static_cast<tmsize_t>(size))
                != static_cast<tmsize_t>(size))
                return false;
            for (std::uint32_t y = row; y < end; ++y)
                take(static_cast<int>(y), strip.get() + (y - row) * scanlineSize);
        }
        return true;
    }
    std::vector<unsigned char> buffer(scanlineSize);
    for (std::uint32_t row = 0; row < height; ++row) {
        if (TIFFReadScanline(tiff, buffer.data(), row, 0) < 0)
            return false;
        take(static_cast<int>(row), buffer.data());
    }
    return true;
}

// Rows whose scanline is exactly a matrix row are decoded straight into it, then finished in
// place (finish(first row's bytes, bytes)) while they are in the cache: a strip at a time where
// every strip holds whole rows, else row by row.
template <typename Finish>
bool ReadRowsInPlace(TIFF* tiff, cv::Mat& matrix, Finish finish)
{
    const std::size_t rowSize = matrix.elemSize() * static_cast<std::size_t>(matrix.cols);
    if (static_cast<std::size_t>(TIFFScanlineSize64(tiff)) != rowSize)
        return false;
    const auto height = static_cast<std::uint32_t>(matrix.rows);
    std::uint32_t rowsPerStrip = 1;
    if (matrix.isContinuous() && HasStripsOfWholeRows(tiff, height, rowSize, rowsPerStrip)) {
        for (std::uint32_t strip = 0, row = 0; row < height; ++strip, row += rowsPerStrip) {
            unsigned char* target = matrix.ptr<unsigned char>(static_cast<int>(row));
            const std::size_t size = std::min(rowsPerStrip, height - row) * rowSize;
            if (TIFFReadEncodedStrip(tiff, strip, target, static_cast<tmsize_t>(size))
                != static_cast<tmsize_t>(size))
                return false;
            finish(target, size);
        }
        return true;
    }
    for (int row = 0; row < matrix.rows; ++row) {
        unsigned char* target = matrix.ptr<unsigned char>(row);
        if (TIFFReadScanline(tiff, target, static_cast<std::uint32_t>(row), 0) < 0)
            return false;
        finish(target, rowSize);
    }
    return true;
}

cv::Mat ReadBiLevel(TIFF* tiff, const Page& page)
{
    cv::Mat matrix = NewPage(page, CV_8UC1);
    const bool setIsWhite = page.photometric != PHOTOMETRIC_MINISWHITE;
    if (CanFillFaxPixels(tiff, page.width))
        return ReadFaxRows(tiff, matrix, setIsWhite) ? matrix : cv::Mat();
    const bool ok = ForEachRow(
        tiff, page.height, (page.width + 7) / 8, [&](int row, const unsigned char* bits) {
            UnpackBits(bits, matrix.ptr<unsigned char>(row), page.width, setIsWhite);
        });
    return ok ? matrix : cv::Mat();
}

cv::Mat ReadGrey(TIFF* tiff, const Page& page)
{
    cv::Mat matrix = NewPage(page, CV_8UC1);
    const bool whiteIsZero = page.photometric == PHOTOMETRIC_MINISWHITE;
    const bool ok = ReadRowsInPlace(tiff, matrix, [&](unsigned char* row, std::size_t size) {
        if (whiteIsZero)
            for (std::size_t i = 0; i < size; ++i)
                row[i] = static_cast<unsigned char>(~row[i]);
    });
    return ok ? matrix : cv::Mat();
}

cv::Mat ReadPalette(TIFF* tiff, const Page& page)
{
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue))
        return cv::Mat();
    // libtiff's colour map of an 8-bit page has 256 entries.
    std::array<cv::Vec3b, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = cv::Vec3b(static_cast<unsigned char>(blue[i] >> 8),
                               static_cast<unsigned char>(green[i] >> 8),
                               static_cast<unsigned char>(red[i] >> 8));
    cv::Mat matrix = NewPage(page, CV_8UC3);
    const bool ok =
        ForEachRow(tiff, page.height, page.width, [&](int row, const unsigned char* bytes) {
            auto* target = matrix.ptr<cv::Vec3b>(row);
            for (std::uint32_t x = 0; x < page.width; ++x)
                target[x] = colours[bytes[x]];
        });
    return ok ? matrix : cv::Mat();
}

cv::Mat ReadRgb(TIFF* tiff, const Page& page)
{
    cv::Mat matrix = NewPage(page, CV_8UC3);
    const bool ok = ReadRowsInPlace(tiff, matrix, [](unsigned char* rows, std::size_t size) {
        SwapRedAndBlue(rows, size / 3);
    });
    return ok ? matrix : cv::Mat();
}

// Any layout libtiff can turn into RGBA, rows as stored.
cv::Mat ReadRgba(TIFF* tiff, const Page& page, TiffMatNotes& notes)
{
    char message[1024] = {};
    TIFFRGBAImage image{};
    // Stopping at the first tile or strip that cannot be read refuses a damaged page, as the
    // scanline reader does; going on would leave the missing parts black.
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 1, message)) {
        notes.unsupported = message;
        return cv::Mat();
    }
    // Asking for the file's own orientation keeps the rows in the order they are stored.
    image.req_orientation = image.orientation;
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(page.width) * page.height);
    const bool ok = TIFFRGBAImageGet(&image, raster.data(), page.width, page.height) != 0;
    const bool withAlpha = image.alpha != 0;
    TIFFRGBAImageEnd(&image);
    if (!ok)
        return cv::Mat();
    cv::Mat matrix = NewPage(page, CV_8UC3);
    std::uint32_t opaque = 0xFF;
    for (int y = 0; y < matrix.rows; ++y) {
        const std::uint32_t* source = raster.data() + static_cast<std::size_t>(y) * page.width;
        auto* target = matrix.ptr<cv::Vec3b>(y);
        for (int x = 0; x < matrix.cols; ++x) {
            target[x] = cv::Vec3b(static_cast<unsigned char>(TIFFGetB(source[x])),
                                  static_cast<unsigned char>(TIFFGetG(source[x])),
                                  static_cast<unsigned char>(TIFFGetR(source[x])));
            opaque &= TIFFGetA(source[x]);
        }
    }
    notes.transparent = withAlpha && opaque != 0xFF;
    return matrix;
}

// Grey as the image library weights a colour page it reads as grey: 0.299 red, 0.587 green and
// 0.114 blue in 14-bit fixed point, rounded.
cv::Mat ToGrey(const cv::Mat& colour)
{
    cv::Mat grey = CPageMatAllocator::CreateMat(colour.rows, colour.cols, CV_8UC1);
    for (int y = 0; y < colour.rows; ++y) {
        const auto* source = colour.ptr<cv::Vec3b>(y);
        unsigned char* target = grey.ptr<unsigned char>(y);
        for (int x = 0; x < colour.cols; ++x)
            target[x] = static_cast<unsigned char>(
                (source[x][0] * 1868 + source[x][1] * 9617 + source[x][2] * 4899 + 8192) >> 14);
    }
    return grey;
}

// Whether the page is a fax page: one bit a pixel, coded as fax machines code it. Such pages
// are white-is-zero by convention, also when they do not say so.
bool IsFaxPage(TIFF* tiff, const Page& page)
{
    return page.bitsPerSample == 1 && page.samplesPerPixel == 1 && HasFaxCompression(tiff);
}

// The page's samples and what they mean, with the defaults of a file that does not say; the
// OCR engine's image library reads such files the same way. A fax page's default is set on
// the handle as well, for libtiff's RGBA reader would take it as black-is-zero.
void ReadSamples(TIFF* tiff, Page& page)
{
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &page.photometric))
        return;
    if (IsFaxPage(tiff, page)) {
        page.photometric = PHOTOMETRIC_MINISWHITE;
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.photometric);
        return;
    }
    page.photometric = page.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
}

} // namespace

bool IsPackedBiLevelPage(CTiffFile& file)
{
    TIFF* tiff = file.Get();
    if (!tiff)
        return false;
    Page page;
    ReadSamples(tiff, page);
    return LayoutOf(tiff, page) == Layout::BiLevel;
}

cv::Mat ReadTiffMat(CTiffFile& file, bool colour, TiffMatNotes* notes)
{
    TiffMatNotes ignored;
    TiffMatNotes& found = notes ? *notes : ignored;
    found = TiffMatNotes();
    TIFF* tiff = file.Get();
    if (!tiff)
        return cv::Mat();
    Page page;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width)
        || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height)
        || !IsImageSizeSane(page.width, page.height))
        return cv::Mat();
    ReadSamples(tiff, page);
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_JPEG && page.photometric == PHOTOMETRIC_YCBCR) {
        // The JPEG codec converts to RGB itself, row by row.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        page.photometric = PHOTOMETRIC_RGB;
    }
    page.layout = LayoutOf(tiff, page);

    cv::Mat decoded;
    switch (page.layout) {
    case Layout::BiLevel:
        decoded = ReadBiLevel(tiff, page);
        break;
    case Layout::Grey:
        decoded = ReadGrey(tiff, page);
        break;
    case Layout::Palette:
        decoded = ReadPalette(tiff, page);
        break;
    case Layout::Rgb:
        decoded = ReadRgb(tiff, page);
        break;
    case Layout::Other:
        decoded = ReadRgba(tiff, page, found);
        break;
    }
    if (decoded.empty())
        return cv::Mat();
    if (colour && decoded.channels() == 1) {
        cv::Mat threeChannels = CPageMatAllocator::CreateMat(decoded.rows, decoded.cols, CV_8UC3);
        cv::cvtColor(decoded, threeChannels, cv::COLOR_GRAY2BGR);
        return threeChannels;
    }
    if (!colour && decoded.channels() == 3)
        return ToGrey(decoded);
    return decoded;
}

} // namespace Ostrel
