#include "app/AllocationReserve.h"

#include "app/OutOfMemoryEnd.h"
#include "platform/AddressSpace.h"

#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_SANITIZED_ALLOCATOR 1
#endif

namespace {

std::atomic<std::size_t> g_Bytes = 0; // 0: no reserve kept
std::atomic<void*> g_Reserve = nullptr;

// Address space only: the mapping counts against the limit and is never touched.
void* MapReserve(std::size_t bytes)
{
    void* block =
        mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

} // namespace

namespace Ostrel {

bool KeepAllocationReserve(std::size_t bytes)
{
#ifdef OSTREL_SANITIZED_ALLOCATOR
    (void)bytes;
    return true;
#else
    void* reserve = MapReserve(bytes);
    if (!reserve)
        return false;
    g_Bytes = bytes;
    if (void* before = g_Reserve.exchange(reserve))
        munmap(before, bytes);
    return true;
#endif
}

bool RetakeAllocationReserve()
{
    const std::size_t bytes = g_Bytes.load();
    if (bytes == 0)
        return false;
    if (g_Reserve.load())
        return true;
    // Not while the work that ran out, a message that says so, still needs the room.
    const std::optional<std::uint64_t> room = AddressSpaceRoom();
    if (room && *room < 2 * std::uint64_t(bytes))
        return false;
    void* reserve = MapReserve(bytes);
    if (!reserve)
        return false;
    void* expected = nullptr;
    if (!g_Reserve.compare_exchange_strong(expected, reserve))
        munmap(reserve, bytes);
    return true;
}

} // namespace Ostrel

#ifndef OSTREL_SANITIZED_ALLOCATOR

// The C library's allocator under the names it exports for this: the functions below take the
// place of its public ones for the whole process.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

bool ReleaseReserve()
{
    void* reserve = g_Reserve.exchange(nullptr);
    if (!reserve)
        return false;
    munmap(reserve, g_Bytes.load());
    return true;
}

// The allocation's answer, tried again once a failure released the reserve.
template <typename Allocate>
void* Answered(std::size_t size, Allocate allocate)
{
    if (void* block = allocate())
        return block;
    const std::size_t bytes = g_Bytes.load();
    if (bytes == 0)
        return nullptr;
    if (ReleaseReserve()) {
        if (void* block = allocate())
            return block;
    }
    if (size <= bytes)
        Ostrel::EndForWantOfMemory();
    errno = ENOMEM;
    return nullptr;
}

bool IsAlignment(std::size_t alignment)
{
    return alignment != 0 && (alignment & (alignment - 1)) == 0;
}

} // namespace

extern "C" {

void* malloc(std::size_t size) noexcept
{
    return Answered(size, [size] { return __libc_malloc(size); });
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    return Answered(count && size <= SIZE_MAX / count ? count * size : SIZE_MAX,
                    [count, size] { return __libc_calloc(count, size); });
}

void* realloc(void* block, std::size_t size) noexcept
{
    // A size of 0 frees the block: its null answer is no failure.
    if (block && size == 0)
        return __libc_realloc(block, 0);
    return Answered(size, [block, size] { return __libc_realloc(block, size); });
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    return Answered(size, [alignment, size] { return __libc_memalign(alignment, size); });
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept
{
    if (!IsAlignment(alignment) || alignment % sizeof(void*) != 0)
        return EINVAL;
    void* block = memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *result = block;
    return 0;
}

void* valloc(std::size_t size) noexcept
{
    return Answered(size, [size] { return __libc_valloc(size); });
}

void* pvalloc(std::size_t size) noexcept
{
    return Answered(size, [size] { return __libc_pvalloc(size); });
}

} // extern "C"

#endif
