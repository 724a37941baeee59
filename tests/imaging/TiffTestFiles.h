#pragma once
// Test TIFF files written directly with libtiff, so that the reader and loader meet files
// they did not write themselves, including damaged and unsupported ones.

#include <tiffio.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace TiffTestFiles {

struct Spec
{
    std::uint32_t width = 8;
    std::uint32_t height = 4;
    std::uint16_t bitsPerSample = 8;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t compression = COMPRESSION_NONE;
    float xResolution = 300.0f;
    float yResolution = 300.0f;
    int resolutionUnit = RESUNIT_INCH; // -1: no tag
    // Byte of the scanline at offset i of row y (default: all zero).
    std::function<unsigned char(std::uint32_t y, std::size_t i)> byte;
    // Sets further tags before the pixels are written.
    std::function<void(TIFF*)> moreTags;
    // Called once the page's directory is written, to write directories after it (EXIF, GPS) as
    // cameras and scanners do; it may make the page's directory current again and change it.
    std::function<void(TIFF*)> afterPage;
};

// Writes the file with a scanline of libtiff's size per row; false when libtiff refuses.
inline bool Write(const std::string& path, const Spec& spec)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, spec.planar);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, spec.compression);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, spec.xResolution);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, spec.yResolution);
    if (spec.resolutionUnit >= 0)
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint16_t>(spec.resolutionUnit));
    std::vector<std::uint16_t> map(std::size_t(1) << std::min<int>(spec.bitsPerSample, 16));
    if (spec.photometric == PHOTOMETRIC_PALETTE) {
        for (std::size_t i = 0; i < map.size(); ++i)
            map[i] = static_cast<std::uint16_t>(i * 65535 / (map.size() - 1));
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    if (spec.photometric == PHOTOMETRIC_RGB && spec.samplesPerPixel == 4) {
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (spec.moreTags)
        spec.moreTags(tiff);
    std::vector<unsigned char> line(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
    const int planes = spec.planar == PLANARCONFIG_SEPARATE ? spec.samplesPerPixel : 1;
    bool ok = true;
    for (int plane = 0; plane < planes && ok; ++plane)
        for (std::uint32_t y = 0; y < spec.height && ok; ++y) {
            for (std::size_t i = 0; i < line.size(); ++i)
                line[i] = spec.byte ? spec.byte(y, i) : 0;
            ok = TIFFWriteScanline(tiff, line.data(), y, static_cast<std::uint16_t>(plane)) >= 0;
        }
    if (ok && spec.afterPage) {
        ok = TIFFWriteDirectory(tiff) != 0;
        if (ok)
            spec.afterPage(tiff);
    }
    TIFFClose(tiff);
    return ok;
}

// The file cut to its first size bytes.
inline void Truncate(const std::string& path, qint64 size)
{
    QFile file(QString::fromStdString(path));
    file.resize(size);
}

// The 12-byte entries of tag in the first directory of a little-endian file's bytes: damaged
// files are made by patching what libtiff wrote, and a tag set twice would show twice.
inline std::vector<char*> EntriesOf(QByteArray& bytes, std::uint16_t tag)
{
    std::uint32_t directory = 0;
    std::memcpy(&directory, bytes.constData() + 4, 4);
    std::uint16_t entries = 0;
    std::memcpy(&entries, bytes.constData() + directory, 2);
    std::vector<char*> found;
    for (std::uint16_t e = 0; e < entries; ++e) {
        char* at = bytes.data() + directory + 2 + 12 * e;
        std::uint16_t entryTag = 0;
        std::memcpy(&entryTag, at, 2);
        if (entryTag == tag)
            found.push_back(at);
    }
    return found;
}

// The first entry of tag, or null.
inline char* EntryOf(QByteArray& bytes, std::uint16_t tag)
{
    const std::vector<char*> entries = EntriesOf(bytes, tag);
    return entries.empty() ? nullptr : entries.front();
}

} // namespace TiffTestFiles
