/*
 * Keeps one process-wide atomic flag that StartThread reads before it makes a thread.
 */
#include "platform/ThreadStart.h"

#include <atomic>

namespace Ostrel {

namespace {

std::atomic<bool> g_Failing{false};

} // namespace

void FailThreadStartsForTest(bool fail)
{
    g_Failing = fail;
}

bool ThreadStartsFailForTest()
{
    return g_Failing;
}

} // namespace Ostrel
