#pragma once
// The format of an image file as its first bytes tell, and the size its header declares, read
// before any decoder allocates pixel memory. The formats are those the loader accepts; any other
// file (including formats the image library could decode but whose headers are not read here)
// is of unknown format.

#include <cstdint>
#include <string>

namespace Ostrel {

enum class ImageFileFormat { Unknown, Tiff, Png, Jpeg, Bmp, Jpeg2000, Pnm, WebP, SunRaster };

struct ImageFileHeader
{
    ImageFileFormat format = ImageFileFormat::Unknown;
    // False when the header ends or is malformed before it gives the size. TIFF sizes are left
    // to libtiff, which reads them from the directory.
    bool sizeRead = false;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The UTF-8 path's header; the unknown format when the file cannot be opened.
ImageFileHeader ReadImageFileHeader(const std::string& path);

} // namespace Ostrel
