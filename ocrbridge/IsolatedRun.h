#pragma once
// Runs work that may crash where memory runs out (the OCR engine does not check every allocation
// it makes) in a child process, so that its failure ends the child alone and the caller learns
// how it ended. The child is a fork of the caller: it shares the caller's memory as it was at the
// call, copy on write, and hands back the bytes that work returns through a pipe. It ends when
// the caller's process ends. What work prints to the standard output stream is the caller's
// print: one that fails in the child fails the caller's stream (platform/StandardOutput.h).
//
// The child holds the calling thread alone: a lock that another thread held at the fork would
// stay held in it for ever. A process that runs more than one thread therefore starts no child.
// The caller waits for the child within bounds, so that a child that is stuck all the same, or
// works without end, is stopped and said to be.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

#include <sys/types.h>

namespace Ostrel {

struct IsolatedRunBounds
{
    // The processor time the child may use, all its threads together; zero for no bound.
    std::chrono::seconds processorTime{0};
    // How long the child may use no processor time and hand back nothing before it is taken for
    // stuck (waiting on a lock that no thread will free).
    std::chrono::milliseconds idleTime{60000};
};

struct IsolatedRunEnd
{
    enum class Kind {
        // Work returned: answer holds what it returned.
        Answered,
        // Work threw std::bad_alloc (or another memory failure, foundation/MemoryFailure.h),
        // called EndIsolatedRunForWantOfMemory, or no process could be had for want of memory.
        OutOfMemory,
        // A signal ended the child: signal holds it, and sender the process that sent it when
        // that was another one (0 for a fault of the child's own or a signal it raised itself;
        // SIGKILL and signals that no fault brings cannot be told apart so and give 0 too).
        Signalled,
        // The child was stopped at one of its bounds: reason says which.
        Stopped,
        // No child was started (no pipe or no process could be had, or the caller runs threads):
        // reason says why.
        NotStarted,
        // Anything else (work threw something else, the child exited by itself): reason says
        // what, as a sentence part.
        Failed,
    };
    Kind kind = Kind::Failed;
    QByteArray answer;
    int signal = 0;
    pid_t sender = 0;
    QString reason;
};

// Runs work in a child process and waits for its end within the bounds. Throws std::bad_alloc
// when the answer does not fit in this process; the child is ended first.
IsolatedRunEnd RunIsolated(const std::function<QByteArray()>& work,
                           const IsolatedRunBounds& bounds = {});

// Ends the isolated run it is called in at once, as out of memory: for code that cannot throw
// (an allocator that a C library calls). Outside an isolated run it returns and does nothing.
void EndIsolatedRunForWantOfMemory();

} // namespace Ostrel
