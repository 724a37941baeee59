#pragma once
// Decoding a TIFF page with libtiff straight into an 8-bit OpenCV matrix, as the image library
// itself would read it (pixels as stored, orientation tag ignored) but without its extra passes:
// fax-coded pages are decoded row by row straight into pixels; other bi-level and palette pages
// are decoded a strip at a time and each strip unpacked as soon as it is decoded, all on the
// calling thread; grey, RGB and JPEG-compressed pages a strip at a time straight into
// the matrix's rows (row by row where the strips do not hold whole rows, for every layout above);
// every other layout (tiles, separate planes, 16 bits, CMYK and the like) through libtiff's RGBA
// reader.

#include "imaging/TiffFile.h"

#include <opencv2/core.hpp>

#include <string>

namespace Ostrel {

// What ReadTiffMat found out about the page besides its pixels.
struct TiffMatNotes
{
    // libtiff's words when it cannot decode pages of this kind (their samples, colour space or
    // coding); empty otherwise.
    std::string unsupported;
    // Whether the page has an alpha sample and some pixel is not fully opaque: the matrix holds
    // the colours as libtiff weights them by it, without the transparency.
    bool transparent = false;
};

// The current directory of an open file as one grey channel (colour pages weighted as the image
// library does) or, with colour true, three channels in blue, green, red order. The declared
// size is checked against the image limits before anything is allocated. Empty when the size is
// refused or the page cannot be decoded. Fills notes when given.
cv::Mat ReadTiffMat(CTiffFile& file, bool colour, TiffMatNotes* notes = nullptr);

// Whether ReadTiffMat unpacks the current directory's bits itself (one sample of one bit, black
// or white, in strips): its grey channel then holds 0 and 255 only.
bool IsPackedBiLevelPage(CTiffFile& file);

} // namespace Ostrel
