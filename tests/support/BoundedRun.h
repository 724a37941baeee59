#pragma once
// Test support: runs a program as a whole process whose address space is limited (as `ulimit -v`
// does), and keeps what it wrote, how it ended and the peak of its resident memory. Under the
// address sanitizer no limit can be set (MemoryBound.h); the run is then unbounded.

#include "support/MemoryBound.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

struct BoundedRun
{
    // The exit code; -1 when the program did not exit (signal holds what ended it) or could not
    // be started.
    int exitCode = -1;
    int signal = 0;
    long peakKilobytes = 0;
    QByteArray out;
    QByteArray err;
};

// Runs program with the arguments, its address space limited to limitBytes (0: no limit), its
// input from /dev/null, with this process's environment and the variables ("NAME=value") given.
// Waits for the end; a program still running after two minutes is ended by SIGALRM.
inline BoundedRun RunBounded(const std::string& program, std::vector<std::string> arguments,
                             unsigned long long limitBytes, std::vector<std::string> variables = {})
{
    BoundedRun run;
    QTemporaryFile out;
    QTemporaryFile err;
    if (!out.open() || !err.open())
        return run;
    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const bool bounded = limitBytes > 0 && IsMemoryBounded();
    const rlimit limit{limitBytes, limitBytes};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0) {
        const int input = ::open("/dev/null", O_RDONLY);
        if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(out.handle(), 1) < 0
            || ::dup2(err.handle(), 2) < 0 || (bounded && ::setrlimit(RLIMIT_AS, &limit) != 0))
            ::_exit(127);
        ::alarm(120);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child)
        return run;
    run.peakKilobytes = usage.ru_maxrss;
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    out.seek(0);
    run.out = out.readAll();
    err.seek(0);
    run.err = err.readAll();
    return run;
}

} // namespace TestSupport
