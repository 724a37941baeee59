#pragma once
// Test support: runs a program with the failing-resources library preloaded
// (support/FailingResources.cpp), so that one chosen request for memory or a thread fails in it,
// and checks that every such run ends with the program's answer in full or with its memory
// message and exit code. The address sanitizer must come first among a program's libraries: a
// test skips these runs under it (IsMemoryBounded).

#include "support/BoundedRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// How a program asked for memory: the operator new calls and the blocks of a megabyte or more.
struct Requests
{
    long news = 0;
    long large = 0;
};

// What a run must give: the answer in full (exit 0, this standard output) or the memory
// message on the standard error stream with the memory exit code.
struct Outcomes
{
    QByteArray answer;
    int memoryExit;
    QByteArray memoryMessage;
};

inline BoundedRun RunFailing(const std::string& program, const std::vector<std::string>& arguments,
                             std::vector<std::string> variables, unsigned long long limitBytes = 0)
{
    variables.push_back("LD_PRELOAD=" OSTREL_FAILING_RESOURCES);
    return RunBounded(program, arguments, limitBytes, std::move(variables));
}

// The requests of a run without failures: of the process that asked most, where a child made by
// fork counts on from its parent's numbers.
inline Requests CountRequests(const std::string& program, const std::vector<std::string>& arguments,
                              std::vector<std::string> variables = {})
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("count"));
    variables.push_back("OSTREL_COUNT=" + file.toStdString());
    RunFailing(program, arguments, std::move(variables));
    QFile counts(file);
    Requests requests;
    if (counts.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : counts.readAll().split('\n')) {
            const QList<QByteArray> numbers = line.simplified().split(' ');
            if (numbers.size() == 2) {
                requests.news = std::max(requests.news, numbers[0].toLong());
                requests.large = std::max(requests.large, numbers[1].toLong());
            }
        }
    }
    return requests;
}

// Whether the run gave one of the outcomes; false for any other (a signal, another exit code,
// exit 0 with another answer).
inline bool EndsAsItMay(const BoundedRun& run, const Outcomes& outcomes)
{
    if (run.exitCode == 0)
        return run.out == outcomes.answer;
    return run.exitCode == outcomes.memoryExit && run.err.contains(outcomes.memoryMessage);
}

} // namespace TestSupport
