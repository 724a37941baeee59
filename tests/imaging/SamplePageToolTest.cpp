// The program that renders the sample page: the files it writes are those the editor ships, and
// a file it cannot write is named with the reason, with exit code 1 and the file there before
// left whole.

#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// The literals are joined at compile time, so the build must define OSTREL_PROGRAM_DIR as a quoted
// string.
const QString TOOL = QStringLiteral(OSTREL_PROGRAM_DIR "/samplepage");

struct SampleRun
{
    // Stays -1 when the program does not start, crashes or runs out of time, so such a run matches
    // neither 0 nor 1.
    int exitCode = -1;
    QByteArray err;
};

// Runs the program with the folder as its only argument and waits up to 60 seconds for it to end.
SampleRun RenderInto(const QString& folder)
{
    QProcess process;
    process.start(TOOL, {folder});
    SampleRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

TEST(SamplePageToolTest, WritesTheShippedSamplePage)
{
    TestSupport::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const SampleRun run = RenderInto(folder.QPath(""));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The files are compared byte for byte, so a change to the rendering also calls for new
    // shipped samples.
    for (const char* name : {"page.png", "pageb.png", "page.xml"})
        EXPECT_EQ(folder.Read(name),
                  TestSupport::ReadFile(QStringLiteral(OSTREL_PROGRAM_DIR "/samples/") + name))
            << name;
    // The complete listing also catches a stray file left beside the three.
    EXPECT_EQ(folder.Files(), QStringList({"page.png", "page.xml", "pageb.png"}));
}

// A file name that is a link to /dev/full, a full disk and a missing folder.
TEST(SamplePageToolTest, AFileThatCannotBeWrittenIsNamedAndTheOldOneStaysWhole)
{
    TestSupport::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), folder.QPath("page.xml")));
    const SampleRun linked = RenderInto(folder.QPath(""));
    EXPECT_EQ(linked.exitCode, 1);
    EXPECT_EQ(linked.err, "samplepage: " + folder.QPath("page.xml").toUtf8()
                              + " was not written: Not a regular file\n");
    // The link must still be a link: replacing it with a regular file would fail here.
    EXPECT_EQ(QFileInfo(folder.QPath("page.xml")).symLinkTarget(), QStringLiteral("/dev/full"));

    // page.png is the file named, and the wording of the reason is left open.
    const SampleRun missing = RenderInto(folder.QPath("missing"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith("samplepage: " + folder.QPath("missing/page.png").toUtf8()
                                       + " was not written: "))
        << missing.err.toStdString();

    // Placed last because the skip ends the test; the two cases above have run by then.
    TestSupport::SmallFileSystem disk(64);
    if (!disk.IsMounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    // Must come before Fill, while there is still room for the file.
    ASSERT_TRUE(TestSupport::WriteFile(disk.Path("page.png"), "an older page"));
    disk.Fill();
    const SampleRun full = RenderInto(disk.Path(""));
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "samplepage: " + disk.Path("page.png").toUtf8()
                            + " was not written: No space left on device\n");
    EXPECT_EQ(TestSupport::ReadFile(disk.Path("page.png")), QByteArray("an older page"));
    // Hidden files are listed too, so a partly written temporary file left behind would show.
    EXPECT_EQ(QDir(disk.Path("")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              QStringList({"filler", "page.png"}));
}
