#pragma once
// Sauvola's local binarisation of a page image into a new black-and-white image. Each pixel is
// judged against its (2 h + 1)-square window, h = windowSize / 2, cut to the image: with the
// window's mean m and standard deviation s (of the N - 1 form), the pixel is black when its grey
// value is below m * (1 + k * (s / 128 - 1)), white otherwise (also when that is undefined, as
// for a one-pixel window). Grey values: channel 0 of a grey image (its high byte when 16-bit);
// 0.59 green + 0.3 red + 0.11 blue, truncated, of any other image.
//
// The window sums come from running column sums over the rows of the window, so the cost per
// pixel does not depend on the window size and the extra memory is one grey byte a pixel (none
// for an 8-bit one-channel grey source) plus a few rows.

namespace Ostrel {

class CAlgorithm;
class COpenCvImage;

// k is clamped to 0.05 ... 0.95 (NaN passes and makes every pixel white), windowSize to
// 0 ... 1000. The stop source's signal (when given) is read before the windows are summed and
// once a row after. Null for a null or black-and-white source, when stopped, or when memory runs
// out. Caller owns the result, which takes over the source's file info.
COpenCvImage* SauvolaBinarize(const COpenCvImage* source, CAlgorithm* stopSource, double k,
                              int windowSize);

} // namespace Ostrel
