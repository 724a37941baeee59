// The command line of the bridge program: usage errors and their exit codes, option parsing and
// the failures that end a run with exit code 4 without touching the result path.

#include "OcrivaneRun.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace OcrivaneTest;
using TestSupport::TempFolder;

namespace {

class CommandLineTest : public ::testing::Test
{
protected:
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
    static QString Path(const char* name) { return s_Folder->QPath(name); }

    static TempFolder* s_Folder;
};

TempFolder* CommandLineTest::s_Folder = nullptr;

TEST_F(CommandLineTest, UsageErrorsPrintTheUsageText)
{
    const Outcome none = RunOcrivane({});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.out.startsWith("Wrong number of arguments.\n\n\nUsage:\n\n"));
    EXPECT_TRUE(none.out.endsWith("   -debug: To output debug information.\n"));
    EXPECT_TRUE(none.out.contains("        Supported languages: \n"));
    EXPECT_TRUE(none.out.contains("       Supported modes: \n"));
    EXPECT_FALSE(none.out.contains("-run-tests"));

    struct Case
    {
        const char* what;
        QStringList arguments;
    };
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
    EXPECT_FALSE(QFile::exists(Path("a.xml")));
}

TEST_F(CommandLineTest, AnOptionTakesTheNextArgumentWhateverItHolds)
{
    // "-debug" becomes the recognition mode, so no debug print appears; an unknown mode
    // recognises at region level. The unknown "-colour red" pair is skipped.
    const Outcome outcome = RunOcrivane({"-colour", "red", "-inp-img", Page(), "-out-xml",
                                         Path("modes.xml"), "-rec-mode", "-debug"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out, QByteArray());
    EXPECT_EQ(SchemaErrors(Path("modes.xml")), "");
    DocPtr doc = ParseFile(Path("modes.xml"));
    EXPECT_FALSE(Elements(doc.get(), "TextRegion").empty());
    EXPECT_TRUE(Elements(doc.get(), "TextLine").empty());
}

TEST_F(CommandLineTest, DebugPrintsTheSettingsAndProgress)
{
    const Outcome outcome =
        RunOcrivane({"-inp-img", Page(), "-out-xml", Path("debug.xml"), "-rec-mode", "layout",
                     "-tessPageSegMode", "SINGLE_LINE", "-debug"});
    EXPECT_EQ(outcome.exitCode, 0);
    const QByteArray expectedStart = "Setting up exporter\n  Recognition mode: layout\n";
    EXPECT_TRUE(outcome.out.startsWith(expectedStart)) << outcome.out.toStdString();
    EXPECT_TRUE(outcome.out.contains("  TessPageSegMode: SINGLE_LINE\n"));
    EXPECT_TRUE(outcome.out.contains("  Clipping Polygon File: \n"));
    EXPECT_TRUE(outcome.out.contains(" Selected tessPageSegMode not supported for layout "
                                     "recognition.\n Falling back to AUTO.\n"));
    EXPECT_TRUE(outcome.out.contains("Image loaded: 1400x1100 pixel\n"));
    EXPECT_TRUE(outcome.out.endsWith("Done\n"));
}

TEST_F(CommandLineTest, FailedRunsEndWithCode4AndLeaveTheResultPathAlone)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    folder.Write("result.xml", "previous result");
    folder.Write("broken.tif", "this is no image");
    const QString result = folder.QPath("result.xml");
    struct Case
    {
        const char* what;
        QStringList arguments;
        bool messageOnErrorStream;
    };
    const Case cases[] = {
        {"missing image",
         {"-inp-img", folder.QPath("missing.tif"), "-rec-mode", "ocr-lines"},
         false},
        {"unreadable image",
         {"-inp-img", folder.QPath("broken.tif"), "-rec-mode", "layout"},
         false},
        {"no engine data",
         {"-inp-img", Page(), "-rec-mode", "ocr-words", "-tessdata", folder.QPath("none")},
         false},
        {"unknown language", {"-inp-img", Page(), "-rec-mode", "ocr-words", "-lang", "xx"}, false},
        {"missing polygon file",
         {"-inp-img", Page(), "-rec-mode", "ocr-lines", "-clippingPolygon",
          folder.QPath("none.txt")},
         true},
        {"empty polygon file",
         {"-inp-img", Page(), "-rec-mode", "ocr-lines", "-clippingPolygon",
          folder.QPath("empty.txt")},
         true},
        {"polygon outside the image",
         {"-inp-img", Page(), "-rec-mode", "layout", "-clippingPolygon", folder.QPath("far.txt")},
         true},
    };
    folder.Write("empty.txt", "");
    folder.Write("far.txt", "5000,5000\r\n6000,5000\r\n6000,6000");
    for (const Case& c : cases) {
        QStringList arguments = c.arguments;
        arguments << "-out-xml" << result << "-debug";
        const Outcome outcome = RunOcrivane(arguments);
        EXPECT_EQ(outcome.exitCode, 4) << c.what;
        EXPECT_TRUE(outcome.out.endsWith("Error: export not successful.\n")
                    || c.messageOnErrorStream)
            << c.what << ": " << outcome.out.toStdString();
        if (c.messageOnErrorStream) {
            EXPECT_FALSE(outcome.err.isEmpty()) << c.what;
        }
        EXPECT_EQ(folder.Read("result.xml"), QByteArray("previous result")) << c.what;
    }
    EXPECT_EQ(folder.Files(), QStringList({"broken.tif", "empty.txt", "far.txt", "result.xml"}));
}

TEST_F(CommandLineTest, DataFolderMayBeTheEngineDataOrItsParentWithBlanks)
{
    const QString tessdata = QStringLiteral(OCRIVANE_SYSTEM_TESSDATA);
    const QString parent = QDir(tessdata).absoluteFilePath(QStringLiteral(".."));
    for (const QString& folder : {tessdata + " ", parent + " "}) {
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
    ASSERT_TRUE(QDir().mkpath(temp.QPath("Tesseract/input")));
    ASSERT_TRUE(QFile::copy(Page(), temp.QPath("Tesseract/input/00001198.tif")));
    ASSERT_TRUE(QFile::copy(Page(), temp.QPath("Tesseract/input/00000259.tif")));
    temp.Write("Tesseract/input/00000259.txt", "60,600\r\n1500,600\r\n1500,830\r\n60,830");
    const Outcome outcome = RunOcrivane({"-run-tests"}, temp.QPath(""));
    EXPECT_EQ(outcome.exitCode, 0);
    const QDir output(temp.QPath("Tesseract/output"));
    for (const char* name :
         {"00001198_bb.xml", "00001198.xml", "00001198_text.xml", "00001198_tl.xml",
          "00001198_words.xml", "00001198_glyphs.xml", "00001198_clip.xml", "00001198_clipPoly.xml",
          "00000259_clipPolyFromFile.xml"}) {
        const QString file = output.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::exists(file)) << name;
        EXPECT_EQ(SchemaErrors(file), "") << name;
    }
    EXPECT_FALSE(output.entryList({"00001198.PT_FLOWING_TEXT_*.tif"}).isEmpty());
    DocPtr fromFile = ParseFile(output.filePath("00000259_clipPolyFromFile.xml"));
    QStringList lines;
    for (xmlNode* line : Elements(fromFile.get(), "TextLine"))
        lines += TextOf(line);
    EXPECT_EQ(lines,
              QStringList({TestPage::Lines()[2].join(u' '), TestPage::Lines()[3].join(u' ')}));
}

} // namespace
