// The layout validation program: the printed result tree of a layout file with its image and
// replacement rules, and its exit codes.

#include "ValidationTestSupport.h"

#include "foundation/MsXmlParameterWriter.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"

#include "platform/FileNameBytes.h"

#include "support/BoundedRun.h"
#include "support/FailingResources.h"
#include "support/ForeignNames.h"
#include "support/MemoryBound.h"
#include "support/ToolRun.h"
#include "support/UnwritableOutputs.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

using namespace Ostrel;
using namespace Ostrel::ValidationTest;

namespace {

const QString TOOL = QStringLiteral(OSTREL_PROGRAM_DIR "/layoutvalidate");

using TestSupport::ToolRun;

ToolRun RunTool(const QStringList& arguments)
{
    return TestSupport::RunTool(TOOL, arguments);
}

// A 100 x 60 page whose region r1 (10,10 to 40,40) holds the text.
std::string PageWithRegionText(const std::string& text)
{
    return Page("<TextRegion id=\"r1\">" + Box(10, 10, 40, 40) + "<TextEquiv><Unicode>" + text
                    + "</Unicode></TextEquiv></TextRegion>",
                100, 60);
}

// The page's image with one component of 30 pixels, 12 of them right of region r1.
bool SaveImageWithComponentAcrossRegion(const QString& path)
{
    std::unique_ptr<COpenCvBiLevelImage> image(
        COpenCvBiLevelImage::Create(100, 60, RGBCOLOUR_WHITE));
    for (int y = 20; y <= 22; ++y) {
        for (int x = 35; x <= 44; ++x)
            image->SetBlack(x, y);
    }
    return SaveOpenCvImage(image.get(), path);
}

// A rules file for --text-filter with the character replacements.
bool WriteRules(std::initializer_list<const char*> replacements, const char* path)
{
    CParameterMap rules;
    for (const char* replacement : replacements)
        rules.Add(new CStringParameter("rule", "", CUniString(replacement)));
    CMsXmlParameterWriter writer;
    const bool written = writer.WriteParameters(&rules, path);
    rules.DeleteAll();
    return written;
}

// The result tree for the page and image above, checked for components partly outside their
// region and deprecated characters, with the deprecated characters found in r1.
std::string ComponentAndDeprecatedWarnings(const std::string& deprecated)
{
    return "Validation Results: There are warnings\n"
           "  Notes: Notes and recommendations\n"
           "    Components partly outside region: One ore more regions contain connected "
           "components that are partly outside the region.\n"
           "      Region r1: 12 pixels outside for one component; 12 pixels outside in total\n"
           "  Warnings: Minor problems that don't cause the document to be invalid\n"
           "    Deprecated Characters: Some text elements contain deprecated Unicode "
           "characters.\n"
           "      Region r1: Deprecated characters found: \n"
           "          "
           + deprecated + "\n";
}

} // namespace

TEST(LayoutValidateToolTest, PrintsTheResultTree)
{
    TestSupport::TempFolder folder;
    const std::string layout = folder.Write("page.xml", PageWithRegionText("fi\xc2\xa0"));
    const QString imagePath = folder.QPath("page.tif");
    ASSERT_TRUE(SaveImageWithComponentAcrossRegion(imagePath));
    const std::string rulesPath = folder.Path("rules.xml");
    ASSERT_TRUE(WriteRules({"00A0:=0020", "0066,0069:=FB01|W"}, rulesPath.c_str()));

    const ToolRun run =
        RunTool({"--checks", "0x104000", "--filter", "1", "--text-filter",
                 QString::fromStdString(rulesPath), QString::fromStdString(layout), imagePath});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, ComponentAndDeprecatedWarnings("0066,0069; 00A0"));

    const ToolRun clean = RunTool({"--checks", "0", QString::fromStdString(layout)});
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(clean.output, "Validation Results: No validation errors or warnings\n");
}

// Run in a folder whose name is no UTF-8, with a layout, an image and a rules file named so,
// relative to it: each is read by its bytes.
TEST(LayoutValidateToolTest, ReadsFilesWhoseNamesAreNoUtf8)
{
    TestSupport::TempFolder folder;
    const TestSupport::ForeignFolder cafe(QFile::encodeName(folder.QPath("caf")) + "\xe9");
    ASSERT_TRUE(TestSupport::WriteFileByBytes(
        cafe.Path() + "/p\xe2ge.xml", QByteArray::fromStdString(PageWithRegionText("\xc2\xa0"))));
    ASSERT_TRUE(
        SaveImageWithComponentAcrossRegion(FileNameFromBytes(cafe.Path() + "/p\xe2ge.tif")));
    ASSERT_TRUE(WriteRules({"00A0:=0020"}, (cafe.Path() + "/r\xe8gles.xml").constData()));

    // The names reach the program as bytes through the shell's printf: the script is ASCII.
    const ToolRun run = TestSupport::RunTool(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("cd \"$1\"/\"$(printf 'caf\\351')\" && exec \"$2\" --checks 0x104000 "
                        "--text-filter \"$(printf 'r\\350gles.xml')\" \"$(printf 'p\\342ge.xml')\" "
                        "\"$(printf 'p\\342ge.tif')\""),
         QStringLiteral("sh"), folder.QPath(""), TOOL});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, ComponentAndDeprecatedWarnings("00A0"));
}

TEST(LayoutValidateToolTest, UnreadableInputsAndUsage)
{
    TestSupport::TempFolder folder;
    const QString layout =
        QString::fromStdString(folder.Write("page.xml", Page(std::string(), 100, 60)));
    const QString notAnImage = QString::fromStdString(folder.Write("image.tif", "not an image"));
    EXPECT_EQ(RunTool({folder.QPath("missing.xml")}).exitCode, 1);
    EXPECT_EQ(RunTool({layout, notAnImage}).exitCode, 1);
    EXPECT_EQ(RunTool({"--text-filter", folder.QPath("missing-rules.xml"), layout}).exitCode, 1);
    EXPECT_EQ(RunTool({}).exitCode, 2);
    EXPECT_EQ(RunTool({"--checks", "many", layout}).exitCode, 2);
    EXPECT_EQ(RunTool({"--unknown", layout}).exitCode, 2);
    EXPECT_EQ(RunTool({layout, notAnImage, layout}).exitCode, 2);
}

TEST(LayoutValidateToolTest, ReadsTiffImagesOnlyAndStartsWithoutTheImageLibrarysCodecs)
{
    // The codecs would bring some hundred more shared libraries into every start; without them a
    // black-and-white image in another format is refused, not misread.
    TestSupport::TempFolder folder;
    const QString layout =
        QString::fromStdString(folder.Write("page.xml", Page(std::string(), 100, 60)));
    std::unique_ptr<COpenCvBiLevelImage> image(
        COpenCvBiLevelImage::Create(100, 60, RGBCOLOUR_WHITE));
    ASSERT_TRUE(SaveOpenCvImage(image.get(), folder.QPath("page.png")));
    EXPECT_EQ(RunTool({layout, folder.QPath("page.png")}).exitCode, 1);

    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {TOOL});
    ASSERT_TRUE(ldd.waitForFinished(60000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    EXPECT_TRUE(libraries.contains("libtiff")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("opencv_imgcodecs")) << libraries.toStdString();
}

TEST(LayoutValidateToolTest, InputsThatAreNoLayoutAreNamedAndNothingIsWritten)
{
    TestSupport::TempFolder folder;
    const std::string page = Page(std::string(), 100, 60);
    std::string newer = page;
    newer.replace(newer.find("2013-07-15"), 10, "2099-01-01");
    const std::map<std::string, std::string> files = {
        {"malformed.xml", "<PcGts><Page"}, {"empty.xml", ""}, {"newer.xml", newer}};
    for (const auto& [name, contents] : files)
        folder.Write(name, contents);
    const QDir dir(folder.QPath("."));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("folder.xml")));
    const QFileInfoList before = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // A file that gives no layout: exit code 1, no result, and its name in the error.
    for (const char* name : {"malformed.xml", "empty.xml", "folder.xml", "missing.xml"}) {
        QProcess process;
        process.start(TOOL, {folder.QPath(name)});
        ASSERT_TRUE(process.waitForFinished(30000)) << name;
        EXPECT_EQ(process.exitCode(), 1) << name;
        EXPECT_EQ(process.readAllStandardOutput(), QByteArray()) << name;
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError())
                        .contains(folder.QPath(name) + QStringLiteral(": no layout could be read")))
            << name;
    }
    // A page of a newer version is read and validated; the reader's message goes with it.
    QProcess process;
    process.start(TOOL, {folder.QPath("newer.xml")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().startsWith("Validation Results: "));
    EXPECT_TRUE(process.readAllStandardError().contains("newer format version"));

    const QFileInfoList after = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].fileName(), before[i].fileName());
        EXPECT_EQ(after[i].lastModified(), before[i].lastModified())
            << after[i].fileName().toStdString();
    }
    for (const auto& [name, contents] : files)
        EXPECT_EQ(folder.Read(name), QByteArray::fromStdString(contents)) << name;
}

// A page whose regions all lie on one another makes the overlap rule report every pair, more
// than a small address space holds: the program says so and ends with its error code instead
// of being aborted.
TEST(LayoutValidateToolTest, RunningOutOfMemoryEndsWithAMessageAndTheErrorCode)
{
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
    TestSupport::TempFolder folder;
    std::string regions;
    for (int i = 0; i < 3000; ++i)
        regions += "<TextRegion id=\"r" + std::to_string(i) + "\">" + Box(10, 10, 40, 40)
                   + "</TextRegion>";
    const std::string layout = folder.Write("page.xml", Page(regions, 100, 60));

    QProcess process;
    process.setChildProcessModifier([] {
        const rlimit limit{512ull << 20, 512ull << 20};
        setrlimit(RLIMIT_AS, &limit);
    });
    process.start(TOOL, {"--checks", "0x4", "--filter", "1", QString::fromStdString(layout)});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError())
                    .contains(QString::fromStdString(layout)
                              + QStringLiteral(": there is not enough memory to validate it")));
}

// Outlines reaching far beyond the page, one of them a line a pixel wide and two thousand
// million rows long: the pixel work on them takes memory in proportion to the page, so the
// answer is the same whatever the address space, and no memory is left out for want of it.
TEST(LayoutValidateToolTest, OutlinesFarBeyondThePageGiveOneAnswerAtEveryMemoryLimit)
{
    TestSupport::TempFolder folder;
    const std::string layout = folder.Write(
        "page.xml",
        Page("<TextRegion id=\"line\"><Coords points=\"500,200 500,2147483647 500,250\"/>"
             "</TextRegion>"
             "<TextRegion id=\"square\"><Coords points=\"700,100 60000,100 60000,60000 "
             "700,60000\"/></TextRegion>"
             "<TextRegion id=\"box\">"
                 + Box(400, 100, 800, 300) + "</TextRegion>",
             1000, 800));
    const TestSupport::BoundedRun unbounded =
        TestSupport::RunBounded(TOOL.toStdString(), {layout}, 0);
    ASSERT_EQ(unbounded.exitCode, 0) << unbounded.err.toStdString();
    EXPECT_NE(unbounded.out.indexOf("Region line overlaps Region box"), -1)
        << unbounded.out.toStdString();
    EXPECT_NE(unbounded.out.indexOf("Region square overlaps Region box"), -1);
    if (TestSupport::IsMemoryBounded())
        EXPECT_LT(unbounded.peakKilobytes, 500l << 10);
    for (const unsigned long long megabytes : {256ull, 512ull, 1024ull, 2048ull, 4096ull}) {
        const TestSupport::BoundedRun bounded =
            TestSupport::RunBounded(TOOL.toStdString(), {layout}, megabytes << 20);
        EXPECT_EQ(bounded.exitCode, 0) << megabytes << " MB: " << bounded.err.toStdString();
        EXPECT_EQ(bounded.out, unbounded.out) << megabytes << " MB";
    }
}

// The image library starts its workers from inside other workers; under a limit that leaves no
// room for them its work runs on the calling thread, so a tight limit ends in an answer or the
// memory message, never in a signal.
TEST(LayoutValidateToolTest, AnImageCheckedUnderATightLimitEndsWithoutASignal)
{
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
    TestSupport::TempFolder folder;
    const std::string layout = folder.Write(
        "page.xml", Page("<TextRegion id=\"r1\">" + Box(100, 100, 1500, 900) + "</TextRegion>",
                         1600, 1000));
    std::unique_ptr<COpenCvBiLevelImage> image(
        COpenCvBiLevelImage::Create(1600, 1000, RGBCOLOUR_WHITE));
    for (int y = 200; y < 800; y += 40)
        for (int x = 150; x < 1450; ++x)
            image->SetBlack(x, y);
    ASSERT_TRUE(SaveOpenCvImage(image.get(), folder.QPath("page.tif")));
    for (unsigned long long megabytes = 100; megabytes <= 200; megabytes += 10) {
        const TestSupport::BoundedRun bounded = TestSupport::RunBounded(
            TOOL.toStdString(), {layout, folder.QPath("page.tif").toStdString()}, megabytes << 20);
        EXPECT_EQ(bounded.signal, 0) << megabytes << " MB: " << bounded.err.toStdString();
        EXPECT_TRUE(bounded.exitCode == 0 || bounded.exitCode == 1)
            << megabytes << " MB: " << bounded.err.toStdString();
    }
}

// A request for memory or a thread that fails anywhere in a validation with an image, one at a
// time: in a rule (an allocation among those the rules make), in the image library (each block of
// a megabyte or more) and at every thread start. Each run gives the whole result or the memory
// message with exit code 1; where no worker thread can start, the work runs on the calling thread
// and gives the whole result.
TEST(LayoutValidateToolTest, InjectedFailuresEndInTheWholeResultOrTheMemoryMessage)
{
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "no library can be preloaded before the address sanitizer";
    TestSupport::TempFolder folder;
    const std::string layout = folder.Write(
        "page.xml", Page("<TextRegion id=\"r1\">" + Box(100, 100, 1900, 1100)
                             + "</TextRegion><TextRegion id=\"r2\">" + Box(100, 1050, 1900, 1400)
                             + "</TextRegion>",
                         2000, 1500));
    std::unique_ptr<COpenCvBiLevelImage> image(
        COpenCvBiLevelImage::Create(2000, 1500, RGBCOLOUR_WHITE));
    for (int y = 200; y < 1400; y += 40)
        for (int x = 150; x < 1850; x += 20)
            for (int dy = 0; dy < 30; ++dy)
                for (int dx = 0; dx < 12; ++dx)
                    image->SetBlack(x + dx, y + dy);
    const std::string imagePath = folder.Path("page.tif");
    ASSERT_TRUE(SaveOpenCvImage(image.get(), QString::fromStdString(imagePath)));
    const std::string program = TOOL.toStdString();
    const std::vector<std::string> arguments = {layout, imagePath};

    const TestSupport::BoundedRun whole = TestSupport::RunFailing(program, arguments, {});
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    ASSERT_NE(whole.out.indexOf("Components partly outside region"), -1);
    ASSERT_NE(whole.out.indexOf("Overlapping regions"), -1);
    const TestSupport::Outcomes outcomes{whole.out, 1,
                                         QByteArray::fromStdString(layout)
                                             + ": there is not enough memory to validate it"};
    // The rules' allocations follow those of reading the page and its image.
    const TestSupport::Requests read =
        TestSupport::CountRequests(program, {"--checks", "0", layout, imagePath});
    const TestSupport::Requests all = TestSupport::CountRequests(program, arguments);
    ASSERT_GT(all.news, read.news);
    ASSERT_GT(all.large, read.large);

    int memory = 0;
    constexpr long SAMPLES = 40;
    for (long i = 1; i <= SAMPLES; ++i) {
        const long n = read.news + (all.news - read.news) * i / (SAMPLES + 1);
        const TestSupport::BoundedRun run =
            TestSupport::RunFailing(program, arguments, {"OSTREL_FAIL_NEW=" + std::to_string(n)});
        EXPECT_TRUE(TestSupport::EndsAsItMay(run, outcomes))
            << "allocation " << n << ": exit " << run.exitCode << ", signal " << run.signal
            << "\n" << run.err.toStdString();
        memory += run.exitCode == 1;
    }
    for (long n = 1; n <= all.large; ++n) {
        const TestSupport::BoundedRun run = TestSupport::RunFailing(
            program, arguments, {"OSTREL_FAIL_LARGE=" + std::to_string(n)});
        EXPECT_TRUE(TestSupport::EndsAsItMay(run, outcomes))
            << "large block " << n << ": exit " << run.exitCode << ", signal " << run.signal
            << "\n" << run.err.toStdString();
        memory += run.exitCode == 1;
    }
    // The failures were felt.
    EXPECT_GT(memory, SAMPLES / 2);

    const TestSupport::BoundedRun noThreads =
        TestSupport::RunFailing(program, arguments, {"OSTREL_FAIL_THREADS=1"});
    EXPECT_EQ(noThreads.exitCode, 0) << noThreads.err.toStdString();
    EXPECT_EQ(noThreads.out, whole.out);
}

// A result tree that does not reach its reader ends the run with exit code 3 and the reason,
// never with 0: on every target where the output cannot be written whole, with the tree of thirty
// overlapping regions (some 17 KB) that more than fills what room there is. A file the shell
// emptied for it holds nothing of it afterwards.
TEST(LayoutValidateToolTest, AnOutputThatCannotBeWrittenEndsWithCode3AndNoHalfTree)
{
    TestSupport::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::string regions;
    for (int i = 0; i < 30; ++i)
        regions += "<TextRegion id=\"r" + std::to_string(i) + "\">" + Box(10 + i, 10, 40 + i, 40)
                   + "</TextRegion>";
    const QString layout = QString::fromStdString(folder.Write("page.xml", Page(regions)));
    const ToolRun whole = RunTool({layout});
    ASSERT_EQ(whole.exitCode, 0);
    ASSERT_GT(whole.output.size(), 12000u);
    const TestSupport::SmallFileSystem disk(64);
    for (const TestSupport::UnwritableOutput& target :
         TestSupport::UnwritableOutputs(folder.QPath(""), disk))
        TestSupport::ExpectWrittenOrRefused(target,
                                            TestSupport::RunRedirected(TOOL, {layout}, target),
                                            QByteArray::fromStdString(whole.output), 0, 3,
                                            "layoutvalidate: the output could not be written: ");
    if (!disk.IsMounted())
        std::printf("the full file system was left out: this test may not mount one\n");
}
