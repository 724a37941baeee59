#pragma once
// CTiffImageWriter: writes the array-backed images as uncompressed TIFF files with their
// resolution in dots per inch: bi-level as 1 bit white-is-zero, grey as 8 bits black-is-zero,
// palette images with their colour map, true colour as RGB (a fourth sample, the alpha byte,
// for 32-bit images).
// The ICC profile is written for all but grey images.

#include "imaging/ImageWriter.h"

namespace Ostrel {

class CBiLevelImage;
class CGreyScaleImage;
class CHiColorImage;
class CLoColorImage;

class CTiffImageWriter : public CImageWriter
{
public:
    // Chooses the writer by the exact class of the image; false for any other class.
    bool WriteImage(CImage* image, const char* path) override;

    // Each writes one file at the UTF-8 path; false when libtiff reported any failure (the
    // file may then be incomplete).
    bool WriteImage(CBiLevelImage* image, const char* path);
    bool WriteImage(CGreyScaleImage* image, const char* path);
    bool WriteImage(CLoColorImage* image, const char* path);
    bool WriteImage(CHiColorImage* image, const char* path);
};

} // namespace Ostrel
