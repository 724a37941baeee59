/*
 * Reads /proc/self/statm and the soft resource limits afresh at each call and keeps nothing
 * between calls.
 */
#include "platform/AddressSpace.h"

#include <cstdio>

#include <malloc.h>

#include <sys/resource.h>
#include <unistd.h>

namespace Ostrel {

std::uint64_t HeldAddressSpace()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    unsigned long long pages = 0;
    // The kernel counts in pages here: 1000 pages of 4096 bytes become 4,096,000 bytes.
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    return read ? pages * std::uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

std::optional<std::uint64_t> AddressSpaceRoom()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    const std::uint64_t held = HeldAddressSpace();
    // A process may already hold more than a limit lowered later; the unsigned difference would
    // then wrap to a huge room.
    return limit.rlim_cur > held ? limit.rlim_cur - held : 0;
}

std::uint64_t ThreadStackSize()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || limit.rlim_cur == 0)
        return std::uint64_t(8) << 20;
    return limit.rlim_cur;
}

void ShareHeapUnderAddressSpaceLimit()
{
    if (AddressSpaceRoom())
        mallopt(M_ARENA_MAX, 1);
}

} // namespace Ostrel
