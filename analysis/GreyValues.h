#pragma once
// The grey values a local binarisation judges: channel 0 of a grey image (its high byte when
// 16-bit); 0.59 green + 0.3 red + 0.11 blue, truncated as a computation in doubles truncates it,
// of any other image. An 8-bit one-channel grey image is returned as it is (sharing its pixels);
// anything else is converted into a new 8-bit one-channel image, on the image library's threads.
// Throws when memory runs out.

#include <opencv2/core.hpp>

namespace Ostrel {

class COpenCvImage;

cv::Mat GreyValues(const COpenCvImage* source);

} // namespace Ostrel
