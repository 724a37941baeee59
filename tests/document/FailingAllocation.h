#pragma once
// Runs the test thread out of memory at a chosen allocation: the n-th allocation from now on
// throws std::bad_alloc once, the ones after it succeed, as when freeing memory lets a retry
// fit. Other threads allocate as usual.

#include <functional>

namespace FailingAllocation {

// count allocations succeed, the next one fails; -1 switches failing off.
void FailAfter(long count);
// The number of allocations that call makes on this thread.
long Count(const std::function<void()>& call);

} // namespace FailingAllocation
