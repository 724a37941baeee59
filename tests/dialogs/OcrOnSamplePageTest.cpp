// OCR from the editor with the real bridge and engine on the sample page, as a user does it:
// "Analyse with Tesseract" for the page with "Regions with text" in English, Undo, and "Run OCR
// on selected object" for a text line whose text is empty.

#include "dialogs/document/PageAnalysisDialog.h"
#include "dialogs/document/SelectImageDialog.h"
#include "dialogs/objects/ViewDialogService.h"
#include "document/QuilloraDoc.h"
#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"
#include "layout/PageBuilderSupport.h"
#include "layout/ReadingOrder.h"
#include "layout/TextRegionInfo.h"
#include "support/Screens.h"
#include "support/StandInHost.h"
#include "support/TempFolder.h"
#include "view/DocumentView.h"
#include "view/ImageTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// A valid page with a Page element but no region in it. The pencil test hands it to the fake
// bridge as the run's result, so a run that went through shows as a region count of 0.
const char* const NOTHING_FOUND = R"(<?xml version="1.0" encoding="UTF-8"?>
<PcGts xmlns="http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15" pcGtsId="ocr">
<Metadata><Creator>ocr</Creator><Created>2026-01-01T00:00:00</Created><LastChange>2026-01-01T00:00:00</LastChange></Metadata>
<Page imageFilename="page.png" imageWidth="1240" imageHeight="1754"></Page></PcGts>
)";

// The program's own folders and an image chooser, as the main frame gives them.
class ProgramHost : public TestSupport::StandInHost
{
public:
    // The caller owns the returned chooser. It is the program's real dialog class, so that part of
    // the host behaves as in the editor.
    std::unique_ptr<CImageSelection> CreateImageSelection() const override
    {
        return std::make_unique<CSelectImageDialog>();
    }
};

// Each test loads the sample afresh through SetUp. The view owns the document; m_Document is only
// a borrowed pointer to it and is good for as long as m_View lives.
class OcrOnSamplePage : public ::testing::Test
{
protected:
    // The order matters: the host gets its folders before the document is built on it, and the
    // document gets its page and image paths before LoadXml reads them. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override
    {
        // The engine's worker threads only slow it down on a loaded test machine.
        qputenv("OMP_THREAD_LIMIT", "1");
        const QString program = QStringLiteral(OSTREL_PROGRAM_DIR "/");
        m_Host.SetProgramFolder(program);
        m_Host.SetOcrDataFolder(program + QStringLiteral("data/tesseract/"));
        m_Host.SetTempFolder(m_Temp.QPath("temp") + QLatin1Char('/'));
        QDir().mkpath(m_Host.GetTempFolder());
        auto document = std::make_unique<CQuilloraDoc>(&m_Host);
        document->SetPathToLoad(CUniString(program + QStringLiteral("samples/page.xml")));
        document->SetColourImagePath(CUniString(program + QStringLiteral("samples/page.png")));
        document->SetBiLevelImagePath(CUniString(program + QStringLiteral("samples/pageb.png")));
        ASSERT_TRUE(document->LoadXml());
        // Taken before the move in the next line, after which the local pointer is null.
        m_Document = document.get();
        m_View = std::make_unique<CDocumentView>(std::move(document), &m_Dialogs);
        m_View->resize(700, 900);
        m_View->show();
        m_View->OnViewReady();
        ASSERT_TRUE(m_View->IsReady());
        // The tests start their own runs and wait on the same running flag, so nothing may still
        // be running when SetUp ends.
        ASSERT_TRUE(WaitIdle());
        m_View->ZoomToPageWidth();
    }

    // The variable belongs to the whole process and would otherwise reach later tests. The last
    // check fails a test that announced a prompt which never came.
    void TearDown() override
    {
        qunsetenv("OMP_THREAD_LIMIT");
        EXPECT_TRUE(m_Host.Prompts().AllAnswered());
    }

    bool WaitIdle()
    {
        // qWaitFor handles events while it waits, so a run can report its end to this thread. It
        // gives false after 120000 ms, and returns at once when nothing is running.
        return QTest::qWaitFor([this] { return !m_Document->IsAlgorithmRunning(); }, 120000);
    }

    CDocumentLayout* Layout() { return m_Document->GetDocumentLayout(); }

    // Runs the view's command; the modal dialog it opens is handed to answer.
    void RunCommandWithDialog(int id, const std::function<void(CPageAnalysisDialog&)>& answer)
    {
        bool answered = false;
        // Posted before the command because RunViewCommand does not return while the modal dialog
        // is open: the timer fires inside the dialog's own event loop. The locals it captures by
        // reference are still alive then, as this function is waiting in that call.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<CPageAnalysisDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only the lambda, not the helper. The answered flag carries
            // the failure out: it stays false, and the check after the command stops the helper.
            ASSERT_NE(dialog, nullptr);
            answered = true;
            answer(*dialog);
        });
        ASSERT_TRUE(m_View->IsViewCommandEnabled(id));
        m_View->RunViewCommand(id);
        ASSERT_TRUE(answered);
        ASSERT_TRUE(WaitIdle());
    }

    // For a command that only switches a tool, or for a caller that has posted its own timer for
    // the dialog. It does not wait for a run, so such a caller calls WaitIdle itself.
    void RunCommandWithoutDialog(int id)
    {
        ASSERT_TRUE(m_View->IsViewCommandEnabled(id));
        m_View->RunViewCommand(id);
    }

    // Every text of the page's text regions, one string.
    QString PageText()
    {
        // Regions without text information give a null info and are skipped. The space after each
        // text keeps the last word of one region from joining the first of the next.
        QString text;
        for (int i = 0; i < Layout()->GetRegionCount(); ++i)
            if (CTextRegionInfo* info = TextRegionInfoOf(Layout()->GetRegion(i)))
                text += info->GetTextUnicode() + QLatin1Char(' ');
        return text;
    }

    // Members are destroyed in reverse order, so the view and its document go first, then the
    // dialog service and the host they were given, and the temporary folder last.
    TestSupport::TempFolder m_Temp;
    ProgramHost m_Host;
    CViewDialogService m_Dialogs;
    CQuilloraDoc* m_Document = nullptr;
    std::unique_ptr<CDocumentView> m_View;
};

TEST_F(OcrOnSamplePage, RegionsWithTextReplaceTheLayoutAndOneUndoBringsItBack)
{
    const int before = Layout()->GetRegionCount();
    ASSERT_GT(before, 0);
    // The id is copied as a string, since the run replaces the regions and a pointer to the first
    // one would not outlast it.
    const std::string firstId = Name(Layout()->GetRegion(0));
    m_View->SetDisplayMode(CDisplayMode::REGIONS);
    RunCommandWithDialog(33450, [](CPageAnalysisDialog& dialog) {
        auto* depth = dialog.findChild<QListWidget*>(QStringLiteral("depth"));
        // Rows count from 0, so this is the second entry; the text check below pins which one it
        // is. The row has to be chosen before the reading-order box is looked at, because the box
        // is disabled for the first entry.
        depth->setCurrentRow(1);
        ASSERT_EQ(depth->currentItem()->text(), QStringLiteral("Regions with text"));
        auto* order = dialog.findChild<QCheckBox*>(QStringLiteral("readingOrder"));
        ASSERT_TRUE(order->isEnabled());
        order->setChecked(true);
        EXPECT_EQ(dialog.findChild<QListWidget*>(QStringLiteral("language"))->currentItem()->text(),
                  QStringLiteral("English"));
        TestSupport::SaveGrab(&dialog, QStringLiteral("OcrOnSamplePage_Dialog"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
    });

    ASSERT_GT(Layout()->GetRegionCount(), 0);
    CRegion* firstText = nullptr;
    // Stops at the first region that has text information. Its id is looked up in the reading
    // order below.
    for (int i = 0; i < Layout()->GetRegionCount() && !firstText; ++i)
        if (TextRegionInfoOf(Layout()->GetRegion(i)))
            firstText = Layout()->GetRegion(i);
    ASSERT_NE(firstText, nullptr);
    const QString text = PageText();
    // The words are looked for one by one in the joined text, so the test does not depend on how
    // many regions the engine makes or in which order.
    for (const char* word : {"Sample", "Page"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << text.toStdString();
    ASSERT_NE(Layout()->GetReadingOrder(), nullptr);
    EXPECT_TRUE(Layout()->GetReadingOrder()->ContainsRegionRef(firstText->GetId()));
    EXPECT_TRUE(m_Document->IsModified());
    m_View->viewport()->update();
    // Handles events for 50 ms, so that the repaint asked for in the line before is done when the
    // view is grabbed.
    QTest::qWait(50);
    TestSupport::SaveGrab(m_View.get(), QStringLiteral("OcrOnSamplePage_Result"));

    ASSERT_TRUE(m_Document->IsUndoAllowed());
    // A single undo has to restore both the old count and the old first region; a run recorded as
    // several steps would fail here.
    m_Document->OnEditUndo();
    EXPECT_EQ(Layout()->GetRegionCount(), before);
    EXPECT_EQ(Name(Layout()->GetRegion(0)), firstId);
}

TEST_F(OcrOnSamplePage, RunOcrOnASelectedTextLineSetsOnlyItsText)
{
    // The sample's first line, "A Sample Page", without its text and words.
    CLayoutRegion* region = Layout()->GetRegion(0);
    // The same line and region pointers are read again after the run, so the run has to change the
    // line in place and not put a new one there.
    CTextLine* line = TextRegionInfoOf(region)->GetTextLine(0);
    line->SetTextUnicode(CUniString());
    // Both counts are taken after the text is emptied and compared after the run: equal counts
    // show that it added or removed no word and no line.
    const int words = line->GetWordCount();
    const int lines = TextRegionInfoOf(region)->GetTextLineCount();
    m_View->SetDisplayMode(CDisplayMode::TEXTLINES);
    m_View->SetObjectSelected(line, true);
    RunCommandWithDialog(33451, [](CPageAnalysisDialog& dialog) {
        // At the text line level a text-only dialog hides the depth list. Visibility can be tested
        // here because the dialog is open while this runs.
        EXPECT_FALSE(dialog.findChild<QListWidget*>(QStringLiteral("depth"))->isVisible());
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
    });
    EXPECT_EQ(line->GetTextUnicode(), QStringLiteral("A Sample Page"));
    EXPECT_EQ(line->GetWordCount(), words);
    EXPECT_EQ(TextRegionInfoOf(region)->GetTextLineCount(), lines);
    EXPECT_EQ(m_Document->GetOperationHistory()->GetCurrentOperation()->GetDescription(),
              QStringLiteral("Layout analysis and/or OCR"));
}

TEST_F(OcrOnSamplePage, RunOcrOnSelectedObjectNeedsOneSelectedTextObject)
{
    CRegion* text = Layout()->GetRegion(0);
    CRegion* image = nullptr;
    // Finds the first region without text information. The sample has to hold one, or the cases
    // with another region type could not be built.
    for (int i = 0; i < Layout()->GetRegionCount() && !image; ++i)
        if (!TextRegionInfoOf(Layout()->GetRegion(i)))
            image = Layout()->GetRegion(i);
    ASSERT_NE(image, nullptr);
    CRegion* line = TextRegionInfoOf(text)->GetTextLine(0);
    struct Case
    {
        const char* name;
        const CDisplayMode* mode;
        std::vector<CRegion*> selected;
        bool enabled;
    };
    // The command needs exactly one selected object, and that object must carry text. Two regions
    // are refused although one of them is a text region.
    const Case cases[] = {
        {"nothing selected", &CDisplayMode::REGIONS, {}, false},
        {"a text region", &CDisplayMode::REGIONS, {text}, true},
        {"a region of another type", &CDisplayMode::REGIONS, {image}, false},
        {"two regions", &CDisplayMode::REGIONS, {text, image}, false},
        {"a text line", &CDisplayMode::TEXTLINES, {line}, true},
        {"the image level", &CDisplayMode::IMAGE, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_View->SetDisplayMode(*c.mode);
        // Cleared after the mode change and before the new selection, so nothing selected in the
        // previous case counts in this one.
        m_View->SelectAll(false);
        for (CRegion* object : c.selected)
            m_View->SetObjectSelected(object, true);
        EXPECT_EQ(m_View->IsViewCommandEnabled(33451), c.enabled);
        // Analysis of the whole page does not depend on the selection: it stays enabled in all six
        // cases, even at the image level.
        EXPECT_TRUE(m_View->IsViewCommandEnabled(33450));
    }
}

TEST_F(OcrOnSamplePage, TheOcrToolOpensTheDialogForTheLineUnderTheClick)
{
    m_View->SetDisplayMode(CDisplayMode::WORDS);
    // At the word level this command opens no dialog at once but becomes the checked tool; the
    // click on a line opens it. At the region level the same command opens the dialog directly.
    RunCommandWithoutDialog(33450);
    EXPECT_TRUE(m_View->IsViewCommandChecked(33450));
    // The middle of the sample's first line (120,140 509,192): its words are the next level.
    const QPoint click = m_View->PageToClient(QPoint(300, 166));
    QStringList entries;
    // Starts as true so that the check below also fails when no dialog opened. An enabled replace
    // box means the dialog is not the text-only one.
    bool textOnly = true;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CPageAnalysisDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* depth = dialog->findChild<QListWidget*>(QStringLiteral("depth"));
        for (int i = 0; i < depth->count(); ++i)
            entries << depth->item(i)->text();
        textOnly = !dialog->findChild<QCheckBox*>(QStringLiteral("replace"))->isEnabled();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel")),
                          Qt::LeftButton);
    });
    const int steps = m_Document->GetOperationHistory()->GetSize();
    // The timer is already waiting, because this click returns only after the modal dialog it
    // opens has been cancelled.
    QTest::mouseClick(m_View->viewport(), Qt::LeftButton, {}, click);
    EXPECT_EQ(entries, (QStringList{"Words with text", "Glyphs and words with text"}));
    EXPECT_FALSE(textOnly);
    EXPECT_EQ(m_Document->GetOperationHistory()->GetSize(), steps);
    EXPECT_FALSE(m_Document->IsAlgorithmRunning());
}

// Pencil strokes not applied when the page analysis is opened: the run's end returns to the
// default tool, which dropped them without a question. The view asks first; No keeps the strokes
// and opens nothing, Yes drops them and the analysis runs.
TEST_F(OcrOnSamplePage, PageAnalysisAsksBeforeDroppingPencilStrokes)
{
    // A stand-in bridge that gives an empty page at once.
    const QString program = m_Temp.QPath("program") + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSTREL_FAKE_OCRIVANE), program + "ocrivane"));
    // Changes the program folder set in SetUp, so the run finds the fake bridge under the name it
    // looks for.
    m_Host.SetProgramFolder(program);
    qputenv("FAKE_OCRIVANE_RESULT",
            QByteArray::fromStdString(m_Temp.Write("result.xml", NOTHING_FOUND)));
    m_View->OnAlgorithmCommand(CImageTools::PENCIL);
    ASSERT_EQ(m_View->GetToolMode(), CImageTools::TOOL_PENCIL);
    const QPoint at = m_View->PageToClient(QPoint(600, 1500));
    QTest::mousePress(m_View->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(m_View->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(m_Document->HasEditImage());
    // Makes sure the click really left a black point at page position (600, 1500); without it the
    // No case would have nothing to keep.
    ASSERT_TRUE(m_Document->GetEditImage()->IsBlack(600, 1500));
    const int regions = Layout()->GetRegionCount();

    // No has to come first: it leaves the strokes in place for the second pass, while Yes drops
    // them.
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        SCOPED_TRACE(answer == PromptAnswer::Yes ? "Yes" : "No");
        // The list of prompts grows over both passes, so each pass compares with the count it
        // started from.
        const std::size_t asked = m_Host.Prompts().Asked().size();
        m_Host.Prompts().ExpectMessage(answer);
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<CPageAnalysisDialog*>(QApplication::activeModalWidget());
            // After No there is no dialog, and the timer finds no modal widget of this type. That
            // is the expected outcome, so it is not a failure here.
            if (!dialog)
                return;
            opened = true;
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("run")),
                              Qt::LeftButton);
        });
        RunCommandWithoutDialog(33450);
        ASSERT_TRUE(WaitIdle());
        // When nothing runs, WaitIdle returns without handling events. This lets the timer fire
        // before the flag it refers to goes out of scope.
        QCoreApplication::processEvents();
        ASSERT_EQ(m_Host.Prompts().Asked().size(), asked + 1);
        EXPECT_EQ(m_Host.Prompts().Asked().back().caption, QStringLiteral("Discard Changes?"));
        EXPECT_EQ(opened, answer == PromptAnswer::Yes);
        if (answer == PromptAnswer::No) {
            EXPECT_EQ(m_View->GetToolMode(), CImageTools::TOOL_PENCIL);
            ASSERT_TRUE(m_Document->HasEditImage());
            EXPECT_TRUE(m_Document->GetEditImage()->IsBlack(600, 1500));
            EXPECT_EQ(Layout()->GetRegionCount(), regions);
        } else {
            EXPECT_FALSE(m_Document->HasEditImage());
            // The run replaced the sample's regions with the empty result.
            EXPECT_EQ(Layout()->GetRegionCount(), 0);
        }
    }
    qunsetenv("FAKE_OCRIVANE_RESULT");
}

} // namespace
