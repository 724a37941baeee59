/*
 * Words a signal for the user and sorts the signals that count as exhausted memory from the rest;
 * both functions depend on their arguments alone.
 */
#include "platform/SignalEnd.h"

#include <csignal>
#include <cstring>

namespace Ostrel {

QString SignalDescription(int signal)
{
    // strsignal shares one buffer between threads; the description list does not.
    const char* description = sigdescr_np(signal);
    // A number the system has no description for is reported bare, as "signal 200".
    if (description == nullptr)
        return QStringLiteral("signal %1").arg(signal);
    return QStringLiteral("signal %1 (%2)").arg(signal).arg(QString::fromLocal8Bit(description));
}

bool SignalMeansMemoryRanOut(int signal, bool addressSpaceLimited)
{
    if (signal == SIGKILL)
        return true;
    if (!addressSpaceLimited)
        return false;
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
    case SIGABRT:
    case SIGILL:
    case SIGFPE:
        return true;
    default:
        return false;
    }
}

} // namespace Ostrel
