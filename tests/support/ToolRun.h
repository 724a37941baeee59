#pragma once
// Test support: runs a program of the program folder with an argument list and keeps its exit
// code and standard output.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace TestSupport {

struct ToolRun
{
    int exitCode = -1; // -1 when the program did not end within 30 s
    std::string output;
};

inline ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput().toStdString();
    return run;
}

} // namespace TestSupport
