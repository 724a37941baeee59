#pragma once
// The process's address space as its limit (RLIMIT_AS) counts it: what it holds now and the room
// left under the limit. Work that must not start where it cannot finish (an engine that does not
// check its allocations, threads that a library starts and cannot stop) asks here first.
//
// Any thread.

#include <cstdint>
#include <optional>

namespace Ostrel {

// The bytes of address space the process holds (the first field of /proc/self/statm); 0 when
// it cannot be told.
std::uint64_t HeldAddressSpace();

// The bytes left under the process's address-space limit; none when there is no limit.
std::optional<std::uint64_t> AddressSpaceRoom();

// The address space of a new thread's stack: the soft stack limit, which new threads take.
std::uint64_t ThreadStackSize();

// Under an address-space limit, makes every thread allocate from the one heap: the allocator
// would otherwise reserve 64 MB of address space for each thread's own heap, most of it never
// used, and the threads of a program would fill the limit before its work. Nothing without a
// limit. Call once at start-up, before any thread is started.
void ShareHeapUnderAddressSpaceLimit();

} // namespace Ostrel
