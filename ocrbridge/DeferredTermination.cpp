#include "ocrbridge/DeferredTermination.h"

#include <iterator>

namespace Ostrel {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t g_Requested = 0;

void Remember(int signal)
{
    g_Requested = signal;
}

} // namespace

DeferredTermination::DeferredTermination()
{
    // A handler rather than a blocked signal: the engine's worker threads would take a signal
    // that only this thread blocks, and end the process all the same.
    struct sigaction deferral
    {
    };
    deferral.sa_handler = Remember;
    sigemptyset(&deferral.sa_mask);
    // Interrupted writes and flushes go on by themselves.
    deferral.sa_flags = SA_RESTART;
    static_assert(std::size(kTerminationSignals) == std::size(decltype(m_Previous){}));
    for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
        sigaction(kTerminationSignals[i], &deferral, &m_Previous[i]);
}

DeferredTermination::~DeferredTermination()
{
    for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
        sigaction(kTerminationSignals[i], &m_Previous[i], nullptr);
    if (const int signal = g_Requested; signal != 0) {
        g_Requested = 0;
        std::raise(signal);
    }
}

} // namespace Ostrel
