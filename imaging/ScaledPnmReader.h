#pragma once
// Reading PNM files (P2, P3, P5, P6) whose maximum sample value is not 255: 10-, 12- and 16-bit
// scans, and pages of fewer grey levels. The image library takes the samples of such a binary
// file for 8- or 16-bit ones as they are, which shows a page of maximum 15 or 1023 nearly black,
// and the OCR engine's image library misreads or refuses most of them; the editor and the OCR
// run both read them here instead, so that they see the same page.

#include <string>
#include <vector>

namespace Ostrel {

// A page read from such a file, 8 bits a sample.
struct ScaledPnmPage
{
    int width = 0;
    int height = 0;
    int channels = 0; // 1 grey (P2, P5), 3 colour (P3, P6)
    // Rows from the top, each pixel's samples in the file's order (red, green, blue); empty when
    // the file could not be read.
    std::vector<unsigned char> samples;
};

// Whether the file at the UTF-8 path is such a PNM file.
bool IsScaledPnm(const std::string& path);

// Such a file's pixels. A sample v of maximum m becomes v × 255 / m, rounded; of maximum 65535
// its high byte, as the image library reads it. Samples above the maximum count as the maximum.
// No samples for any other file and for one whose pixels are cut short or malformed. The caller
// has checked the declared size against the image limits.
ScaledPnmPage ReadScaledPnm(const std::string& path);

} // namespace Ostrel
