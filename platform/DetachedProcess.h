#pragma once
// CDetachedProcess: starts a program that runs on by itself, with an argument list and no shell,
// and tells the system error code when the start fails, which a start through QProcess does not.
// The program is started in a new session by a short-lived intermediate process, so it never
// becomes a child of the caller that would have to be waited for.

#include <QString>
#include <QStringList>

namespace Ostrel {

class CDetachedProcess
{
public:
    CDetachedProcess() = delete;

    // Starts program (a path, not looked up in PATH) with arguments; standardInput, when not
    // negative, becomes the program's standard input; descriptors that close on exec stay
    // with the caller. 0 once the program runs, otherwise the errno of the step that failed
    // (ENOENT for a missing program, EACCES, ENOEXEC, ...).
    static int Start(const QString& program, const QStringList& arguments, int standardInput);
};

} // namespace Ostrel
