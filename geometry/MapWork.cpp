/*
 * Keeps one process-wide atomic counter; relaxed order is enough because the count guards no other
 * data.
 */
#include "geometry/MapWork.h"

#include <atomic>

namespace Ostrel {

namespace {

std::atomic<std::int64_t> s_Work{0};

} // namespace

std::int64_t MapWork()
{
    return s_Work.load(std::memory_order_relaxed);
}

void AddMapWork(std::int64_t units)
{
    s_Work.fetch_add(units, std::memory_order_relaxed);
}

} // namespace Ostrel
