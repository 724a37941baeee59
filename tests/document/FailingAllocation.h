#pragma once
// Runs the test thread out of memory at a chosen allocation: the n-th allocation from now on
// throws std::bad_alloc once, the ones after it succeed, as when freeing memory lets a retry
// fit. Other threads allocate as usual. The image library's pixel buffers are counted apart:
// their n-th fails as the library's own allocator fails, with a cv::Exception.

#include <functional>

namespace FailingAllocation {

// count allocations succeed, the next one fails; -1 switches failing off.
void FailAfter(long count);
// The number of allocations that call makes on this thread.
long Count(const std::function<void()>& call);

// count pixel buffers succeed, the next one fails; -1 switches failing off.
void FailImageAfter(long count);
// The number of pixel buffers that call allocates on this thread.
long CountImages(const std::function<void()>& call);

} // namespace FailingAllocation
