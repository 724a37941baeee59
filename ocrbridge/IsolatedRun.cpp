#include "ocrbridge/IsolatedRun.h"

#include "foundation/MemoryFailure.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Ostrel {

namespace {

// How the child ends, as its exit code. Codes that no library of the engine exits with by
// itself: an exit with any other code is a failure.
constexpr int CHILD_ANSWERED = 0;
constexpr int CHILD_OUT_OF_MEMORY = 117;
constexpr int CHILD_THREW = 118;
constexpr int CHILD_ANSWER_NOT_HANDED_BACK = 119;

// Set in the child only.
std::atomic<bool> g_InIsolatedRun{false};

bool WriteAll(int descriptor, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

// The answer goes as its size (8 bytes, this machine's order) and its bytes: an answer cut short
// by an end of the child in the middle tells itself by its size.
[[noreturn]] void RunChild(pid_t parent, int answerPipe, const std::function<QByteArray()>& work)
{
    g_InIsolatedRun = true;
    // A child left running by a caller that was ended would go on using memory and the processor
    // for no one.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        ::_exit(CHILD_THREW);
    int code = CHILD_ANSWERED;
    try {
        const QByteArray answer = WithMemoryFailuresAsBadAlloc(work);
        const std::uint64_t size = std::uint64_t(answer.size());
        if (!WriteAll(answerPipe, reinterpret_cast<const char*>(&size), sizeof size)
            || !WriteAll(answerPipe, answer.constData(), std::size_t(answer.size())))
            code = CHILD_ANSWER_NOT_HANDED_BACK;
    } catch (const std::bad_alloc&) {
        code = CHILD_OUT_OF_MEMORY;
    } catch (...) {
        code = CHILD_THREW;
    }
    // What work printed reaches its stream; the caller's buffers were empty at the fork. Nothing
    // else of the caller's may run here: no exit handler, no destructor of a static object.
    std::fflush(nullptr);
    ::_exit(code);
}

// Reads the pipe to its end, which comes when the child has ended.
QByteArray ReadAnswer(int answerPipe)
{
    QByteArray received;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(answerPipe, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return received;
        received.append(buffer, count);
    }
}

int WaitFor(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

IsolatedRunEnd Failure(const QString& reason)
{
    IsolatedRunEnd end;
    end.reason = reason;
    return end;
}

IsolatedRunEnd EndOfChild(int status, QByteArray received)
{
    IsolatedRunEnd end;
    if (status == -1)
        return Failure(QStringLiteral("its end could not be told"));
    if (WIFSIGNALED(status)) {
        end.kind = IsolatedRunEnd::Kind::Signalled;
        end.signal = WTERMSIG(status);
        return end;
    }
    switch (WIFEXITED(status) ? WEXITSTATUS(status) : -1) {
    case CHILD_ANSWERED: {
        std::uint64_t size = 0;
        if (std::size_t(received.size()) < sizeof size)
            return Failure(QStringLiteral("its answer did not arrive"));
        std::memcpy(&size, received.constData(), sizeof size);
        if (size != std::uint64_t(received.size()) - sizeof size)
            return Failure(QStringLiteral("its answer did not arrive whole"));
        received.remove(0, sizeof size);
        end.kind = IsolatedRunEnd::Kind::Answered;
        end.answer = std::move(received);
        return end;
    }
    case CHILD_OUT_OF_MEMORY:
        end.kind = IsolatedRunEnd::Kind::OutOfMemory;
        return end;
    case CHILD_THREW:
        return Failure(QStringLiteral("it ended with an unexpected error"));
    case CHILD_ANSWER_NOT_HANDED_BACK:
        return Failure(QStringLiteral("its answer could not be handed back"));
    default:
        return Failure(QStringLiteral("it exited by itself with code %1").arg(WEXITSTATUS(status)));
    }
}

} // namespace

IsolatedRunEnd RunIsolated(const std::function<QByteArray()>& work)
{
    int answerPipe[2];
    if (::pipe2(answerPipe, O_CLOEXEC) != 0)
        return Failure(QStringLiteral("no pipe could be made for it (%1)")
                           .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Buffered output would be written by both processes.
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(answerPipe[0]);
        ::close(answerPipe[1]);
        if (error == ENOMEM) {
            IsolatedRunEnd end;
            end.kind = IsolatedRunEnd::Kind::OutOfMemory;
            return end;
        }
        return Failure(QStringLiteral("no process could be started for it (%1)")
                           .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    if (child == 0) {
        ::close(answerPipe[0]);
        RunChild(parent, answerPipe[1], work);
    }
    ::close(answerPipe[1]);
    QByteArray received;
    try {
        received = ReadAnswer(answerPipe[0]);
    } catch (...) {
        ::close(answerPipe[0]);
        ::kill(child, SIGKILL);
        WaitFor(child);
        throw;
    }
    ::close(answerPipe[0]);
    return EndOfChild(WaitFor(child), std::move(received));
}

void EndIsolatedRunForWantOfMemory()
{
    if (g_InIsolatedRun)
        ::_exit(CHILD_OUT_OF_MEMORY);
}

} // namespace Ostrel
