#include "imaging/ImageFileResolution.h"

#include "imaging/ExifDirectory.h"
#include "imaging/ResolutionUnits.h"

#include <tiffio.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace Ostrel {

namespace {

constexpr double METRES_PER_INCH = 0.0254;
// A page file's metadata ahead of its pixels is small; a longer chain is not looked through.
constexpr int MAX_SEGMENTS = 256;
// EXIF blocks beyond this are not read (a JPEG segment holds at most 64 KiB anyway).
constexpr std::size_t MAX_EXIF_SIZE = 65536;
// PNG image data may come in many chunks, and an eXIf chunk may follow them.
constexpr int MAX_PNG_CHUNKS = 1 << 20;

std::uint32_t BigEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

bool SetResolution(ImageFileInfo& info, double x, double y, int unit)
{
    if (!(x > 0.0) || !(y > 0.0))
        return false;
    info.xResolution = static_cast<float>(x);
    info.yResolution = static_cast<float>(y);
    info.resolutionUnit = unit;
    return true;
}

// Walks the chunks after the signature up to IEND, at most maxChunks of them, handing each one's
// type and length to visit(type, length) with the stream at its data, which visit may read;
// visit returns false to stop the walk.
template <typename Visit>
void ForEachPngChunk(std::ifstream& in, int maxChunks, Visit visit)
{
    in.clear();
    in.seekg(8);
    for (int chunk = 0; chunk < maxChunks; ++chunk) {
        std::array<unsigned char, 8> header{};
        if (!in.read(reinterpret_cast<char*>(header.data()), 8))
            return;
        const std::uint32_t length = BigEndian(header.data(), 4);
        const char* type = reinterpret_cast<const char*>(header.data() + 4);
        if (std::memcmp(type, "IEND", 4) == 0)
            return;
        const std::streampos data = in.tellg();
        if (!visit(type, length))
            return;
        in.clear();
        in.seekg(data + static_cast<std::streamoff>(std::uint64_t(length) + 4));
    }
}

// Chunks until the image data: pHYs gives pixels per metre (unit 1) or an aspect (unit 0).
bool ReadPngResolution(std::ifstream& in, ImageFileInfo& info)
{
    bool found = false;
    ForEachPngChunk(in, MAX_SEGMENTS, [&](const char* type, std::uint32_t length) {
        if (std::memcmp(type, "IDAT", 4) == 0)
            return false;
        if (std::memcmp(type, "pHYs", 4) != 0)
            return true;
        std::array<unsigned char, 9> phys{};
        if (length == 9 && in.read(reinterpret_cast<char*>(phys.data()), 9) && phys[8] == 1)
            found =
                SetResolution(info, BigEndian(phys.data(), 4) * METRES_PER_INCH,
                              BigEndian(phys.data() + 4, 4) * METRES_PER_INCH, RESUNIT_CENTIMETER);
        return false;
    });
    return found;
}

// An EXIF block (its TIFF bytes): XResolution, YResolution and ResolutionUnit of its first
// directory, inches when the unit is not given.
bool ReadExifResolution(const std::vector<unsigned char>& exif, ImageFileInfo& info)
{
    const CExifDirectory directory(exif);
    if (!directory.IsValid())
        return false;
    const std::size_t size = directory.GetSize();
    double resolution[2] = {0.0, 0.0};
    int unit = RESUNIT_INCH;
    const bool read = directory.ForEachEntry([&](std::uint32_t tag, std::uint32_t type,
                                                 std::uint32_t, std::size_t at) {
        if ((tag == TIFFTAG_XRESOLUTION || tag == TIFFTAG_YRESOLUTION) && type == TIFF_RATIONAL) {
            const std::size_t value = directory.Read(at + 8, 4);
            if (value + 8 > size)
                return false;
            const std::uint32_t denominator = directory.Read(value + 4, 4);
            if (denominator != 0)
                resolution[tag == TIFFTAG_XRESOLUTION ? 0 : 1] =
                    static_cast<double>(directory.Read(value, 4)) / denominator;
        } else if (tag == TIFFTAG_RESOLUTIONUNIT && type == TIFF_SHORT) {
            unit = static_cast<int>(directory.Read(at + 8, 2));
        }
        return true;
    });
    if (!read)
        return false;
    if (unit == RESUNIT_CENTIMETER)
        return SetResolution(info, resolution[0] * CENTIMETRES_PER_INCH,
                             resolution[1] * CENTIMETRES_PER_INCH, RESUNIT_CENTIMETER);
    if (unit == RESUNIT_INCH)
        return SetResolution(info, resolution[0], resolution[1], RESUNIT_INCH);
    return false;
}

std::vector<unsigned char> ReadBody(std::ifstream& in, std::uint32_t size)
{
    std::vector<unsigned char> body(size);
    if (!in.read(reinterpret_cast<char*>(body.data()), static_cast<std::streamsize>(size)))
        return {};
    return body;
}

// Walks the marker segments ahead of the frame, handing each one's marker and body size to
// visit(marker, size) with the stream at the body, which visit may read; visit returns false to
// stop the walk.
template <typename Visit>
void ForEachJpegSegment(std::ifstream& in, Visit visit)
{
    in.clear();
    in.seekg(2);
    for (int segment = 0; segment < MAX_SEGMENTS; ++segment) {
        int marker = in.get();
        if (marker != 0xFF)
            return;
        while (marker == 0xFF)
            marker = in.get();
        if (marker == EOF)
            return;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        std::array<unsigned char, 2> lengthBytes{};
        if (!in.read(reinterpret_cast<char*>(lengthBytes.data()), 2))
            return;
        const std::uint32_t length = BigEndian(lengthBytes.data(), 2);
        if (length < 2
            || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
                && marker != 0xCC)
            || marker == 0xDA)
            return;
        const std::streampos body = in.tellg();
        if (!visit(marker, length - 2))
            return;
        in.clear();
        in.seekg(body + static_cast<std::streamoff>(length - 2));
    }
}

// The EXIF block of the first APP1 segment that holds one ("Exif\0\0" before its TIFF bytes).
std::vector<unsigned char> ReadJpegExif(std::ifstream& in)
{
    std::vector<unsigned char> block;
    ForEachJpegSegment(in, [&](int marker, std::uint32_t size) {
        if (marker != 0xE1 || size < 6 + 8)
            return true;
        block = ReadBody(in, size);
        if (block.size() >= 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0) {
            block.erase(block.begin(), block.begin() + 6);
            return false;
        }
        block.clear();
        return true;
    });
    return block;
}

// A JFIF density in dots per inch or centimetre wins over an EXIF resolution, which cameras
// write beside a JFIF aspect.
bool ReadJpegResolution(std::ifstream& in, ImageFileInfo& info)
{
    bool found = false;
    ForEachJpegSegment(in, [&](int marker, std::uint32_t size) {
        if (marker != 0xE0 || size < 12)
            return true;
        const std::vector<unsigned char> body = ReadBody(in, size);
        if (body.size() < 12 || std::memcmp(body.data(), "JFIF\0", 5) != 0)
            return true;
        const double x = BigEndian(&body[8], 2);
        const double y = BigEndian(&body[10], 2);
        if (body[7] == 1)
            found = SetResolution(info, x, y, RESUNIT_INCH);
        else if (body[7] == 2)
            found = SetResolution(info, x * CENTIMETRES_PER_INCH, y * CENTIMETRES_PER_INCH,
                                  RESUNIT_CENTIMETER);
        return !found;
    });
    if (found)
        return true;
    ImageFileInfo exifInfo;
    return ReadExifResolution(ReadJpegExif(in), exifInfo)
           && SetResolution(info, exifInfo.xResolution, exifInfo.yResolution,
                            exifInfo.resolutionUnit);
}

std::vector<unsigned char> ReadPngExif(std::ifstream& in)
{
    std::vector<unsigned char> block;
    ForEachPngChunk(in, MAX_PNG_CHUNKS, [&](const char* type, std::uint32_t length) {
        if (std::memcmp(type, "eXIf", 4) != 0)
            return true;
        if (length <= MAX_EXIF_SIZE)
            block = ReadBody(in, length);
        return false;
    });
    return block;
}

} // namespace

bool ReadImageFileResolution(const std::string& path, ImageFileFormat format, ImageFileInfo& info)
{
    if (format != ImageFileFormat::Png && format != ImageFileFormat::Jpeg)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    return format == ImageFileFormat::Png ? ReadPngResolution(in, info)
                                          : ReadJpegResolution(in, info);
}

std::vector<unsigned char> ReadExifBlock(const std::string& path, ImageFileFormat format)
{
    if (format != ImageFileFormat::Jpeg && format != ImageFileFormat::Png)
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return format == ImageFileFormat::Jpeg ? ReadJpegExif(in) : ReadPngExif(in);
}

} // namespace Ostrel
