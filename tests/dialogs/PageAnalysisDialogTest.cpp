// The page analysis dialog: its entries by display level, the reading-order box, the language it
// preselects, the image radios and the image it sends, and what Run and Cancel start or leave.

#include "dialogs/document/PageAnalysisDialog.h"
#include "document/QuilloraDoc.h"
#include "document/undo/OperationHistory.h"
#include "foundation/MsXmlParameterReader.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/PageBuilderSupport.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "platform/FileNameBytes.h"
#include "support/Screens.h"
#include "support/SmallFileSystem.h"
#include "support/StandInHost.h"
#include "support/TempFolder.h"

#include "document/StandInView.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// The program-wide language list is read once: every test of this file shares one file.
const char* const LANGUAGES = R"(<?xml version="1.0" encoding="UTF-8"?>
<Parameters name="OCR languages">
  <Parameter type="4" id="3" sortIndex="3" name="Deutsch" value="deu"><Description>German</Description></Parameter>
  <Parameter type="4" id="1" sortIndex="1" name="English" value="eng"><Description>English</Description></Parameter>
  <Parameter type="4" id="2" sortIndex="2" name="Latina" value="lat"><Description>Latin</Description></Parameter>
</Parameters>
)";

// A page without regions, the fake bridge's usual result: after a successful run with replacement
// the layout is empty, whatever was in it before.
const char* const EMPTY_RESULT = R"(<?xml version="1.0" encoding="UTF-8"?>
<PcGts xmlns="http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15" pcGtsId="ocr">
<Metadata><Creator>ocr</Creator><Created>2026-01-01T00:00:00</Created><LastChange>2026-01-01T00:00:00</LastChange></Metadata>
<Page imageFilename="page.png" imageWidth="400" imageHeight="300"></Page></PcGts>
)";

// Tests run by default against a fake bridge that records its arguments and returns a fixed
// result. Those that need real recognition point the host at the program's own folder, and mostly
// do so through PrintPageForTheBridge.
class PageAnalysisDialogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Shared by the whole suite, because the language list is read only once per process. It
        // is made before the first test and deleted after the last, not once per test.
        s_Data = new TestSupport::TempFolder;
        s_Data->Write("languages.xml", LANGUAGES);
    }
    static void TearDownTestSuite()
    {
        delete s_Data;
        s_Data = nullptr;
    }

    void SetUp() override
    {
        // The real engine's worker threads only slow it down on a loaded test machine, where
        // they made a run of seconds take minutes.
        qputenv("OMP_THREAD_LIMIT", "1");
        m_Host.SetOcrDataFolder(s_Data->QPath(""));
        m_Host.SetTempFolder(m_Temp.QPath("temp") + QLatin1Char('/'));
        m_Host.SetProgramFolder(m_Temp.QPath("program") + QLatin1Char('/'));
        QDir().mkpath(m_Host.GetTempFolder());
        QDir().mkpath(m_Host.GetProgramFolder());
        // The run looks for the bridge under this name in the host's program folder, so the copy
        // stands in its place until a test changes the folder.
        QFile::copy(QStringLiteral(OSTREL_FAKE_OCRIVANE), m_Host.GetProgramFolder() + "ocrivane");
        // Names the file in which the fake bridge notes its arguments, one per line, for
        // SentArgument. Since m_Temp is new for each test, a missing file means that no bridge was
        // started.
        qputenv("FAKE_OCRIVANE_ARGV", m_Temp.QPath("argv.txt").toLocal8Bit());
        qputenv("FAKE_OCRIVANE_RESULT",
                QByteArray::fromStdString(m_Temp.Write("result.xml", EMPTY_RESULT)));
        m_Document = std::make_unique<CQuilloraDoc>(&m_Host);
        m_Document->OnNewDocument();
        m_Document->SetView(&m_View);
    }

    void TearDown() override
    {
        // The view is detached before the document goes. Destroying the document here, not with
        // the members, also lets the prompt check below cover anything asked while it closes.
        m_Document->SetView(nullptr);
        m_Document.reset();
        qunsetenv("FAKE_OCRIVANE_ARGV");
        qunsetenv("FAKE_OCRIVANE_RESULT");
        qunsetenv("OMP_THREAD_LIMIT");
        EXPECT_TRUE(m_Host.Prompts().AllAnswered());
    }

    CDocumentLayout* Layout() { return m_Document->GetDocumentLayout(); }

    // Both images, each with its own file path.
    void AddImages()
    {
        // The two paths differ in name and ending, which lets a test tell which image was sent. No
        // file is written for them: the fake bridge only notes the path. The space in each name
        // shows that a path arrives as one argument.
        COpenCvImage* colour = COpenCvImage::Create(40, 30, 2, RGBCOLOUR_WHITE);
        colour->SetFilePath(CUniString(m_Temp.QPath("colour page.png")));
        m_Document->SetColourImage(colour);
        AddBiLevelImage();
    }
    void AddBiLevelImage()
    {
        // Kept apart from AddImages for the test that needs a document with only a black-and-white
        // image.
        COpenCvImage* bilevel = COpenCvBiLevelImage::Create(40, 30, RGBCOLOUR_WHITE);
        bilevel->SetFilePath(CUniString(m_Temp.QPath("bw page.tif")));
        m_Document->SetBiLevelImage(bilevel);
    }

    static QStringList Entries(QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    template <class T>
    static T* Child(QDialog& dialog, const char* name)
    {
        // The failure message names the child, since a mistyped object name would otherwise show
        // only as a null pointer.
        T* child = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Presses Run and waits for the run it started: the real engine runs slowly on a busy machine.
    void RunAndWait(QDialog& dialog)
    {
        // The click is sent straight to the button, so the dialog need not be shown first. If Run
        // starts nothing, the wait ends at once; a caller that must know the difference checks the
        // dialog's result or the history.
        QTest::mouseClick(Child<QPushButton>(dialog, "run"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document->IsAlgorithmRunning(); }, 180000));
    }

    // The real bridge and its engine data, on a black-and-white page of the size with the
    // texts printed at their baselines (x, y).
    void PrintPageForTheBridge(int width, int height,
                               const std::vector<std::pair<QPoint, QString>>& texts)
    {
        const QString program = QStringLiteral(OSTREL_PROGRAM_DIR "/");
        // Replaces the folders SetUp gave the host, so the real bridge runs with its own engine
        // data and language list folder.
        m_Host.SetProgramFolder(program);
        m_Host.SetOcrDataFolder(program + "data/tesseract/");
        QImage grey(width, height, QImage::Format_Grayscale8);
        grey.fill(Qt::white);
        {
            // The block ends the painter before the image is converted and saved, so the drawing
            // is finished by then.
            QPainter painter(&grey);
            QFont font(QStringLiteral("DejaVu Serif"));
            font.setPixelSize(48);
            painter.setFont(font);
            for (const auto& [baseline, text] : texts)
                painter.drawText(baseline, text);
        }
        const QString image = m_Temp.QPath("page.png");
        ASSERT_TRUE(grey.convertToFormat(QImage::Format_Mono).save(image));
        // The document's own image stays blank; only the saved file carries the print. That is
        // enough because an unmodified image is sent by its file path, and the bridge reads the
        // file.
        COpenCvImage* bilevel = COpenCvBiLevelImage::Create(width, height, RGBCOLOUR_WHITE);
        bilevel->SetFilePath(CUniString(image));
        m_Document->SetBiLevelImage(bilevel);
    }

    QString SentArgument(const QString& name) const
    {
        const QStringList lines =
            QString::fromUtf8(TestSupport::ReadFile(m_Temp.QPath("argv.txt"))).split('\n');
        // The value is the line after the name: with the lines "-lang" and "deu", asking for
        // "-lang" gives "deu". An unknown name, or one with nothing after it, gives an empty
        // string.
        const int at = lines.indexOf(name);
        return at >= 0 && at + 1 < lines.size() ? lines[at + 1] : QString();
    }

    // Static, as the language folder outlives the single tests. Of the other members the document
    // is declared last and so would be destroyed first, before the view and host it uses.
    static TestSupport::TempFolder* s_Data;
    TestSupport::TempFolder m_Temp;
    TestSupport::StandInHost m_Host;
    StandInView m_View;
    std::unique_ptr<CQuilloraDoc> m_Document;
};

TestSupport::TempFolder* PageAnalysisDialogTest::s_Data = nullptr;

TEST_F(PageAnalysisDialogTest, DepthEntriesFollowTheDisplayLevelAndTextOnly)
{
    const QStringList page{"Regions (layout only)", "Regions with text",
                           "Text lines and regions with text", "Words, lines and regions with text",
                           "Glyphs, words, lines and regions with text"};
    // One display level with or without text-only, and what the dialog must then offer. firstMode
    // is the mode stored with the first entry, not its visible text.
    struct Case
    {
        const CDisplayMode* mode;
        bool textOnly;
        QStringList entries;
        QString firstMode;
        bool listShown;
        bool listEnabled;
        bool readingOrderShown;
    };
    // Text-only at the region level drops the first two page entries: mid(2) of the five leaves
    // three, and the first of them has the mode "ocr-lines". At the text line level it drops only
    // the first. A level with a single entry still shows the list but disables it, as for glyphs.
    const Case cases[] = {
        {&CDisplayMode::REGIONS, false, page, "layout", true, true, true},
        {&CDisplayMode::DEFAULT, false, page, "layout", true, true, true},
        {&CDisplayMode::REGIONS, true, page.mid(2), "ocr-lines", false, true, false},
        {&CDisplayMode::TEXTLINES,
         false,
         {"Text lines with text", "Words and lines with text", "Glyphs, words and lines with text"},
         "ocr-lines",
         true,
         true,
         false},
        {&CDisplayMode::TEXTLINES,
         true,
         {"Words and lines with text", "Glyphs, words and lines with text"},
         "ocr-words",
         false,
         true,
         false},
        {&CDisplayMode::WORDS,
         false,
         {"Words with text", "Glyphs and words with text"},
         "ocr-words",
         true,
         true,
         false},
        {&CDisplayMode::GLYPHS, false, {"Glyphs with text"}, "ocr-glyphs", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode->GetModeId()) + (c.textOnly ? " text-only" : ""));
        m_View.SetDisplayMode(*c.mode);
        CPageAnalysisDialog dialog(m_View, *m_Document, nullptr, c.textOnly);
        // Needed for the visibility checks: children of a dialog that is not shown count as not
        // visible.
        dialog.show();
        auto* depth = Child<QListWidget>(dialog, "depth");
        EXPECT_EQ(Entries(depth), c.entries);
        EXPECT_EQ(depth->currentRow(), 0);
        // The visible text is only a label. The mode kept under UserRole is of the kind the bridge
        // receives as -rec-mode, such as "ocr-regions" for the second page entry.
        EXPECT_EQ(depth->currentItem()->data(Qt::UserRole).toString(), c.firstMode);
        EXPECT_EQ(depth->isVisible(), c.listShown);
        EXPECT_EQ(depth->isEnabled(), c.listEnabled);
        EXPECT_EQ(Child<QCheckBox>(dialog, "readingOrder")->isVisible(), c.readingOrderShown);
        auto* replace = Child<QCheckBox>(dialog, "replace");
        // Text-only starts with the replace box cleared and locked; otherwise it starts ticked and
        // can be changed.
        EXPECT_EQ(replace->isChecked(), !c.textOnly);
        EXPECT_EQ(replace->isEnabled(), !c.textOnly);
    }
}

TEST_F(PageAnalysisDialogTest, ReadingOrderIsOfferedOnlyAfterTheFirstEntry)
{
    m_View.SetDisplayMode(CDisplayMode::REGIONS);
    CPageAnalysisDialog dialog(m_View, *m_Document, nullptr, false);
    dialog.show();
    auto* depth = Child<QListWidget>(dialog, "depth");
    auto* order = Child<QCheckBox>(dialog, "readingOrder");
    EXPECT_FALSE(order->isEnabled());
    EXPECT_FALSE(order->isChecked());
    depth->setCurrentRow(1);
    ASSERT_TRUE(order->isEnabled());
    order->setChecked(true);
    // Moving between entries with text keeps the tick. Going back to row 0, which yields layout
    // only, both clears and disables the box, so no hidden tick is left behind.
    depth->setCurrentRow(3);
    EXPECT_TRUE(order->isChecked());
    depth->setCurrentRow(0);
    EXPECT_FALSE(order->isEnabled());
    EXPECT_FALSE(order->isChecked());
    TestSupport::SaveGrab(&dialog, QStringLiteral("PageAnalysisDialog"));
}

TEST_F(PageAnalysisDialogTest, TheTargetsTextRegionLanguageIsPreselectedExactly)
{
    CLayoutRegion* region = AddRegion(Layout(), "r1", 0, 0, 100, 100);
    // The dialog's target is the word, yet the language is set on the text region around it: the
    // dialog has to go up from word and line to find it.
    CWord* word = AddWord(AddLine(region, "l1", 0, 0, 100, 20), "w1", 0, 0, 40, 20);
    CTextRegionInfo* info = TextRegionInfoOf(region);
    m_View.SetDisplayMode(CDisplayMode::WORDS);
    // The region's language is matched against the description, while the list shows the name, so
    // "German" selects "Deutsch". Case counts: "german" matches nothing, and the first entry,
    // "English", is selected.
    const std::pair<const char*, const char*> cases[] = {
        {"German", "Deutsch"}, {"german", "English"}, {"Latin", "Latina"}};
    for (const auto& [language, entry] : cases) {
        SCOPED_TRACE(language);
        info->SetPrimaryLanguage(CUniString(language));
        CPageAnalysisDialog dialog(m_View, *m_Document, word, true);
        auto* list = Child<QListWidget>(dialog, "language");
        // The entries follow sortIndex 1, 2, 3 and not the order in the file, where Deutsch comes
        // first.
        EXPECT_EQ(Entries(list), (QStringList{"English", "Latina", "Deutsch"}));
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(list->currentItem()->text(), QString::fromLatin1(entry));
    }
    // The page has no language of its own: the first entry.
    CPageAnalysisDialog page(m_View, *m_Document, nullptr, false);
    EXPECT_EQ(Child<QListWidget>(page, "language")->currentRow(), 0);
}

TEST_F(PageAnalysisDialogTest, ImageRadiosFollowTheViewAndTheImagesThereAre)
{
    AddBiLevelImage();
    m_View.showingColour = false;
    {
        // The block ends this dialog before the second image is added; the radios are checked on a
        // new dialog built for the new state.
        CPageAnalysisDialog dialog(m_View, *m_Document, nullptr, false);
        EXPECT_TRUE(Child<QRadioButton>(dialog, "bilevel")->isChecked());
        // With only one image there is nothing to choose, so both radios are disabled, even the
        // checked one.
        EXPECT_FALSE(Child<QRadioButton>(dialog, "bilevel")->isEnabled());
        EXPECT_FALSE(Child<QRadioButton>(dialog, "colour")->isEnabled());
    }
    AddImages();
    // Both images exist now, so the view's current image decides which radio starts out checked.
    m_View.showingColour = true;
    CPageAnalysisDialog dialog(m_View, *m_Document, nullptr, false);
    EXPECT_TRUE(Child<QRadioButton>(dialog, "colour")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(dialog, "colour")->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(dialog, "bilevel")->isEnabled());
}

TEST_F(PageAnalysisDialogTest, RunSendsTheChosenImageLanguageAndModeAsOneUndoStep)
{
    AddImages();
    AddRegion(Layout(), "r1", 0, 0, 10, 10);
    m_View.SetDisplayMode(CDisplayMode::REGIONS);
    struct Case
    {
        const char* name;
        bool colour;
        bool modified;
        QString image;
    };
    // An unmodified image is sent by its own path. A modified one no longer matches its file and
    // is written to the temporary folder first, under a name not known beforehand, so its path is
    // left empty here.
    const Case cases[] = {
        {"colour", true, false, m_Temp.QPath("colour page.png")},
        {"black-and-white", false, false, m_Temp.QPath("bw page.tif")},
        {"modified black-and-white", false, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Document->SetBiLevelImageModified(c.modified);
        // Taken anew in each pass, since the steps of earlier cases stay in the history.
        const int steps = m_Document->GetOperationHistory()->GetSize();
        CPageAnalysisDialog dialog(m_View, *m_Document, nullptr, false);
        Child<QRadioButton>(dialog, c.colour ? "colour" : "bilevel")->setChecked(true);
        Child<QListWidget>(dialog, "depth")->setCurrentRow(1);
        // Row 2 in sort order is Deutsch, whose value "deu" is what -lang must carry.
        Child<QListWidget>(dialog, "language")->setCurrentRow(2);
        RunAndWait(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const QString sent = SentArgument(QStringLiteral("-inp-img"));
        if (c.modified) {
            EXPECT_TRUE(sent.startsWith(m_Host.GetTempFolder() + QStringLiteral("ocrivane_")))
                << sent.toStdString();
            // The written image ends in "b.tif", five characters. Cutting them off gives the run's
            // base name: an image "ocrivane_Xb.tif" belongs to the result "ocrivane_X.xml".
            EXPECT_TRUE(sent.endsWith(QStringLiteral("b.tif")));
            EXPECT_TRUE(QFileInfo(sent).size() > 0);
            // The result of the same run has the same base name.
            EXPECT_EQ(SentArgument(QStringLiteral("-out-xml")),
                      sent.left(sent.size() - 5) + QStringLiteral(".xml"));
        } else {
            EXPECT_EQ(sent, c.image);
        }
        EXPECT_EQ(SentArgument(QStringLiteral("-lang")), QStringLiteral("deu"));
        EXPECT_EQ(SentArgument(QStringLiteral("-rec-mode")), QStringLiteral("ocr-regions"));
        EXPECT_EQ(SentArgument(QStringLiteral("-tessdata")), m_Host.GetOcrDataFolder());
        EXPECT_EQ(Layout()->GetRegionCount(), 0) << "the page's regions were replaced";
        // Removing the old regions and putting in the result count as one step together, not as
        // two.
        EXPECT_EQ(m_Document->GetOperationHistory()->GetSize(), steps + 1);
        EXPECT_EQ(m_Document->GetOperationHistory()->GetCurrentOperation()->GetDescription(),
                  QStringLiteral("Layout analysis and/or OCR"));
    }
}

// The engine takes its arguments as UTF-8: an image in a folder and under a name written in
// Latin-1 is handed to it as a link in the run's temporary folder that leads to those bytes.
TEST_F(PageAnalysisDialogTest, AnImageWhoseNameIsNoUtf8IsHandedOverAsALinkToIt)
{
    AddImages();
    // The byte 0xE9 followed by a slash is not valid UTF-8. The escapes end where meant, because
    // neither "/" nor the "g" in the names below is a hexadecimal digit.
    const QByteArray folder = QFile::encodeName(m_Temp.QPath("caf")) + "\xe9/";
    m_Document->GetColourImage()->SetFilePath(CUniString(FileNameFromBytes(folder + "p\xe2ge.png")));
    m_Document->GetBiLevelImage()->SetFilePath(CUniString(FileNameFromBytes(folder + "p\xe2ge.tif")));
    m_View.SetDisplayMode(CDisplayMode::REGIONS);
    // Both images go through the same path, and the link keeps the ending of the image it leads
    // to.
    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour);
        CPageAnalysisDialog dialog(m_View, *m_Document, nullptr, false);
        Child<QRadioButton>(dialog, colour ? "colour" : "bilevel")->setChecked(true);
        RunAndWait(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const QString sent = SentArgument(QStringLiteral("-inp-img"));
        EXPECT_TRUE(sent.startsWith(m_Host.GetTempFolder())) << sent.toStdString();
        EXPECT_TRUE(sent.endsWith(colour ? QStringLiteral(".png") : QStringLiteral(".tif")));
        char target[4096] = {};
        // readlink reads the link itself, so the image need not exist, and it fails with -1 when
        // the path is no link. It writes no closing zero; the zero-filled buffer and the one byte
        // held back supply it.
        ASSERT_GT(::readlink(QFile::encodeName(sent).constData(), target, sizeof target - 1), 0);
        EXPECT_EQ(QByteArray(target), folder + (colour ? "p\xe2ge.png" : "p\xe2ge.tif"));
    }
}

// The page's regions, which the run replaces, are removed before the run starts: from then on
// no other thread may read the page until the run owns it, or the backup worker could copy the
// page without its regions, the copy a death during the run would leave to recover.
TEST_F(PageAnalysisDialogTest, ThePageIsNeverFreeWithoutWhatTheRunReplaces)
{
    AddImages();
    AddRegion(Layout(), "r1", 0, 0, 10, 10);
    // Both values stay empty if the hook never sees the start of a run, and an empty optional
    // equals neither 0 nor false, so the checks below would fail.
    std::optional<int> regionsAtStart;
    std::optional<bool> freeAtStart;
    CQuilloraDoc* document = m_Document.get();
    // The hook looks at the page at the moment the run logs its start, which the test could not
    // reach from outside.
    m_Host.SetLogHook([&](const CUniString& text) {
        if (!text.startsWith(QStringLiteral("Run Algorithm")))
            return;
        regionsAtStart = document->GetDocumentLayout()->GetRegionCount();
        // The attempt is made on another thread because the question is whether others can get in;
        // the thread that holds the lock might be let through again. get() waits for the answer
        // before the hook returns.
        freeAtStart =
            std::async(std::launch::async, [document] {
                // A null result means the document is held. Were a lock given, the unique_ptr
                // would release it at once, so the probe leaves nothing locked.
                return std::unique_ptr<CSingleLock>(CQuilloraDoc::TryLockDocument(document))
                       != nullptr;
            }).get();
    });
    CPageAnalysisDialog dialog(m_View, *m_Document, nullptr, false);
    RunAndWait(dialog);
    // Removed before the locals it refers to go out of scope, as the host outlives them.
    m_Host.SetLogHook({});
    ASSERT_EQ(regionsAtStart, 0);
    EXPECT_EQ(freeAtStart, false);
    EXPECT_EQ(Layout()->GetRegionCount(), 0);
    // Undone, the step gives the region back.
    m_Document->GetOperationHistory()->Undo();
    EXPECT_EQ(Layout()->GetRegionCount(), 1);
}

TEST_F(PageAnalysisDialogTest, AnImageThatCannotBeWrittenStartsNothing)
{
    AddImages();
    AddRegion(Layout(), "r1", 0, 0, 10, 10);
    // Forces the dialog to write the image instead of sending its path, which is the step that has
    // to fail here.
    m_Document->SetBiLevelImageModified(true);
    // The temporary folder lies below a file: nothing can be written there.
    m_Host.SetTempFolder(QString::fromStdString(m_Temp.Write("plain file", "x")) + "/temp/");
    m_Host.Prompts().ExpectMessage();
    CPageAnalysisDialog dialog(m_View, *m_Document, nullptr, false);
    dialog.show();
    Child<QRadioButton>(dialog, "bilevel")->setChecked(true);
    QTest::mouseClick(Child<QPushButton>(dialog, "run"), Qt::LeftButton);
    EXPECT_FALSE(m_Document->IsAlgorithmRunning());
    // The dialog stays open after the message, so the user can still choose another image or
    // cancel.
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(m_Host.Prompts().Asked().size(), 1u);
    EXPECT_TRUE(m_Host.Prompts().Asked()[0].text.startsWith(
        QStringLiteral("The black-and-white image could not be written")));
    // The image is written before anything is taken from the page: on failure the region is still
    // there and the history is empty.
    EXPECT_EQ(Layout()->GetRegionCount(), 1);
    EXPECT_EQ(m_Document->GetOperationHistory()->GetSize(), 0);
    EXPECT_FALSE(QFile::exists(m_Temp.QPath("argv.txt")));
}

TEST_F(PageAnalysisDialogTest, CancelChangesNothing)
{
    AddRegion(Layout(), "r1", 0, 0, 10, 10);
    CPageAnalysisDialog dialog(m_View, *m_Document, nullptr, false);
    dialog.show();
    QTest::mouseClick(Child<QPushButton>(dialog, "cancel"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(m_Document->IsAlgorithmRunning());
    EXPECT_EQ(Layout()->GetRegionCount(), 1);
    EXPECT_EQ(m_Document->GetOperationHistory()->GetSize(), 0);
    // The fake bridge would have written this file, so its absence shows that no process was
    // started.
    EXPECT_FALSE(QFile::exists(m_Temp.QPath("argv.txt")));
}

// The real bridge runs, but its result cannot be saved in the full temporary folder: the user is
// told, the page gets back the regions the run replaced, and nothing is recorded or left behind.
TEST_F(PageAnalysisDialogTest, TheBridgeFailingToSaveItsResultIsReportedAndLeavesThePageAsItWas)
{
    TestSupport::SmallFileSystem disk(64);
    if (!disk.IsMounted())
        GTEST_SKIP() << "mounting a small file system needs the right to mount";
    QImage page(200, 100, QImage::Format_Mono);
    page.fill(1);
    // The real bridge reads the image from disk, so it must exist as a file. It lies in the test's
    // normal temporary folder, not on the small disk that is about to be filled.
    ASSERT_TRUE(page.save(m_Temp.QPath("bw page.png")));
    COpenCvImage* bilevel = COpenCvBiLevelImage::Create(200, 100, RGBCOLOUR_WHITE);
    bilevel->SetFilePath(CUniString(m_Temp.QPath("bw page.png")));
    m_Document->SetBiLevelImage(bilevel);
    AddRegion(Layout(), "r1", 0, 0, 10, 10);
    m_View.SetDisplayMode(CDisplayMode::REGIONS);
    m_Host.SetProgramFolder(QStringLiteral(OSTREL_PROGRAM_DIR "/"));
    m_Host.SetTempFolder(disk.Path("temp/"));
    // The folder is made before the disk is filled; afterwards there might be no room left even
    // for that.
    ASSERT_TRUE(QDir().mkpath(disk.Path("temp")));
    disk.Fill();
    m_Host.Prompts().ExpectMessage();
    CPageAnalysisDialog dialog(m_View, *m_Document, nullptr, false);
    // Layout only is enough here: the failure comes when the result is saved, not from recognising
    // text.
    Child<QListWidget>(dialog, "depth")->setCurrentRow(0);
    RunAndWait(dialog);

    ASSERT_EQ(m_Host.Prompts().Asked().size(), 1u);
    EXPECT_EQ(m_Host.Prompts().Asked()[0].caption, QStringLiteral("Not Successful"));
    EXPECT_TRUE(m_Host.Prompts().Asked()[0].text.contains(
        QStringLiteral("Ocrivane process returned with error code 4")))
        << m_Host.Prompts().Asked()[0].text.toStdString();
    // The regions were removed when the run began, so finding r1 again shows that the failed run
    // put them back. The history stays empty, as there is nothing to undo.
    ASSERT_EQ(Layout()->GetRegionCount(), 1);
    EXPECT_EQ(Name(Layout()->GetRegion(0)), "r1");
    EXPECT_EQ(m_Document->GetOperationHistory()->GetSize(), 0);
    // Hidden and system entries are listed too, so a leftover hidden file or a link that leads
    // nowhere is also found.
    EXPECT_EQ(QDir(disk.Path("temp"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

// The page as the layout writer saves it, for comparing parts of it before and after a run.
std::string SavedPage(CDocumentLayout* layout, const QString& path)
{
    CMsXmlDocLayoutWriter writer;
    // A failed write is reported but does not stop the caller, which then compares whatever the
    // file holds.
    EXPECT_TRUE(writer.WriteDocLayout(layout, path.toUtf8().constData(), false));
    return TestSupport::ReadFile(path).toStdString();
}

// The saved element that begins with the opening text, up to its closing tag.
std::string SavedElement(const std::string& page, const std::string& opening,
                         const std::string& closing)
{
    const std::size_t begin = page.find(opening);
    // The closing text is searched from the opening on, so an earlier element's end is not taken.
    // If either is missing the result is empty, and two missing elements would compare as equal; a
    // caller may need to check for that.
    const std::size_t end = page.find(closing, begin);
    return begin == std::string::npos || end == std::string::npos
               ? std::string()
               : page.substr(begin, end + closing.size() - begin);
}

// The real bridge reads one region of a page that holds the user's work: that region gets the
// lines and words of its printed text, inside its outline; the rest of the page is saved as it
// was.
TEST_F(PageAnalysisDialogTest, ARunOnOneRegionChangesOnlyThatRegion)
{
    PrintPageForTheBridge(1400, 700,
                          {{{150, 180}, QStringLiteral("The quick brown fox jumps")},
                           {{150, 480}, QStringLiteral("Seven wizards quietly hexed")},
                           {{150, 560}, QStringLiteral("the jovial brown boxer")}});

    // The user's work: a region with the text typed for it, the target with an old line, and a
    // picture.
    CLayoutRegion* typed = AddRegion(Layout(), "r1", 100, 100, 1300, 250);
    CTextLine* typedLine = AddLine(typed, "r2", 120, 120, 1280, 200);
    AddWord(typedLine, "r3", 120, 120, 300, 200)->SetTextUnicode(CUniString("The"));
    typedLine->SetTextUnicode(CUniString("The quick brown fox jumps, typed"));
    CLayoutRegion* target = AddRegion(Layout(), "r4", 100, 380, 1300, 620);
    AddLine(target, "r5", 120, 400, 1280, 600)->SetTextUnicode(CUniString("old"));
    // Lies outside the target and is no text region, so it covers the case of a region type that
    // OCR has no business with.
    AddRegion(Layout(), "r6", 10, 650, 90, 690, CLayoutRegion::TYPE_IMAGE);
    // Saved before the run, since the comparison is made on the written XML and so covers
    // outlines, ids and texts at once.
    const std::string before = SavedPage(Layout(), m_Temp.QPath("before.xml"));

    m_View.SetDisplayMode(CDisplayMode::TEXTLINES);
    CPageAnalysisDialog dialog(m_View, *m_Document, target, false);
    // For a region at the text line level, row 1 is "Words and lines with text", so the run brings
    // words as well as lines.
    Child<QListWidget>(dialog, "depth")->setCurrentRow(1);
    ASSERT_TRUE(Child<QCheckBox>(dialog, "replace")->isChecked());
    RunAndWait(dialog);
    ASSERT_EQ(m_Host.Prompts().Asked().size(), 0u)
        << m_Host.Prompts().Asked().at(0).text.toStdString();

    const std::string after = SavedPage(Layout(), m_Temp.QPath("after.xml"));
    // The first two pairs cover whole elements. The third ends at the target's first "<TextLine",
    // so it compares the target's own opening and outline but leaves out the lines, which are
    // meant to change.
    for (const auto& [opening, closing] : {std::pair{"<TextRegion id=\"r1\"", "</TextRegion>"},
                                           std::pair{"<ImageRegion id=\"r6\"", "</ImageRegion>"},
                                           std::pair{"<TextRegion id=\"r4\"", "<TextLine"}}) {
        const std::string element = SavedElement(before, opening, closing);
        // Guards the comparison below, which would also succeed if neither page held the element.
        EXPECT_FALSE(element.empty()) << opening;
        EXPECT_EQ(SavedElement(after, opening, closing), element) << opening;
    }

    CTextRegionInfo* info = TextRegionInfoOf(target);
    ASSERT_EQ(info->GetTextLineCount(), 2);
    const QStringList expected = {QStringLiteral("Seven wizards quietly hexed"),
                                  QStringLiteral("the jovial brown boxer")};
    // Ids that must not be given out again. r5 is missing because the run replaces that old line,
    // so its id is free. Each new id is added as it is met, so duplicates among the new ones fail
    // too.
    std::set<CUniString> ids{CUniString("r1"), CUniString("r2"), CUniString("r3"), CUniString("r4"),
                             CUniString("r6")};
    for (int l = 0; l < info->GetTextLineCount(); ++l) {
        CTextLine* line = info->GetTextLine(l);
        EXPECT_EQ(line->GetTextUnicode(), expected[l]);
        EXPECT_TRUE(ids.insert(line->GetId()).second) << line->GetId().toStdString();
        QStringList words;
        for (int w = 0; w < line->GetWordCount(); ++w) {
            CWord* word = line->GetWord(w);
            words += word->GetTextUnicode();
            EXPECT_TRUE(ids.insert(word->GetId()).second) << word->GetId().toStdString();
            // The box must lie within the target's rectangle, x 100 to 1300 and y 380 to 620. A
            // word left in the coordinates of a cut-out image would fall outside it.
            const CRegionPointList* box = word->GetCoords();
            EXPECT_GE(box->GetBBX1(), 100);
            EXPECT_GE(box->GetBBY1(), 380);
            EXPECT_LE(box->GetBBX2(), 1300);
            EXPECT_LE(box->GetBBY2(), 620);
        }
        EXPECT_EQ(words.join(u' '), expected[l]);
    }
    EXPECT_EQ(m_Document->GetOperationHistory()->GetSize(), 1);
}

// The real bridge reads one region whose printed text stands in two paragraphs far apart, which
// the engine returns as regions of their own: every line of both comes into the target, whose
// text is all of it, as does a text-only run's; the rest of the page stays, and undo gives back
// the page as it was.
TEST_F(PageAnalysisDialogTest, ARunOnARegionOfSeveralParagraphsKeepsEveryLine)
{
    const QStringList printed = {
        QStringLiteral("Seven wizards quietly hexed"), QStringLiteral("the jovial brown boxer"),
        QStringLiteral("Pack my box with five"), QStringLiteral("dozen liquor jugs")};
    PrintPageForTheBridge(1400, 1100,
                          {{{150, 180}, printed[0]},
                           {{150, 260}, printed[1]},
                           {{150, 700}, printed[2]},
                           {{150, 780}, printed[3]}});

    CLayoutRegion* target = AddRegion(Layout(), "r1", 100, 100, 1300, 900);
    CTextLine* old = AddLine(target, "r2", 120, 120, 1280, 200);
    old->SetTextUnicode(CUniString("old"));
    TextRegionInfoOf(target)->SetTextUnicode(CUniString("old"));
    // The inner call makes the neighbouring region r3 and the outer one adds its line r4. Together
    // with the picture r5 it is the part of the page that must not change.
    AddLine(AddRegion(Layout(), "r3", 100, 950, 1300, 1050), "r4", 120, 960, 1280, 1040)
        ->SetTextUnicode(CUniString("typed"));
    AddRegion(Layout(), "r5", 10, 950, 90, 1050, CLayoutRegion::TYPE_IMAGE);
    // The saved regions: the metadata's times and the image name follow the file.
    const auto savedRegions = [this] {
        return SavedElement(SavedPage(Layout(), m_Temp.QPath("page.xml")), "<TextRegion",
                            "</Page>");
    };
    const std::string before = savedRegions();
    m_View.SetDisplayMode(CDisplayMode::TEXTLINES);

    // Both kinds of run start from the same page, because the undo at the end of each pass
    // restores it.
    for (const bool textOnly : {true, false}) {
        SCOPED_TRACE(textOnly ? "text only" : "lines and words");
        {
            CPageAnalysisDialog dialog(m_View, *m_Document, target, textOnly);
            if (!textOnly)
                Child<QListWidget>(dialog, "depth")->setCurrentRow(1);
            RunAndWait(dialog);
        }
        ASSERT_EQ(m_Host.Prompts().Asked().size(), 0u)
            << m_Host.Prompts().Asked().at(0).text.toStdString();

        CTextRegionInfo* info = TextRegionInfoOf(target);
        // Each paragraph's text ends with line breaks of its own: the lines, blank ones aside.
        EXPECT_EQ(QString(info->GetTextUnicode()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                  printed)
            << QString(info->GetTextUnicode()).toUtf8().toPercentEncoding(" ").constData();
        const std::string after = savedRegions();
        for (const auto& [opening, closing] :
             {std::pair{"<TextRegion id=\"r3\"", "</TextRegion>"},
              std::pair{"<ImageRegion id=\"r5\"", "</ImageRegion>"}})
            EXPECT_EQ(SavedElement(after, opening, closing), SavedElement(before, opening, closing))
                << opening;
        if (textOnly) {
            // Text-only leaves the line structure alone: the old line is still the same object,
            // although the region's text is new.
            ASSERT_EQ(info->GetTextLineCount(), 1);
            EXPECT_EQ(info->GetTextLine(0), old);
        } else {
            QStringList lines;
            // r2 is left out, as the full run replaces that line and may use its id again.
            std::set<CUniString> ids{CUniString("r1"), CUniString("r3"), CUniString("r4"),
                                     CUniString("r5")};
            for (int l = 0; l < info->GetTextLineCount(); ++l) {
                CTextLine* line = info->GetTextLine(l);
                lines << line->GetTextUnicode();
                EXPECT_GT(line->GetWordCount(), 0);
                EXPECT_TRUE(ids.insert(line->GetId()).second) << line->GetId().toStdString();
            }
            EXPECT_EQ(lines, printed);
        }

        // Holds in the second pass too: the step undone in the first is not counted beside the new
        // one.
        EXPECT_EQ(m_Document->GetOperationHistory()->GetSize(), 1);
        m_Document->OnEditUndo();
        EXPECT_EQ(savedRegions(), before);
        // The undo puts back a copy of the region, so the old pointer must not be used for the
        // next run.
        target = Layout()->GetRegion(0);
    }
}

// The real bridge reads a line and a word whose print the engine reads as several words: each
// word comes into the line, and every glyph into the word, whose text is all of them; the rest of
// the page stays, and undo gives back the page as it was.
TEST_F(PageAnalysisDialogTest, ARunOnALineOrWordKeepsEveryWordTheEngineFound)
{
    PrintPageForTheBridge(1400, 700,
                          {{{150, 180}, QStringLiteral("to")},
                           {{320, 180}, QStringLiteral("day")},
                           {{150, 480}, QStringLiteral("the jovial brown boxer")}});

    CLayoutRegion* region = AddRegion(Layout(), "r1", 100, 100, 1300, 620);
    CTextLine* upper = AddLine(region, "r2", 120, 110, 1280, 220);
    // The word's box runs from x 130 to 520 and so covers both printed pieces, which begin at x
    // 150 and 320. The engine sees two words where the page has one.
    AddWord(upper, "r3", 130, 110, 520, 220)->SetTextUnicode(CUniString("old"));
    upper->SetTextUnicode(CUniString("old"));
    AddLine(region, "r4", 120, 410, 1280, 520);
    const auto savedRegions = [this] {
        return SavedElement(SavedPage(Layout(), m_Temp.QPath("page.xml")), "<TextRegion",
                            "</Page>");
    };
    const std::string before = savedRegions();

    // Targets are given by position and not by pointer, because the undo after each case replaces
    // the objects. other is the opening of the line the run must leave alone.
    struct Case
    {
        const char* target;
        // The target's line in the region; the line's first word when word is set.
        int line;
        bool word;
        const CDisplayMode* mode;
        QStringList parts;
        QString text;
        const char* other;
    };
    // For the word r3 the two words found become the text "to day", with a space, while the glyphs
    // are just the five letters. For the line r4 each word found becomes a word of the line.
    const Case cases[] = {
        {"r3",
         0,
         true,
         &CDisplayMode::GLYPHS,
         {"t", "o", "d", "a", "y"},
         "to day",
         "<TextLine id=\"r4\""},
        {"r4",
         1,
         false,
         &CDisplayMode::WORDS,
         {"the", "jovial", "brown", "boxer"},
         "the jovial brown boxer",
         "<TextLine id=\"r2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Undo gives back copies: the target is looked up anew.
        CTextLine* line = TextRegionInfoOf(Layout()->GetRegion(0))->GetTextLine(c.line);
        // The cast gives both branches a common type; a word pointer and a line pointer have none
        // that the conditional operator would find.
        CRegion* target = c.word ? static_cast<CRegion*>(line->GetWord(0)) : line;
        ASSERT_EQ(Name(target), c.target);
        m_View.SetDisplayMode(*c.mode);
        {
            CPageAnalysisDialog dialog(m_View, *m_Document, target, false);
            // No depth is chosen, so the first entry applies: glyphs at the glyph level and words
            // at the word level, each one level below the target.
            RunAndWait(dialog);
        }
        ASSERT_EQ(m_Host.Prompts().Asked().size(), 0u)
            << m_Host.Prompts().Asked().at(0).text.toStdString();

        QStringList parts;
        // The target pointer is read after the run, so the run has to fill the existing word or
        // line and not replace it.
        if (c.word) {
            auto* word = static_cast<CWord*>(target);
            EXPECT_EQ(QString(word->GetTextUnicode()), c.text);
            for (int g = 0; g < word->GetGlyphCount(); ++g)
                parts << word->GetGlyph(g)->GetTextUnicode();
        } else {
            EXPECT_EQ(QString(line->GetTextUnicode()), c.text);
            for (int w = 0; w < line->GetWordCount(); ++w)
                parts << line->GetWord(w)->GetTextUnicode();
        }
        EXPECT_EQ(parts, c.parts);
        // Compares only the line that was not the target, from its opening to its closing tag.
        EXPECT_EQ(SavedElement(savedRegions(), c.other, "</TextLine>"),
                  SavedElement(before, c.other, "</TextLine>"));

        EXPECT_EQ(m_Document->GetOperationHistory()->GetSize(), 1);
        m_Document->OnEditUndo();
        // Compared from the first text region to the end of the page, so target and neighbours
        // must all be back. The next case relies on it.
        EXPECT_EQ(savedRegions(), before);
    }
}

// The program's language list names only languages whose engine data the build links in.
TEST(OcrLanguages, EveryShippedCodeHasItsEngineData)
{
    const QString folder = QStringLiteral(OSTREL_PROGRAM_DIR "/data/tesseract/");
    CMsXmlParameterReader reader;
    // The reader returns a plain pointer, which is owned here from the start so that a failed
    // ASSERT does not leave the map behind.
    std::unique_ptr<CParameterMap> languages(
        reader.ReadParameters(QString(folder + "languages.xml").toUtf8().constData()));
    ASSERT_NE(languages, nullptr);
    ASSERT_GT(languages->GetSize(), 0);
    for (int i = 0; i < languages->GetSize(); ++i) {
        // The language code is read as a string value, so an entry of another parameter type gives
        // null and stops the test.
        const auto* language = dynamic_cast<const CStringParameter*>(languages->Get(i));
        ASSERT_NE(language, nullptr);
        SCOPED_TRACE(language->GetName().toStdString());
        EXPECT_FALSE(language->GetDescription().isEmpty());
        // The value doubles as the file name: a language with the value "eng" needs
        // tessdata/eng.traineddata. Without that file the dialog would offer a language the engine
        // cannot load.
        EXPECT_TRUE(
            QFileInfo::exists(folder + "tessdata/" + language->GetValue() + ".traineddata"));
    }
    // Deletes the parameters held by the map; the unique_ptr then deletes the map itself.
    languages->DeleteAll();
}

} // namespace
