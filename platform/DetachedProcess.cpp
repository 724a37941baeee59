#include "platform/DetachedProcess.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Ostrel {

namespace {

// Only async-signal-safe calls from here on: the caller may have other threads.
[[noreturn]] void ReportAndExit(int reportFd, int error)
{
    while (::write(reportFd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

[[noreturn]] void RunProgram(char* const* argv, int standardInput, int reportFd)
{
    if (standardInput == STDIN_FILENO) {
        if (::fcntl(STDIN_FILENO, F_SETFD, 0) != 0)
            ReportAndExit(reportFd, errno);
    } else if (standardInput >= 0 && ::dup2(standardInput, STDIN_FILENO) < 0) {
        ReportAndExit(reportFd, errno);
    }
    // The caller may ignore broken pipes; the program starts with the default.
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &defaultAction, nullptr);
    ::execv(argv[0], argv);
    ReportAndExit(reportFd, errno);
}

} // namespace

int CDetachedProcess::Start(const QString& program, const QStringList& arguments, int standardInput)
{
    std::vector<QByteArray> texts;
    texts.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        texts.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    // The program's end of this pipe closes when it starts; before that it carries the errno
    // of a failed step.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t intermediate = ::fork();
    if (intermediate < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (intermediate == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t child = ::fork();
        if (child < 0)
            ReportAndExit(report[1], errno);
        if (child > 0)
            ::_exit(0);
        RunProgram(argv.data(), standardInput, report[1]);
    }
    ::close(report[1]);
    while (::waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t received = 0;
    do {
        received = ::read(report[0], &error, sizeof error);
    } while (received < 0 && errno == EINTR);
    ::close(report[0]);
    return received == static_cast<ssize_t>(sizeof error) ? error : 0;
}

} // namespace Ostrel
