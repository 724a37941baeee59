#pragma once
// Global binarisation of a page image into a new black-and-white image: a fixed threshold or one
// chosen by Otsu's method (the threshold maximising the between-class variance of the grey-level
// histogram). A three-channel source is first converted to grey (0.114 blue + 0.587 green +
// 0.299 red). Values above the threshold become white, the others black. The result takes over
// the source's file info. The source is only read.

namespace Ostrel {

class COpenCvImage;

// Null for a null or black-and-white source, or when the image library fails. The threshold is
// clamped to 0 ... the result's white value. Caller owns the result.
COpenCvImage* ThresholdBinarize(const COpenCvImage* source, int threshold);

// Also binarises a black-and-white source. Null for a null source, or when the image library
// fails or refuses the source for Otsu's method. Caller owns the result.
COpenCvImage* OtsuBinarize(const COpenCvImage* source);

} // namespace Ostrel
