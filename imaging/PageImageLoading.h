#pragma once
// Reading a page image as LoadOpenCvImage (imaging/ImageFiles.h) reads it, with the formats other
// than TIFF left to a decoder the caller names. A program that reads only TIFF passes none and so
// does not link the image library's codecs, whose hundred or so shared libraries would slow its
// every start.

#include "foundation/UniString.h"
#include "imaging/OpenCvImage.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>

namespace Ostrel {

// Decodes the file at the UTF-8 path in colour (three 8-bit channels, as stored, an alpha
// channel left out) or as one grey channel; an empty matrix when it cannot. With transparent
// given, also tells whether the file holds a pixel that is not fully opaque. May throw
// cv::Exception.
using DecodeOtherFormat = cv::Mat (*)(const std::string& path, bool colour, bool* transparent);

// LoadOpenCvImage with decodeOther decoding the files that are not TIFF; with none such files
// are refused (null, with a line on the standard error stream). Why a file gives no image goes
// to reason when one is given.
COpenCvImage* LoadPageImage(const CUniString& path, int mode, DecodeOtherFormat decodeOther,
                            std::string* reason = nullptr);

// Whether the name ends in .tif or .tiff, any case.
bool HasTiffExtension(const CUniString& path);

} // namespace Ostrel
