#include "ocrbridge/IsolatedRun.h"

#include "foundation/MemoryFailure.h"
#include "platform/StandardOutput.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// What the child tells of itself besides its answer, in memory that it shares with the caller:
// written by the child, read by the caller once the child has ended.
struct ChildReport
{
    // A signal of those a fault of the child brings, sent to it by another process.
    volatile std::sig_atomic_t sentSignal;
    volatile pid_t sender;
    // Why the child's prints to the standard output stream failed; empty when they did not.
    char outputFailure[256];
};

// The signals that a fault of the child's own (an allocation that failed among them) brings as
// well as another process: only these need their sender to be told apart.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE};

// In the child only: its report, and the actions its fault signals had before they were watched.
ChildReport* g_Report = nullptr;
struct sigaction g_Unwatched[std::size(kFaultSignals)];

// Notes the sender of a fault signal that another process sent, then hands the signal to the
// action it had before: a fault comes again when the handler returns, a sent signal is raised
// again.
void NoteSender(int signal, siginfo_t* info, void*)
{
    const bool sent = info->si_code <= 0;
    if (sent && info->si_pid != ::getpid()) {
        g_Report->sender = info->si_pid;
        g_Report->sentSignal = signal;
    }
    for (std::size_t i = 0; i < std::size(kFaultSignals); ++i)
        if (kFaultSignals[i] == signal)
            ::sigaction(signal, &g_Unwatched[i], nullptr);
    if (sent)
        ::raise(signal);
}

void WatchFaultSignals(ChildReport* report)
{
    g_Report = report;
    struct sigaction watch
    {
    };
    watch.sa_sigaction = NoteSender;
    sigemptyset(&watch.sa_mask);
    watch.sa_flags = SA_SIGINFO;
    for (std::size_t i = 0; i < std::size(kFaultSignals); ++i)
        ::sigaction(kFaultSignals[i], &watch, &g_Unwatched[i]);
}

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
[[noreturn]] void RunChild(pid_t parent, int answerPipe, ChildReport* report,
                           const sigset_t& callersMask, const IsolatedRunBounds& bounds,
                           const std::function<QByteArray()>& work)
{
    g_InIsolatedRun = true;
    // A child left running by a caller that was ended would go on using memory and the processor
    // for no one.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        ::_exit(CHILD_THREW);
    WatchFaultSignals(report);
    ::sigprocmask(SIG_SETMASK, &callersMask, nullptr);
    if (bounds.processorTime.count() > 0) {
        // SIGXCPU at the bound, SIGKILL a little later for a child that takes the first.
        const rlim_t seconds = rlim_t(bounds.processorTime.count());
        const rlimit limit{seconds, seconds + 5};
        if (::setrlimit(RLIMIT_CPU, &limit) != 0)
            ::_exit(CHILD_THREW);
    }
    int code = CHILD_ANSWERED;
    try {
        const QByteArray answer = WithMemoryFailuresAsBadAlloc(work);
        if (!FlushStandardOutput()) {
            const std::string& reason = StandardOutputFailure();
            const std::size_t length = std::min(reason.size(), sizeof report->outputFailure - 1);
            std::memcpy(report->outputFailure, reason.data(), length);
        }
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

int WaitFor(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

// The processor time the child has used, all its threads together; -1 when it cannot be told.
std::int64_t ProcessorNanoseconds(clockid_t clock)
{
    timespec used{};
    if (::clock_gettime(clock, &used) != 0)
        return -1;
    return std::int64_t(used.tv_sec) * 1000000000 + used.tv_nsec;
}

// How long the caller waits at most before it looks at the child again.
constexpr std::chrono::milliseconds kLookInterval{250};

// The end of the child as waitpid tells it, the answer it handed back, and whether it was
// stopped as stuck.
struct Waited
{
    int status = -1;
    QByteArray received;
    bool idle = false;
};

// Reads the pipe to its end, which comes when the child has ended, then collects the child. The
// child is looked at while the caller waits: a child that neither hands back anything nor uses
// the processor for the idle time is ended, so that no wait lasts for ever.
Waited WaitForAnswer(pid_t child, int answerPipe, std::chrono::milliseconds idleTime)
{
    using Clock = std::chrono::steady_clock;
    Waited waited;
    clockid_t processorClock{};
    const bool clocked = ::clock_getcpuclockid(child, &processorClock) == 0;
    std::int64_t used = clocked ? ProcessorNanoseconds(processorClock) : -1;
    Clock::time_point lastProgress = Clock::now();
    bool pipeOpen = true;
    char buffer[1 << 16];
    for (;;) {
        const auto idleLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
            lastProgress + idleTime - Clock::now());
        const int timeout = int(std::clamp(idleLeft, std::chrono::milliseconds(1),
                                           pipeOpen ? kLookInterval : std::chrono::milliseconds(10))
                                    .count());
        pollfd readable{answerPipe, POLLIN, 0};
        // A poll that fails (interrupted, or no memory for it) only looks at the child sooner.
        const int ready = ::poll(&readable, pipeOpen ? 1 : 0, timeout);
        if (ready > 0) {
            const ssize_t count = ::read(answerPipe, buffer, sizeof buffer);
            if (count > 0) {
                waited.received.append(buffer, count);
                lastProgress = Clock::now();
            } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
                pipeOpen = false;
            }
            continue;
        }
        if (!pipeOpen) {
            int status = 0;
            const pid_t ended = ::waitpid(child, &status, WNOHANG);
            if (ended == child) {
                waited.status = status;
                return waited;
            }
            if (ended < 0 && errno != EINTR)
                return waited;
        }
        const std::int64_t now = clocked ? ProcessorNanoseconds(processorClock) : -1;
        if (now != used) {
            used = now;
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress >= idleTime) {
            waited.idle = true;
            break;
        }
    }
    ::kill(child, SIGKILL);
    waited.status = WaitFor(child);
    return waited;
}

// The number of threads this process runs (its task folder holds one entry a thread besides
// "." and ".."); 0 when it cannot be told.
long ThreadCount()
{
    struct stat task
    {
    };
    if (::stat("/proc/self/task", &task) != 0 || task.st_nlink < 3)
        return 0;
    return long(task.st_nlink) - 2;
}

IsolatedRunEnd Failure(const QString& reason,
                       IsolatedRunEnd::Kind kind = IsolatedRunEnd::Kind::Failed)
{
    IsolatedRunEnd end;
    end.kind = kind;
    end.reason = reason;
    return end;
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

IsolatedRunEnd EndOfChild(const Waited& waited, const ChildReport& report,
                          const IsolatedRunBounds& bounds)
{
    const int status = waited.status;
    QByteArray received = waited.received;
    IsolatedRunEnd end;
    if (report.outputFailure[0] != '\0')
        NoteStandardOutputFailure(report.outputFailure);
    if (waited.idle)
        return Failure(QStringLiteral("it used no processor time and handed back nothing for "
                                      "%1 s")
                           .arg(double(bounds.idleTime.count()) / 1000.0),
                       IsolatedRunEnd::Kind::Stopped);
    if (status == -1)
        return Failure(QStringLiteral("its end could not be told"));
    // A signal that another process sent ends the child whatever the action it then takes (a
    // sanitizer's handler exits with a code of its own).
    const bool answered = WIFEXITED(status) && WEXITSTATUS(status) == CHILD_ANSWERED;
    if (report.sender != 0 && !answered) {
        end.kind = IsolatedRunEnd::Kind::Signalled;
        end.signal = report.sentSignal;
        end.sender = report.sender;
        return end;
    }
    if (WIFSIGNALED(status)) {
        if (WTERMSIG(status) == SIGXCPU && bounds.processorTime.count() > 0)
            return Failure(QStringLiteral("it used more than its %1 s of processor time")
                               .arg(bounds.processorTime.count()),
                           IsolatedRunEnd::Kind::Stopped);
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

IsolatedRunEnd RunIsolated(const std::function<QByteArray()>& work, const IsolatedRunBounds& bounds)
{
    if (const long threads = ThreadCount(); threads > 1)
        return Failure(QStringLiteral("this process runs %1 threads, and a child forked from it "
                                      "could wait for ever on a lock that one of the others held")
                           .arg(threads),
                       IsolatedRunEnd::Kind::NotStarted);
    void* shared = ::mmap(nullptr, sizeof(ChildReport), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        if (errno == ENOMEM)
            return Failure(QString(), IsolatedRunEnd::Kind::OutOfMemory);
        return Failure(
            QStringLiteral("no memory could be shared with it (%1)").arg(SystemReason(errno)),
            IsolatedRunEnd::Kind::NotStarted);
    }
    auto* report = new (shared) ChildReport{};
    struct Unmap
    {
        void* shared;
        ~Unmap() { ::munmap(shared, sizeof(ChildReport)); }
    } unmap{shared};

    int answerPipe[2];
    if (::pipe2(answerPipe, O_CLOEXEC) != 0)
        return Failure(QStringLiteral("no pipe could be made for it (%1)").arg(SystemReason(errno)),
                       IsolatedRunEnd::Kind::NotStarted);
    // Buffered output would be written by both processes.
    std::fflush(nullptr);
    // A fault signal sent before the child watches them waits until it does.
    sigset_t faultSignals;
    sigset_t previousMask;
    sigemptyset(&faultSignals);
    for (const int signal : kFaultSignals)
        sigaddset(&faultSignals, signal);
    ::sigprocmask(SIG_BLOCK, &faultSignals, &previousMask);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child != 0)
        ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    if (child < 0) {
        const int error = errno;
        ::close(answerPipe[0]);
        ::close(answerPipe[1]);
        if (error == ENOMEM)
            return Failure(QString(), IsolatedRunEnd::Kind::OutOfMemory);
        return Failure(
            QStringLiteral("no process could be started for it (%1)").arg(SystemReason(error)),
            IsolatedRunEnd::Kind::NotStarted);
    }
    if (child == 0) {
        ::close(answerPipe[0]);
        RunChild(parent, answerPipe[1], report, previousMask, bounds, work);
    }
    ::close(answerPipe[1]);
    Waited waited;
    try {
        waited = WaitForAnswer(child, answerPipe[0], bounds.idleTime);
    } catch (...) {
        ::close(answerPipe[0]);
        ::kill(child, SIGKILL);
        WaitFor(child);
        throw;
    }
    ::close(answerPipe[0]);
    return EndOfChild(waited, *report, bounds);
}

void EndIsolatedRunForWantOfMemory()
{
    if (g_InIsolatedRun)
        ::_exit(CHILD_OUT_OF_MEMORY);
}

} // namespace Ostrel
