#pragma once
// The resolution that a PNG file (its pHYs chunk) or a JPEG file (its JFIF density, else its
// EXIF resolution) states, read from the metadata ahead of the pixel data, and the EXIF block
// of such a file: the camera's or scanner's description of the picture, read so that a TIFF
// page written from the image keeps it.

#include "imaging/ImageFileHeader.h"
#include "imaging/OpenCvImage.h"

#include <string>
#include <vector>

namespace Ostrel {

// Fills the resolution (dots per inch) and the unit it was stated in (coded as in TIFF: 2 inch,
// 3 centimetre; a PNG's metres count as centimetres) of info from the file at the UTF-8 path.
// Leaves info as it is when the file is of another format or states no resolution in a real
// unit (a pixel aspect alone, damaged metadata); false then.
bool ReadImageFileResolution(const std::string& path, ImageFileFormat format, ImageFileInfo& info);

// The EXIF block's TIFF bytes (byte order, then directories) of a JPEG file (its APP1 segment)
// or a PNG file (its eXIf chunk) at the UTF-8 path; empty when the file is of another format,
// holds no block or one larger than a JPEG segment can hold.
std::vector<unsigned char> ReadExifBlock(const std::string& path, ImageFileFormat format);

} // namespace Ostrel
