#pragma once
// Fax-coded bi-level pages (G3, G4, modified Huffman) decoded by libtiff row by row straight into
// pixels of one byte: libtiff's fax decoder hands each row's run lengths to a fill function of
// ours, which writes them as runs of 0 and 255 into the row of the page, instead of packing them
// into bits that would then be unpacked.

#include <tiffio.h>

#include <opencv2/core.hpp>

#include <cstdint>

namespace Ostrel {

// Whether the current directory is coded as fax machines code pages.
bool HasFaxCompression(TIFF* tiff);

// Whether the current directory is fax-coded, one sample of one bit in scanlines of whole rows
// of width pixels, and its decoder takes a fill function.
bool CanFillFaxPixels(TIFF* tiff, std::uint32_t width);

// Decodes every row of the current directory, a fax-coded page of one bit a pixel whose
// scanlines are whole rows, into pixels (an 8-bit matrix of the page's size): set bits 255 with
// setIsWhite, 0 otherwise. The pixels are those of the rows decoded into one row buffer and
// unpacked: where the decoder ends a damaged strip early without a failure, the pixels it does
// not reach keep those of the row before (white-is-clear bits before the first row). False when
// a row cannot be decoded.
bool ReadFaxRows(TIFF* tiff, cv::Mat& matrix, bool setIsWhite);

} // namespace Ostrel
