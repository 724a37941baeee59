// The command line of the bridge program: usage errors and their exit codes, option parsing and
// the failures that end a run with exit code 4 without touching the result path.

#include "OcrivaneRun.h"
#include "support/FileSizeLimit.h"
#include "support/ManyScanJpeg.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "support/UnwritableOutputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace OcrivaneTest;
using TestSupport::FileSizeLimit;
using TestSupport::SmallFileSystem;
using TestSupport::TempFolder;

namespace {

// Drives the ocrivane program through chosen argument lists and judges it from outside, by its
// exit code, its two output streams and the files it leaves behind. One page is rendered for the
// whole suite, and the tests share it as input through the static folder. Tests that compare a
// folder's complete contents, or that need to damage, link to or replace files, work in a
// temporary folder of their own. Many tests are tables of cases run in a loop, where the same
// checks follow each run and the case's description is attached to the failure message. The exit
// codes follow one pattern: 2 when no argument is given, 3 for other usage errors, 4 for a run
// that fails, 0 for success.
class CommandLineTest : public ::testing::Test
{
protected:
    // googletest calls this once before the first test of the suite, so the page is rendered a
    // single time. The tests may therefore only read page.tif; one that puts the image at risk
    // copies it into its own folder first.
    static void SetUpTestSuite()
    {
        s_Folder = new TempFolder();
        ASSERT_TRUE(RenderTestPage(s_Folder->QPath("page.tif")));
    }
    static void TearDownTestSuite()
    {
        delete s_Folder;
        s_Folder = nullptr;
    }
    static QString Page() { return s_Folder->QPath("page.tif"); }
    // A path in the shared folder. Each test that writes here uses file names no other test uses,
    // since a file left by one test would break another's check that no result exists.
    static QString Path(const char* name) { return s_Folder->QPath(name); }

    // A pointer, so that the folder is made in the suite's set-up and removed in its tear-down and
    // not with the program's static objects. It is null outside that span, when Page() and Path()
    // must not be called.
    static TempFolder* s_Folder;
};

TempFolder* CommandLineTest::s_Folder = nullptr;

// Two usage errors are told apart: no argument at all ends with 2 and its own message, while
// arguments that leave a required value unset end with 3. Both print the usage text after the
// message.
TEST_F(CommandLineTest, UsageErrorsPrintTheUsageText)
{
    const Outcome none = RunOcrivane({});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.out.startsWith("Wrong number of arguments.\n\n\nUsage:\n\n"));
    EXPECT_TRUE(none.out.endsWith("   -debug: To output debug information.\n"));
    EXPECT_TRUE(none.out.contains("        Supported languages: \n"));
    EXPECT_TRUE(none.out.contains("       Supported modes: \n"));
    // The option works, as the self-test cases below show, but the usage text does not list it.
    EXPECT_FALSE(none.out.contains("-run-tests"));

    struct Case
    {
        const char* what;
        QStringList arguments;
    };
    // Each case leaves at least one required value unset in a different way: none is given, the
    // option stands last with no argument after it, the value is an empty string, or the option's
    // name differs in case and so is not recognised.
    const Case cases[] = {
        {"debug alone", {"-debug"}},
        {"input path as the last argument",
         {"-out-xml", Path("a.xml"), "-rec-mode", "layout", "-inp-img"}},
        {"empty recognition mode",
         {"-inp-img", Page(), "-out-xml", Path("a.xml"), "-rec-mode", ""}},
        {"option in other case",
         {"-INP-IMG", Page(), "-out-xml", Path("a.xml"), "-rec-mode", "layout"}},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunOcrivane(c.arguments);
        EXPECT_EQ(outcome.exitCode, 3) << c.what;
        EXPECT_TRUE(outcome.out.startsWith("Required arguments missing.\n\n\nUsage:")) << c.what;
    }
    // One check after the loop is enough: the three cases that name a result share this path, and
    // none of them may have created it.
    EXPECT_FALSE(QFile::exists(Path("a.xml")));
}

TEST_F(CommandLineTest, TheProgramDoesNotLoadTheImageLibrary)
{
    // Its codecs would bring some hundred more shared libraries into every start, its core and
    // image processing some fifteen.
    QProcess ldd;
    // ldd lists the libraries the loader would bring in, those needed by other libraries included,
    // so an indirect dependency is found as well.
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(OSTREL_PROGRAM_DIR "/ocrivane")});
    ASSERT_TRUE(ldd.waitForFinished(60000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    // Guards the next check: if ldd failed or printed nothing, the absence of opencv would prove
    // nothing. Finding a library that the program does need shows that the list is real.
    EXPECT_TRUE(libraries.contains("libtesseract")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("opencv")) << libraries.toStdString();
}

TEST_F(CommandLineTest, AnOptionTakesTheNextArgumentWhateverItHolds)
{
    // "-debug" becomes the recognition mode, so no debug print appears; the unknown "-colour
    // red" pair is skipped.
    const Outcome outcome = RunOcrivane({"-colour", "red", "-inp-img", Page(), "-out-xml",
                                         Path("modes.xml"), "-rec-mode", "-debug"});
    EXPECT_EQ(outcome.exitCode, 3);
    // The message must be the very first output. Had "-debug" been taken as an option, the
    // settings would be printed before it; the echoed name shows which argument became the mode.
    EXPECT_TRUE(outcome.out.startsWith("Unknown recognition mode: -debug\n"))
        << outcome.out.toStdString();
    EXPECT_FALSE(QFile::exists(Path("modes.xml")));
}

TEST_F(CommandLineTest, AnUnknownRecognitionModeIsAUsageError)
{
    // "words" is part of the valid name "ocr-words", so the case also shows that a mode has to be
    // given in full.
    const Outcome outcome =
        RunOcrivane({"-inp-img", Page(), "-out-xml", Path("mode.xml"), "-rec-mode", "words"});
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_TRUE(
        outcome.out.startsWith("Unknown recognition mode: words\nOne of: layout, "
                               "ocr-regions, ocr-lines, ocr-words, ocr-glyphs.\n\n\nUsage:"))
        << outcome.out.toStdString();
    EXPECT_FALSE(QFile::exists(Path("mode.xml")));
}

// Segmentation without recognition: the engine has no text to give, in any mode.
TEST_F(CommandLineTest, AutoOnlyGivesTheRegionsOfTheLayoutAnalysisInEveryMode)
{
    // The layout mode, and the coarsest and the finest of the recognition modes, stand for all
    // five.
    for (const char* mode : {"layout", "ocr-regions", "ocr-glyphs"}) {
        const QString result = Path("auto-only.xml");
        const Outcome outcome = RunOcrivane({"-inp-img", Page(), "-out-xml", result, "-rec-mode",
                                             mode, "-tessPageSegMode", "AUTO_ONLY"});
        // Fatal on purpose: the rounds share one result path, so after a failed run the checks
        // below would read the document of the round before.
        ASSERT_EQ(outcome.exitCode, 0) << mode << ": " << outcome.err.toStdString();
        DocPtr doc = ParseFile(result);
        // The rendered page holds two separate blocks of text, hence at least two regions.
        EXPECT_GE(Elements(doc.get(), "TextRegion").size(), 2u) << mode;
        EXPECT_TRUE(Elements(doc.get(), "TextLine").empty()) << mode;
        EXPECT_TRUE(Elements(doc.get(), "TextEquiv").empty()) << mode;
    }
}

// The result is a new PAGE document: it takes the host of the start-up file beside the program, or
// the built-in host while none is given there.
TEST_F(CommandLineTest, TheResultTakesTheNamespaceHostOfTheStartUpFile)
{
    // A setting with a scheme is used as it stands, and one without gets http in front, its port
    // kept. An empty setting means the built-in host without a complaint; a value that is no host
    // name also gives the built-in host, but with a complaint.
    const struct
    {
        const char* setting;
        const char* host; // null: the shipped program's, which configures none
        bool complaint;
    } cases[] = {
        {"https://pages.example.org", "https://pages.example.org", false},
        {"gt.example.net:8080", "http://gt.example.net:8080", false},
        {"", nullptr, false},
        {"not a host/at all", nullptr, true},
    };
    // Learns the built-in namespace from a run of the program in its usual place, so the test need
    // not repeat the host. If the document is missing or has no namespace the string stays empty,
    // and the assertion after the lambda fails before any case uses it.
    const QString builtIn = [] {
        const Outcome shipped = RunOcrivane({"-inp-img", Page(), "-out-xml", Path("shipped.xml"),
                                             "-rec-mode", "layout"});
        EXPECT_EQ(shipped.exitCode, 0) << shipped.err.toStdString();
        DocPtr doc = ParseFile(Path("shipped.xml"));
        const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
        return root && root->ns ? QString::fromUtf8(reinterpret_cast<const char*>(root->ns->href))
                                : QString();
    }();
    ASSERT_TRUE(builtIn.endsWith(QLatin1String("/PAGE/gts/pagecontent/2013-07-15")))
        << builtIn.toStdString();
    for (const auto& c : cases) {
        // The start-up file is looked for beside the program, so each case gets a folder with its
        // own copy of the program and its own quillora.ini. The installed program and its settings
        // stay untouched.
        TempFolder program;
        const QString copy = program.QPath("ocrivane");
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSTREL_PROGRAM_DIR "/ocrivane"), copy));
        ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
        program.Write("quillora.ini",
                      std::string("[main]\nsettingsFilePath=APPDATA\n[page]\nnamespaceHost=")
                          + c.setting + "\n");
        // Starts the copy by its own path, so that the file just written beside it is the one that
        // applies.
        QProcess process;
        process.start(copy, {"-inp-img", Page(), "-out-xml", program.QPath("result.xml"),
                             "-rec-mode", "layout"});
        ASSERT_TRUE(process.waitForFinished(300000)) << c.setting;
        // Holds for the invalid host too: it is reported on the error stream but does not fail the
        // run.
        EXPECT_EQ(process.exitCode(), 0) << c.setting;
        const QByteArray err = process.readAllStandardError();
        EXPECT_EQ(err.contains("is not a host name"), c.complaint) << err.toStdString();
        DocPtr doc = ParseFile(program.QPath("result.xml"));
        const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
        // Must be fatal, because the next check reads through both pointers.
        ASSERT_TRUE(root && root->ns) << c.setting;
        // The setting replaces only the host; the path that follows it is the same in every case.
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(root->ns->href)),
                  c.host ? QLatin1String(c.host) + QStringLiteral("/PAGE/gts/pagecontent/2013-07-15")
                         : builtIn)
            << c.setting;
    }
}

TEST_F(CommandLineTest, DebugPrintsTheSettingsAndProgress)
{
    // SINGLE_LINE is chosen because the layout mode does not support it. The settings still show
    // the mode as it was given, and a later print tells of the fallback to AUTO, so both lines are
    // expected.
    const Outcome outcome =
        RunOcrivane({"-inp-img", Page(), "-out-xml", Path("debug.xml"), "-rec-mode", "layout",
                     "-tessPageSegMode", "SINGLE_LINE", "-debug"});
    EXPECT_EQ(outcome.exitCode, 0);
    const QByteArray expectedStart = "Setting up exporter\n  Recognition mode: layout\n";
    EXPECT_TRUE(outcome.out.startsWith(expectedStart)) << outcome.out.toStdString();
    EXPECT_TRUE(outcome.out.contains("  TessPageSegMode: SINGLE_LINE\n"));
    // Printed with nothing after the colon, since no polygon was given.
    EXPECT_TRUE(outcome.out.contains("  Clipping Polygon File: \n"));
    EXPECT_TRUE(outcome.out.contains(" Selected tessPageSegMode not supported for layout "
                                     "recognition.\n Falling back to AUTO.\n"));
    // The size of the page rendered in the suite's set-up.
    EXPECT_TRUE(outcome.out.contains("Image loaded: 1400x1100 pixel\n"));
    EXPECT_TRUE(outcome.out.endsWith("Done\n"));
}

// Every case is given the same result path, where a file already lies. A run must end with 4, name
// its reason on the error stream and leave that file's text as it was; the folder's list at the
// end shows that no run left a file behind.
TEST_F(CommandLineTest, FailedRunsEndWithCode4AndLeaveTheResultPathAlone)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    // A known text that is no PAGE document, so any write to the path would show.
    folder.Write("result.xml", "previous result");
    folder.Write("broken.tif", "this is no image");
    const QString result = folder.QPath("result.xml");
    // Only the header is written, and it declares 50000 x 50000 pixels: the refusal has to come
    // from the declared size.
    ASSERT_TRUE(WritePngHeader(folder.QPath("huge.png"), 50000, 50000));
    ASSERT_TRUE(RenderWidePage(folder.QPath("wide.png")));
    // The message expected below counts 201 scans for this file, about twice the accepted 100.
    folder.Write("scans.jpg", TestSupport::ManyScanJpeg(200).toStdString());
    struct Case
    {
        const char* what;
        QStringList arguments;
        // What the standard error stream says, in part.
        const char* message;
        // The run fails inside the exporter, which says so with -debug.
        bool exporterFails;
    };
    // A vector, since one more case is added below unless the test runs as the super-user. The
    // entries hold only paths, so files they name may be made later, as long as that happens
    // before the loop. A polygon file that cannot be read or parsed stops the run before the
    // exporter; a polygon that misses the image can only be found out with the image loaded, so
    // there the exporter fails.
    std::vector<Case> cases = {
        {"missing image",
         {"-inp-img", folder.QPath("missing.tif"), "-rec-mode", "ocr-lines"},
         "missing.tif: the file does not exist",
         true},
        {"image path that is a folder",
         {"-inp-img", folder.QPath("pages"), "-rec-mode", "layout"},
         "pages: it is a folder",
         true},
        // Without a writer a named pipe would keep the run waiting for ever.
        {"image path that is a named pipe",
         {"-inp-img", folder.QPath("pages/pipe.png"), "-rec-mode", "layout"},
         "pipe.png: it is not a file",
         true},
        {"image path that is a link to itself",
         {"-inp-img", folder.QPath("pages/loop.png"), "-rec-mode", "layout"},
         "loop.png: its symbolic links lead round in a loop",
         true},
        {"unreadable image",
         {"-inp-img", folder.QPath("broken.tif"), "-rec-mode", "layout"},
         "broken.tif: the file is not of an image format that is read",
         true},
        {"image larger than the limits",
         {"-inp-img", folder.QPath("huge.png"), "-rec-mode", "ocr-words"},
         "the declared size 50000 x 50000 is beyond the accepted limits",
         true},
        {"JPEG image of more scans than encoders write",
         {"-inp-img", folder.QPath("scans.jpg"), "-rec-mode", "layout"},
         "scans.jpg: the JPEG file holds 201 scans, more than the 100 accepted",
         true},
        {"image the engine refuses, recognition",
         {"-inp-img", folder.QPath("wide.png"), "-rec-mode", "ocr-lines"},
         "The OCR engine refused the page image.",
         true},
        {"image the engine refuses, layout",
         {"-inp-img", folder.QPath("wide.png"), "-rec-mode", "layout"},
         "The OCR engine refused the page image.",
         true},
        {"no engine data",
         {"-inp-img", Page(), "-rec-mode", "ocr-words", "-tessdata", folder.QPath("none")},
         "The OCR engine could not be set up with the language eng",
         true},
        {"unknown language",
         {"-inp-img", Page(), "-rec-mode", "ocr-words", "-lang", "xx"},
         "could not be set up with the language xx",
         true},
        {"no language",
         {"-inp-img", Page(), "-rec-mode", "ocr-words", "-lang", ""},
         "The OCR engine could not be set up: no language is given.",
         true},
        {"every language left out",
         {"-inp-img", Page(), "-rec-mode", "ocr-lines", "-lang", "~eng"},
         "could not be set up with the language ~eng",
         true},
        {"one of two languages unknown",
         {"-inp-img", Page(), "-rec-mode", "ocr-words", "-lang", "eng+xx"},
         "could not be set up with the language eng+xx",
         true},
        {"missing polygon file",
         {"-inp-img", Page(), "-rec-mode", "ocr-lines", "-clippingPolygon",
          folder.QPath("none.txt")},
         "The clipping polygon file cannot be read",
         false},
        {"empty polygon file",
         {"-inp-img", Page(), "-rec-mode", "ocr-lines", "-clippingPolygon",
          folder.QPath("empty.txt")},
         "The clipping polygon file holds no points",
         false},
        {"polygon line that is no point",
         {"-inp-img", Page(), "-rec-mode", "ocr-lines", "-clippingPolygon",
          folder.QPath("foo.txt")},
         "Line 3 of the clipping polygon file",
         false},
        {"polygon outside the image",
         {"-inp-img", Page(), "-rec-mode", "layout", "-clippingPolygon", folder.QPath("far.txt")},
         "The clipping polygon encloses no pixel of the image.",
         true},
        {"polygon on one row of the image",
         {"-inp-img", Page(), "-rec-mode", "ocr-words", "-clippingPolygon",
          folder.QPath("flat.txt")},
         "The clipping polygon encloses no pixel of the image.",
         true},
    };
    // The pipe, the link and the locked image go into a subfolder, which keeps them out of the
    // list of files compared at the end.
    ASSERT_TRUE(QDir().mkpath(folder.QPath("pages")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.QPath("pages/pipe.png")).constData(), 0600), 0);
    // The target is relative and so is resolved in the link's own folder, where it names the link
    // itself.
    ASSERT_EQ(::symlink("loop.png", QFile::encodeName(folder.QPath("pages/loop.png")).constData()),
              0);
    // The owner of every file may read anywhere when that is the super-user.
    if (geteuid() != 0) {
        ASSERT_TRUE(QFile::copy(Page(), folder.QPath("pages/locked.tif")));
        // Replaces the whole set of permissions: the owner may write but not read, so opening the
        // image fails although it exists and is a valid image.
        ASSERT_TRUE(QFile::setPermissions(folder.QPath("pages/locked.tif"), QFile::WriteOwner));
        cases.push_back({"image that may not be read",
                         {"-inp-img", folder.QPath("pages/locked.tif"), "-rec-mode", "layout"},
                         "locked.tif: the file cannot be opened",
                         true});
    }
    // One blank line. Blank lines add no points, so the file can be read but gives an empty
    // polygon.
    folder.Write("empty.txt", "\r\n");
    // The first two lines are valid points and "foo" is the third, which is the line number the
    // message has to give.
    folder.Write("foo.txt", "60,600\r\n1500,600\r\nfoo\r\n60,830");
    // The page is 1400 x 1100 pixels, so a box that starts at 5000,5000 lies wholly beyond it.
    folder.Write("far.txt", "5000,5000\r\n6000,5000\r\n6000,6000");
    // All three points have y = 600. They span 60 to 1500 across but have no height, so the
    // polygon covers no area although it lies on the page.
    folder.Write("flat.txt", "60,600\r\n1500,600\r\n60,600");
    for (const Case& c : cases) {
        QStringList arguments = c.arguments;
        // Added here, so every case writes to the same path. Without -debug the exporter's failure
        // line, checked next, would not be printed.
        arguments << "-out-xml" << result << "-debug";
        const Outcome outcome = RunOcrivane(arguments);
        EXPECT_EQ(outcome.exitCode, 4) << c.what;
        // Compares both ways: the line has to end the output when the exporter fails, and must not
        // do so when the run stopped over the polygon file.
        EXPECT_EQ(outcome.out.endsWith("Error: export not successful.\n"), c.exporterFails)
            << c.what << ": " << outcome.out.toStdString();
        EXPECT_TRUE(outcome.err.contains(c.message)) << c.what << ": " << outcome.err.toStdString();
        EXPECT_EQ(folder.Read("result.xml"), QByteArray("previous result")) << c.what;
    }
    // Just the files the test made itself: no partial result and no temporary file from any of the
    // runs.
    EXPECT_EQ(folder.Files(),
              QStringList({"broken.tif", "empty.txt", "far.txt", "flat.txt", "foo.txt", "huge.png",
                           "result.xml", "scans.jpg", "wide.png"}));
}

TEST_F(CommandLineTest, AnImageBeyondTheLimitsIsRefusedBeforeItIsDecoded)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(WritePngHeader(folder.QPath("huge.png"), 50000, 50000));
    // Measures time and peak memory too, because the exit code and the message alone would be the
    // same if the image were decoded first and refused afterwards.
    const MeasuredOutcome outcome =
        RunOcrivaneMeasured({"-inp-img", folder.QPath("huge.png"), "-out-xml",
                             folder.QPath("huge.xml"), "-rec-mode", "ocr-words"});
    // Decoding would take the run over a gigabyte and many seconds; refused, it takes about the
    // program's start-up (slow in a sanitizer build) and the size check.
    const MeasuredOutcome startUp = RunOcrivaneMeasured({});
    EXPECT_EQ(outcome.exitCode, 4);
    // The limit is relative to a run that only prints the usage text, so it moves with the speed
    // of the machine and the build; two seconds are left for the size check.
    EXPECT_LT(outcome.seconds, startUp.seconds + 2.0);
    // 200 * 1024 kilobytes are 200 MB. At 50000 x 50000 pixels even a single byte for each would
    // take 2.5 GB, so a decoded image cannot stay below the bound.
    EXPECT_LT(outcome.peakKilobytes, 200 * 1024);
    EXPECT_TRUE(outcome.err.contains("beyond the accepted limits")) << outcome.err.toStdString();
    EXPECT_FALSE(QFile::exists(folder.QPath("huge.xml")));
}

// Covers result paths whose failure can be known beforehand. The run has to refuse them before the
// engine is started, so that no recognition is spent on a result that has nowhere to go, and must
// leave whatever is at the path as it is.
TEST_F(CommandLineTest, AResultThatCannotBeWrittenFailsBeforeTheEngineRuns)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(QDir().mkpath(folder.QPath("taken.xml")));
    ASSERT_TRUE(QDir().mkpath(folder.QPath("locked")));
    folder.Write("file", "not a folder");
    // A reader waits on the pipe for the result: the pipe must stay one, not become a file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.QPath("pipe.xml")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(folder.QPath("pipe.xml"), folder.QPath("pipe-link.xml")));
    // A link whose target lies in a folder that does not exist. The link's own folder is fine, so
    // the fault shows only when the link is followed; the message then has to name the target's
    // folder.
    ASSERT_TRUE(QFile::link(folder.QPath("missing/result.xml"), folder.QPath("lost-link.xml")));
    // Link and target are the same path, so following it never ends.
    ASSERT_TRUE(QFile::link(folder.QPath("loop.xml"), folder.QPath("loop.xml")));
    struct Case
    {
        const char* what;
        QString output;
        QByteArray message;
    };
    // The name of 300 letters is longer than the 255 bytes that the usual Linux file systems allow
    // for one folder entry. The message is a byte array because the case of the lost link builds
    // its text from a path.
    std::vector<Case> cases = {
        {"a folder", folder.QPath("taken.xml"), "it is a folder"},
        {"a missing folder", folder.QPath("missing/result.xml"), "does not exist"},
        {"a file as folder", folder.QPath("file/result.xml"), "is not a folder"},
        {"a named pipe", folder.QPath("pipe.xml"), "it is not a file"},
        {"a link to a named pipe", folder.QPath("pipe-link.xml"), "it is not a file"},
        {"a link into a missing folder", folder.QPath("lost-link.xml"),
         "the folder " + folder.QPath("missing").toUtf8() + " does not exist"},
        {"a link to itself", folder.QPath("loop.xml"), "its symbolic links lead round in a loop"},
        {"a name longer than a folder entry", folder.QPath(std::string(300, 'n')),
         "the name is too long"},
    };
    // Read-only for everybody, the super-user included.
    SmallFileSystem disk(64);
    // Mounting may not be possible where the tests run; these cases are then left out, and the
    // list of files expected below is shortened to match.
    if (disk.IsMounted()) {
        // Has to come before the disk is made read-only, as nothing can be put there afterwards.
        ASSERT_TRUE(TestSupport::WriteFile(disk.Path("result.xml"), "previous result"));
        ASSERT_TRUE(disk.MakeReadOnly());
        cases.push_back({"a new file on a read-only disk", disk.Path("new.xml"),
                         "no file can be created in the folder"});
        cases.push_back(
            {"a file on a read-only disk", disk.Path("result.xml"), "the file may not be written"});
        // The link lies in a writable folder, only its target is on the read-only disk: a check of
        // the link's own folder would wrongly let the run go on.
        ASSERT_TRUE(QFile::link(disk.Path("new.xml"), folder.QPath("disk-link.xml")));
        cases.push_back({"a link to a new file on a read-only disk", folder.QPath("disk-link.xml"),
                         "no file can be created in the folder"});
    }
    // The owner of every file may write anywhere when that is the super-user.
    if (geteuid() != 0) {
        ASSERT_TRUE(
            QFile::setPermissions(folder.QPath("locked"), QFile::ReadOwner | QFile::ExeOwner));
        cases.push_back({"a read-only folder", folder.QPath("locked/result.xml"),
                         "no file can be created in the folder"});
    }
    for (const Case& c : cases) {
        // -debug matters here: the start of the engine would then be printed, and its absence,
        // checked below, shows that the run stopped before it.
        const Outcome outcome = RunOcrivane(
            {"-inp-img", Page(), "-out-xml", c.output, "-rec-mode", "ocr-words", "-debug"});
        EXPECT_EQ(outcome.exitCode, 4) << c.what;
        // The message gives the path as the user typed it, also where that is a link to somewhere
        // else.
        EXPECT_TRUE(outcome.err.startsWith("The result cannot be written to " + c.output.toUtf8()))
            << c.what << ": " << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(c.message)) << c.what << ": " << outcome.err.toStdString();
        EXPECT_FALSE(outcome.out.contains("Initialising Tesseract")) << c.what;
    }
    QFile::setPermissions(folder.QPath("locked"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The refused run must not leave a file here, not even one made to try out whether the folder
    // can be written.
    EXPECT_TRUE(QDir(folder.QPath("locked")).isEmpty());
    struct stat pipe
    {
    };
    // lstat looks at the entry itself. The type is checked because a save that puts a new file in
    // place of the old would turn the pipe into a regular file under the same name.
    ASSERT_EQ(::lstat(QFile::encodeName(folder.QPath("pipe.xml")).constData(), &pipe), 0);
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
    // In order of name, as the folder is listed. The two folders taken.xml and locked are missing
    // because only files are asked for; the System filter brings in the pipe and the links that
    // lead nowhere.
    QStringList left = {"file", "loop.xml", "lost-link.xml", "pipe-link.xml", "pipe.xml"};
    if (disk.IsMounted())
        left.prepend("disk-link.xml");
    EXPECT_EQ(
        QDir(folder.QPath("")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
        left);
    if (disk.IsMounted()) {
        // The old result keeps its text and still lies alone on the disk, so the refused runs
        // changed nothing there.
        EXPECT_EQ(TestSupport::ReadFile(disk.Path("result.xml")), QByteArray("previous result"));
        EXPECT_EQ(QDir(QFileInfo(disk.Path("result.xml")).path())
                      .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                  QStringList({"result.xml"}));
    }
}

// The result path passes the checks before the run, but the save fails part-way: on a full disk
// and past the file size limit (which the program inherits). The result there before stays whole
// and nothing of the new one is left beside it.
TEST_F(CommandLineTest, AResultSaveThatFailsPartWayLeavesThePreviousResultWhole)
{
    // Runs once against a path that already holds a result, checks the exit code, the message and
    // the old text, and returns the names in the folder. The callers compare the list themselves,
    // since the full disk also holds the file that fills it.
    const auto run = [](const QString& result) {
        const Outcome outcome =
            RunOcrivane({"-inp-img", Page(), "-out-xml", result, "-rec-mode", "layout"});
        EXPECT_EQ(outcome.exitCode, 4);
        EXPECT_TRUE(outcome.err.contains("The result was not written to " + result.toUtf8()))
            << outcome.err.toStdString();
        EXPECT_EQ(TestSupport::ReadFile(result), QByteArray("previous result"));
        return QDir(QFileInfo(result).path())
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    };
    {
        SmallFileSystem disk(64);
        if (disk.IsMounted()) {
            ASSERT_TRUE(TestSupport::WriteFile(disk.Path("result.xml"), "previous result"));
            // Comes after the previous result is written: from here on a new file finds no room.
            disk.Fill();
            EXPECT_EQ(run(disk.Path("result.xml")), QStringList({"filler", "result.xml"}));
        }
    }
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    folder.Write("result.xml", "previous result");
    QStringList files;
    {
        // The limit is set only once the old result exists and is held just for the run; the list
        // of names is kept outside the block to be compared afterwards.
        FileSizeLimit limit(200);
        ASSERT_TRUE(limit.IsSet());
        files = run(folder.QPath("result.xml"));
    }
    EXPECT_EQ(files, QStringList({"result.xml"}));
}

// A request to end the program (Ctrl-C, a batch's time-out) that comes while the result is being
// saved: the tracer sends SIGTERM as the save flushes the new file. The program ends as asked,
// with the new result whole in place and no temporary file left beside it.
TEST_F(CommandLineTest, ATerminationDuringTheSaveLeavesTheResultWholeAndNothingBeside)
{
    const QString tracer = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (tracer.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    QProcess probe;
    // An installed tracer may still be forbidden to trace, as in some containers. Tracing a
    // trivial command finds this out, and the test is then skipped, not failed.
    probe.start(tracer, {"-qq", "-o", "/dev/null", "true"});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        GTEST_SKIP() << "processes may not be traced here";

    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    folder.Write("result.xml", "previous result");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Holds OpenMP to one thread, so that the traced run starts no team of worker threads.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    // -f follows threads and child processes, and when=1 sends the signal at the first fsync call.
    // The test thus relies on the program's first fsync being the one that flushes the result.
    process.start(tracer, {"-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                           "inject=fsync:signal=TERM:when=1",
                           QStringLiteral(OSTREL_PROGRAM_DIR "/ocrivane"), "-inp-img", Page(),
                           "-out-xml", folder.QPath("result.xml"), "-rec-mode", "layout"});
    ASSERT_TRUE(process.waitForFinished(300000));
    // The tracer ends itself by the program's signal.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    // The old text is no XML, so a valid document shows that the new result took its place in
    // full.
    EXPECT_EQ(SchemaErrors(folder.QPath("result.xml")), "");
    // The temporary document lives until the end of the whole statement, so the nodes are still
    // valid while the list is examined.
    EXPECT_FALSE(Elements(ParseFile(folder.QPath("result.xml")).get(), "TextRegion").empty());
    EXPECT_EQ(
        QDir(folder.QPath("")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
        QStringList({"result.xml"}));
}

// A result path that names one of the run's inputs, itself or through a link: the result would
// replace the scan or the polygon it was made from.
TEST_F(CommandLineTest, AResultPathThatNamesAnInputFailsAndLeavesTheInputWhole)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    // Made before page.tif exists. A symbolic link holds just the path, so it also stays good when
    // the loop replaces the image in each round.
    ASSERT_TRUE(QFile::link(folder.QPath("page.tif"), folder.QPath("link.xml")));
    // Needed for the path "sub/../page.tif", which can only be resolved if sub exists.
    ASSERT_TRUE(QDir().mkpath(folder.QPath("sub")));
    // The image's bytes, taken from the suite's page, to compare with the copy after each run.
    const QByteArray image = TestSupport::ReadFile(Page());
    struct Case
    {
        const char* what;
        QString output;
        const char* message;
    };
    const Case cases[] = {
        {"the input image", folder.QPath("page.tif"), "it is the input image"},
        {"the input image by another path", folder.QPath("sub/../page.tif"),
         "it is the input image"},
        {"a link to the input image", folder.QPath("link.xml"), "it is the input image"},
        {"the polygon file", folder.QPath("polygon.txt"), "it is the clipping polygon file"},
    };
    for (const Case& c : cases) {
        // QFile::copy does not overwrite, so the copy of the round before has to go first. In the
        // first round there is nothing to remove, and the result is ignored. Fresh inputs keep a
        // damaged file in one case from spoiling the next.
        QFile::remove(folder.QPath("page.tif"));
        ASSERT_TRUE(QFile::copy(Page(), folder.QPath("page.tif")));
        folder.Write("polygon.txt", "60,600\r\n1500,600\r\n1500,830\r\n60,830");
        const Outcome outcome =
            RunOcrivane({"-inp-img", folder.QPath("page.tif"), "-out-xml", c.output, "-rec-mode",
                         "layout", "-clippingPolygon", folder.QPath("polygon.txt")});
        EXPECT_EQ(outcome.exitCode, 4) << c.what;
        EXPECT_TRUE(outcome.err.startsWith("The result cannot be written to " + c.output.toUtf8()))
            << c.what << ": " << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(c.message)) << c.what << ": " << outcome.err.toStdString();
        EXPECT_EQ(folder.Read("page.tif"), image) << c.what;
        EXPECT_EQ(folder.Read("polygon.txt"), "60,600\r\n1500,600\r\n1500,830\r\n60,830") << c.what;
        // The refused run added nothing beside the inputs and the link.
        EXPECT_EQ(folder.Files(), QStringList({"link.xml", "page.tif", "polygon.txt"})) << c.what;
    }
}

TEST_F(CommandLineTest, DataFolderMayBeTheEngineDataOrItsParentWithBlanks)
{
    const QString tessdata = QStringLiteral(OCRIVANE_SYSTEM_TESSDATA);
    const QString parent = QDir(tessdata).absoluteFilePath(QStringLiteral(".."));
    // Both the data folder and its parent are tried, each with a blank at the end that belongs to
    // no real folder name and has to be dropped.
    for (const QString& folder : {tessdata + " ", parent + " "}) {
        // The language is given twice. "xx" alone makes the set-up fail, as the table of failed
        // runs shows, so exit code 0 means that the later "eng" is the one that counts.
        const Outcome outcome =
            RunOcrivane({"-inp-img", Page(), "-out-xml", Path("data.xml"), "-rec-mode",
                         "ocr-regions", "-tessdata", folder, "-lang", "xx", "-lang", "eng"});
        EXPECT_EQ(outcome.exitCode, 0) << folder.toStdString() << outcome.err.toStdString();
    }
}

TEST_F(CommandLineTest, RunTestsEndsWithCode0WhateverElseIsGiven)
{
    // Without sample pages every check says what it misses.
    TempFolder empty;
    ASSERT_TRUE(empty.IsValid());
    // By the pairing of options and values the first "-run-tests" is the value of -rec-mode, and
    // only the second stands where an option is expected. The trailing -inp-img has no value,
    // which would be a usage error in an ordinary run.
    const Outcome outcome =
        RunOcrivane({"-rec-mode", "-run-tests", "-run-tests", "-inp-img"}, empty.QPath(""));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.out.contains("\nFirst test:\n\n"));
    EXPECT_TRUE(outcome.out.endsWith("\nPress ENTER to continue\n"));
}

TEST_F(CommandLineTest, RunTestsWritesEveryStageOfTheSamplePages)
{
    TempFolder temp;
    ASSERT_TRUE(temp.IsValid());
    // The self-tests look for their sample pages by these fixed names below the folder passed to
    // the run. Both are copies of the rendered page, so the text to expect is known.
    ASSERT_TRUE(QDir().mkpath(temp.QPath("Tesseract/input")));
    ASSERT_TRUE(QFile::copy(Page(), temp.QPath("Tesseract/input/00001198.tif")));
    ASSERT_TRUE(QFile::copy(Page(), temp.QPath("Tesseract/input/00000259.tif")));
    temp.Write("Tesseract/input/00000259.txt", "60,600\r\n1500,600\r\n1500,830\r\n60,830");
    // The checks of the engine's stages start its worker threads before the clip checks: no
    // check may then fork from a process that runs them, and wait for ever.
    const Outcome outcome = RunOcrivane({"-run-tests"}, temp.QPath(""), 4);
    EXPECT_EQ(outcome.exitCode, 0);
    // Each run writes into a new folder of its own and names it.
    const QRegularExpressionMatch folder =
        QRegularExpression("Results in ([^\n]+)\n").match(QString::fromUtf8(outcome.out));
    ASSERT_TRUE(folder.hasMatch()) << outcome.out.toStdString();
    EXPECT_TRUE(folder.captured(1).startsWith(temp.QPath("ocrivane-self-tests-")));
    const QDir output(folder.captured(1));
    for (const char* name :
         {"00001198_bb.xml", "00001198.xml", "00001198_text.xml", "00001198_tl.xml",
          "00001198_words.xml", "00001198_glyphs.xml", "00001198_clip.xml", "00001198_clipPoly.xml",
          "00000259_clipPolyFromFile.xml"}) {
        const QString file = output.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::exists(file)) << name;
        EXPECT_EQ(SchemaErrors(file), "") << name;
    }
    // Part of these names varies, so a pattern is used and at least one match is enough.
    EXPECT_FALSE(output.entryList({"00001198.PT_FLOWING_TEXT_*.tif"}).isEmpty());
    // The polygon in 00000259.txt spans y = 600 to 830 and so takes in only the second block. The
    // result must hold the page's third and fourth lines, and nothing of the first block.
    DocPtr fromFile = ParseFile(output.filePath("00000259_clipPolyFromFile.xml"));
    QStringList lines;
    for (xmlNode* line : Elements(fromFile.get(), "TextLine"))
        lines += TextOf(line);
    EXPECT_EQ(lines,
              QStringList({TestPage::Lines()[2].join(u' '), TestPage::Lines()[3].join(u' ')}));
}

// What the program prints and cannot write (the usage text, the -debug prints, the self-tests'
// report) ends the run with the message and, where it would have ended with 0, with 4; never
// with 0. Every such output against every target where it cannot be written whole; an output
// that fits is written whole, and so is the result of a run with -debug or without prints.
TEST_F(CommandLineTest, PrintsThatCannotBeWrittenAreReportedAndNeverEndWithCode0)
{
    const struct
    {
        const char* what;
        QStringList arguments;
        // The exit code when everything can be written.
        int code;
    } cases[] = {
        {"the usage text", {}, 2},
        {"an unknown mode", {"-inp-img", Page(), "-out-xml", "r.xml", "-rec-mode", "words"}, 3},
        {"the -debug prints",
         {"-inp-img", Page(), "-out-xml", "r.xml", "-rec-mode", "layout", "-debug"},
         0},
        {"the self-tests' report", {"-run-tests"}, 0},
        // Nothing printed: a closed stream loses nothing.
        {"no prints", {"-inp-img", Page(), "-out-xml", "r.xml", "-rec-mode", "layout"}, 0},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        ASSERT_TRUE(folder.IsValid());
        QStringList arguments = c.arguments;
        // "r.xml" in the table is a placeholder, since the folder is made anew for each case. The
        // pattern is anchored and so replaces only an argument that is exactly this name.
        arguments.replaceInStrings(QRegularExpression("^r.xml$"), folder.QPath("r.xml"));
        // A first run with nothing in its way gives the complete output, which the redirected runs
        // are then compared with.
        const Outcome whole = RunOcrivane(arguments, folder.QPath(""));
        ASSERT_EQ(whole.exitCode, c.code) << c.what << whole.err.toStdString();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        environment.insert(QStringLiteral("TMPDIR"), folder.QPath(""));
        const SmallFileSystem disk(64);
        for (const TestSupport::UnwritableOutput& target :
             TestSupport::UnwritableOutputs(folder.QPath(""), disk)) {
            // Removes the result of the run before, so that the check at the end of the loop
            // cannot pass on an old file.
            QFile::remove(folder.QPath("r.xml"));
            const TestSupport::RedirectedRun run = TestSupport::RunRedirected(
                QStringLiteral(OSTREL_PROGRAM_DIR "/ocrivane"), arguments, target, environment);
            SCOPED_TRACE(c.what);
            // Two exit codes are passed: the one for output that was written whole and the one for
            // output that was refused. 0 becomes 4, while the usage errors keep their 2 or 3. The
            // last argument matches the self-tests' folder name, which is different in every run
            // and would otherwise upset the comparison of the texts.
            TestSupport::ExpectWrittenOrRefused(
                target, run, whole.out, c.code, c.code == 0 ? 4 : c.code,
                "The output was not written to the standard output stream: ",
                QRegularExpression("ocrivane-self-tests-\\w+"));
            // Lost prints do not cost the user the result: the document must be complete and valid
            // whichever target the prints went to.
            if (c.code == 0 && c.arguments.contains("-out-xml"))
                EXPECT_EQ(SchemaErrors(folder.QPath("r.xml")), "") << target.what;
        }
    }
}

// The self-tests' outputs on a full disk: each that a check made is named with the reason, the
// run ends with 4, and no part of any is left.
TEST_F(CommandLineTest, SelfTestOutputsThatCannotBeWrittenAreNamedAndLeaveNothing)
{
    SmallFileSystem disk(1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    // The sample pages and the polygon have to be on the disk before it is filled; the run then
    // reads its inputs from the same disk on which it fails to write.
    ASSERT_TRUE(QDir().mkpath(disk.Path("Tesseract/input")));
    ASSERT_TRUE(QFile::copy(Page(), disk.Path("Tesseract/input/00001198.tif")));
    ASSERT_TRUE(QFile::copy(Page(), disk.Path("Tesseract/input/00000259.tif")));
    ASSERT_TRUE(TestSupport::WriteFile(disk.Path("Tesseract/input/00000259.txt"),
                                       "60,600\n1500,600\n1500,830\n60,830"));
    disk.Fill();
    const Outcome outcome = RunOcrivane({"-run-tests"}, disk.Path(""));
    EXPECT_EQ(outcome.exitCode, 4);
    const QRegularExpressionMatch folder =
        QRegularExpression("Results in ([^\n]+)\n").match(QString::fromUtf8(outcome.out));
    ASSERT_TRUE(folder.hasMatch()) << outcome.out.toStdString();
    // The last entry is only the fixed beginning of a name whose rest varies; it is enough because
    // the message is searched for as a part of the error stream.
    for (const char* name :
         {"00001198_bb.xml", "00001198.xml", "00001198_text.xml", "00001198_tl.xml",
          "00001198_words.xml", "00001198_glyphs.xml", "00001198_clip.xml", "00001198_clipPoly.xml",
          "00000259_clipPolyFromFile.xml", "00001198.PT_FLOWING_TEXT_"})
        EXPECT_TRUE(outcome.err.contains("The self-test output was not written to "
                                         + QDir(folder.captured(1)).filePath(name).toUtf8()))
            << name << "\n"
            << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(": No space left on device\n")) << outcome.err.toStdString();
    EXPECT_EQ(QDir(folder.captured(1)).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList());
}

} // namespace

// A name whose bytes are not UTF-8 (a Latin-1 "ä") cannot be decoded without replacing them: a
// run under the replaced name would write a second file beside the one named, or read another.
TEST_F(CommandLineTest, ANameThatIsNotUtf8FailsWithoutWritingAnyFile)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(QFile::copy(Page(), folder.QPath("page.tif")));
    // The shell makes the byte: an argument list of text cannot carry it.
    const struct
    {
        // In the commands below the shell's printf turns the octal \344 into the single byte 0xE4.
        // In UTF-8 that byte would have to be followed by two continuation bytes; here a plain "."
        // or "g" follows, so the name is not valid.
        const char* what;
        const char* arguments;
    } cases[] = {
        {"result", "-inp-img page.tif -out-xml \"$(printf 'r\\344.xml')\""},
        {"image", "-inp-img \"$(printf 'p\\344ge.tif')\" -out-xml result.xml"},
    };
    for (const auto& c : cases) {
        QProcess process;
        // The names in the commands are relative, so whatever a run might write would land in this
        // folder, where the list at the end finds it.
        process.setWorkingDirectory(folder.QPath(""));
        // The argument after the script becomes $0, so the program's path needs no quoting inside
        // the script. exec puts the program in the shell's place, and the exit code and error
        // stream are then its own.
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("exec \"$0\" %1 -rec-mode layout").arg(c.arguments),
                       QStringLiteral(OSTREL_PROGRAM_DIR "/ocrivane")});
        ASSERT_TRUE(process.waitForFinished(300000)) << c.what;
        EXPECT_EQ(process.exitCode(), 4) << c.what;
        EXPECT_TRUE(process.readAllStandardError().startsWith("The name given with -")) << c.what;
        // Shows that no result exists under either the given name or a replaced one, and that in
        // the image case the valid name result.xml was not used either.
        EXPECT_EQ(folder.Files(), QStringList({"page.tif"})) << c.what;
    }
}
