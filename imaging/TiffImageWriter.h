#pragma once
// CTiffImageWriter: writes the array-backed images as TIFF files with their resolution: bi-level
// as 1 bit white-is-zero (CCITT Group 4 compressed), grey as 8 bits black-is-zero, palette
// images with their colour map, true colour as RGB (a fourth sample, the alpha byte, for 32-bit
// images); all but bi-level pages uncompressed.
// The ICC profile is written for all but grey images.

#include "imaging/ImageWriter.h"

#include <memory>

namespace Ostrel {

class CTiffPageTags;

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

    // What the pages written next keep of the file their image was read from: the unit their
    // resolution is stated in (coded as in TIFF; inch for 0 or an unknown code) and that file's
    // tags (when not null): its descriptive tags, and the compression of a 1-bit page where
    // libtiff can write a 1-bit page with it.
    void KeepFromSource(int resolutionUnit, std::shared_ptr<const CTiffPageTags> tags);

private:
    int m_ResolutionUnit = 0;
    std::shared_ptr<const CTiffPageTags> m_SourceTags;
};

} // namespace Ostrel
