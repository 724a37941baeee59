#include "foundation/MemoryFailure.h"

#include <cstring>
#include <stdexcept>
#include <system_error>

namespace Ostrel {

bool IsMemoryFailure(const std::exception& exception)
{
    return dynamic_cast<const std::bad_alloc*>(&exception) != nullptr
           || IsThreadStartFailure(exception);
}

bool IsThreadStartFailure(const std::exception& exception)
{
    if (const auto* system = dynamic_cast<const std::system_error*>(&exception))
        return system->code() == std::errc::resource_unavailable_try_again
               || system->code() == std::errc::not_enough_memory;
    // The parallel back end tells a worker it could not start by this text alone.
    constexpr char THREAD_START_FAILED[] = "pthread_create has failed";
    return dynamic_cast<const std::runtime_error*>(&exception) != nullptr
           && std::strncmp(exception.what(), THREAD_START_FAILED, sizeof THREAD_START_FAILED - 1)
                  == 0;
}

} // namespace Ostrel
