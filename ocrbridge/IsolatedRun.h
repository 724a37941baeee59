#pragma once
// Runs work that may crash where memory runs out (the OCR engine does not check every allocation
// it makes) in a child process, so that its failure ends the child alone and the caller learns
// how it ended. The child is a fork of the caller: it shares the caller's memory as it was at the
// call, copy on write, and hands back the bytes that work returns through a pipe. It ends when
// the caller's process ends.
//
// Call only while the process has no other thread: the child holds the calling thread alone, and
// a lock that another thread held at the fork would stay held in it for ever.

#include <QByteArray>
#include <QString>

#include <functional>

namespace Ostrel {

struct IsolatedRunEnd
{
    enum class Kind {
        // Work returned: answer holds what it returned.
        Answered,
        // Work threw std::bad_alloc (or another memory failure, foundation/MemoryFailure.h),
        // called EndIsolatedRunForWantOfMemory, or no process could be had for it.
        OutOfMemory,
        // A signal ended the child: signal holds it.
        Signalled,
        // Anything else (work threw something else, the child exited by itself, no pipe or no
        // process could be had): reason says what, as a sentence part.
        Failed,
    };
    Kind kind = Kind::Failed;
    QByteArray answer;
    int signal = 0;
    QString reason;
};

// Runs work in a child process and waits for its end. Throws std::bad_alloc when the answer does
// not fit in this process; the child is ended first.
IsolatedRunEnd RunIsolated(const std::function<QByteArray()>& work);

// Ends the isolated run it is called in at once, as out of memory: for code that cannot throw
// (an allocator that a C library calls). Outside an isolated run it returns and does nothing.
void EndIsolatedRunForWantOfMemory();

} // namespace Ostrel
