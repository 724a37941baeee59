#pragma once
// IsMemoryFailure (foundation/MemoryFailure.h) with the image library's own word for memory that
// could not be had: cv::Exception with the code StsNoMem. Work that uses the image library hands
// it to WithMemoryFailuresAsBadAlloc.
//
// Any thread.

#include "foundation/MemoryFailure.h"

namespace Ostrel {

// Whether the image library says that its allocator could not have the memory it asked for.
bool IsImageLibraryMemoryFailure(const std::exception& exception);
// IsImageLibraryMemoryFailure or IsMemoryFailure.
bool IsImageMemoryFailure(const std::exception& exception);

} // namespace Ostrel
