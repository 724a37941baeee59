#pragma once
// Starting a thread where memory may be short. Making a thread takes address space for its
// stack, and std::thread throws std::system_error when the system cannot give it; every caller
// then does the thread's work itself or reports the shortage. The programs start their threads
// here, so that a test can make every start fail as a full address space makes it fail.
//
// Any thread.

#include <system_error>
#include <thread>
#include <utility>

namespace Ostrel {

// For tests: whether the starts from now on fail (true) or are made (false).
void FailThreadStartsForTest(bool fail);
bool ThreadStartsFailForTest();

// As std::thread(function, arguments...): the started thread, or std::system_error
// (resource_unavailable_try_again) when none can be made.
template <typename Function, typename... Arguments>
std::thread StartThread(Function&& function, Arguments&&... arguments)
{
    if (ThreadStartsFailForTest())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "the thread could not be started");
    return std::thread(std::forward<Function>(function), std::forward<Arguments>(arguments)...);
}

} // namespace Ostrel
