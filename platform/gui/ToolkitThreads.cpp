#include "platform/gui/ToolkitThreads.h"

#include "platform/AddressSpace.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

namespace Ostrel {

namespace {

// The pool's stacks take at most this share of the room under an address-space limit, the rest
// being the pages'. Each thread's heap is the shared one there (ShareHeapUnderAddressSpaceLimit).
constexpr std::uint64_t ROOM_SHARE_FOR_STACKS = 8;
// A thread start fails at once; one that has not run its task by then never will.
constexpr int START_WAIT_MS = 10000;

struct StartGate
{
    QSemaphore started;
    QSemaphore release;
};

} // namespace

int KeepToolkitThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    int wanted = std::max(pool->maxThreadCount(), 1);
    if (const std::optional<std::uint64_t> room = AddressSpaceRoom())
        wanted = int(std::clamp<std::uint64_t>(*room / ROOM_SHARE_FOR_STACKS / ThreadStackSize(), 1,
                                               std::uint64_t(wanted)));
    pool->setExpiryTimeout(-1);
    // Each task holds its thread until all are started, so that every start makes a new one.
    // The gate is shared: a task whose thread never started keeps it.
    const auto gate = std::make_shared<StartGate>();
    int started = 0;
    while (started < wanted) {
        pool->start([gate] {
            gate->started.release();
            gate->release.acquire();
        });
        if (!gate->started.tryAcquire(1, START_WAIT_MS))
            break;
        ++started;
    }
    gate->release.release(started);
    if (started == wanted)
        pool->setMaxThreadCount(started);
    return started == wanted ? started : 0;
}

} // namespace Ostrel
