#pragma once
// Rows of one bit a pixel, the first pixel in the most significant bit as TIFF packs them,
// unpacked into one byte a pixel of 0 or 255; with the processor's 256-bit vector instructions
// where it has them.

#include <cstddef>

namespace Ostrel {

// Writes width pixels: 255 for a set bit and 0 for a clear one when setIsWhite, the other way
// round otherwise. bits holds (width + 7) / 8 bytes.
void UnpackBits(const unsigned char* bits, unsigned char* pixels, std::size_t width,
                bool setIsWhite);

} // namespace Ostrel
