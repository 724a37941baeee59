// Work run in a child process: what it returns comes back whole, and every way it can fail (a
// signal, an allocation that fails, an exception, an exit of its own) is told apart, leaves the
// caller as it was, and never takes the caller down with it.

#include "ocrbridge/IsolatedRun.h"
#include "platform/StandardOutput.h"
#include "support/MemoryBound.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using Ostrel::IsolatedRunBounds;
using Ostrel::IsolatedRunEnd;
using Ostrel::RunIsolated;
using Kind = IsolatedRunEnd::Kind;

namespace {

// Bytes of every value, longer than a pipe holds at once.
QByteArray LongAnswer()
{
    QByteArray answer(3 * 1024 * 1024 + 7, '\0');
    for (qsizetype i = 0; i < answer.size(); ++i)
        answer[i] = char(i * 131 % 256);
    return answer;
}

// Whether the process runs: it exists and has not ended (a process that ended stays a zombie
// until the one it was left to collects it).
bool Runs(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    const qsizetype name = fields.lastIndexOf(')');
    return name >= 0 && name + 2 < fields.size() && fields[name + 2] != 'Z'
           && fields[name + 2] != 'X';
}

} // namespace

TEST(IsolatedRunTest, EachEndOfTheWorkIsToldApart)
{
    struct Case
    {
        const char* name;
        std::function<QByteArray()> work;
        Kind kind;
        int signal;
        QByteArray answer;
    };
    const Case cases[] = {
        {"an answer", [] { return QByteArray("page"); }, Kind::Answered, 0, "page"},
        {"an empty answer", [] { return QByteArray(); }, Kind::Answered, 0, ""},
        {"an answer longer than the pipe", LongAnswer, Kind::Answered, 0, LongAnswer()},
        {"std::bad_alloc",
         []() -> QByteArray { throw std::bad_alloc(); },
         Kind::OutOfMemory,
         0,
         {}},
        {"a thread that cannot start",
         []() -> QByteArray {
             throw std::system_error(
                 std::make_error_code(std::errc::resource_unavailable_try_again));
         },
         Kind::OutOfMemory,
         0,
         {}},
        {"an allocator that cannot throw",
         []() -> QByteArray {
             Ostrel::EndIsolatedRunForWantOfMemory();
             return "went on";
         },
         Kind::OutOfMemory,
         0,
         {}},
        {"SIGKILL",
         []() -> QByteArray {
             std::raise(SIGKILL);
             return "went on";
         },
         Kind::Signalled,
         SIGKILL,
         {}},
        {"abort", []() -> QByteArray { std::abort(); }, Kind::Signalled, SIGABRT, {}},
        {"another exception",
         []() -> QByteArray { throw std::runtime_error("engine"); },
         Kind::Failed,
         0,
         {}},
        {"an exit of its own", []() -> QByteArray { std::_Exit(1); }, Kind::Failed, 0, {}},
        {"an exit with success", []() -> QByteArray { std::_Exit(0); }, Kind::Failed, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IsolatedRunEnd end = RunIsolated(c.work);
        EXPECT_EQ(end.kind, c.kind) << end.reason.toStdString();
        EXPECT_EQ(end.signal, c.signal);
        EXPECT_EQ(end.sender, 0);
        EXPECT_EQ(end.answer, c.answer);
        EXPECT_EQ(end.reason.isEmpty(), c.kind != Kind::Failed) << end.reason.toStdString();
    }
}

// The address sanitizer turns a segmentation fault into a report and an exit of its own.
TEST(IsolatedRunTest, ACrashEndsTheChildAloneAndLeavesTheCallersMemoryAsItWas)
{
    int value = 1;
    const IsolatedRunEnd end = RunIsolated([&value]() -> QByteArray {
        value = 2;
        std::raise(SIGSEGV);
        return "went on";
    });
    EXPECT_EQ(value, 1);
    if (TestSupport::IsMemoryBounded()) {
        EXPECT_EQ(end.kind, Kind::Signalled);
        EXPECT_EQ(end.signal, SIGSEGV);
    } else {
        EXPECT_EQ(end.kind, Kind::Failed);
    }
    // The caller goes on running isolated work.
    EXPECT_EQ(RunIsolated([] { return QByteArray("again"); }).answer, QByteArray("again"));
}

// A caller that is ended while its work runs takes the work's process with it.
TEST(IsolatedRunTest, TheChildEndsWithItsCaller)
{
    int pids[2];
    ASSERT_EQ(::pipe(pids), 0);
    std::fflush(nullptr);
    const pid_t caller = ::fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
        ::close(pids[0]);
        RunIsolated([&pids]() -> QByteArray {
            const pid_t self = ::getpid();
            (void)!::write(pids[1], &self, sizeof self);
            for (;;)
                ::pause();
        });
        std::_Exit(0);
    }
    ::close(pids[1]);
    pid_t worker = 0;
    ASSERT_EQ(::read(pids[0], &worker, sizeof worker), ssize_t(sizeof worker));
    ::close(pids[0]);
    ASSERT_EQ(::kill(worker, 0), 0);
    ::kill(caller, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(caller, &status, 0), caller);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Runs(worker) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(Runs(worker)) << "the work still runs";
}

namespace {

// Runs work that tells its process id through a pipe and then waits for ever, while a process of
// this test's sends it the signal: a thread cannot, since a process that runs threads starts no
// child.
IsolatedRunEnd RunSentSignal(int signal, pid_t& sender)
{
    int pids[2];
    if (::pipe(pids) != 0)
        return {};
    std::fflush(nullptr);
    sender = ::fork();
    if (sender == 0) {
        ::close(pids[1]);
        pid_t worker = 0;
        if (::read(pids[0], &worker, sizeof worker) == ssize_t(sizeof worker))
            ::kill(worker, signal);
        std::_Exit(0);
    }
    ::close(pids[0]);
    const IsolatedRunEnd end = RunIsolated([&pids]() -> QByteArray {
        const pid_t self = ::getpid();
        (void)!::write(pids[1], &self, sizeof self);
        for (;;)
            ::pause();
    });
    ::close(pids[1]);
    ::waitpid(sender, nullptr, 0);
    return end;
}

} // namespace

// A signal that another process sends is told apart from a fault of the child's own (which the
// first test raises itself): a fault signal names its sender, whatever the child's own handler of
// it (the address sanitizer's exits with a code of its own); a signal that no fault brings needs
// no sender to be told apart.
TEST(IsolatedRunTest, AFaultSignalSentByAnotherProcessNamesItsSender)
{
    const struct
    {
        int signal;
        bool senderNamed;
    } cases[] = {{SIGSEGV, true}, {SIGABRT, true}, {SIGBUS, true}, {SIGTERM, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        pid_t sender = 0;
        const IsolatedRunEnd end = RunSentSignal(c.signal, sender);
        EXPECT_EQ(end.kind, Kind::Signalled) << end.reason.toStdString();
        EXPECT_EQ(end.signal, c.signal);
        EXPECT_EQ(end.sender, c.senderNamed ? sender : 0);
    }
}

// A child that waits for ever (on a lock no thread will free) or works without end is stopped
// at its bound and said to be, rather than waited for.
TEST(IsolatedRunTest, AChildStuckOrWorkingWithoutEndIsStoppedAtItsBound)
{
    const struct
    {
        const char* name;
        std::function<QByteArray()> work;
        IsolatedRunBounds bounds;
        const char* reason;
    } cases[] = {
        {"stuck",
         []() -> QByteArray {
             for (;;)
                 ::pause();
         },
         {std::chrono::seconds(0), std::chrono::milliseconds(300)},
         "it used no processor time and handed back nothing for 0.3 s"},
        {"without end",
         []() -> QByteArray {
             for (volatile unsigned long i = 0;; i = i + 1) {
             }
         },
         {std::chrono::seconds(1), std::chrono::milliseconds(60000)},
         "it used more than its 1 s of processor time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IsolatedRunEnd end = RunIsolated(c.work, c.bounds);
        EXPECT_EQ(end.kind, Kind::Stopped);
        EXPECT_EQ(end.reason.toStdString(), c.reason);
    }
}

// A process that runs a second thread (the engine's worker threads, a library's) forks no child:
// the child could wait for ever on a lock that the thread held. Once the thread has ended, it may.
TEST(IsolatedRunTest, AProcessThatRunsThreadsStartsNoChild)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool end = false;
    std::thread worker([&] {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, [&] { return end; });
    });
    const IsolatedRunEnd refused = RunIsolated([] { return QByteArray("ran"); });
    {
        std::lock_guard<std::mutex> lock(mutex);
        end = true;
    }
    ended.notify_one();
    worker.join();
    EXPECT_EQ(refused.kind, Kind::NotStarted);
    EXPECT_TRUE(refused.reason.startsWith("this process runs 2 threads"))
        << refused.reason.toStdString();
    EXPECT_EQ(RunIsolated([] { return QByteArray("ran"); }).answer, QByteArray("ran"));
}

// What the work prints and cannot write fails the caller's standard output stream, with its
// reason, as the caller's own print would; what it wrote leaves the stream as it was. Each case
// runs in a process of its own, whose stream is /dev/full and holds nothing of its own.
TEST(IsolatedRunTest, APrintOfTheWorkThatFailsFailsTheCallersOutput)
{
    const struct
    {
        const char* name;
        const char* print;
        int code;
    } cases[] = {{"a print", "line\n", 1}, {"no print", "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::fflush(nullptr);
        const pid_t caller = ::fork();
        ASSERT_GE(caller, 0);
        if (caller == 0) {
            const int full = ::open("/dev/full", O_WRONLY);
            if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0)
                std::_Exit(3);
            const char* print = c.print;
            const IsolatedRunEnd end = RunIsolated([print] {
                std::fputs(print, stdout);
                return QByteArray("answer");
            });
            if (end.answer != "answer")
                std::_Exit(3);
            if (Ostrel::FlushStandardOutput())
                std::_Exit(0);
            std::_Exit(Ostrel::StandardOutputFailure() == std::strerror(ENOSPC) ? 1 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(caller, &status, 0), caller);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.code);
    }
}
