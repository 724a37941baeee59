#pragma once
// Test support: a console program run through the shell with its standard output sent where its
// answer cannot be written whole: the device /dev/full and a link to it, a closed stream, a file that the size
// limit cuts short after a line the shell wrote first, and files on a small full file system (one
// the shell empties for the answer, one the answer is appended to). Each target says what its
// file must hold afterwards; the full file system's targets are left out where the test may not
// mount one.

#include "support/SmallFileSystem.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace TestSupport {

struct UnwritableOutput
{
    std::string what;
    // Shell text that starts the program ("$0" with the arguments "$@") with its output sent
    // there.
    QString shell;
    // The system's reason the message must give.
    QString reason;
    // The file that took the output (empty for none), and what it must hold afterwards: exactly
    // kept, or, where the answer was appended, kept followed by what fitted.
    QString file;
    QByteArray kept;
    bool appended = false;
};

// The targets; files go into folder and onto disk (filled here when it is mounted).
inline std::vector<UnwritableOutput> UnwritableOutputs(const QString& folder,
                                                       const SmallFileSystem& disk)
{
    const QString limited = folder + QStringLiteral("/limited.txt");
    const QString link = folder + QStringLiteral("/full-link.txt");
    QFile::link(QStringLiteral("/dev/full"), link);
    std::vector<UnwritableOutput> targets = {
        {"/dev/full", QStringLiteral("exec \"$0\" \"$@\" > /dev/full"),
         QStringLiteral("No space left on device"), QString(), QByteArray()},
        {"a link to /dev/full", QStringLiteral("exec \"$0\" \"$@\" > '%1'").arg(link),
         QStringLiteral("No space left on device"), QString(), QByteArray()},
        {"a closed stream", QStringLiteral("exec \"$0\" \"$@\" >&-"),
         QStringLiteral("Bad file descriptor"), QString(), QByteArray()},
        // Two blocks of 512 bytes; the signal is ignored so that the write fails instead.
        {"a file past the size limit after a line of the shell's",
         QStringLiteral("trap '' XFSZ; ulimit -f 2; exec > '%1'; echo before; exec \"$0\" \"$@\"")
             .arg(limited),
         QStringLiteral("File too large"), limited, "before\n"},
    };
    if (!disk.IsMounted())
        return targets;
    const QString emptied = disk.Path(QStringLiteral("emptied.txt"));
    const QString appended = disk.Path(QStringLiteral("appended.txt"));
    QFile old(emptied);
    QFile log(appended);
    if (!old.open(QIODevice::WriteOnly) || old.write("an older answer\n") < 0
        || !log.open(QIODevice::WriteOnly) || log.write("before\n") < 0)
        return targets;
    old.close();
    log.close();
    disk.Fill();
    // Emptied by the shell, the file gives back the block the older answer took: the answer's
    // start fits, its rest does not. The appended answer fills the last block of the file.
    targets.push_back({"a file on a full disk", QStringLiteral("exec \"$0\" \"$@\" > '%1'").arg(emptied),
                       QStringLiteral("No space left on device"), emptied, ""});
    targets.push_back({"a file on a full disk appended to",
                       QStringLiteral("exec \"$0\" \"$@\" >> '%1'").arg(appended),
                       QStringLiteral("No space left on device"), appended, "before\n", true});
    return targets;
}

struct RedirectedRun
{
    int exitCode = -1; // -1 when the program did not end within 300 s or ended by a signal
    QByteArray err;
};

inline RedirectedRun RunRedirected(const QString& program, const QStringList& arguments,
                                   const UnwritableOutput& target,
                                   const QProcessEnvironment& environment =
                                       QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"),
                  QStringList{QStringLiteral("-c"), target.shell, program} + arguments);
    process.closeWriteChannel();
    RedirectedRun run;
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.err = process.readAllStandardError();
    return run;
}

// What the target's file holds; empty for a target without one.
inline QByteArray OutputFileOf(const UnwritableOutput& target)
{
    if (target.file.isEmpty())
        return QByteArray();
    QFile file(target.file);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace TestSupport
