/*
 * Writes an image as a TIFF page whose sample layout follows from the image's class. The general
 * WriteImage dispatches to the overload for the class, which describes the page in a Layout and
 * passes WriteTiff two callbacks, one adding fields peculiar to the class and one preparing each
 * row. WriteTiff keeps the order libtiff needs: all fields first, then the rows from the top, then
 * the close. What KeepFromSource stores is used by each later write until it is called again, so
 * it must be called before the write it is meant for.
 */
#include "imaging/TiffImageWriter.h"

#include "foundation/Diagnostics.h"
#include "imaging/BiLevelImage.h"
#include "imaging/GreyScaleImage.h"
#include "imaging/HiColorImage.h"
#include "imaging/LoColorImage.h"
#include "imaging/ResolutionUnits.h"
#include "imaging/TiffFile.h"
#include "imaging/TiffPageTags.h"

#include <cstring>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Ostrel {

namespace {

// What sets the image classes apart in the common fields. Members are filled by position in the
// overloads, so their order matters; a layout that names no compression is written uncompressed.
struct Layout
{
    std::uint16_t samplesPerPixel;
    std::uint16_t bitsPerSample;
    std::uint16_t photometric;
    std::uint16_t compression = COMPRESSION_NONE;
};

// The resolution as the source stated it: dots per inch converted back to centimetres, or the
// pixel aspect of a source without a unit; inches otherwise.
bool SetResolution(TIFF* tiff, const CImage* image, int unit, const CTiffPageTags* tags)
{
    float x = static_cast<float>(image->GetXRes());
    float y = static_cast<float>(image->GetYRes());
    std::uint16_t written = RESUNIT_INCH;
    if (unit == RESUNIT_CENTIMETER) {
        // The image holds dots per inch, so 300 becomes about 118.1 dots per centimetre, undoing
        // the conversion in CTiffFile::GetResolution.
        x = static_cast<float>(image->GetXRes() / CENTIMETRES_PER_INCH);
        y = static_cast<float>(image->GetYRes() / CENTIMETRES_PER_INCH);
        written = RESUNIT_CENTIMETER;
    } else if (unit == RESUNIT_NONE && tags && tags->GetUnitlessResolution(x, y)) {
        written = RESUNIT_NONE;
    }
    return TIFFSetField(tiff, TIFFTAG_XRESOLUTION, x) && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, y)
           && TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, written);
}

// The chain stops at the first field libtiff refuses, and the page is then not written. The
// source's tags come last, once size, compression and sample layout are in place.
bool SetCommonFields(TIFF* tiff, const CImage* image, const Layout& layout, int unit,
                     const CTiffPageTags* tags, const CTiffPageTags::SubDirectories& subDirectories)
{
    return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image->GetWidth()))
           && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH,
                           static_cast<std::uint32_t>(image->GetHeight()))
           && TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression)
           && TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
           && TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB)
           && SetResolution(tiff, image, unit, tags)
           && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel)
           && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample)
           && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric)
           && (!tags || tags->Write(tiff, subDirectories));
}

// A 1-bit page keeps the compression of the 1-bit page it came from where libtiff can write it;
// any other is written the way 1-bit page scans conventionally are, CCITT Group 4.
std::uint16_t BiLevelCompression(const CTiffPageTags* tags)
{
    // The compression of a grey or colour source says nothing about what suits 1-bit data, so it
    // is not looked at.
    if (!tags || !tags->IsBiLevel())
        return COMPRESSION_CCITTFAX4;
    switch (const std::uint16_t compression = tags->GetCompression()) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_LZMA:
    case COMPRESSION_ZSTD:
        // A scheme on the list may still be left out of the libtiff build in use, as LZMA or ZSTD
        // can be, so the library is asked before the source's choice is kept.
        if (TIFFIsCODECConfigured(compression))
            return compression;
        break;
    default:
        break;
    }
    return COMPRESSION_CCITTFAX4;
}

// The profile of the source page, kept with its tags, stays as it was; only a page without one
// gets the image's own. A rejected profile is reported and the file is written without it.
void SetIccProfile(TIFF* tiff, const CImage* image, const CTiffPageTags* tags)
{
    // The source's tags have been written by SetCommonFields by the time this runs, so setting the
    // image's profile here would replace the one they carry.
    if (image->GetIccLength() == 0 || (tags && tags->Has(TIFFTAG_ICCPROFILE)))
        return;
    // The length goes through a variadic call, where libtiff expects exactly 32 bits; hence the
    // cast.
    const bool accepted =
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(image->GetIccLength()),
                     image->GetIccProfile())
        != 0;
    CDiagnostics::Print(CDiagnostics::Stream::Output,
                        accepted ? "Setting ICC Tag Succeeded\n" : "Setting ICC Tag Failed\n");
}

// Opens the file, sets the fields, lets setFields add the class fields and writes every row
// prepared by fillRow(y, scanline).
template <typename SetFields, typename FillRow>
bool WriteTiff(const CImage* image, const char* path, const Layout& layout, int unit,
               const CTiffPageTags* tags, SetFields setFields, FillRow fillRow)
{
    if (!path)
        return false;
    // Mode "w" creates the file or empties an existing one, so a failure further down leaves no
    // earlier content behind. On early returns the destructor closes the handle.
    CTiffFile file(path, "w");
    TIFF* tiff = file.Get();
    CTiffPageTags::SubDirectories subDirectories;
    // The sub-directories are written first because SetCommonFields passes the record of them on
    // to the tags when the page's own fields are set.
    if (!tiff || (tags && !tags->WriteSubDirectories(tiff, subDirectories))
        || !SetCommonFields(tiff, image, layout, unit, tags, subDirectories) || !setFields(tiff))
        return false;
    // libtiff computes this from the width, samples and depth, so it is known only after the
    // fields are set. A width of 10 gives 2 bytes for a bi-level page, 10 for grey and 30 for RGB.
    const tmsize_t scanlineSize = TIFFScanlineSize(tiff);
    if (scanlineSize <= 0)
        return false;
    std::vector<unsigned char> scanline(static_cast<std::size_t>(scanlineSize));
    for (int y = 0; y < image->GetHeight(); ++y) {
        // The buffer still holds the previous row, so fillRow must overwrite or clear all of it.
        fillRow(y, scanline.data(), static_cast<std::size_t>(scanlineSize));
        if (TIFFWriteScanline(tiff, scanline.data(), static_cast<std::uint32_t>(y), 0) < 0)
            return false;
    }
    // Closed explicitly because the last data and the directory are flushed here, and an error at
    // that point would be lost in the destructor. An error libtiff reported earlier also makes the
    // result false.
    return file.Close();
}

} // namespace

// The tags are shared, so they stay alive as long as this writer holds them; a null pointer means
// there are none to carry over.
void CTiffImageWriter::KeepFromSource(int resolutionUnit, std::shared_ptr<const CTiffPageTags> tags)
{
    m_ResolutionUnit = resolutionUnit;
    m_SourceTags = std::move(tags);
}

bool CTiffImageWriter::WriteImage(CImage* image, const char* path)
{
    if (!image)
        return false;
    // The exact class is compared because a CGreyScaleImage is also a CLoColorImage and must not
    // be written as a palette page. An image of any class beyond these four, even one derived from
    // them, is refused.
    const std::type_info& type = typeid(*image);
    if (type == typeid(CBiLevelImage))
        return WriteImage(static_cast<CBiLevelImage*>(image), path);
    if (type == typeid(CGreyScaleImage))
        return WriteImage(static_cast<CGreyScaleImage*>(image), path);
    if (type == typeid(CLoColorImage))
        return WriteImage(static_cast<CLoColorImage*>(image), path);
    if (type == typeid(CHiColorImage))
        return WriteImage(static_cast<CHiColorImage*>(image), path);
    return false;
}

bool CTiffImageWriter::WriteImage(CBiLevelImage* image, const char* path)
{
    // With white as zero a set bit is a black pixel, so the row filler below sets bits only where
    // the image holds 0.
    const Layout layout{1, 1, PHOTOMETRIC_MINISWHITE, BiLevelCompression(m_SourceTags.get())};
    return WriteTiff(
        image, path, layout, m_ResolutionUnit, m_SourceTags.get(),
        [&](TIFF* tiff) {
            SetIccProfile(tiff, image, m_SourceTags.get());
            return true;
        },
        [&](int y, unsigned char* scanline, std::size_t size) {
            // Bits are only ever added below, so black pixels of the row before would remain
            // without this; it also leaves the unused bits at the row's end white.
            std::memset(scanline, 0, size);
            const unsigned char* row = image->GetLineArray()[y];
            // The leftmost pixel is the highest bit, in keeping with FILLORDER_MSB2LSB: a black
            // pixel at x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
            for (int x = 0; x < image->GetWidth(); ++x)
                if (row[x] == 0)
                    scanline[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        });
}

bool CTiffImageWriter::WriteImage(CGreyScaleImage* image, const char* path)
{
    // Black is zero here even when the source page counted from white, as CTiffImageReader has
    // already inverted such samples.
    const Layout layout{1, 8, PHOTOMETRIC_MINISBLACK};
    return WriteTiff(
        image, path, layout, m_ResolutionUnit, m_SourceTags.get(), [](TIFF*) { return true; },
        [&](int y, unsigned char* scanline, std::size_t size) {
            std::memcpy(scanline, image->GetLineArray()[y], size);
        });
}

bool CTiffImageWriter::WriteImage(CLoColorImage* image, const char* path)
{
    const Layout layout{1, 8, PHOTOMETRIC_PALETTE};
    // An 8-bit palette page needs all 256 entries in each table, so the image's palette is read to
    // its full length whatever number of colours is in use.
    std::vector<std::uint16_t> red(256);
    std::vector<std::uint16_t> green(256);
    std::vector<std::uint16_t> blue(256);
    const RGBCOLOUR* palette = image->GetPalette();
    for (int i = 0; i < 256; ++i) {
        // TIFF colour maps hold 16-bit values. Multiplying by 256 is undone exactly by the
        // reader's shift: 200 is stored as 51200 and read back as 200.
        red[i] = static_cast<std::uint16_t>(palette[i].red * 256);
        green[i] = static_cast<std::uint16_t>(palette[i].green * 256);
        blue[i] = static_cast<std::uint16_t>(palette[i].blue * 256);
    }
    return WriteTiff(
        image, path, layout, m_ResolutionUnit, m_SourceTags.get(),
        [&](TIFF* tiff) {
            SetIccProfile(tiff, image, m_SourceTags.get());
            // Unlike a refused profile, a refused colour map ends the write, since the indices
            // mean nothing without it.
            return TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data()) != 0;
        },
        [&](int y, unsigned char* scanline, std::size_t size) {
            std::memcpy(scanline, image->GetLineArray()[y], size);
        });
}

bool CTiffImageWriter::WriteImage(CHiColorImage* image, const char* path)
{
    // The depth decides only whether alpha goes into the file; in memory a pixel takes four bytes
    // either way.
    const bool withAlpha = image->GetBitsPerPixel() != 24;
    const Layout layout{static_cast<std::uint16_t>(withAlpha ? 4 : 3), 8, PHOTOMETRIC_RGB};
    return WriteTiff(
        image, path, layout, m_ResolutionUnit, m_SourceTags.get(),
        [&](TIFF* tiff) {
            SetIccProfile(tiff, image, m_SourceTags.get());
            return true;
        },
        [&](int y, unsigned char* scanline, std::size_t) {
            // Swaps the stored blue, green, red into the file's red, green, blue: the bytes 10,
            // 20, 30, 255 are written as 30, 20, 10, followed by 255 only when alpha is kept.
            const unsigned char* pixel = image->GetLineArray()[y];
            for (int x = 0; x < image->GetWidth(); ++x, pixel += 4) {
                *scanline++ = pixel[2];
                *scanline++ = pixel[1];
                *scanline++ = pixel[0];
                if (withAlpha)
                    *scanline++ = pixel[3];
            }
        });
}

} // namespace Ostrel
