#include "imaging/ImageThreads.h"

#include "platform/AddressSpace.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace Ostrel {

namespace {

// A worker's stack (8 MB) and the heap arena the allocator may give it (64 MB of address
// space), with room for the work itself.
constexpr std::uint64_t ADDRESS_SPACE_PER_WORKER = std::uint64_t(96) << 20;

} // namespace

void FitImageThreadsToAddressSpace()
{
    const std::optional<std::uint64_t> room = AddressSpaceRoom();
    if (!room)
        return;
    const int workers = static_cast<int>(
        std::min<std::uint64_t>(*room / ADDRESS_SPACE_PER_WORKER, std::uint64_t(cv::getNumThreads())));
    // One thread is the library's word for "run on the caller, start no worker".
    if (workers < cv::getNumThreads())
        cv::setNumThreads(std::max(workers, 1));
}

void RunImageWorkOnCallingThread()
{
    cv::setNumThreads(1);
}

} // namespace Ostrel
