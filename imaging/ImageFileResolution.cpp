#include "imaging/ImageFileResolution.h"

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

// Chunks until the image data: pHYs gives pixels per metre (unit 1) or an aspect (unit 0).
bool ReadPngResolution(std::ifstream& in, ImageFileInfo& info)
{
    in.seekg(8);
    for (int chunk = 0; chunk < MAX_SEGMENTS; ++chunk) {
        std::array<unsigned char, 8> header{};
        if (!in.read(reinterpret_cast<char*>(header.data()), 8))
            return false;
        const std::uint32_t length = BigEndian(header.data(), 4);
        const char* type = reinterpret_cast<const char*>(header.data() + 4);
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            return false;
        if (std::memcmp(type, "pHYs", 4) == 0) {
            std::array<unsigned char, 9> phys{};
            if (length != 9 || !in.read(reinterpret_cast<char*>(phys.data()), 9) || phys[8] != 1)
                return false;
            return SetResolution(info, BigEndian(phys.data(), 4) * METRES_PER_INCH,
                                 BigEndian(phys.data() + 4, 4) * METRES_PER_INCH,
                                 RESUNIT_CENTIMETER);
        }
        in.seekg(static_cast<std::streamoff>(length) + 4, std::ios::cur);
    }
    return false;
}

// An EXIF block ("Exif\0\0" and a TIFF header): XResolution, YResolution and ResolutionUnit of
// its first directory, inches when the unit is not given.
bool ReadExifResolution(const std::vector<unsigned char>& exif, ImageFileInfo& info)
{
    if (exif.size() < 14 || std::memcmp(exif.data(), "Exif\0\0", 6) != 0)
        return false;
    const unsigned char* tiff = exif.data() + 6;
    const std::size_t size = exif.size() - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return false;
    const auto read = [&](std::size_t at, int count) -> std::uint32_t {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= static_cast<std::uint32_t>(tiff[at + i]) << (8 * (little ? i : count - 1 - i));
        return value;
    };
    const std::size_t directory = read(4, 4);
    if (directory + 2 > size)
        return false;
    const std::size_t entries = read(directory, 2);
    double resolution[2] = {0.0, 0.0};
    int unit = RESUNIT_INCH;
    for (std::size_t e = 0; e < entries; ++e) {
        const std::size_t at = directory + 2 + 12 * e;
        if (at + 12 > size)
            return false;
        const std::uint32_t tag = read(at, 2);
        const std::uint32_t type = read(at + 2, 2);
        if ((tag == TIFFTAG_XRESOLUTION || tag == TIFFTAG_YRESOLUTION) && type == TIFF_RATIONAL) {
            const std::size_t value = read(at + 8, 4);
            if (value + 8 > size)
                return false;
            const std::uint32_t denominator = read(value + 4, 4);
            if (denominator != 0)
                resolution[tag == TIFFTAG_XRESOLUTION ? 0 : 1] =
                    static_cast<double>(read(value, 4)) / denominator;
        } else if (tag == TIFFTAG_RESOLUTIONUNIT && type == TIFF_SHORT) {
            unit = static_cast<int>(read(at + 8, 2));
        }
    }
    if (unit == RESUNIT_CENTIMETER)
        return SetResolution(info, resolution[0] * CENTIMETRES_PER_INCH,
                             resolution[1] * CENTIMETRES_PER_INCH, RESUNIT_CENTIMETER);
    if (unit == RESUNIT_INCH)
        return SetResolution(info, resolution[0], resolution[1], RESUNIT_INCH);
    return false;
}

// Marker segments until the frame: a JFIF density in dots per inch or centimetre wins over an
// EXIF resolution, which cameras write beside a JFIF aspect.
bool ReadJpegResolution(std::ifstream& in, ImageFileInfo& info)
{
    in.seekg(2);
    ImageFileInfo exifInfo;
    bool exifRead = false;
    for (int segment = 0; segment < MAX_SEGMENTS; ++segment) {
        int marker = in.get();
        if (marker != 0xFF)
            break;
        while (marker == 0xFF)
            marker = in.get();
        if (marker == EOF)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        std::array<unsigned char, 2> lengthBytes{};
        if (!in.read(reinterpret_cast<char*>(lengthBytes.data()), 2))
            break;
        const std::uint32_t length = BigEndian(lengthBytes.data(), 2);
        if (length < 2
            || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
                && marker != 0xCC)
            || marker == 0xDA)
            break;
        const std::size_t bodySize = length - 2;
        if (marker == 0xE0 || (marker == 0xE1 && !exifRead && bodySize <= MAX_EXIF_SIZE)) {
            std::vector<unsigned char> body(bodySize);
            if (!in.read(reinterpret_cast<char*>(body.data()),
                         static_cast<std::streamsize>(bodySize)))
                break;
            if (marker == 0xE0 && bodySize >= 12 && std::memcmp(body.data(), "JFIF\0", 5) == 0) {
                const double x = BigEndian(&body[8], 2);
                const double y = BigEndian(&body[10], 2);
                if (body[7] == 1 && SetResolution(info, x, y, RESUNIT_INCH))
                    return true;
                if (body[7] == 2
                    && SetResolution(info, x * CENTIMETRES_PER_INCH, y * CENTIMETRES_PER_INCH,
                                     RESUNIT_CENTIMETER))
                    return true;
            } else if (marker == 0xE1) {
                exifRead = ReadExifResolution(body, exifInfo);
            }
            continue;
        }
        in.seekg(static_cast<std::streamoff>(bodySize), std::ios::cur);
    }
    return exifRead
           && SetResolution(info, exifInfo.xResolution, exifInfo.yResolution,
                            exifInfo.resolutionUnit);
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

} // namespace Ostrel
