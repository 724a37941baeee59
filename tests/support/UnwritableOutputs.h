#pragma once
// Test support: a console program run through the shell with its standard output sent where its
// answer cannot be written whole: the device /dev/full and a link to it, a closed stream, a file
// that the size limit cuts short after a line the shell wrote first, and files on a small full file
// system (one the shell empties for the answer, one the answer is appended to). Each target says
// what its file must hold afterwards; the full file system's targets are left out where the test
// may not mount one.

#include "support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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
    // The bytes of an answer that fit before the first write fails.
    qint64 room = 0;
    // The file that took the output (empty for none), and what it must hold after a failure:
    // exactly kept, or, where the answer was appended, kept followed by what fitted.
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
    const QString start = QStringLiteral("exec \"$0\" \"$@\" ");
    const QString full = QStringLiteral("No space left on device");
    std::vector<UnwritableOutput> targets = {
        {"/dev/full", start + QStringLiteral("> /dev/full"), full, 0, QString(), QByteArray()},
        {"a link to /dev/full", start + QStringLiteral("> '%1'").arg(link), full, 0, QString(),
         QByteArray()},
        {"a closed stream", start + QStringLiteral(">&-"), QStringLiteral("Bad file descriptor"), 0,
         QString(), QByteArray()},
        // Two blocks of 512 bytes; the signal is ignored so that the write fails instead.
        {"a file past the size limit after a line of the shell's",
         QStringLiteral("trap '' XFSZ; ulimit -f 2; exec > '%1'; echo before; %2")
             .arg(limited, start),
         QStringLiteral("File too large"), 1024 - 7, limited, "before\n"},
    };
    if (!disk.IsMounted())
        return targets;
    const QString none = disk.Path(QStringLiteral("none.txt"));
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
    targets.push_back(
        {"a file on a full disk", start + QStringLiteral("> '%1'").arg(none), full, 0, none, ""});
    // Emptied by the shell, the file gives back the block of 4 KB the older answer took.
    targets.push_back({"a file on a full disk emptied for the answer",
                       start + QStringLiteral("> '%1'").arg(emptied), full, 4096, emptied, ""});
    // The answer fills the rest of the file's last block.
    targets.push_back({"a file on a full disk appended to",
                       start + QStringLiteral(">> '%1'").arg(appended), full, 4096 - 7, appended,
                       "before\n", true});
    return targets;
}

struct RedirectedRun
{
    int exitCode = -1; // -1 when the program did not end within 300 s or ended by a signal
    QByteArray err;
};

inline RedirectedRun
RunRedirected(const QString& program, const QStringList& arguments, const UnwritableOutput& target,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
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

// Checks a run on the target against the answer the program gives where its output can be
// written (whole, with exit code wholeCode): an answer that fits in the target's room is written
// whole with that code; one that does not ends with failureCode and the message (followed by
// the target's reason and a line break) on the standard error stream, and the target's file
// holds what it must keep. A closed stream has no room at all. varying, where given, matches
// what may differ from run to run (a name made for the run), which the comparison leaves out.
inline void ExpectWrittenOrRefused(const UnwritableOutput& target, const RedirectedRun& run,
                                   const QByteArray& whole, int wholeCode, int failureCode,
                                   const QByteArray& message,
                                   const QRegularExpression& varying = QRegularExpression())
{
    const QByteArray written = OutputFileOf(target);
    if (whole.size() <= target.room) {
        const auto same = [&varying](const QByteArray& text) {
            return varying.pattern().isEmpty()
                       ? text
                       : QString::fromUtf8(text).replace(varying, QStringLiteral("*")).toUtf8();
        };
        EXPECT_EQ(run.exitCode, wholeCode) << target.what << ": " << run.err.toStdString();
        EXPECT_EQ(same(written), same(target.kept + whole)) << target.what;
        return;
    }
    EXPECT_EQ(run.exitCode, failureCode) << target.what;
    EXPECT_TRUE(run.err.endsWith(message + target.reason.toUtf8() + "\n"))
        << target.what << ": " << run.err.toStdString();
    if (target.appended)
        EXPECT_TRUE(written.startsWith(target.kept)) << target.what;
    else
        EXPECT_EQ(written, target.kept) << target.what;
}

} // namespace TestSupport
