#pragma once
// Test and benchmark support: running a program as a whole process with one engine thread and
// taking what the kernel measured of it.

#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace TestSupport {

struct MeasuredRun
{
    // -1 when the program could not be started or did not exit normally.
    int exitCode = -1;
    double wallSeconds = 0;
    // User and system time of the process.
    double processorSeconds = 0;
    long peakKilobytes = 0;
    // Times the process gave up the processor to wait (for a file, a lock, a child) and times
    // it was taken from it for another process.
    long waits = 0;
    long preemptions = 0;
};

// Runs command[0] (searched in PATH) with the arguments that follow, the environment of this
// process and OMP_THREAD_LIMIT=1; input and output are /dev/null, the error stream goes to the
// open descriptor errorStream (/dev/null when it is -1). Waits for the end.
inline MeasuredRun RunMeasured(std::vector<std::string> command, int errorStream = -1)
{
    std::vector<char*> argv;
    for (std::string& argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"OMP_THREAD_LIMIT=1"};
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string(*variable).rfind("OMP_THREAD_LIMIT=", 0) != 0)
            variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errorStream >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorStream, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    MeasuredRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.processorSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakKilobytes = usage.ru_maxrss;
    run.waits = usage.ru_nvcsw;
    run.preemptions = usage.ru_nivcsw;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace TestSupport
