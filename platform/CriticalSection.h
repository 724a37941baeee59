#pragma once
// The lock types of the system: a critical section is re-entrant for the thread that holds it,
// and a single lock is the scoped holder of one.

#include <mutex>

namespace Ostrel {

using CCriticalSection = std::recursive_mutex;
using CSingleLock = std::unique_lock<std::recursive_mutex>;

} // namespace Ostrel
