#include "imaging/ImageMemoryFailure.h"

#include <opencv2/core.hpp>

namespace Ostrel {

bool IsImageMemoryFailure(const std::exception& exception)
{
    if (const auto* library = dynamic_cast<const cv::Exception*>(&exception))
        return library->code == cv::Error::StsNoMem;
    return IsMemoryFailure(exception);
}

} // namespace Ostrel
