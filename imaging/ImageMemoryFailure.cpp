/*
 * Recognises running out of memory by an exception's type and error code, asking about the image
 * library's own exception before the general kinds.
 */
#include "imaging/ImageMemoryFailure.h"

#include <opencv2/core.hpp>

namespace Ostrel {

bool IsImageLibraryMemoryFailure(const std::exception& exception)
{
    const auto* library = dynamic_cast<const cv::Exception*>(&exception);
    return library != nullptr && library->code == cv::Error::StsNoMem;
}

bool IsImageMemoryFailure(const std::exception& exception)
{
    return IsImageLibraryMemoryFailure(exception) || IsMemoryFailure(exception);
}

} // namespace Ostrel
