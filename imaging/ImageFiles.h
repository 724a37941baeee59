#pragma once
// Page image files: loading a file into an OpenCV-backed image of the detected kind, saving an
// image (a bi-level image as 1-bit TIFF, everything else through the image library), and the
// bit depth and resolution of a TIFF file. Paths are handed to the libraries as UTF-8.
// The functions keep no state and may run on any thread.

#include "foundation/UniString.h"
#include "imaging/ImageFileHeader.h"
#include "imaging/OpenCvImage.h"

#include <memory>
#include <string>

namespace Ostrel {

// Reads a page image. Mode 1 (the editor's): a 1-bit TIFF becomes a bi-level image with one
// channel of 0 and 255; every other file is read in colour (three 8-bit channels, orientation
// tags ignored so that pixels stay as stored) and classed by sampling. Mode 2 reads in colour as
// a colour image; modes 3 and 4 read one grey channel as a grey or a binarised bi-level image.
// Every file's format is told by its first bytes and its declared size is checked before any
// decoder allocates pixels: a TIFF file is decoded once, by libtiff, straight into the matrix;
// PNG, JPEG, BMP, JPEG 2000, PNM (P1 to P6), WebP and Sun raster files by the image library.
// The resolution comes from a TIFF file's fields, a PNG file's pHYs chunk or a JPEG file's JFIF
// density or EXIF fields; it is 0 (unknown) when the file states none in a real unit.
// Files of any other format are refused with a line on the standard error stream, as are files
// that the image library would hand to the decoder of another format (ForeignImageDecoders.h),
// sizes beyond the accepted limits and JPEG files of more scans than encoders write. Null when the file
// is missing, unreadable, unsupported or of a size beyond the limits, with the reason in reason
// when one is given. What the image lacks of its file (pages after the first, the end of a file
// cut short, transparency) is said in its file info. Caller owns.
COpenCvImage* LoadOpenCvImage(const CUniString& path, int mode = 1, std::string* reason = nullptr);

// Bits per pixel, resolution (dots per inch; a file without ResolutionUnit counts in inches, one
// whose unit is "none" has no known resolution), its unit and the page's tags of a file whose
// name ends in .tif or .tiff, any case; all zero when nothing could be read. Never null.
std::unique_ptr<ImageFileInfo> ReadTiffImageInfo(const CUniString& path);

// Writes the image. A bi-level image to a path ending in .tif or .tiff (any case) becomes a
// 1-bit TIFF (a pixel darker than half the white value black) with the image's resolution in the
// unit its file stated it, keeping that file's descriptive TIFF tags (of a JPEG or PNG file,
// those of its EXIF block) and, for a 1-bit page, its compression (else CCITT Group 4); anything
// else is written by the image library in the format of the extension, without resolution. The file
// is written beside the target and then renamed over it, so a failed save leaves any previous file
// intact. False for a null image, an empty path or any failure, with the reason (the system's,
// where it gave one) in errorMessage when one is given.
bool SaveOpenCvImage(COpenCvImage* image, const CUniString& path, QString* errorMessage = nullptr);

} // namespace Ostrel
