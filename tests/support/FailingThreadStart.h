#pragma once
// Test support: makes the thread starts of the test program fail as they fail where the address
// space has no room left for a thread's stack: pthread_create answers EAGAIN, so std::thread
// throws std::system_error and the image library's workers are not made. The pthread_create
// of FailingThreadStart.cpp stands in front of the system's for the whole test program that
// links it.
//
// Not under AddressSanitizer, whose runtime starts threads through its own pthread_create:
// Available() is false there and the tests skip.

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define FAILING_THREAD_START_AVAILABLE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FAILING_THREAD_START_AVAILABLE 0
#endif
#endif
#ifndef FAILING_THREAD_START_AVAILABLE
#define FAILING_THREAD_START_AVAILABLE 1
#endif

namespace FailingThreadStart {

inline std::atomic<bool> g_Failing{false};

constexpr bool Available()
{
    return FAILING_THREAD_START_AVAILABLE != 0;
}

// Whether the starts from now on fail.
inline void Fail(bool fail)
{
    g_Failing = fail;
}

} // namespace FailingThreadStart
