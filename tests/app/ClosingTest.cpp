// Leaving work in the program: quitting with several modified documents, saves that fail while
// closing, Save As onto an existing file or into a folder that cannot be written, closing during
// a run, edits not yet applied in the tool windows, and opening a file that is already open.

#include "DocumentFixture.h"

#include "dialogs/document/WelcomeWindow.h"
#include "dialogs/objects/TextDialog.h"
#include "foundation/Algorithm.h"
#include "foundation/Parameter.h"
#include "layout/DocumentLayout.h"
#include "support/FileSizeLimit.h"
#include "support/Screens.h"
#include "view/ImageTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <chrono>
#include <thread>

using namespace Ostrel;
using Kind = TestSupport::ScriptedPromptService::Kind;

namespace {

constexpr int QUIT = 57665;

// A run that goes on until it is told to stop.
class EndlessRun : public CAlgorithm
{
protected:
    void DoRun() override
    {
        while (!HasStopSignal())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        SetSuccess(true);
    }
};

} // namespace

class Closing : public DocumentFixture
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartApp()); }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The page <name>.xml open and ready, with an edit not saved.
    CQuilloraDoc* OpenEdited(const QString& name)
    {
        CDocumentView* view = OpenPage(name, 60, 40,
                                       QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion>")
                                           .arg(Coords({{5, 5}, {50, 5}, {50, 30}, {5, 30}})));
        if (!view)
            return nullptr;
        CQuilloraDoc* document = view->GetDocument();
        document->GetDocumentLayout()->SetCreator(CUniString("edited"));
        document->SetModifiedFlag(true);
        return document;
    }
    void Quit()
    {
        m_Frame->UpdateCommands();
        m_Frame->GetCommands()->Get(QUIT)->trigger();
        QTest::qWait(20);
    }
    // A new program on an empty folder: a page beside others is offered their images.
    void Restart()
    {
        TearDown();
        QDir pages(m_Pages.path());
        for (const QString& entry : pages.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (!QFile::remove(pages.filePath(entry)))
                QDir(pages.filePath(entry)).removeRecursively();
        SetUp();
    }
    QStringList OpenTitles() const
    {
        QStringList titles;
        for (QMdiSubWindow* window : m_Frame->GetMdiArea()->subWindowList())
            if (auto* child = qobject_cast<CChildFrame*>(window))
                titles << child->GetDocument()->GetTitle();
        return titles;
    }
};

// Every document is asked for in its turn and once; Yes writes the edit, No leaves the file, and
// a Cancel keeps the program with the documents not yet answered for, still modified, and the
// welcome window, which asks nothing, open.
TEST_F(Closing, QuittingAsksForEachDocumentInTurnAndACancelKeepsTheRest)
{
    struct Case
    {
        std::vector<PromptAnswer> answers;
        QStringList left; // the documents still open afterwards; none: the program quit
    };
    using A = PromptAnswer;
    const Case cases[] = {
        {{A::Yes, A::No, A::Yes}, {}},
        {{A::No, A::Yes, A::No}, {}},
        {{A::Cancel}, {"a.xml", "b.xml", "c.xml"}},
        {{A::Yes, A::Cancel}, {"b.xml", "c.xml"}},
        {{A::No, A::No, A::Cancel}, {"c.xml"}},
    };
    for (const Case& c : cases) {
        const QString trace = QStringLiteral("answers %1").arg(c.answers.size());
        // The welcome window as at the start, before the documents.
        m_Frame->OpenWelcomeWindow();
        std::map<QString, QByteArray> files;
        for (const char* name : {"a", "b", "c"}) {
            ASSERT_NE(OpenEdited(QLatin1String(name)), nullptr);
            files[QLatin1String(name) + QStringLiteral(".xml")] =
                Read(Path(QLatin1String(name) + QStringLiteral(".xml")));
        }
        const std::size_t before = m_Prompts.Asked().size();
        for (const A answer : c.answers)
            m_Prompts.ExpectMessage(answer);
        Quit();
        EXPECT_TRUE(m_Prompts.AllAnswered()) << trace.toStdString();
        if (!c.left.isEmpty()) {
            EXPECT_EQ(Ostrel::CWelcomeWindow::GetOpenCount(), 1) << trace.toStdString();
        }
        const QStringList asked = m_Prompts.SaveQuestionsSince(before);
        EXPECT_EQ(asked, QStringList({"a.xml", "b.xml", "c.xml"}).mid(0, c.answers.size()))
            << trace.toStdString();
        EXPECT_EQ(Window()->isVisible(), !c.left.isEmpty()) << trace.toStdString();
        EXPECT_EQ(OpenTitles(), c.left) << trace.toStdString();
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            const QString name = asked.value(static_cast<int>(i));
            const bool saved = c.answers[i] == A::Yes;
            EXPECT_EQ(Read(Path(name)).contains("edited"), saved) << name.toStdString();
            if (!saved) {
                EXPECT_EQ(Read(Path(name)), files[name]) << name.toStdString();
            }
        }
        for (QMdiSubWindow* window : m_Frame->GetMdiArea()->subWindowList())
            if (auto* child = qobject_cast<CChildFrame*>(window))
                EXPECT_TRUE(child->GetDocument()->IsModified());
        ASSERT_NO_FATAL_FAILURE(Restart());
    }
}

// A save that fails while quitting (the disk refuses the size, or the page's folder became a
// file): the failure is reported, that document stays open and modified with its file whole, the
// documents after it are not asked for, and the program stays.
TEST_F(Closing, ASaveThatFailsWhileQuittingKeepsTheProgramAndTheDocument)
{
    for (const bool folderGone : {false, true}) {
        QDir(m_Pages.path()).mkdir(QStringLiteral("sub"));
        ASSERT_NE(OpenEdited(QStringLiteral("a")), nullptr);
        WriteBiLevelImage(QStringLiteral("sub/b.tif"), 60, 40);
        const QString page =
            WritePage(QStringLiteral("sub/b.xml"), QStringLiteral("b.tif"), 60, 40, QString());
        m_Prompts.ExpectChoice(0);
        ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(page)));
        ASSERT_TRUE(WaitReady(ActiveView()));
        CQuilloraDoc* failing = ActiveView()->GetDocument();
        failing->GetDocumentLayout()->SetCreator(CUniString("edited"));
        failing->SetModifiedFlag(true);
        ASSERT_NE(OpenEdited(QStringLiteral("c")), nullptr);
        const QByteArray file = Read(page);
        QString kept = page;
        if (folderGone) {
            ASSERT_TRUE(QDir(m_Pages.path()).rename(QStringLiteral("sub"), QStringLiteral("old")));
            ProgramFolder::WriteAt(Path(QStringLiteral("sub")), "a file");
            kept = Path(QStringLiteral("old/b.xml"));
        }
        m_Prompts.ExpectMessage(PromptAnswer::No);
        m_Prompts.ExpectMessage(PromptAnswer::Yes);
        m_Prompts.ExpectMessage(); // the failure
        {
            TestSupport::FileSizeLimit limit(folderGone ? RLIM_INFINITY
                                                        : static_cast<rlim_t>(file.size() / 2));
            ASSERT_TRUE(limit.IsSet());
            Quit();
        }
        EXPECT_TRUE(m_Prompts.AllAnswered());
        EXPECT_EQ(m_Prompts.Asked().back().caption, "Saving failed") << folderGone;
        EXPECT_TRUE(m_Prompts.Asked().back().text.endsWith(
            folderGone ? QStringLiteral("(Not a directory)") : QStringLiteral("(File too large)")))
            << m_Prompts.Asked().back().text.toStdString();
        EXPECT_TRUE(Window()->isVisible()) << folderGone;
        EXPECT_EQ(OpenTitles(), QStringList({"b.xml", "c.xml"})) << folderGone;
        EXPECT_TRUE(failing->IsModified()) << folderGone;
        EXPECT_EQ(Read(kept), file) << folderGone;
        EXPECT_FALSE(Read(Path(QStringLiteral("a.xml"))).contains("edited"));
        ASSERT_NO_FATAL_FAILURE(Restart());
    }
}

// Save As onto an existing file asks first, and No (or a write that fails) keeps that file; Save
// As into a folder that cannot be written reports it, and the document keeps its name and its
// changes, also when the save comes from closing.
TEST_F(Closing, SaveAsKeepsAnExistingFileOnNoAndTheDocumentsNameOnFailure)
{
    m_Prompts.ExpectChoice(0);
    CQuilloraDoc* document =
        m_App->OpenImageDocument(CUniString(WriteColourImage(QStringLiteral("scan.png"), 40, 30)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    document->SetModifiedFlag(true);
    const QString existing = ProgramFolder::WriteAt(Path(QStringLiteral("old.xml")), "mine");

    m_Prompts.ExpectSaveFile(Path(QStringLiteral("old")));
    m_Prompts.ExpectMessage(PromptAnswer::No);
    EXPECT_EQ(document->SaveAs(), SaveResult::Cancelled);
    EXPECT_EQ(m_Prompts.Asked().back().caption, "Overwrite?");
    EXPECT_EQ(m_Prompts.Asked().back().defaultButton, PromptAnswer::No);
    EXPECT_EQ(Read(existing), "mine");
    EXPECT_EQ(document->GetTitle(), "scan.png");
    EXPECT_TRUE(document->IsModified());

    // Yes to the overwrite with a write that fails part-way keeps the old file whole.
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("old")));
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    {
        TestSupport::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.IsSet());
        m_Prompts.ExpectMessage(); // the failure with its reason
        EXPECT_EQ(document->SaveAs(), SaveResult::Failed);
    }
    EXPECT_EQ(m_Prompts.Asked().back().text,
              QStringLiteral("The file could not be written: %1 (File too large)").arg(existing));
    EXPECT_EQ(Read(existing), "mine");
    EXPECT_EQ(document->GetTitle(), "scan.png");
    EXPECT_TRUE(document->IsModified());

    const QString blocked = ProgramFolder::WriteAt(Path(QStringLiteral("blocked")), "a file");
    m_Prompts.ExpectSaveFile(blocked + QStringLiteral("/page.xml"));
    m_Prompts.ExpectMessage();
    EXPECT_EQ(document->SaveAs(), SaveResult::Failed);
    EXPECT_EQ(ActiveView()->GetMessage(), "Saving failed");
    EXPECT_EQ(document->GetTitle(), "scan.png");
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(Read(blocked), "a file");

    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectSaveFile(blocked + QStringLiteral("/page.xml"));
    m_Prompts.ExpectMessage();
    Quit();
    EXPECT_EQ(m_Prompts.Asked().back().text,
              QStringLiteral("scan.png could not be saved. The document stays open with its "
                             "changes.\n\nThe file could not be written: %1/page.xml (Not a "
                             "directory)")
                  .arg(blocked));
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->GetTitle(), "scan.png");
}

// Closing a document during a run asks whether to stop it; Yes stops the run and the question
// about the unsaved edit still comes, for a document window and for quitting.
TEST_F(Closing, ClosingDuringARunStopsItAndStillAsksAboutTheEdits)
{
    CQuilloraDoc* first = OpenEdited(QStringLiteral("a"));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->RunAlgorithmNoUndo(new EndlessRun));
    m_Prompts.ExpectMessage(PromptAnswer::No); // do not close during the run
    ActiveChild()->close();
    QTest::qWait(20);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(first->IsAlgorithmRunning());
    EXPECT_EQ(m_Prompts.Asked().back().text,
              "A tool hasn't finished yet. Close the document anyway?");
    EXPECT_EQ(m_Prompts.Asked().back().defaultButton, PromptAnswer::No);

    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectMessage(PromptAnswer::Yes); // save the edit
    ActiveChild()->close();
    QTest::qWait(20);
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(m_Prompts.SaveQuestionsSince(0), QStringList({"a.xml"}));
    EXPECT_TRUE(Read(Path(QStringLiteral("a.xml"))).contains("edited"));

    CQuilloraDoc* second = OpenEdited(QStringLiteral("b"));
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->RunAlgorithmNoUndo(new EndlessRun));
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectMessage(PromptAnswer::Cancel);
    Quit();
    EXPECT_TRUE(Window()->isVisible());
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_FALSE(second->IsAlgorithmRunning());
    EXPECT_TRUE(second->IsModified());
    m_Prompts.ExpectMessage(PromptAnswer::No);
    Quit();
    EXPECT_FALSE(Window()->isVisible());
    EXPECT_EQ(m_Prompts.SaveQuestionsSince(0), QStringList({"a.xml", "b.xml", "b.xml"}));
    EXPECT_FALSE(Read(Path(QStringLiteral("b.xml"))).contains("edited"));
}

// Pencil strokes not yet applied are in no image the save questions offer: closing or quitting
// asks before they go, and No keeps the window with them; the pencil alone asks nothing.
TEST_F(Closing, PencilStrokesNotAppliedAreAskedForBeforeTheyGo)
{
    CDocumentView* view = OpenPage(QStringLiteral("p"), 120, 80);
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    view->OnAlgorithmCommand(CImageTools::PENCIL);
    ASSERT_TRUE(document->HasEditImage());
    EXPECT_FALSE(document->HasUnappliedImageEdits());
    dynamic_cast<CIntParameter*>(document->GetToolAlgorithm()->GetParameter(0))->SetValue(2);
    const QPoint at = view->PageToClient(QPoint(60, 40));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(document->GetEditImage()->IsBlack(60, 40));

    const std::size_t before = m_Prompts.Asked().size();
    m_Prompts.ExpectMessage(PromptAnswer::No);
    ActiveChild()->close();
    QTest::qWait(20);
    m_Prompts.ExpectMessage(PromptAnswer::No);
    Quit();
    EXPECT_TRUE(Window()->isVisible());
    ASSERT_EQ(WindowCount(), 1);
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), before + 2);
    for (std::size_t i = before; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].caption, QStringLiteral("Discard Changes?"));
        EXPECT_EQ(asked[i].buttons, PromptButtons::YesNo);
    }
    ASSERT_TRUE(document->HasEditImage());
    EXPECT_TRUE(document->GetEditImage()->IsBlack(60, 40));
    EXPECT_EQ(view->GetToolMode(), CImageTools::TOOL_PENCIL);

    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    ActiveChild()->close();
    QTest::qWait(20);
    EXPECT_EQ(WindowCount(), 0);
}

// A file that is open is only brought to the front, also through a linked folder and under the
// name a Save As gave it; a second file opens beside a modified one without touching its edit.
TEST_F(Closing, OpeningAnOpenFileActivatesItsDocument)
{
    CQuilloraDoc* first = OpenEdited(QStringLiteral("a"));
    ASSERT_NE(first, nullptr);
    CChildFrame* firstWindow = ActiveChild();
    EXPECT_FALSE(m_App->OpenLayoutDocument(CUniString(Path(QStringLiteral("a.xml")))));
    EXPECT_EQ(ActiveChild(), firstWindow);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(first->IsModified());
    // The same file through a linked folder: a second document on it would lose the edits of
    // whichever of the two saved first.
    const QString linked = m_Pages.path() + QStringLiteral("-linked");
    ASSERT_TRUE(QFile::link(m_Pages.path(), linked));
    EXPECT_FALSE(m_App->OpenLayoutDocument(CUniString(linked + QStringLiteral("/a.xml"))));
    QFile::remove(linked);
    EXPECT_EQ(ActiveChild(), firstWindow);
    EXPECT_EQ(WindowCount(), 1);

    ASSERT_NE(OpenPage(QStringLiteral("b"), 60, 40), nullptr);
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_TRUE(first->IsModified());
    EXPECT_EQ(QString(first->GetDocumentLayout()->GetCreator()), "edited");

    m_Prompts.ExpectSaveFile(Path(QStringLiteral("renamed.xml")));
    ASSERT_EQ(first->SaveAs(), SaveResult::Saved);
    // With both images named, a document that does open asks nothing.
    const CUniString colour(WriteColourImage(QStringLiteral("a.png"), 60, 40));
    const CUniString bilevel(Path(QStringLiteral("a.tif")));
    EXPECT_FALSE(m_App->OpenLayoutDocumentWithImages(
        CUniString(Path(QStringLiteral("renamed.xml"))), colour, bilevel));
    ASSERT_TRUE(WaitReady(ActiveView()));
    EXPECT_EQ(ActiveChild(), firstWindow);
    EXPECT_EQ(WindowCount(), 2);
    // The file it was opened from is another document now.
    EXPECT_TRUE(m_App->OpenLayoutDocumentWithImages(CUniString(Path(QStringLiteral("a.xml"))),
                                                    colour, bilevel));
    ASSERT_TRUE(WaitReady(ActiveView()));
    EXPECT_NE(ActiveChild(), firstWindow);
    EXPECT_EQ(WindowCount(), 3);
}

// Outline styles and type labels chosen on two pages open at once are all there at the next
// start, whichever page closes last: a page closing stores only what was changed on it.
TEST_F(Closing, ViewSettingsChosenOnEitherOfTwoOpenPagesAreKeptOnQuitting)
{
    constexpr int TEXT_LINE = 2;
    constexpr int REGION = 1;
    constexpr int WORD = 3;
    const auto storedInt = [this](int id) {
        auto* value = dynamic_cast<CIntParameter*>(m_Frame->GetUserSettings()->GetParamForId(id));
        return value ? value->GetValue() : -1;
    };
    const auto storedLabels = [this] {
        auto* value =
            dynamic_cast<CBoolParameter*>(m_Frame->GetUserSettings()->GetParamForId(12010));
        return value && value->GetValue();
    };

    CDocumentView* first = OpenPage(QStringLiteral("a"), 60, 40);
    ASSERT_NE(first, nullptr);
    CChildFrame* firstWindow = ActiveChild();
    CDocumentView* second = OpenPage(QStringLiteral("b"), 60, 40);
    ASSERT_NE(second, nullptr);
    second->GetOutlineStyles()[REGION][WORD] = 0;
    m_Frame->GetMdiArea()->setActiveSubWindow(firstWindow);
    ASSERT_EQ(ActiveView(), first);
    first->GetOutlineStyles()[TEXT_LINE][REGION] = 3;
    Key(Qt::Key_F6);
    Command(33325); // type labels off on the first page only
    ASSERT_FALSE(first->IsShowTypeLabels());
    ASSERT_TRUE(second->IsShowTypeLabels());

    Quit();
    ASSERT_FALSE(Window()->isVisible());
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(storedInt(11107), 3); // regions at the text-line level, from the first page
    EXPECT_EQ(storedInt(11103), 0); // words at the region level, from the second page
    EXPECT_FALSE(storedLabels());
}

// Text typed in the text window or a value typed in the properties window, not applied, when the
// program quits or the document window closes: the apply question comes once; Cancel keeps the
// program and the document with the typing, No closes with the file as it was, Yes applies it and
// the save question follows.
class ClosingWithToolWindows : public Closing
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Closing::SetUp());
        InstallToolWindows();
    }
    template <class Widget>
    Widget* Visible(const char* name) const
    {
        for (Widget* child : Window()->findChildren<Widget*>(QLatin1String(name)))
            if (child->isVisible())
                return child;
        return nullptr;
    }
    QLineEdit* Leading() const
    {
        for (auto* box : Window()->findChildren<QLineEdit*>())
            if (box->accessibleName() == QLatin1String("leading") && box->isVisible())
                return box;
        return nullptr;
    }
};

TEST_F(ClosingWithToolWindows, AnEditNotAppliedIsAskedForOnceOnClosing)
{
    struct Case
    {
        bool quit; // else the document window closes
        bool text; // the text window, else the properties window
        PromptAnswer apply;
        const char* saved; // in the file after a Yes to saving
    };
    using A = PromptAnswer;
    const Case cases[] = {
        {true, true, A::Cancel, nullptr},  {true, true, A::No, nullptr},
        {true, true, A::Yes, "Samples"},   {true, false, A::Cancel, nullptr},
        {true, false, A::No, nullptr},     {true, false, A::Yes, "leading=\"9\""},
        {false, true, A::Cancel, nullptr}, {false, true, A::No, nullptr},
        {false, false, A::No, nullptr},    {false, false, A::Yes, "leading=\"9\""},
    };
    for (const Case& c : cases) {
        const std::string trace = std::string(c.quit ? "quit " : "close ")
                                  + (c.text ? "text " : "properties ")
                                  + std::to_string(static_cast<int>(c.apply));
        ASSERT_NE(OpenSample(), nullptr);
        const QByteArray file = Read(Path(QStringLiteral("page.xml")));
        QWidget* box = nullptr;
        if (c.text) {
            Key(Qt::Key_F8);
            ClickAt(250, 165);
            Key(Qt::Key_F11);
            auto* text = Visible<QPlainTextEdit>("text");
            ASSERT_NE(text, nullptr);
            QTest::mouseClick(text->viewport(), Qt::LeftButton);
            text->moveCursor(QTextCursor::End);
            QTest::keyClicks(text, QStringLiteral("s"));
            box = text;
        } else {
            Key(Qt::Key_F6);
            ClickAt(300, 170);
            Key(Qt::Key_F10);
            QLineEdit* leading = Leading();
            ASSERT_NE(leading, nullptr);
            QTest::mouseClick(leading, Qt::LeftButton);
            QTest::keyClicks(leading, QStringLiteral("9"));
            box = leading;
        }
        ASSERT_FALSE(ActiveView()->GetDocument()->IsModified());
        const std::size_t before = m_Prompts.Asked().size();
        m_Prompts.ExpectMessage(c.apply);
        if (c.saved)
            m_Prompts.ExpectMessage(PromptAnswer::Yes);
        if (c.quit) {
            Quit();
        } else {
            ActiveChild()->close();
            QTest::qWait(20);
        }
        EXPECT_TRUE(m_Prompts.AllAnswered()) << trace;
        const auto asked = m_Prompts.Asked();
        ASSERT_GT(asked.size(), before) << trace;
        EXPECT_EQ(asked.size(), before + (c.saved ? 2 : 1)) << trace;
        EXPECT_EQ(asked[before].caption, "Apply Changes") << trace;
        const bool stays = c.apply == PromptAnswer::Cancel;
        EXPECT_EQ(Window()->isVisible(), stays || !c.quit) << trace;
        EXPECT_EQ(WindowCount(), stays ? 1 : 0) << trace;
        if (stays) {
            EXPECT_TRUE(box->isVisible()) << trace;
            EXPECT_TRUE(c.text ? qobject_cast<QPlainTextEdit*>(box)->toPlainText().endsWith('s')
                               : qobject_cast<QLineEdit*>(box)->text().endsWith('9'))
                << trace;
        }
        if (c.saved)
            EXPECT_TRUE(Read(Path(QStringLiteral("page.xml"))).contains(c.saved)) << trace;
        else
            EXPECT_EQ(Read(Path(QStringLiteral("page.xml"))), file) << trace;
        ASSERT_NO_FATAL_FAILURE(Restart());
    }
}

// A Cancel at the save question of a quit leaves the tool windows shown, in their places and
// following the document: their close steps had hidden them before the documents asked.
TEST_F(ClosingWithToolWindows, ACancelledQuitLeavesTheToolWindowsInTheirPlaces)
{
    ASSERT_NE(OpenEdited(QStringLiteral("a")), nullptr);
    m_Frame->ShowRegionsDialog(0);
    Select(Qt::Key_F6, {{20, 10}});
    m_Frame->ShowTextDialog();
    auto* regions = Visible<QWidget>("regionsWindow");
    QWidget* text = m_Frame->GetTextDialog()->GetWindow();
    ASSERT_NE(regions, nullptr);
    regions->move(700, 40);
    text->move(720, 400);
    const QRect regionsPlace = regions->geometry();
    const QRect textPlace = text->geometry();
    const QString regionsTitle = regions->windowTitle();

    m_Prompts.ExpectMessage(PromptAnswer::Cancel);
    Quit();
    EXPECT_TRUE(m_Prompts.AllAnswered());
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_TRUE(regions->isVisible());
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(regions->geometry(), regionsPlace);
    EXPECT_EQ(text->geometry(), textPlace);
    EXPECT_EQ(regions->windowTitle(), regionsTitle);
    EXPECT_TRUE(text->windowTitle().contains(QStringLiteral("Region r1")));
    TestSupport::SaveGrab(Window(), "ClosingCancelledQuitToolWindows");
}

// A setting typed in the settings window and not applied, when the program quits: the same
// question as for the other windows, so the value is not dropped without a word; No quits without
// it, Yes stores it for the next start, Cancel keeps the program and the typing.
TEST_F(ClosingWithToolWindows, ASettingTypedAndNotAppliedIsAskedForOnQuitting)
{
    constexpr int AUTO_SAVE_INTERVAL = 101;
    const auto stored = [this] {
        auto* interval = dynamic_cast<CIntParameter*>(
            m_Frame->GetUserSettings()->GetParamForId(AUTO_SAVE_INTERVAL));
        return interval ? interval->GetValue() : -1;
    };
    const int read = stored();
    const struct
    {
        PromptAnswer apply;
        int typed;
        int storedAfter;
    } cases[] = {
        {PromptAnswer::No, 42, read},
        {PromptAnswer::Yes, 42, 42},
        {PromptAnswer::Cancel, 43, 42},
    };
    ASSERT_NE(read, 42);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.apply));
        m_Frame->UpdateCommands();
        m_Frame->GetCommands()->Get(33180)->trigger();
        auto* window = Window()->findChild<QWidget*>(QStringLiteral("settings"));
        ASSERT_NE(window, nullptr);
        auto* interval = window->findChild<QLineEdit*>(QStringLiteral("value1"));
        ASSERT_NE(interval, nullptr);
        QTest::mouseClick(interval, Qt::LeftButton);
        interval->selectAll();
        QTest::keyClicks(interval, QString::number(c.typed));
        TestSupport::SaveGrab(window, QStringLiteral("ClosingWithToolWindows_SettingTyped"));
        const std::size_t asked = m_Prompts.Asked().size();
        m_Prompts.ExpectMessage(c.apply);
        Quit();
        ASSERT_EQ(m_Prompts.Asked().size(), asked + 1);
        EXPECT_EQ(m_Prompts.Asked().back().caption, QStringLiteral("Apply Changes"));
        if (c.apply == PromptAnswer::Cancel) {
            EXPECT_TRUE(Window()->isVisible());
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(interval->text(), QString::number(c.typed));
            EXPECT_EQ(stored(), c.storedAfter);
            // Nothing left for the end of the test to ask about.
            interval->setText(QString::number(c.storedAfter));
            continue;
        }
        EXPECT_FALSE(Window()->isVisible());
        // What the next start reads from the settings file.
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(stored(), c.storedAfter);
    }
}

// A value typed in the properties or text window while a run owns the page is not dropped without
// a question: closing the document stops the run first, after its own question, and then asks
// about the value, which Yes applies and saves; quitting asks in the window's close step, where
// Yes keeps the program and the value for after the run, and only No drops it.
TEST_F(ClosingWithToolWindows, AValueTypedDuringARunIsAskedForOnClosing)
{
    const auto typeDuringARun = [this](bool text) {
        ASSERT_NE(OpenSample(), nullptr);
        if (text) {
            Key(Qt::Key_F8);
            ClickAt(250, 165);
            Key(Qt::Key_F11);
        } else {
            Key(Qt::Key_F6);
            ClickAt(300, 170);
            Key(Qt::Key_F10);
        }
        ASSERT_TRUE(ActiveView()->GetDocument()->RunAlgorithmNoUndo(new EndlessRun));
        if (text) {
            auto* box = Visible<QPlainTextEdit>("text");
            ASSERT_NE(box, nullptr);
            QTest::mouseClick(box->viewport(), Qt::LeftButton);
            box->moveCursor(QTextCursor::End);
            QTest::keyClicks(box, QStringLiteral("s"));
        } else {
            QLineEdit* leading = Leading();
            ASSERT_NE(leading, nullptr);
            QTest::mouseClick(leading, Qt::LeftButton);
            QTest::keyClicks(leading, QStringLiteral("9"));
        }
    };
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text window" : "properties window");
        ASSERT_NO_FATAL_FAILURE(typeDuringARun(text));
        const std::size_t before = m_Prompts.Asked().size();
        m_Prompts.ExpectMessage(PromptAnswer::Yes); // close during the run
        m_Prompts.ExpectMessage(PromptAnswer::Yes); // apply the value
        m_Prompts.ExpectMessage(PromptAnswer::Yes); // save
        ActiveChild()->close();
        QTest::qWait(20);
        EXPECT_TRUE(m_Prompts.AllAnswered());
        ASSERT_EQ(m_Prompts.Asked().size(), before + 3);
        EXPECT_EQ(m_Prompts.Asked()[before + 1].caption, "Apply Changes");
        EXPECT_EQ(WindowCount(), 0);
        EXPECT_TRUE(
            Read(Path(QStringLiteral("page.xml"))).contains(text ? "Samples" : "leading=\"9\""));
        ASSERT_NO_FATAL_FAILURE(Restart());
    }

    ASSERT_NO_FATAL_FAILURE(typeDuringARun(false));
    const QByteArray file = Read(Path(QStringLiteral("page.xml")));
    CQuilloraDoc* document = ActiveView()->GetDocument();
    const std::size_t before = m_Prompts.Asked().size();
    m_Prompts.ExpectMessage(PromptAnswer::Yes); // apply: not possible during the run
    Quit();
    ASSERT_EQ(m_Prompts.Asked().size(), before + 1);
    EXPECT_EQ(m_Prompts.Asked().back().caption, "Apply Changes");
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_TRUE(document->IsAlgorithmRunning());
    ASSERT_NE(Leading(), nullptr);
    EXPECT_TRUE(Leading()->text().endsWith('9'));

    m_Prompts.ExpectMessage(PromptAnswer::No);  // drop the value
    m_Prompts.ExpectMessage(PromptAnswer::Yes); // close during the run
    Quit();
    EXPECT_TRUE(m_Prompts.AllAnswered());
    EXPECT_FALSE(Window()->isVisible());
    EXPECT_EQ(Read(Path(QStringLiteral("page.xml"))), file);
}
