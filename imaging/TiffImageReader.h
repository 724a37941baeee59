#pragma once
// CTiffImageReader: reads a TIFF file into the array-backed image its photometric
// interpretation calls for: white-is-zero or black-is-zero as bi-level (1 bit) or grey (8 bits),
// RGB as true colour, palette (8 bits) as palette image. Anything else, a declared size beyond
// the accepted limits, planar data and damaged pixel data give null. libtiff prints nothing.

#include "imaging/ImageReader.h"

namespace Ostrel {

class CTiffImageReader : public CImageReader
{
public:
    // New image with its resolutions (dots per inch; a file without ResolutionUnit is read in
    // inches), ICC profile and the path as file path; caller owns. Null on any failure.
    CImage* ReadImage(const char* path) override;
};

} // namespace Ostrel
