// The editor's allocation reserve under a real address-space limit, each case in a process of
// its own: a failed allocation releases the reserve and the work goes on; a small one that fails
// once the reserve is gone ends the editor with its memory message instead of a null pointer
// that the toolkit would write through.

#include "app/AllocationReserve.h"
#include "app/OutOfMemoryEnd.h"
#include "platform/AddressSpace.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t RESERVE = std::size_t(8) << 20;

void* volatile g_Block = nullptr;

} // namespace

// The sanitizer's runtime owns the allocator: no reserve there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED_ALLOCATOR
#endif
#endif
#if !defined(SANITIZED_ALLOCATOR) && !defined(__SANITIZE_ADDRESS__)

namespace {

// Leaves the process the given room beyond what it holds.
void LimitAddressSpace(std::uint64_t room)
{
    const rlimit limit{Ostrel::HeldAddressSpace() + room, Ostrel::HeldAddressSpace() + room};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(10);
}

} // namespace

TEST(AllocationReserve, ALargeAllocationThatFailsReleasesTheReserveWhichReturnsAfterwards)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Ostrel::EndOnUnhandledOutOfMemory("quillora: out of memory\n");
            LimitAddressSpace(std::uint64_t(64) << 20);
            if (!Ostrel::KeepAllocationReserve(RESERVE))
                std::_Exit(11);
            const std::uint64_t before = Ostrel::HeldAddressSpace();
            g_Block = std::malloc(std::size_t(256) << 20);
            if (g_Block)
                std::_Exit(12);
            if (before - Ostrel::HeldAddressSpace() < RESERVE)
                std::_Exit(13);
            if (!Ostrel::RetakeAllocationReserve() || Ostrel::HeldAddressSpace() < before)
                std::_Exit(14);
            std::fputs("went on\n", stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "went on");
}

TEST(AllocationReserve, SmallAllocationsThatFillTheLimitEndWithTheMemoryMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Ostrel::EndOnUnhandledOutOfMemory("quillora: out of memory\n");
            LimitAddressSpace(std::uint64_t(64) << 20);
            if (!Ostrel::KeepAllocationReserve(RESERVE))
                std::_Exit(11);
            // Written through unchecked, as the toolkit does: only the end may stop this.
            for (;;) {
                g_Block = std::malloc(16 << 10);
                std::memset(g_Block, 1, 16 << 10);
            }
        },
        ::testing::ExitedWithCode(1), "quillora: out of memory");
}

#endif
