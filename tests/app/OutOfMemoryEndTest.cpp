// Memory that runs out where no handler of the editor answers ends it with its memory message and
// exit code 1, from any thread; any other exception still ends it as a crash.

#include "app/OutOfMemoryEnd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

// Through a pointer, so that the compiler cannot see the throw that ends in std::terminate.
void (*volatile g_ThrowBadAlloc)() = [] { throw std::bad_alloc(); };
void (*volatile g_ThrowOther)() = [] { throw std::runtime_error("not memory"); };

void ThroughNoexcept(void (*thrower)()) noexcept
{
    thrower();
}

} // namespace

TEST(OutOfMemoryEnd, ABadAllocThatNoHandlerTakesEndsWithTheMessageAndExitCode1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Ostrel::EndOnUnhandledOutOfMemory("quillora: starting\n");
            Ostrel::EndOnUnhandledOutOfMemory("quillora: out of memory here\n");
            ThroughNoexcept(g_ThrowBadAlloc);
        },
        ::testing::ExitedWithCode(1), "quillora: out of memory here");
    EXPECT_EXIT(
        {
            Ostrel::EndOnUnhandledOutOfMemory("quillora: out of memory in a thread\n");
            std::thread([] { g_ThrowBadAlloc(); }).join();
        },
        ::testing::ExitedWithCode(1), "quillora: out of memory in a thread");
}

TEST(OutOfMemoryEnd, AnyOtherExceptionStillEndsAsACrash)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Ostrel::EndOnUnhandledOutOfMemory("quillora: out of memory\n");
            ThroughNoexcept(g_ThrowOther);
        },
        ::testing::KilledBySignal(SIGABRT), "not memory");
}
