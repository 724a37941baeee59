/*
 * Runs CLogging with a real child process, the OstrelLogger program found through PATH, and checks
 * the bytes that arrive there. The fixture puts the logger's folder in PATH, CLogging sends each
 * line as a record of fixed size in UTF-16 code units, and the logger leaves its result in files
 * named after the program. ReceivedRecords waits for the records file and RecordText decodes one
 * record of it. The later tests cover a logger that is missing, cannot start, dies or stops
 * reading; there WriteLine must return false and one message is printed.
 */
#include "foundation/Logging.h"

#include "support/DiagnosticsCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace Ostrel;

namespace {

using Clock = std::chrono::steady_clock;

// Puts the test logger's folder (or an empty one) in front of PATH for one test.
class LoggingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        m_OldPath = qEnvironmentVariable("PATH");
        // Resolving /proc/self/exe gives the folder of the running test program, so the logger is
        // found beside it whatever the current directory is.
        const QString testFolder =
            QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
        m_LoggerFolder = testFolder + QStringLiteral("/logger");
        ASSERT_TRUE(QFileInfo::exists(m_LoggerFolder + QStringLiteral("/OstrelLogger")));
        // The logger's folder comes first, so its OstrelLogger wins over one elsewhere in PATH.
        UsePath(m_LoggerFolder + QLatin1Char(':') + m_OldPath);
    }

    // PATH belongs to the whole process, so a value left behind would reach the tests that follow.
    void TearDown() override { UsePath(m_OldPath); }

    static void UsePath(const QString& path) { ::setenv("PATH", path.toUtf8().constData(), 1); }

    QString Base(const QString& program) const
    {
        return m_Folder.path() + QLatin1Char('/') + program;
    }

    // Waits for the logger to finish and returns everything it received.
    QByteArray ReceivedRecords(const QString& program) const
    {
        const QString name = Base(program) + QStringLiteral(".records");
        // Polls every 10 ms for at most 10 seconds, so a hanging logger fails the test instead of
        // blocking it. The file's existence counts as the end, so it must not appear before it is
        // complete.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (!QFileInfo::exists(name) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QFile file(name);
        // ASSERT_TRUE cannot be used here, because it needs a function that returns void.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the logger did not finish";
        return file.readAll();
    }

    // The text of one record: the code units up to the NUL.
    static QString RecordText(const QByteArray& records, int index, int recordSize)
    {
        QString text;
        for (int i = 0; i < recordSize; ++i) {
            // Records follow each other without separators and each unit takes two bytes: with 512
            // units, record 1 starts at byte 1024.
            const qsizetype at = (static_cast<qsizetype>(index) * recordSize + i) * 2;
            // The low byte comes first: A9 03 gives U+03A9. Without the casts to unsigned char, a
            // signed A9 would be extended and overwrite the high byte.
            const char16_t unit =
                static_cast<char16_t>(static_cast<unsigned char>(records[at])
                                      | static_cast<unsigned char>(records[at + 1]) << 8);
            if (unit == 0)
                return text;
            text.append(QChar(unit));
        }
        ADD_FAILURE() << "record " << index << " has no NUL";
        return text;
    }

    // A folder name with blanks, which must reach the logger as one argument.
    QTemporaryDir m_Folder{QDir::tempPath() + QStringLiteral("/log folder XXXXXX")};
    QString m_OldPath;
    QString m_LoggerFolder;
};

TEST_F(LoggingTest, RecordsArriveWholeAndLongLinesAreCut)
{
    const QString program = QStringLiteral("Quillora Test");
    const QString longLine(600, QLatin1Char('x'));
    const QString greek = QStringLiteral("\u03a9\u03bb\u03b1 - No Doc");
    {
        // The block ends this object before the records are read, so that the logger can finish
        // and the wait below does not run into its deadline.
        CLogging logging(m_Folder.path(), program, 512);
        EXPECT_TRUE(logging.WriteLine(QStringLiteral("0123456789")));
        EXPECT_TRUE(logging.WriteLine(longLine));
        EXPECT_TRUE(logging.WriteLine(QString()));
        EXPECT_TRUE(logging.WriteLine(greek));
    }
    const QByteArray records = ReceivedRecords(program);
    ASSERT_EQ(records.size(), 4 * 512 * 2);
    EXPECT_EQ(RecordText(records, 0, 512), QStringLiteral("0123456789"));
    // Ten characters take bytes 0 to 19, so the NUL is at 20 and 21.
    EXPECT_EQ(records.mid(20, 2), QByteArray(2, '\0'));
    // The NUL needs one of the 512 units, which leaves 511 for the text.
    EXPECT_EQ(RecordText(records, 1, 512), longLine.left(511));
    EXPECT_EQ(RecordText(records, 2, 512), QString());
    EXPECT_EQ(RecordText(records, 3, 512), greek);

    QFile args(Base(program) + QStringLiteral(".args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'));
    // The arguments arrive one per line, and the newline after the last one yields the empty
    // string at the end of the split.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("0"), QString::number(::getpid()), m_Folder.path(),
                                  program, QString()}));
}

TEST_F(LoggingTest, RecordSizeBoundsTheText)
{
    struct Case
    {
        int recordSize;
        const char* text;
        const char* received;
    };
    // The cut never leaves half of a character outside the basic plane.
    const Case cases[] = {
        {4, "abc", "abc"}, {4, "abcd", "abc"},        {1, "abc", ""},
        {2, "", ""},       {4, "ab\U0001F600", "ab"}, {5, "ab\U0001F600", "ab\U0001F600"}};
    for (const Case& c : cases) {
        // A name of its own for each case keeps ReceivedRecords from finding the finished file of
        // an earlier case.
        const QString program =
            QStringLiteral("Size%1%2").arg(c.recordSize).arg(QLatin1String(c.text));
        {
            CLogging logging(m_Folder.path(), program, c.recordSize);
            EXPECT_TRUE(logging.WriteLine(QString::fromUtf8(c.text)));
        }
        const QByteArray records = ReceivedRecords(program);
        ASSERT_EQ(records.size(), c.recordSize * 2) << program.toStdString();
        EXPECT_EQ(RecordText(records, 0, c.recordSize), QString::fromUtf8(c.received))
            << program.toStdString();
    }
}

TEST_F(LoggingTest, RecordSizeWithoutRoomForTheNulWritesNothing)
{
    const QString program = QStringLiteral("Empty");
    {
        // The logger still starts and finishes with size 0, so an empty records file must appear.
        CLogging logging(m_Folder.path(), program, 0);
        EXPECT_FALSE(logging.WriteLine(QStringLiteral("a")));
    }
    EXPECT_TRUE(ReceivedRecords(program).isEmpty());
}

TEST_F(LoggingTest, RecordsFromManyThreadsNeverInterleave)
{
    const QString program = QStringLiteral("Threads");
    constexpr int threadCount = 4;
    constexpr int linesPerThread = 50;
    std::set<QString> expected;
    {
        CLogging logging(m_Folder.path(), program, 512);
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            // Letter and length make each of the 200 lines unique, so mixed records would decode
            // to a text outside this set. Sets are compared because the order between threads is
            // not fixed.
            for (int i = 0; i < linesPerThread; ++i)
                expected.insert(QString(100 + i, QChar(u'a' + t)));
            // The loop variable t is copied since it changes while the thread runs; logging is
            // shared by reference and outlives the threads, which are joined inside the block.
            threads.emplace_back([&logging, t] {
                for (int i = 0; i < linesPerThread; ++i)
                    EXPECT_TRUE(logging.WriteLine(QString(100 + i, QChar(u'a' + t))));
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    const QByteArray records = ReceivedRecords(program);
    ASSERT_EQ(records.size(), threadCount * linesPerThread * 512 * 2);
    std::set<QString> received;
    for (int i = 0; i < threadCount * linesPerThread; ++i)
        received.insert(RecordText(records, i, 512));
    EXPECT_EQ(received, expected);
}

TEST_F(LoggingTest, MissingLoggerTurnsLoggingOff)
{
    QTemporaryDir empty;
    // Replaces PATH completely, so no other OstrelLogger can be found.
    UsePath(empty.path());
    TestSupport::DiagnosticsCapture printed;
    CLogging logging(m_Folder.path(), QStringLiteral("Quillora"), 512);
    EXPECT_FALSE(logging.WriteLine(QStringLiteral("line")));
    EXPECT_FALSE(logging.WriteLine(QStringLiteral("line")));
    // Two writes fail but the message comes once; 2 is the system's code for a file that does not
    // exist.
    EXPECT_EQ(printed.Output(), "CreateProcess failed (2).\n");
}

TEST_F(LoggingTest, LoggerThatIsFoundButCannotStartTellsTheSystemErrorCode)
{
    // Executable, but not a program the system can run.
    QTemporaryDir folder;
    QFile logger(folder.path() + QStringLiteral("/OstrelLogger"));
    ASSERT_TRUE(logger.open(QIODevice::WriteOnly));
    logger.write("not a program\n");
    // The file must be closed before it is started: Linux refuses to execute a file open for
    // writing, with a different error code.
    logger.close();
    ASSERT_TRUE(logger.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    UsePath(folder.path());
    TestSupport::DiagnosticsCapture printed;
    CLogging logging(m_Folder.path(), QStringLiteral("Quillora"), 512);
    EXPECT_FALSE(logging.WriteLine(QStringLiteral("line")));
    EXPECT_EQ(printed.Output(), "CreateProcess failed (" + std::to_string(ENOEXEC) + ").\n");
}

TEST_F(LoggingTest, DeadLoggerTurnsLoggingOffWithoutEndingTheEditor)
{
    TestSupport::DiagnosticsCapture printed;
    // Writing to a broken pipe raises SIGPIPE, which by default ends the process, so reaching the
    // checks below is part of the test.
    CLogging logging(m_Folder.path(), QStringLiteral("Dying"), 512);
    // Writes succeed until the logger has gone; then the broken pipe turns logging off.
    bool written = true;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (written && Clock::now() < deadline) {
        written = logging.WriteLine(QStringLiteral("line"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(logging.WriteLine(QStringLiteral("line")));
    EXPECT_EQ(printed.Output(), "Error writing\n");
}

TEST_F(LoggingTest, LoggerThatStopsReadingNeverBlocksTheWriter)
{
    TestSupport::DiagnosticsCapture printed;
    CLogging logging(m_Folder.path(), QStringLiteral("Stuck"), 512);
    const Clock::time_point start = Clock::now();
    int accepted = 0;
    // Each record takes 1024 bytes and an unread Linux pipe holds 64 KiB by default, so it is full
    // long before 1000 records. WriteLine then has to give up rather than wait.
    while (accepted < 1000 && logging.WriteLine(QString(500, QLatin1Char('s'))))
        ++accepted;
    EXPECT_LT(accepted, 1000);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

    const Clock::time_point afterwards = Clock::now();
    EXPECT_FALSE(logging.WriteLine(QStringLiteral("line")));
    // Once logging is off, a call must return at once and not wait for the full pipe again.
    EXPECT_LT(Clock::now() - afterwards, std::chrono::milliseconds(100));
    EXPECT_EQ(printed.Output(), "Error writing\n");
}

} // namespace
