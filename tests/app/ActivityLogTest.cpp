#include "app/ActivityLog.h"

#include "support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace Ostrel;

namespace {

// Puts the stand-in logger program first in PATH for one test; it writes what it receives to
// "<folder>/Quillora.records" once the editor's side closes.
class ActivityLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        m_OldPath = qgetenv("PATH");
        // Resolving the link of the running executable finds the logger folder beside the test
        // binary, whatever the working directory is.
        const QString tests =
            QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
        qputenv("PATH", (tests + QStringLiteral("/logger:")).toUtf8() + m_OldPath);
    }
    // PATH belongs to the whole process, so a changed value would carry over into later tests.
    void TearDown() override { qputenv("PATH", m_OldPath); }

    QString Folder() const { return m_Folder.path(); }

    // The texts of the records the logger received, once it finished.
    QStringList Received() const
    {
        const QString name = Folder() + QStringLiteral("/Quillora.records");
        // The logger finishes in its own time, so its file is polled for every 10 ms. After ten
        // seconds the wait ends and the failed open below reports it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!QFileInfo::exists(name) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the logger did not finish";
        const QByteArray bytes = file.readAll();
        QStringList lines;
        // Records have a fixed size counted in UTF-16 units, two bytes each. Without a length,
        // fromUtf16 reads up to the first null character, so whatever follows the text in a record
        // is dropped. An incomplete record at the end is skipped.
        const int recordBytes = CActivityLog::RECORD_SIZE * 2;
        for (int at = 0; at + recordBytes <= bytes.size(); at += recordBytes)
            lines.append(
                QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + at)));
        return lines;
    }

    QTemporaryDir m_Folder;
    QByteArray m_OldPath;
};

} // namespace

TEST_F(ActivityLogTest, LinesWithoutDocumentAndUndoLinesReachTheLogger)
{
    {
        CActivityLog log(0, Folder(), true);
        log.SetEnabled(true);
        log.LogText(std::nullopt, CUniString("Save"));
        // The two leading spaces must survive: after the " - " separator the expected line has
        // three spaces in a row.
        log.LogText(CUniString("page.xml"), CUniString("  Preselect recognition language"));
        log.LogUndoRedo(CUniString("page.xml - Creation of region r1"), true);
        log.LogUndoRedo(CUniString("page.xml - Creation of region r1"), false);
        EXPECT_TRUE(log.HasLogger());
    }
    EXPECT_EQ(Received(),
              QStringList({QStringLiteral("No Doc - Save"),
                           QStringLiteral("page.xml -   Preselect recognition language"),
                           QStringLiteral("UNDO page.xml - Creation of region r1"),
                           QStringLiteral("REDO page.xml - Creation of region r1")}));
}

TEST_F(ActivityLogTest, WithLoggingOffNoLoggerIsStarted)
{
    {
        CActivityLog log(0, Folder(), true);
        log.LogText(std::nullopt, CUniString("Save"));
        log.LogOperation(CUniString("page.xml - Deletion of region r1"));
        log.LogUndoRedo(CUniString("page.xml - Deletion of region r1"), true);
        EXPECT_FALSE(log.HasLogger());
    }
    // An absence cannot be waited for, so a logger started by mistake gets 100 ms to leave its
    // file.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("/Quillora.args")));
}

TEST_F(ActivityLogTest, TwoThreadsWritingTheirFirstLinesAtOnceShareOneLogger)
{
    for (int round = 0; round < 5; ++round) {
        // Otherwise Received would find the previous round's file at once and return its lines.
        QFile::remove(Folder() + QStringLiteral("/Quillora.records"));
        {
            CActivityLog log(0, Folder(), true);
            log.SetEnabled(true);
            std::thread backup([&log] { log.LogText(std::nullopt, CUniString("Auto Save")); });
            log.LogText(std::nullopt, CUniString("Save"));
            backup.join();
        }
        QStringList lines = Received();
        // Either thread may write first; sorting puts "Auto Save" before "Save" in both cases.
        lines.sort();
        EXPECT_EQ(lines, QStringList({QStringLiteral("No Doc - Auto Save"),
                                      QStringLiteral("No Doc - Save")}));
    }
}

TEST_F(ActivityLogTest, OnlyOldTextFilesOfItsOwnFolderAreDeleted)
{
    const struct
    {
        const char* name;
        // In seconds: 25 * 3600 is an hour more than a day, so the age limit is pinned between one
        // and 25 hours.
        qint64 age;
        bool stays;
    } files[] = {
        {"old.txt", 25 * 3600, false}, {"recent.txt", 3600, true}, {"old.log", 25 * 3600, true}};
    for (const bool dedicated : {false, true}) {
        for (const auto& file : files)
            ProgramFolder::Age(
                ProgramFolder::WriteAt(Folder() + QLatin1Char('/') + QLatin1String(file.name), "x"),
                file.age);
        // Constructing the log is enough to delete old files. In the first pass the folder is not
        // dedicated and all three must stay; in the second, old.txt alone must go.
        CActivityLog log(0, Folder(), dedicated);
        for (const auto& file : files)
            EXPECT_EQ(QFileInfo::exists(Folder() + QLatin1Char('/') + QLatin1String(file.name)),
                      file.stays || !dedicated)
                << file.name << " dedicated " << dedicated;
    }
}

// A logger that ends at once: the lines after it are lost, which the log tells once, however
// many more come and from whichever thread. A logger that was never found loses nothing that was
// expected, and nothing is told.
TEST_F(ActivityLogTest, ALoggerThatStopsTakingLinesIsToldOnceAndAMissingOneNever)
{
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    const QString script = programs.filePath(QStringLiteral("OstrelLogger"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    // Closing flushes the script and ends the write access, which would keep the system from
    // executing it.
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    struct Case
    {
        const char* what;
        QByteArray path;
        int told;
    } cases[] = {{"a logger that ends", programs.path().toUtf8() + ':' + path, 1},
                 {"no logger", programs.path().toUtf8() + "/missing", 0}};
    for (const Case& c : cases) {
        qputenv("PATH", c.path);
        // Declared before the log, so the counter outlives the handler that refers to it.
        std::atomic<int> told{0};
        CActivityLog log(0, Folder(), true);
        log.SetStoppedHandler([&told] { ++told; });
        log.SetEnabled(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The logger's end may go unnoticed for the first lines, so lines are sent until the
        // handler is called. With no logger the loop is skipped, as it would only use up the ten
        // seconds.
        while (told == 0 && std::chrono::steady_clock::now() < deadline && c.told > 0) {
            log.LogText(std::nullopt, CUniString("Save"));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // By now the loss has been told where it should be; two more lines, one from another
        // thread, must not raise the count.
        std::thread backup([&log] { log.LogText(std::nullopt, CUniString("Auto Save")); });
        log.LogText(std::nullopt, CUniString("Save"));
        backup.join();
        EXPECT_EQ(told, c.told) << c.what;
    }
    qputenv("PATH", path);
}
