#pragma once
// The resolution that a PNG file (its pHYs chunk) or a JPEG file (its JFIF density, else its
// EXIF resolution) states, read from the metadata ahead of the pixel data.

#include "imaging/ImageFileHeader.h"
#include "imaging/OpenCvImage.h"

#include <string>

namespace Ostrel {

// Fills the resolution (dots per inch) and the unit it was stated in (coded as in TIFF: 2 inch,
// 3 centimetre; a PNG's metres count as centimetres) of info from the file at the UTF-8 path.
// Leaves info as it is when the file is of another format or states no resolution in a real
// unit (a pixel aspect alone, damaged metadata); false then.
bool ReadImageFileResolution(const std::string& path, ImageFileFormat format, ImageFileInfo& info);

} // namespace Ostrel
