// The layout dump program on fixture files: what it prints and its exit code.

#include "support/FailingResources.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"
#include "support/UnwritableOutputs.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <string>

namespace {

const QString TOOL = QStringLiteral(OSTREL_PROGRAM_DIR "/layoutdump");
const QString DATA = QStringLiteral(OSTREL_TEST_DATA_DIR "/layoutfiles/");

using TestSupport::ToolRun;

ToolRun Dump(const QStringList& arguments)
{
    return TestSupport::RunTool(TOOL, arguments);
}

} // namespace

TEST(LayoutDumpToolTest, PrintsMessagesAndSummary)
{
    const ToolRun run = Dump({DATA + "page-2013-07-15.xml", DATA + "page-2019-07-15-prefixed.xml"});
    EXPECT_EQ(run.exitCode, 0);
    const char* expected[] = {
        "messages: 0\nlayouts: 1\nlayout 1\n  page: 2000 x 3000, image scan-13.tif, id page-13\n"
        "  regions: 16 (nested 2)\n",
        "  text lines: 2\n  words: 2\n  glyphs: 2\n  reading order: ordered \"Page order\" "
        "[r-head, g-fig "
        "unordered \"Figures\" [r-img, g-chart ordered \"Charts\" [r-chart, r-graph]], r-body]\n"
        "  layers: layer-text z=2 [r-head, r-body]; layer-img z=5 [r-img]\n  relations: 2\n",
        "messages: 1\n  10021 WARNING Document of a newer format version\n",
        "    The document was read from PAGE version 2019-07-15. Saving writes version "
        "2013-07-15.\n",
        "  regions: 3 (nested 0)\n  region types: Image 1, Text 2\n  text lines: 2\n  words: 2\n  "
        "glyphs: 1\n"
        "  reading order: ordered \"Regions reading order\" [tr1, tr2]\n",
    };
    for (const char* text : expected)
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\nin:\n" << run.output;
}

TEST(LayoutDumpToolTest, FailuresAndUsage)
{
    const ToolRun missing = Dump({DATA + "page-2013-07-15.xml", DATA + "no-such-file.xml"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("  10006 ERROR Document not read\n"), std::string::npos)
        << missing.output;
    EXPECT_NE(missing.output.find("layouts: 0\n"), std::string::npos);

    EXPECT_EQ(Dump({}).exitCode, 2);
    EXPECT_EQ(Dump({"--unknown", DATA + "page-2013-07-15.xml"}).exitCode, 2);
}

TEST(LayoutDumpToolTest, TheProgramDoesNotLoadTheImageLibraries)
{
    // It reads no image: the image library and libtiff would bring some twenty shared libraries
    // into every start, about half of its start-up time.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {TOOL});
    ASSERT_TRUE(ldd.waitForFinished(60000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    EXPECT_TRUE(libraries.contains("libxml2")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("opencv")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libtiff")) << libraries.toStdString();
}

// One allocation that fails anywhere in reading a PAGE, an ALTO or an hOCR file, taken at forty
// places spread over the run after the start (which a run with a wrong command line makes too:
// an allocation that fails before the program's own code runs ends it as a library that cannot
// be loaded does), and every thread start failing: each run prints the whole summary or ends with
// the memory message and exit code 1.
TEST(LayoutDumpToolTest, InjectedFailuresEndInTheWholeSummaryOrTheMemoryMessage)
{
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "no library can be preloaded before the address sanitizer";
    const std::string program = TOOL.toStdString();
    for (const QString& file :
         {DATA + "page-2013-07-15.xml", DATA + "hocr/tesseract-form.hocr",
          QStringLiteral(OSTREL_TEST_DATA_DIR "/schema/alto-1-4/valid-blocks-lines-strings.xml")}) {
        const std::vector<std::string> arguments = {file.toStdString()};
        const TestSupport::BoundedRun whole = TestSupport::RunFailing(program, arguments, {});
        ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
        const TestSupport::Outcomes outcomes{
            whole.out, 1, file.toUtf8() + ": there is not enough memory to read it"};
        const long start = TestSupport::CountRequests(program, {}).news;
        const long news = TestSupport::CountRequests(program, arguments).news;
        ASSERT_GT(news, start);
        int memory = 0;
        constexpr long SAMPLES = 40;
        for (long i = 1; i <= SAMPLES; ++i) {
            const long n = start + (news - start) * i / (SAMPLES + 1);
            const TestSupport::BoundedRun run = TestSupport::RunFailing(
                program, arguments, {"OSTREL_FAIL_NEW=" + std::to_string(n)});
            EXPECT_TRUE(TestSupport::EndsAsItMay(run, outcomes))
                << file.toStdString() << ", allocation " << n << ": exit " << run.exitCode
                << ", signal " << run.signal << "\n" << run.err.toStdString();
            memory += run.exitCode == 1;
        }
        EXPECT_GT(memory, 0) << file.toStdString();
        const TestSupport::BoundedRun noThreads =
            TestSupport::RunFailing(program, arguments, {"OSTREL_FAIL_THREADS=1"});
        EXPECT_EQ(noThreads.exitCode, 0) << noThreads.err.toStdString();
        EXPECT_EQ(noThreads.out, whole.out);
    }
}

// A summary that does not reach its reader ends the run with exit code 3 and the reason, never
// with 0: on every target where the output cannot be written whole, with a summary of forty
// files (some 20 KB) that more than fills what room there is. A file the shell emptied for it
// holds nothing of it afterwards.
TEST(LayoutDumpToolTest, AnOutputThatCannotBeWrittenEndsWithCode3AndNoHalfSummary)
{
    TestSupport::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const TestSupport::SmallFileSystem disk(64);
    QStringList files;
    for (int i = 0; i < 40; ++i)
        files += DATA + "page-2013-07-15.xml";
    const ToolRun whole = Dump(files);
    ASSERT_EQ(whole.exitCode, 0);
    ASSERT_GT(whole.output.size(), 16000u);
    for (const TestSupport::UnwritableOutput& target :
         TestSupport::UnwritableOutputs(folder.QPath(""), disk))
        TestSupport::ExpectWrittenOrRefused(target, TestSupport::RunRedirected(TOOL, files, target),
                                            QByteArray::fromStdString(whole.output), 0, 3,
                                            "layoutdump: the output could not be written: ");
    if (!disk.IsMounted())
        std::printf("the full file system was left out: this test may not mount one\n");

    // Written in place (1<> FILE), the file holds bytes of its own after the summary's start,
    // which are not the program's to cut: the file keeps its size.
    const QString inPlace = folder.QPath("in-place.txt");
    ASSERT_TRUE(TestSupport::WriteFile(inPlace, QByteArray(3000, 'x')));
    const TestSupport::RedirectedRun run = TestSupport::RunRedirected(
        TOOL, files,
        {"in place",
         QStringLiteral("trap '' XFSZ; ulimit -f 2; exec 1<> '%1'; exec \"$0\" \"$@\"")
             .arg(inPlace),
         QString(), 0, QString(), QByteArray()});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(TestSupport::ReadFile(inPlace),
              QByteArray::fromStdString(whole.output).left(1024) + QByteArray(3000 - 1024, 'x'));
}
