/*
 * Turns the first page of a TIFF file into one of the array-backed image classes. ReadImage
 * gathers the size and sample layout, lets the photometric interpretation choose the class,
 * creates the image and then has ReadPixels fill it by the routine for that class. Bi-level, grey
 * and palette pages are read as scanlines and keep their stored samples, apart from the inversion
 * of white-is-zero pages; RGB pages go through libtiff's RGBA conversion. Whether the depth and
 * sample count fit the class is checked only at the pixel step, so an unsupported depth fails
 * after the image has been created.
 */
#include "imaging/TiffImageReader.h"

#include "geometry/ImageLimits.h"
#include "imaging/BiLevelImage.h"
#include "imaging/GreyScaleImage.h"
#include "imaging/HiColorImage.h"
#include "imaging/LoColorImage.h"
#include "imaging/TiffFile.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Ostrel {

namespace {

// Reads every row with the scanline reader into a buffer of the scanline size and hands it to
// take(row, bytes); false when a row cannot be read.
template <typename Take>
bool ReadScanlines(TIFF* tiff, std::uint32_t height, std::size_t scanlineSize, Take take)
{
    // One buffer serves all rows, so take must copy what it needs. Rows are requested in rising
    // order, which suits compressed strips, where libtiff has to decode from the strip's start to
    // go back. The scanline reader refuses tiled files, so such pages fail here.
    std::vector<unsigned char> buffer(scanlineSize);
    for (std::uint32_t row = 0; row < height; ++row) {
        if (TIFFReadScanline(tiff, buffer.data(), row, 0) < 0)
            return false;
        take(row, buffer.data());
    }
    return true;
}

// Gathers the page in one packed buffer whose rows are as far apart as the image's own packed
// lines, then unpacks it in a single call. A page that breaks off midway never reaches the
// unpacking.
bool ReadBiLevel(TIFF* tiff, CBiLevelImage* image, std::uint16_t photometric)
{
    const std::size_t scanlineSize = TIFFScanlineSize64(tiff);
    const std::size_t bytesPerLine = static_cast<std::size_t>(image->GetBytesPerLine());
    // A file row may be shorter than the image's line, which leaves padding, but a longer one
    // would run into the next row and, on the last row, past the buffer.
    if (scanlineSize == 0 || scanlineSize > bytesPerLine)
        return false;
    const auto height = static_cast<std::uint32_t>(image->GetHeight());
    std::vector<unsigned char> packed(bytesPerLine * height, 0);
    const bool ok = ReadScanlines(tiff, height, scanlineSize,
                                  [&](std::uint32_t row, const unsigned char* bytes) {
                                      // For white-is-zero pages the whole line is inverted,
                                      // padding included: the byte 0x80, one black pixel and seven
                                      // white, becomes 0x7F, where the black pixel is 0 and the
                                      // white ones are 1.
                                      unsigned char* target = packed.data() + bytesPerLine * row;
                                      std::memcpy(target, bytes, scanlineSize);
                                      // One always means white in the unpacked image.
                                      if (photometric == PHOTOMETRIC_MINISWHITE)
                                          for (std::size_t i = 0; i < bytesPerLine; ++i)
                                              target[i] = static_cast<unsigned char>(~target[i]);
                                  });
    if (!ok)
        return false;
    image->UnPackBitArray(packed.data());
    return true;
}

// Grey and palette images: one byte a pixel, rows copied as read.
bool ReadBytes(TIFF* tiff, CLoColorImage* image, std::uint16_t photometric)
{
    const std::size_t scanlineSize = TIFFScanlineSize64(tiff);
    // One 8-bit sample a pixel makes a scanline exactly as long as the width. Any other length
    // would not match the image's rows, which are written directly below.
    if (scanlineSize != static_cast<std::size_t>(image->GetWidth()))
        return false;
    unsigned char** lines = image->GetLineArray();
    return ReadScanlines(tiff, static_cast<std::uint32_t>(image->GetHeight()), scanlineSize,
                         [&](std::uint32_t row, const unsigned char* bytes) {
                             unsigned char* target = lines[row];
                             std::memcpy(target, bytes, scanlineSize);
                             // Afterwards 0 means black whichever way the file counted: a stored 0
                             // becomes 255 and a stored 200 becomes 55. Palette indices arrive
                             // with PHOTOMETRIC_PALETTE and so are left alone.
                             if (photometric == PHOTOMETRIC_MINISWHITE)
                                 for (std::size_t i = 0; i < scanlineSize; ++i)
                                     target[i] = static_cast<unsigned char>(~target[i]);
                         });
}

bool ReadPalette(TIFF* tiff, CLoColorImage* image, std::uint16_t bitsPerSample)
{
    // The three tables belong to libtiff and must not be freed here.
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue))
        return false;
    // libtiff's colour map has one entry for each value of the bits per sample.
    RGBCOLOUR palette[256] = {};
    // ReadPixels lets only 8 bits through, which gives 256 entries; the second bound in the loop
    // keeps a greater depth from overrunning the palette. Entries are 16-bit and keep their high
    // byte, so 0x8000 becomes 128.
    const int entries = 1 << bitsPerSample;
    for (int i = 0; i < entries && i < 256; ++i)
        palette[i] = RGBCOLOUR{static_cast<unsigned char>(red[i] >> 8),
                               static_cast<unsigned char>(green[i] >> 8),
                               static_cast<unsigned char>(blue[i] >> 8), 255};
    image->SetPalette(palette);
    return ReadBytes(tiff, image, PHOTOMETRIC_PALETTE);
}

// libtiff does the conversion to 8-bit RGBA, whatever depth, compression or tiling it supports,
// which is why ReadPixels checks no sample layout before calling this.
bool ReadTrueColour(TIFF* tiff, CHiColorImage* image)
{
    const auto width = static_cast<std::uint32_t>(image->GetWidth());
    const auto height = static_cast<std::uint32_t>(image->GetHeight());
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // The last argument makes libtiff stop at the first read error, so damaged data fails instead
    // of yielding a partly filled page.
    if (!TIFFReadRGBAImage(tiff, width, height, raster.data(), 1))
        return false;
    unsigned char** lines = image->GetLineArray();
    // The raster's first row is the bottom row of the image.
    for (std::uint32_t y = 0; y < height; ++y) {
        // On a page 100 rows high, image row 0 comes from raster row 99 and image row 99 from
        // raster row 0.
        const std::uint32_t* source =
            raster.data() + static_cast<std::size_t>(height - 1 - y) * width;
        unsigned char* target = lines[y];
        for (std::uint32_t x = 0; x < width; ++x, target += 4) {
            // The image keeps four bytes a pixel in the order blue, green, red, alpha, the order
            // CTiffImageWriter relies on when it swaps them back.
            target[0] = static_cast<unsigned char>(TIFFGetB(source[x]));
            target[1] = static_cast<unsigned char>(TIFFGetG(source[x]));
            target[2] = static_cast<unsigned char>(TIFFGetR(source[x]));
            target[3] = static_cast<unsigned char>(TIFFGetA(source[x]));
        }
    }
    return true;
}

// What the directory says of the image, as far as reading it depends on it.
struct PageFields
{
    std::uint16_t photometric = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t bitsPerSample = 1;
    bool hasBitsPerSample = false;
};

// False without photometric interpretation or size, for an absurd size and for separate planes.
bool ReadPageFields(TIFF* tiff, PageFields& fields)
{
    // The size is checked here, before the image or a pixel buffer is allocated from it.
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &fields.photometric)
        || !TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &fields.width)
        || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &fields.height)
        || !IsImageSizeSane(fields.width, fields.height))
        return false;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &fields.samplesPerPixel);
    if (planar != PLANARCONFIG_CONTIG)
        return false;
    // When the tag is absent the field keeps its initial 1, which is also the default of the TIFF
    // format.
    fields.hasBitsPerSample = TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &fields.bitsPerSample) != 0;
    return true;
}

// An empty image of the class the photometric interpretation asks for; null for other ones.
std::unique_ptr<CImage> MakeImage(const PageFields& fields)
{
    switch (fields.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        // Any depth above 1 gets the grey class, so a 16-bit page is created as grey and then
        // turned down by ReadPixels, which takes only 8 bits.
        if (fields.hasBitsPerSample && fields.bitsPerSample > 1)
            return std::make_unique<CGreyScaleImage>();
        return std::make_unique<CBiLevelImage>();
    case PHOTOMETRIC_RGB:
        return std::make_unique<CHiColorImage>();
    case PHOTOMETRIC_PALETTE:
        return std::make_unique<CLoColorImage>();
    default:
        return nullptr;
    }
}

// The pixels in the created image, when its class can hold the page's samples.
bool ReadPixels(TIFF* tiff, CImage* image, const PageFields& fields)
{
    const bool oneSample = fields.samplesPerPixel == 1;
    // Grey must be tested before palette: a CGreyScaleImage is also a CLoColorImage, as its use
    // with ReadBytes shows, and would otherwise be sent to ReadPalette, which fails without a
    // colour map.
    if (auto* grey = dynamic_cast<CGreyScaleImage*>(image))
        return oneSample && fields.bitsPerSample == 8 && ReadBytes(tiff, grey, fields.photometric);
    if (auto* palette = dynamic_cast<CLoColorImage*>(image))
        return oneSample && fields.bitsPerSample == 8
               && ReadPalette(tiff, palette, fields.bitsPerSample);
    if (auto* biLevel = dynamic_cast<CBiLevelImage*>(image))
        return oneSample && fields.bitsPerSample == 1
               && ReadBiLevel(tiff, biLevel, fields.photometric);
    if (auto* trueColour = dynamic_cast<CHiColorImage*>(image))
        return ReadTrueColour(tiff, trueColour);
    return false;
}

void ReadIccProfile(TIFF* tiff, CImage* image)
{
    std::uint32_t iccLength = 0;
    void* iccData = nullptr;
    // The profile's bytes are libtiff's and last only while the file is open, so this has to run
    // before the handle closes.
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccLength, &iccData) && iccData)
        image->SetICCProfile(iccLength, static_cast<const unsigned char*>(iccData));
    else
        image->SetICCProfile(0, nullptr);
}

} // namespace

// The handle and the image are both held by local objects, so each early return closes the file
// and frees the image. Only the final release hands the image to the caller.
CImage* CTiffImageReader::ReadImage(const char* path)
{
    if (!path)
        return nullptr;
    CTiffFile file(path, "r");
    TIFF* tiff = file.Get();
    if (!tiff)
        return nullptr;
    PageFields fields;
    if (!ReadPageFields(tiff, fields))
        return nullptr;
    std::unique_ptr<CImage> image = MakeImage(fields);
    // Creation has to come before ReadPixels, which takes the dimensions and row pointers from the
    // image and not from the fields.
    if (!image
        || !image->Create(static_cast<int>(fields.width), static_cast<int>(fields.height),
                          RGBCOLOUR_BLACK, path, false))
        return nullptr;

    float xResolution = 0.0f;
    float yResolution = 0.0f;
    file.GetResolution(xResolution, yResolution);
    image->SetResolution(xResolution, yResolution);
    if (!ReadPixels(tiff, image.get(), fields))
        return nullptr;
    ReadIccProfile(tiff, image.get());
    image->SetFilePath(CUniString(path));
    return image.release();
}

} // namespace Ostrel
