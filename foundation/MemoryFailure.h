#pragma once
// Telling a failure for want of memory from other failures. Besides std::bad_alloc, a thread
// that cannot be started throws std::system_error (resource_unavailable_try_again) from
// std::thread, or std::runtime_error ("pthread_create has failed") from the image library's
// parallel back end; the image library's own allocator throws an exception of its own
// (imaging/ImageMemoryFailure.h). The programs and the code that reports a failure to the user
// catch std::bad_alloc alone: WithMemoryFailuresAsBadAlloc hands them every one of these in that
// form, so that none is taken for another error or ends the process.
//
// Any thread.

#include <exception>
#include <new>
#include <utility>

namespace Ostrel {

// Whether the exception says that memory or a thread could not be had.
bool IsMemoryFailure(const std::exception& exception);
// Whether it says that a thread could not be started.
bool IsThreadStartFailure(const std::exception& exception);

// Calls work and returns what it returns; an exception for which isFailure holds leaves it as
// std::bad_alloc, every other one as it was.
template <class Work, class Test = bool (*)(const std::exception&)>
decltype(auto) WithMemoryFailuresAsBadAlloc(Work&& work, Test isFailure = IsMemoryFailure)
{
    try {
        return std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& exception) {
        if (isFailure(exception))
            throw std::bad_alloc();
        throw;
    }
}

} // namespace Ostrel
