#include "ocrbridge/PageImage.h"

#include "foundation/ReadableFile.h"
#include "geometry/RegionPointList.h"
#include "imaging/ImageFileHeader.h"
#include "imaging/ResolutionUnits.h"
#include "imaging/ScaledPnmReader.h"
#include "imaging/TiffFile.h"
#include "ocrbridge/EnginePnmHeader.h"
#include "ocrbridge/PolygonCut.h"
#include "ocrbridge/PolygonMask.h"

#include <QFile>

#include <allheaders.h>
#include <arrayaccess.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace Ostrel {

namespace {

std::uint64_t ReadNumber(const QByteArray& bytes, qsizetype at, int size, bool bigEndian)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        const auto byte = std::uint8_t(bytes[at + (bigEndian ? i : size - 1 - i)]);
        value = (value << 8) | byte;
    }
    return value;
}

// Sets the orientation of the TIFF's first directory to top-left in its bytes. False when the
// directory holds no orientation entry of a single number.
bool ClearTiffOrientation(QByteArray& bytes)
{
    if (bytes.size() < 16)
        return false;
    const bool bigEndian = bytes[0] == 'M';
    const bool big = ReadNumber(bytes, 2, 2, bigEndian) == 43;
    // Offsets, and an entry's count and value field, are 8 bytes wide in a big TIFF file.
    const int fieldSize = big ? 8 : 4;
    const int countSize = big ? 8 : 2;
    const int entrySize = big ? 20 : 12;
    const std::uint64_t directory = ReadNumber(bytes, fieldSize, fieldSize, bigEndian);
    const auto size = std::uint64_t(bytes.size());
    if (directory > size || size - directory < std::uint64_t(countSize))
        return false;
    const std::uint64_t count = ReadNumber(bytes, qsizetype(directory), countSize, bigEndian);
    const std::uint64_t first = directory + std::uint64_t(countSize);
    for (std::uint64_t i = 0; i < count && first + (i + 1) * entrySize <= size; ++i) {
        const auto entry = qsizetype(first + i * entrySize);
        if (ReadNumber(bytes, entry, 2, bigEndian) != TIFFTAG_ORIENTATION
            || ReadNumber(bytes, entry + 4, fieldSize, bigEndian) != 1)
            continue;
        const std::uint64_t type = ReadNumber(bytes, entry + 2, 2, bigEndian);
        const int width = type == TIFF_SHORT ? 2 : type == TIFF_LONG ? 4 : 0;
        if (width == 0)
            return false;
        // A single number lies at the start of the entry's value field.
        const qsizetype value = entry + 4 + fieldSize;
        for (int b = 0; b < width; ++b)
            bytes[value + b] = 0;
        bytes[value + (bigEndian ? width - 1 : 0)] = char(ORIENTATION_TOPLEFT);
        return true;
    }
    return false;
}

// How the first page of a TIFF file is read for the engine.
enum class TiffReading {
    NotTiff,
    ImageLibrary,
    // Stored in another orientation than top-left: the image library turns or mirrors such a
    // page, while the editor shows the rows as stored, so the results would not lie on the page
    // the user sees.
    RowsAsStored,
    // In tiles or with its colour planes apart, which the image library does not decode.
    OwnDecoder,
};

TiffReading TiffReadingOf(const QByteArray& narrow)
{
    if (ReadImageFileHeader(narrow.toStdString()).format != ImageFileFormat::Tiff)
        return TiffReading::NotTiff;
    CTiffFile tiff(narrow.constData(), "r");
    if (!tiff.IsOpen())
        return TiffReading::ImageLibrary;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff.Get(), TIFFTAG_PLANARCONFIG, &planar);
    if (TIFFIsTiled(tiff.Get()) || planar != PLANARCONFIG_CONTIG)
        return TiffReading::OwnDecoder;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    return TIFFGetField(tiff.Get(), TIFFTAG_ORIENTATION, &orientation)
                   && orientation != ORIENTATION_TOPLEFT
               ? TiffReading::RowsAsStored
               : TiffReading::ImageLibrary;
}

// Dots per inch of a resolution the TIFF page states; 0 when it states none in a real unit.
l_int32 TiffDotsPerInch(TIFF* tiff, ttag_t tag)
{
    float resolution = 0.0f;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!TIFFGetField(tiff, tag, &resolution) || !std::isfinite(resolution) || resolution <= 0
        || unit == RESUNIT_NONE)
        return 0;
    return l_int32(
        std::lround(unit == RESUNIT_CENTIMETER ? resolution * CENTIMETRES_PER_INCH : resolution));
}

// Bytes of RGBA pixels ReadTiffThroughRgba decodes at a time: the reader gives four bytes a
// pixel, which for a whole bi-level page would take thirty-two times the page's own bytes.
constexpr std::size_t RGBA_BAND_BYTES = std::size_t(16) << 20;

// The first page of the TIFF file decoded through libtiff's RGBA reader, as the editor decodes
// the layouts the image library does not: rows as stored, bi-level pages as 1-bit, other grey
// pages as 8-bit grey, the others as 32-bit colour, with the file's resolution. The page is
// decoded a band of rows at a time into the image, which is all it holds at its end. Null when it
// cannot be read.
Pix* ReadTiffThroughRgba(const QByteArray& narrow)
{
    CTiffFile file(narrow.constData(), "r");
    if (!file.IsOpen())
        return nullptr;
    TIFF* tiff = file.Get();
    char message[1024] = {};
    TIFFRGBAImage reader{};
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&reader, tiff, 1, message))
        return nullptr;
    // Asking for the file's own orientation keeps the rows in the order they are stored.
    reader.req_orientation = reader.orientation;
    const std::uint32_t width = reader.width;
    const std::uint32_t height = reader.height;
    const bool grey = reader.photometric == PHOTOMETRIC_MINISWHITE
                      || reader.photometric == PHOTOMETRIC_MINISBLACK;
    const bool bilevel = grey && reader.bitspersample == 1 && reader.samplesperpixel == 1;
    Pix* image = pixCreate(l_int32(width), l_int32(height), bilevel ? 1 : grey ? 8 : 32);
    const std::uint32_t bandRows = std::uint32_t(std::clamp<std::size_t>(
        RGBA_BAND_BYTES / (std::size_t(width) * 4 + 1), 1, std::max<std::uint32_t>(height, 1)));
    std::vector<std::uint32_t> band;
    if (image != nullptr) {
        try {
            band.resize(std::size_t(width) * bandRows);
        } catch (const std::bad_alloc&) {
            pixDestroy(&image);
        }
    }
    l_uint32* data = image ? pixGetData(image) : nullptr;
    const l_int32 wordsPerLine = image ? pixGetWpl(image) : 0;
    bool read = image != nullptr;
    for (std::uint32_t top = 0; read && top < height; top += bandRows) {
        const std::uint32_t rows = std::min(bandRows, height - top);
        reader.row_offset = int(top);
        read = TIFFRGBAImageGet(&reader, band.data(), width, rows) != 0;
        for (std::uint32_t y = 0; read && y < rows; ++y) {
            l_uint32* line = data + std::ptrdiff_t(top + y) * wordsPerLine;
            const std::uint32_t* source = band.data() + std::size_t(y) * width;
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t pixel = source[x];
                if (bilevel) {
                    if (TIFFGetR(pixel) < 128)
                        SET_DATA_BIT(line, l_int32(x));
                } else if (grey) {
                    SET_DATA_BYTE(line, l_int32(x), TIFFGetR(pixel));
                } else {
                    composeRGBPixel(l_int32(TIFFGetR(pixel)), l_int32(TIFFGetG(pixel)),
                                    l_int32(TIFFGetB(pixel)), line + x);
                }
            }
        }
    }
    TIFFRGBAImageEnd(&reader);
    if (!read) {
        pixDestroy(&image);
        return nullptr;
    }
    pixSetResolution(image, TiffDotsPerInch(tiff, TIFFTAG_XRESOLUTION),
                     TiffDotsPerInch(tiff, TIFFTAG_YRESOLUTION));
    return image;
}

// A PNM file whose maximum sample value is not 255, read as the editor reads it: the engine's
// image library swaps the bytes of 16-bit grey samples and misreads or refuses other maxima.
// Null when it cannot be read.
Pix* ReadScaledPnmPage(const QByteArray& narrow)
{
    const ScaledPnmPage page = ReadScaledPnm(narrow.toStdString());
    if (page.samples.empty())
        return nullptr;
    const bool grey = page.channels == 1;
    Pix* image = pixCreate(page.width, page.height, grey ? 8 : 32);
    if (!image)
        return nullptr;
    l_uint32* data = pixGetData(image);
    const l_int32 wordsPerLine = pixGetWpl(image);
    const unsigned char* sample = page.samples.data();
    for (int y = 0; y < page.height; ++y) {
        l_uint32* line = data + std::ptrdiff_t(y) * wordsPerLine;
        for (int x = 0; x < page.width; ++x, sample += page.channels) {
            if (grey)
                SET_DATA_BYTE(line, x, sample[0]);
            else
                composeRGBPixel(sample[0], sample[1], sample[2], line + x);
        }
    }
    return image;
}

// The first page of the TIFF file with its rows and columns as stored; null when it cannot be
// read so. Read without a QFile: the program makes no QObject (Ocrivane.cpp).
Pix* ReadTiffRowsAsStored(const QString& path)
{
    CReadableFile file(QFile::encodeName(path));
    if (!file.IsOpen())
        return nullptr;
    QByteArray bytes;
    if (file.ReadAll(bytes, std::numeric_limits<qsizetype>::max())
            != CReadableFile::ReadAllResult::Read
        || !ClearTiffOrientation(bytes))
        return nullptr;
    return pixReadMemTiff(reinterpret_cast<const l_uint8*>(bytes.constData()),
                          std::size_t(bytes.size()), 0);
}

} // namespace

Pix* ReadPageImage(const CUniString& path, CUniString& error)
{
    const QByteArray narrow = path.toUtf8();
    std::string refusal = FileOpeningRefusal(path);
    if (refusal.empty())
        refusal = ImageFileRefusal(narrow.toStdString());
    if (refusal.empty())
        refusal = EnginePnmSizeRefusal(narrow.toStdString());
    Pix* image = nullptr;
    if (refusal.empty()) {
        const TiffReading reading = TiffReadingOf(narrow);
        switch (reading) {
        case TiffReading::OwnDecoder:
            image = ReadTiffThroughRgba(narrow);
            break;
        case TiffReading::RowsAsStored:
            image = ReadTiffRowsAsStored(path);
            break;
        case TiffReading::NotTiff:
            image = IsScaledPnm(narrow.toStdString()) ? ReadScaledPnmPage(narrow)
                                                      : pixRead(narrow.constData());
            break;
        case TiffReading::ImageLibrary:
            image = pixRead(narrow.constData());
            break;
        }
        // The image library leaves out some sample layouts that the editor shows, such as grey
        // with alpha in 16 bits.
        if (image == nullptr
            && (reading == TiffReading::ImageLibrary || reading == TiffReading::RowsAsStored))
            image = ReadTiffThroughRgba(narrow);
    }
    if (image == nullptr && refusal.empty())
        refusal = MemoryRefusal(narrow.toStdString());
    if (image == nullptr && IsMemoryRefusal(refusal))
        error = CUniString(QStringLiteral("There is not enough memory to recognise the page: %1 "
                                          "cannot be read, %2.")
                               .arg(path, QString::fromStdString(refusal)));
    else if (image == nullptr)
        error =
            CUniString(QStringLiteral("Image not read: %1: %2")
                           .arg(path, refusal.empty() ? QStringLiteral("the file does not decode")
                                                      : QString::fromStdString(refusal)));
    return image;
}

bool IntersectWithImage(ClipRectangle& rectangle, int width, int height)
{
    const ClipRectangle inside{std::max(rectangle.left, 0), std::max(rectangle.top, 0),
                               std::min(rectangle.right, width),
                               std::min(rectangle.bottom, height)};
    if (inside.left >= inside.right || inside.top >= inside.bottom)
        return false;
    rectangle = inside;
    return true;
}

Pix* ClipImageToRectangle(const ClipRectangle& rectangle, Pix* image)
{
    Box* box = boxCreateValid(rectangle.left, rectangle.top, rectangle.right - rectangle.left,
                              rectangle.bottom - rectangle.top);
    if (box == nullptr)
        return nullptr;
    Pix* clipped = pixClipRectangle(image, box, nullptr);
    boxDestroy(&box);
    return clipped;
}

namespace {

// The value that paints a pixel white: 0 in a one-bit image (1 is black there), the largest
// grey value in a grey image, white in a colour or colour-mapped image.
l_uint32 WhiteValue(Pix* image)
{
    const int depth = pixGetDepth(image);
    if (pixGetColormap(image) != nullptr || depth == 32)
        return pixGetSpp(image) == 4 ? 0xffffffffu : 0xffffff00u;
    if (depth == 1)
        return 0;
    return (l_uint32(1) << depth) - 1;
}

// Gives a colour-mapped image without white whose map is full its colours as plain pixels: white
// cannot be painted into it otherwise. False when the conversion fails.
bool MakeRoomForWhite(Pix* image)
{
    PIXCMAP* colours = pixGetColormap(image);
    l_int32 white = 0;
    if (colours == nullptr || pixcmapGetFreeCount(colours) > 0
        || pixcmapGetIndex(colours, 255, 255, 255, &white) == 0)
        return true;
    Pix* plain = pixRemoveColormap(image, REMOVE_CMAP_BASED_ON_SRC);
    if (plain != nullptr && pixTransferAllData(image, &plain, 0, 0) == 0)
        return true;
    pixDestroy(&plain);
    return false;
}

// Marks in outside every pixel of an image of its size, whose pixel (0, 0) lies at page
// (originX, originY), that lies outside the polygon. False when the polygon's mask cannot be made.
bool MarkOutside(const CRegionPointList& polygon, Pix* outside, int originX, int originY)
{
    const int width = pixGetWidth(outside);
    const int height = pixGetHeight(outside);
    // Only the image's pixels are needed: a polygon reaching far beyond the image, as a region
    // of a damaged or shifted layout can, would take a mask too large to make. Cut one pixel
    // beyond the image, the polygon keeps its edges on the image; the edges the cut adds lie off
    // it.
    const std::int64_t left = std::int64_t(originX) - 1;
    const std::int64_t top = std::int64_t(originY) - 1;
    const std::int64_t right = std::int64_t(originX) + width;
    const std::int64_t bottom = std::int64_t(originY) + height;
    CRegionPointList cut;
    const CRegionPointList* masked = &polygon;
    polygon.RecalculateBoundingBox();
    if (polygon.GetBBX1() < left || polygon.GetBBY1() < top || polygon.GetBBX2() > right
        || polygon.GetBBY2() > bottom) {
        CutPolygonToRectangle(polygon, left, top, right, bottom, cut);
        if (cut.GetNoPoints() == 0) {
            pixSetAll(outside);
            return true;
        }
        masked = &cut;
    }
    PolygonMask mask;
    if (!MakePolygonMask(*masked, mask))
        return false;
    l_uint32* rows = pixGetData(outside);
    const int wordsPerLine = pixGetWpl(outside);
    for (int y = 0; y < height; ++y) {
        l_uint32* row = rows + std::ptrdiff_t(y) * wordsPerLine;
        for (int x = 0; x < width; ++x) {
            if (!mask.Contains(x + originX, y + originY))
                SET_DATA_BIT(row, x);
        }
    }
    return true;
}

} // namespace

bool ClearPixelsOutsidePolygon(CRegionPointList* polygon, Pix* image, int originX, int originY)
{
    if (polygon == nullptr || polygon->GetNoPoints() == 0 || image == nullptr)
        return false;
    Pix* outside = pixCreate(pixGetWidth(image), pixGetHeight(image), 1);
    if (outside == nullptr)
        return false;
    if (!MarkOutside(*polygon, outside, originX, originY)) {
        pixDestroy(&outside);
        return false;
    }
    const bool painted = MakeRoomForWhite(image)
                         && pixPaintThroughMask(image, outside, 0, 0, WhiteValue(image)) == 0;
    pixDestroy(&outside);
    return painted;
}

} // namespace Ostrel
