// Several pages open at once: the tool windows follow the document window the user switches to,
// text typed for the page left is asked for and goes to that page, and each page undoes only its
// own steps.

#include "DocumentFixture.h"
#include "support/PageLines.h"
#include "support/Screens.h"
#include "support/WaitingAlgorithm.h"

#include "app/WindowManagerDialog.h"
#include "dialogs/document/ValidationWindow.h"
#include "dialogs/objects/ReadingOrderWindow.h"
#include "dialogs/objects/RegionsWindow.h"
#include "document/DisplayMode.h"
#include "document/undo/OperationHistory.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextRegionInfo.h"
#include "view/ParameterDlgBar.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <atomic>
#include <map>
#include <memory>

using namespace Ostrel;
using TestSupport::LinesDiff;

namespace {

// Properties, meta data, reading order, regions, text.
constexpr int TOOL_WINDOW_COMMANDS[] = {33100, 32775, 32806, 32807, 33101};

class SeveralDocuments : public DocumentFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
    }
    // The page <name>.xml with the text regions r1 "one" and r2 "two", open and ready.
    CQuilloraDoc* Open(const QString& name)
    {
        const auto region = [](const char* id, int left, const char* text) {
            return QStringLiteral("<TextRegion id=\"%1\">").arg(QLatin1String(id))
                   + Coords({{left, 10}, {left + 80, 10}, {left + 80, 90}, {left, 90}})
                   + QStringLiteral("<TextEquiv><Unicode>%1</Unicode></TextEquiv></TextRegion>")
                         .arg(QLatin1String(text));
        };
        CDocumentView* view =
            OpenPage(name, 200, 100, region("r1", 10, "one") + region("r2", 110, "two"));
        if (!view)
            return nullptr;
        ShownForEditing(view)->SetDisplayMode(CDisplayMode::REGIONS);
        m_Children[view->GetDocument()] = ActiveChild();
        return view->GetDocument();
    }
    // The user's click into the document's window: the main window becomes active, then the
    // document window.
    void Activate(CQuilloraDoc* document)
    {
        QApplication::setActiveWindow(Window());
        m_Frame->GetMdiArea()->setActiveSubWindow(m_Children.at(document));
        ASSERT_EQ(ActiveView()->GetDocument(), document);
    }
    void SelectRegion(int index)
    {
        ActiveView()->SelectAll(false);
        ActiveView()->SetObjectSelected(
            ActiveView()->GetDocument()->GetDocumentLayout()->GetRegion(index), true);
    }
    QString Saved(const char* name) const
    {
        return TestSupport::PageLines(Path(QLatin1String(name) + QStringLiteral(".xml")))
            .join(QLatin1Char('\n'));
    }
    static QString Text(CQuilloraDoc* document, int index)
    {
        auto* info = dynamic_cast<CTextRegionInfo*>(
            document->GetDocumentLayout()->GetRegion(index)->GetRegionInfo());
        return info ? QString(info->GetTextUnicode()) : QString();
    }
    // The titles of the tool windows that show.
    QStringList ToolWindowTitles() const
    {
        QStringList titles;
        for (const char* name :
             {"regionProperties", "metaData", "readingOrderWindow", "regionsWindow", "textContent"})
            for (QWidget* window : Window()->findChildren<QWidget*>(QLatin1String(name)))
                if (window->isVisible())
                    titles << window->windowTitle();
        return titles;
    }

    std::map<CQuilloraDoc*, CChildFrame*> m_Children;
};

// The tool windows showed the page left: text typed there for the page the user switched to went
// to the page left, and the properties window went on changing its objects.
TEST_F(SeveralDocuments, TheToolWindowsFollowTheWindowSwitchedToAndTypedTextGoesToItsPage)
{
    for (const PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No}) {
        CQuilloraDoc* a = Open(QStringLiteral("a"));
        ASSERT_NE(a, nullptr);
        SelectRegion(0);
        for (const int id : TOOL_WINDOW_COMMANDS)
            Command(id);
        CQuilloraDoc* b = Open(QStringLiteral("b"));
        ASSERT_NE(b, nullptr);
        ASSERT_NO_FATAL_FAILURE(Activate(a));
        ASSERT_EQ(ToolWindowTitles().filter(QStringLiteral("a.xml")).size(), 5)
            << ToolWindowTitles().join(QLatin1Char('|')).toStdString();

        QPlainTextEdit* box = nullptr;
        for (auto* text : Window()->findChildren<QPlainTextEdit*>(QStringLiteral("text")))
            box = text->isVisible() ? text : box;
        ASSERT_NE(box, nullptr);
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, QStringLiteral("X"));
        m_Prompts.ExpectMessage(answer); // Apply text changes?
        ASSERT_NO_FATAL_FAILURE(Activate(b));
        EXPECT_TRUE(m_Prompts.AllAnswered());
        TestSupport::SaveGrab(Window(), QStringLiteral("SeveralDocuments_Switched"));
        EXPECT_EQ(ToolWindowTitles().filter(QStringLiteral("b.xml")).size(), 5)
            << ToolWindowTitles().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Text(a, 0), answer == PromptAnswer::Yes ? "oneX" : "one");
        EXPECT_EQ(a->IsUndoAllowed(), answer == PromptAnswer::Yes);
        EXPECT_EQ(Text(b, 0), "one");
        EXPECT_FALSE(b->IsModified());
        EXPECT_FALSE(b->IsUndoAllowed());

        // Text typed now is for b's region.
        SelectRegion(1);
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, QStringLiteral("Y"));
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(Text(b, 1), "twoY");
        EXPECT_EQ(Text(a, 1), "two");

        // Closing b brings the tool windows back to a.
        b->SetModifiedFlag(false);
        ActiveChild()->close();
        QTest::qWait(20);
        ASSERT_EQ(WindowCount(), 1);
        EXPECT_EQ(ToolWindowTitles().filter(QStringLiteral("a.xml")).size(), 5)
            << ToolWindowTitles().join(QLatin1Char('|')).toStdString();
        a->SetModifiedFlag(false);
        ActiveChild()->close();
        QTest::qWait(20);
        ASSERT_EQ(WindowCount(), 0);
    }
}

// The last page closed: the tree windows went on showing it, titled for it, with items that named
// its freed reading order and layers. They show no page until the next one opens.
TEST_F(SeveralDocuments, TheTreeWindowsLetGoOfTheLastPageClosed)
{
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    auto* regions = Shown<CRegionsWindow>(32807);
    auto* order = Shown<CReadingOrderWindow>(32806);
    ASSERT_TRUE(regions && order);
    const auto items = [](QTreeWidget* tree) {
        int count = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ++count;
        return count;
    };
    ASSERT_GT(items(regions->GetTree()), 0);
    ASSERT_GT(items(order->GetReadingOrderTree()), 0);
    ASSERT_GT(items(order->GetLayerTree()), 0);
    ASSERT_EQ(ToolWindowTitles().filter(QStringLiteral("a.xml")).size(), 2);

    a->SetModifiedFlag(false);
    ActiveChild()->close();
    QTest::qWait(20);
    ASSERT_EQ(WindowCount(), 0);
    TestSupport::SaveGrab(Window(), QStringLiteral("SeveralDocuments_LastClosed"));
    EXPECT_TRUE(regions->isVisible());
    EXPECT_TRUE(order->isVisible());
    EXPECT_EQ(regions->windowTitle().toStdString(), "Regions and Text Search");
    EXPECT_EQ(order->windowTitle().toStdString(), "Reading Order and Layers");
    EXPECT_EQ(items(regions->GetTree()), 0);
    EXPECT_EQ(items(order->GetReadingOrderTree()), 0);
    EXPECT_EQ(items(order->GetLayerTree()), 0);
    // The keys of the trees find nothing to act on.
    for (QTreeWidget* tree : {static_cast<QTreeWidget*>(regions->GetTree()),
                              static_cast<QTreeWidget*>(order->GetReadingOrderTree())}) {
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Return);
        QTest::keyClick(tree, Qt::Key_Delete);
    }

    // The next page opened is followed again.
    ASSERT_NE(Open(QStringLiteral("b")), nullptr);
    EXPECT_EQ(ToolWindowTitles().filter(QStringLiteral("b.xml")).size(), 2)
        << ToolWindowTitles().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(items(regions->GetTree()), 0);
    EXPECT_GT(items(order->GetReadingOrderTree()), 0);
}

// Edits in two pages: an undo in one takes back only its own step, and after the undos each page
// saves to what it was read from.
TEST_F(SeveralDocuments, EachPageUndoesOnlyItsOwnSteps)
{
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    const QString originalA = Saved("a");
    CQuilloraDoc* b = Open(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    const QString originalB = Saved("b");

    SelectRegion(1);
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    ASSERT_NO_FATAL_FAILURE(Activate(a));
    SelectRegion(0);
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    ASSERT_EQ(a->GetDocumentLayout()->GetRegionCount(), 1);
    ASSERT_EQ(b->GetDocumentLayout()->GetRegionCount(), 1);

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(a->GetDocumentLayout()->GetRegionCount(), 2);
    EXPECT_FALSE(a->IsUndoAllowed());
    EXPECT_EQ(b->GetDocumentLayout()->GetRegionCount(), 1);
    EXPECT_TRUE(b->IsUndoAllowed());
    EXPECT_TRUE(b->IsModified());
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(LinesDiff(Saved("a"), originalA), "");

    ASSERT_NO_FATAL_FAILURE(Activate(b));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(b->GetDocumentLayout()->GetRegionCount(), 2);
    EXPECT_TRUE(a->IsRedoAllowed());
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(LinesDiff(Saved("b"), originalB), "");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(b->GetDocumentLayout()->GetRegionCount(), 1);
    EXPECT_EQ(a->GetDocumentLayout()->GetRegionCount(), 2);
    EXPECT_TRUE(a->IsRedoAllowed());
}

// A run in one page that ends while the user works in another leaves the tool windows with the
// page the user works in.
TEST_F(SeveralDocuments, ARunEndingInAPageLeftLeavesTheToolWindowsWithTheActiveOne)
{
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    CQuilloraDoc* b = Open(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    SelectRegion(0);
    for (const int id : TOOL_WINDOW_COMMANDS)
        Command(id);
    ASSERT_NO_FATAL_FAILURE(Activate(a));
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(a->RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    ASSERT_NO_FATAL_FAILURE(Activate(b));
    SelectRegion(1);
    *released = true;
    ASSERT_TRUE(QTest::qWaitFor([a] { return !a->IsAlgorithmRunning(); }, 10000));
    QApplication::processEvents();
    EXPECT_EQ(ToolWindowTitles().filter(QStringLiteral("b.xml")).size(), 5)
        << ToolWindowTitles().join(QLatin1Char('|')).toStdString();
    // The windows still follow b's selection, and the regions tree b's new regions.
    SelectRegion(0);
    EXPECT_TRUE(
        ToolWindowTitles().filter(QStringLiteral("b.xml")).filter(QStringLiteral("r1")).size() == 1)
        << ToolWindowTitles().join(QLatin1Char('|')).toStdString();
    CDocumentLayout* layout = b->GetDocumentLayout();
    layout->AddRegion(true);
    CTreeItem* item = Window()->findChild<CRegionsWindow*>()->GetTree()->FindItem(
        layout->GetRegion(layout->GetRegionCount() - 1)->GetId());
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->GetText().startsWith(QStringLiteral("Text Region ")));
}

// A page switched back to during its run: the text window reads nothing of the layout the worker
// owns, so it offers nothing to type into, and nothing reaches the page; once the run is over
// it shows the page's text, and what is typed there is applied as one step.
TEST_F(SeveralDocuments, TheTextWindowOfAPageWhoseRunGoesOnWaitsForItsEnd)
{
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    SelectRegion(0);
    Command(33101);
    CQuilloraDoc* b = Open(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(a->RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    ASSERT_NO_FATAL_FAILURE(Activate(a));
    QPlainTextEdit* box = nullptr;
    for (auto* text : Window()->findChildren<QPlainTextEdit*>(QStringLiteral("text")))
        box = text->isVisible() ? text : box;
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("X"));
    // Apply, and the next object (which applies first).
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_PageDown);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(Text(a, 0), "one");
    EXPECT_FALSE(a->IsModified());

    *released = true;
    ASSERT_TRUE(QTest::qWaitFor([a] { return !a->IsAlgorithmRunning(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->isEnabled(); }, 3000));
    EXPECT_EQ(box->toPlainText(), "one");
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, QStringLiteral("X"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Text(a, 0), "oneX");
    EXPECT_TRUE(a->IsModified());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(a, 0), "one");
    EXPECT_FALSE(a->IsUndoAllowed());
}

// A page switched back to during a run that deleted its region r2: the regions window lists the
// page as the view paints it, the reading order window shows nothing of it; the take-over fills
// both from the run's result.
TEST_F(SeveralDocuments, TheTreesOfAPageWhoseRunGoesOnShowNothingTheWorkerChanges)
{
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    CQuilloraDoc* b = Open(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    Command(32807);
    Command(32806);
    auto* regions = Window()->findChild<CRegionsWindow*>();
    auto* readingOrder = Window()->findChild<CReadingOrderWindow*>();
    ASSERT_TRUE(regions && readingOrder);
    const auto captions = [](QTreeWidget* tree) {
        QStringList lines;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            lines << (*it)->text(0);
        return lines;
    };
    auto released = std::make_shared<std::atomic<bool>>(false);
    CDocumentLayout* layout = a->GetDocumentLayout();
    auto* run = new TestSupport::WaitingAlgorithm(
        released, [layout] { layout->DeleteRegion(layout->GetRegion(1), false); });
    const auto changed = run->changed;
    ASSERT_TRUE(a->RunAlgorithmNoUndo(run));
    ASSERT_TRUE(QTest::qWaitFor([changed] { return changed->load(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(Activate(a));
    EXPECT_EQ(regions->windowTitle(), "Regions for a.xml");
    EXPECT_EQ(captions(regions->GetTree()),
              QStringList({"Regions", "Text Region r1", "Text Region r2"}));
    EXPECT_EQ(readingOrder->windowTitle(), "Reading Order and Layers for a.xml");
    EXPECT_EQ(readingOrder->GetReadingOrderTree()->topLevelItemCount(), 0);
    EXPECT_EQ(readingOrder->GetLayerTree()->topLevelItemCount(), 0);
    TestSupport::SaveGrab(Window(), QStringLiteral("SeveralDocumentsTreesDuringRun"));

    *released = true;
    ASSERT_TRUE(QTest::qWaitFor([a] { return !a->IsAlgorithmRunning(); }, 10000));
    EXPECT_EQ(captions(regions->GetTree()), QStringList({"Regions", "Text Region r1"}));
    EXPECT_EQ(captions(readingOrder->GetLayerTree()),
              QStringList({"Layers", "Unassigned Regions", "Region r1"}));
}

// Each page's validation window names the objects of its own page: a finding of one page
// selects in that page only, also once its object was deleted and brought back by an undo there,
// and closing the other page, its window open with findings, touches neither.
TEST_F(SeveralDocuments, EachValidationWindowStaysWithItsPage)
{
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    CQuilloraDoc* b = Open(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    const auto validate = [](CQuilloraDoc* document) -> CValidationWindow* {
        // r2 reaches beyond the page.
        auto* outline = new CRegionPointList();
        for (const auto& [x, y] : {std::pair{110, 10}, {260, 10}, {260, 90}, {110, 90}})
            outline->AddPoint(x, y);
        document->GetDocumentLayout()->GetRegion(1)->SetCoords(outline);
        auto* view = dynamic_cast<CDocumentView*>(document->GetView());
        view->OnValidate();
        auto* window = dynamic_cast<CValidationWindow*>(view->GetValidationDialog());
        if (!window)
            return nullptr;
        window->findChild<QPushButton*>(QStringLiteral("button_1026"))->click();
        EXPECT_TRUE(QTest::qWaitFor([document] { return !document->IsAlgorithmRunning(); }, 10000));
        QApplication::processEvents();
        return window;
    };
    // The finding of r2.
    const auto finding = [](CValidationWindow* window) -> QTreeWidgetItem* {
        for (QTreeWidgetItemIterator it(window->GetResultTree()); *it; ++it)
            if ((*it)->childCount() == 0 && (*it)->text(0).contains(QStringLiteral("r2")))
                return *it;
        return nullptr;
    };
    CValidationWindow* windowB = validate(b);
    ASSERT_NE(windowB, nullptr);
    ASSERT_NO_FATAL_FAILURE(Activate(a));
    CValidationWindow* windowA = validate(a);
    ASSERT_NE(windowA, nullptr);
    ASSERT_NE(windowA, windowB);
    ASSERT_NE(finding(windowA), nullptr);
    ASSERT_NE(finding(windowB), nullptr);
    TestSupport::SaveGrab(windowA, QStringLiteral("SeveralDocuments_Validation"));

    ActiveView()->SelectAll(false);
    windowB->GetResultTree()->setCurrentItem(finding(windowB));
    auto* viewB = dynamic_cast<CDocumentView*>(b->GetView());
    ASSERT_EQ(viewB->GetSelectionCount(), 1);
    EXPECT_EQ((*viewB->GetSelectedRegions())[0], b->GetDocumentLayout()->GetRegion(1));
    EXPECT_EQ(ActiveView()->GetSelectionCount(), 0);

    ASSERT_NO_FATAL_FAILURE(Activate(a));
    SelectRegion(1);
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(a->GetDocumentLayout()->GetRegionCount(), 2);
    ActiveView()->SelectAll(false);
    windowA->GetResultTree()->setCurrentItem(finding(windowA)->parent());
    windowA->GetResultTree()->setCurrentItem(finding(windowA));
    ASSERT_EQ(ActiveView()->GetSelectionCount(), 1);
    EXPECT_EQ((*ActiveView()->GetSelectedRegions())[0], a->GetDocumentLayout()->GetRegion(1));
    EXPECT_EQ(viewB->GetSelectionCount(), 1);
    EXPECT_FALSE(a->IsModified());

    ASSERT_NO_FATAL_FAILURE(Activate(b));
    ActiveChild()->close();
    QTest::qWait(20);
    ASSERT_EQ(WindowCount(), 1);
    ASSERT_NO_FATAL_FAILURE(Activate(a));
    SelectRegion(1);
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(a->GetDocumentLayout()->GetRegionCount(), 1);
    windowA->GetResultTree()->setCurrentItem(finding(windowA)->parent());
    windowA->GetResultTree()->setCurrentItem(finding(windowA));
    EXPECT_EQ(ActiveView()->GetSelectionCount(), 0);
}

} // namespace

// The window list: the window picked there becomes the one the tool windows and the keys work
// in; its "Close Window(s)" asks for each page and a Cancel keeps the page with its edit; a
// window the frame closes while the list shows (a page whose loading failed) leaves the list,
// where its row named the freed window and "Activate" crashed.
TEST_F(SeveralDocuments, TheWindowListActivatesThePickedPageAndFollowsWindowsThatGo)
{
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    CQuilloraDoc* b = Open(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    CQuilloraDoc* c = Open(QStringLiteral("c"));
    ASSERT_NE(c, nullptr);
    for (const int id : TOOL_WINDOW_COMMANDS)
        Command(id);
    const auto list = [this]() -> QListWidget* {
        Command(131);
        auto* dialog = Window()->findChild<CWindowManagerDialog*>(QStringLiteral("WindowManager"));
        return dialog ? dialog->findChild<QListWidget*>(QStringLiteral("windows")) : nullptr;
    };
    const auto click = [](QListWidget* windows, const char* button) {
        windows->window()->findChild<QPushButton*>(QLatin1String(button))->click();
    };
    const auto rows = [](QListWidget* windows) {
        QStringList titles;
        for (int row = 0; row < windows->count(); ++row)
            titles << windows->item(row)->text().section(QLatin1Char(' '), 0, 0);
        return titles.join(QLatin1Char(',')).toStdString();
    };

    QListWidget* windows = list();
    ASSERT_NE(windows, nullptr);
    ASSERT_EQ(rows(windows), "a.xml,b.xml,c.xml");
    TestSupport::SaveGrab(windows->window(), QStringLiteral("SeveralDocuments_WindowList"));
    windows->setCurrentRow(0);
    click(windows, "activate");
    QApplication::processEvents();
    ASSERT_EQ(ActiveView()->GetDocument(), a);
    EXPECT_EQ(ToolWindowTitles().filter(QStringLiteral("a.xml")).size(), 5)
        << ToolWindowTitles().join(QLatin1Char('|')).toStdString();
    SelectRegion(0);
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(a->GetDocumentLayout()->GetRegionCount(), 1);
    EXPECT_EQ(b->GetDocumentLayout()->GetRegionCount(), 2);
    EXPECT_EQ(c->GetDocumentLayout()->GetRegionCount(), 2);

    // a asks and stays on Cancel, b goes.
    windows = list();
    ASSERT_NE(windows, nullptr);
    windows->item(0)->setSelected(true);
    windows->item(1)->setSelected(true);
    m_Prompts.ExpectMessage(PromptAnswer::Cancel); // Save changes to a.xml?
    click(windows, "closeWindows");
    QApplication::processEvents();
    EXPECT_TRUE(m_Prompts.AllAnswered());
    ASSERT_EQ(WindowCount(), 2);
    EXPECT_TRUE(a->IsModified());
    EXPECT_EQ(a->GetDocumentLayout()->GetRegionCount(), 1);
    EXPECT_EQ(rows(windows), "a.xml,c.xml");

    // c's loading failed: the frame's timer closes it.
    c->RequestClose();
    ASSERT_TRUE(QTest::qWaitFor([this] { return WindowCount() == 1; }, 5000));
    QApplication::processEvents();
    EXPECT_EQ(rows(windows), "a.xml");
    windows->setCurrentRow(windows->count() - 1);
    click(windows, "activate");
    ASSERT_EQ(ActiveView()->GetDocument(), a);
    a->SetModifiedFlag(false);
}

// A page opened while a file dialog or a question had the main window inactive: when the main
// window became active again, the focus went back to the page left, whose window came back in
// front of the new one, and the user edited and saved the wrong page.
TEST_F(SeveralDocuments, APageOpenedBehindADialogStaysInFrontWithTheFocus)
{
    Window()->show();
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    Activate(a);
    ActiveView()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return ActiveView()->hasFocus(); }, 2000));
    // A file dialog or a question has the main window inactive meanwhile.
    QApplication::setActiveWindow(nullptr);
    CQuilloraDoc* b = Open(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    QApplication::setActiveWindow(Window());
    QApplication::processEvents();
    ASSERT_NE(ActiveView(), nullptr);
    EXPECT_EQ(ActiveView()->GetDocument(), b);
    EXPECT_TRUE(ActiveChild()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(m_Frame->GetMdiArea()->subWindowList(QMdiArea::StackingOrder).last(), ActiveChild());
}

// The "Switch Windows" drop-down held only "New Window": it lists the open pages, the active one
// checked, brings the one picked to the front and offers the window list dialog.
TEST_F(SeveralDocuments, TheSwitchWindowsDropDownListsTheOpenPages)
{
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(Open(QStringLiteral("b")), nullptr);
    auto* button = Window()->findChild<QToolButton*>(QStringLiteral("dropdown_Switch Windows"));
    ASSERT_NE(button, nullptr);
    QMenu* menu = button->menu();
    // The items as the menu shows them when it opens, without the images in the pages' titles.
    const auto items = [menu] {
        menu->popup(QPoint());
        QStringList texts;
        for (QAction* item : menu->actions())
            if (!item->isSeparator())
                texts << item->text().section(QLatin1Char(' '), 0, 1)
                             + (item->isChecked() ? QStringLiteral("+") : QString());
        menu->hide();
        return texts.join(QLatin1Char('|')).toStdString();
    };
    EXPECT_EQ(items(), "&New Window|&1 a.xml|&2 b.xml+|&Windows...");
    menu->actions().at(2)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(ActiveView()->GetDocument(), a);
    EXPECT_EQ(items(), "&New Window|&1 a.xml+|&2 b.xml|&Windows...");
}

// The parameter bar floats outside its page's window: the bar of the page left stayed on screen,
// where its Run changed that page while the user worked in the other one. It hides with its
// window and comes back with it, holding the value set in it.
TEST_F(SeveralDocuments, TheParameterBarOfAPageLeftHidesUntilThePageIsActiveAgain)
{
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    Command(33280); // Remove noise
    CParameterDlgBar* bar = ActiveView()->GetParameterBar();
    ASSERT_TRUE(bar && bar->isVisible());
    auto* value = bar->findChild<QAbstractSlider*>(QStringLiteral("value_0"));
    ASSERT_NE(value, nullptr);
    value->setValue(value->value() + 1);
    const int set = value->value();

    CQuilloraDoc* b = Open(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(bar->isVisible());
    ASSERT_NO_FATAL_FAILURE(Activate(a));
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(value->value(), set);
    TestSupport::SaveGrab(bar, QStringLiteral("SeveralDocuments_ParameterBarBack"));

    // Closed by the user, it stays away.
    bar->close();
    ASSERT_NO_FATAL_FAILURE(Activate(b));
    ASSERT_NO_FATAL_FAILURE(Activate(a));
    EXPECT_FALSE(bar->isVisible());
}

// Where the user leaves the parameter bar of one of two open pages is where it comes back at
// the next start, whichever page closes last: the bar of the other page, never moved, took the
// old place back when its page closed after.
TEST_F(SeveralDocuments, TheParameterBarComesBackWhereTheUserLeftItOnEitherPage)
{
    const auto stored = [this](int id) {
        auto* value = dynamic_cast<CIntParameter*>(m_Frame->GetUserSettings()->GetParamForId(id));
        return value ? value->GetValue() : -1;
    };
    m_Frame->SetIntGuiParam(11001, 40);
    m_Frame->SetIntGuiParam(11002, 30);
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    Command(33280); // Remove noise
    CParameterDlgBar* first = ActiveView()->GetParameterBar();
    CQuilloraDoc* b = Open(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    Command(33280);
    CParameterDlgBar* second = ActiveView()->GetParameterBar();
    ASSERT_TRUE(first && second && first != second);
    EXPECT_EQ(second->pos(), QPoint(40, 30));
    ASSERT_NO_FATAL_FAILURE(Activate(a));
    first->move(210, 160);

    m_Frame->GetCommands()->Get(57665)->trigger(); // Exit
    QTest::qWait(20);
    ASSERT_FALSE(Window()->isVisible());
    EXPECT_EQ(stored(11001), 210);
    EXPECT_EQ(stored(11002), 160);
}

// Save As onto the file another window has open left two windows on one file, each overwriting
// the other's work at its next save. It is refused under any path of that file (with the
// extension added, through "." and "..", through a linked folder), the dialog comes back with the
// name, and both pages and both files stay as they were; a free name then saves.
TEST_F(SeveralDocuments, SaveAsOntoAFileOpenInAnotherWindowIsRefused)
{
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    CQuilloraDoc* b = Open(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    SelectRegion(1);
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    ASSERT_EQ(b->GetDocumentLayout()->GetRegionCount(), 1);
    const QString fileA = Path(QStringLiteral("a.xml"));
    const QString fileB = Path(QStringLiteral("b.xml"));
    const QString savedA = Saved("a");
    const QString savedB = Saved("b");
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("sub"))));
    ASSERT_TRUE(QFile::link(QFileInfo(fileA).path(), Path(QStringLiteral("link"))));

    struct Case
    {
        QString chosen;
        // The extension added makes an existing file's name: the overwrite question comes first.
        bool overwriteAsked;
    };
    const Case cases[] = {
        {fileA, false},
        {Path(QStringLiteral("a")), true},
        {Path(QStringLiteral("./a.xml")), false},
        {Path(QStringLiteral("sub/../a.xml")), false},
        {Path(QStringLiteral("link/a.xml")), false},
    };
    for (const auto& [chosen, overwriteAsked] : cases) {
        const QString target = overwriteAsked ? chosen + QStringLiteral(".xml") : chosen;
        m_Prompts.ExpectSaveFile(chosen);
        if (overwriteAsked)
            m_Prompts.ExpectMessage(PromptAnswer::Yes);
        m_Prompts.ExpectMessage();
        m_Prompts.ExpectSaveFile(QString()); // the user gives up
        EXPECT_EQ(b->SaveAs(), SaveResult::Cancelled) << chosen.toStdString();
        const auto asked = m_Prompts.Asked();
        ASSERT_GE(asked.size(), 2U);
        const auto& refusal = asked[asked.size() - 2];
        EXPECT_TRUE(refusal.text.startsWith(target + QStringLiteral("\nis open in another window")))
            << refusal.text.toStdString();
        EXPECT_EQ(asked.back().text, target); // the dialog proposes the name again
        EXPECT_EQ(b->GetTitle(), "b.xml") << chosen.toStdString();
        EXPECT_EQ(QString(b->GetPathToLoad()), fileB) << chosen.toStdString();
        EXPECT_TRUE(b->IsModified()) << chosen.toStdString();
        EXPECT_EQ(b->GetDocumentLayout()->GetRegionCount(), 1);
        EXPECT_EQ(LinesDiff(Saved("a"), savedA), "") << chosen.toStdString();
        EXPECT_EQ(LinesDiff(Saved("b"), savedB), "") << chosen.toStdString();
    }
    EXPECT_TRUE(m_Prompts.AllAnswered());

    // Refused, then a free name in the dialog that comes back: the page goes there.
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("link/a.xml")));
    m_Prompts.ExpectMessage();
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("c.xml")));
    Command(57604);
    EXPECT_TRUE(m_Prompts.AllAnswered());
    EXPECT_EQ(b->GetTitle(), "c.xml");
    EXPECT_FALSE(b->IsModified());
    const QStringList savedC = TestSupport::PageLines(Path(QStringLiteral("c.xml")));
    EXPECT_EQ(savedC.filter(QStringLiteral("id=\"r1\"")).size(), 1)
        << savedC.join('\n').toStdString();
    EXPECT_EQ(savedC.filter(QStringLiteral("id=\"r2\"")).size(), 0)
        << savedC.join('\n').toStdString();
    EXPECT_EQ(LinesDiff(Saved("a"), savedA), "");
    EXPECT_EQ(LinesDiff(Saved("b"), savedB), "");
    EXPECT_EQ(QString(a->GetPathToLoad()), fileA);
    EXPECT_EQ(a->GetTitle(), "a.xml");
}

// With an undo depth of one, a run in one page ends while the user deletes and saves in another:
// the run's step goes to its own page only, each page keeps just its newest step, and the
// modified mark follows the saved state through the undos of both pages.
TEST_F(SeveralDocuments, ARunEndingWhileAnotherPageIsEditedKeepsEachPagesOwnSteps)
{
    m_Frame->SetIntGuiParam(105, 1);
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    const QString originalA = Saved("a");
    CQuilloraDoc* b = Open(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);

    auto released = std::make_shared<std::atomic<bool>>(false);
    CDocumentLayout* layoutA = a->GetDocumentLayout();
    auto* run = new TestSupport::WaitingAlgorithm(
        released, [layoutA] { layoutA->DeleteRegion(layoutA->GetRegion(1), false); });
    const auto changed = run->changed;
    ASSERT_TRUE(
        a->RunAlgorithm(a->GetOperationHistory()->CreateGenericOperation(CUniString("Run")), run));
    ASSERT_TRUE(QTest::qWaitFor([changed] { return changed->load(); }, 5000));

    ASSERT_NO_FATAL_FAILURE(Activate(b));
    SelectRegion(0);
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    Key(Qt::Key_S, Qt::ControlModifier);
    const QString savedB = Saved("b");
    SelectRegion(0);
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    ASSERT_EQ(b->GetDocumentLayout()->GetRegionCount(), 0);

    *released = true;
    ASSERT_TRUE(QTest::qWaitFor([a] { return !a->IsAlgorithmRunning(); }, 10000));
    QApplication::processEvents();
    EXPECT_EQ(a->GetDocumentLayout()->GetRegionCount(), 1);
    EXPECT_TRUE(a->IsUndoAllowed());
    EXPECT_EQ(ActiveView()->GetDocument(), b);

    // b: only the second deletion is kept; its undo gives back the saved page.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(b->GetDocumentLayout()->GetRegionCount(), 1);
    EXPECT_FALSE(b->IsUndoAllowed());
    EXPECT_FALSE(b->IsModified());
    EXPECT_EQ(a->GetDocumentLayout()->GetRegionCount(), 1);
    EXPECT_TRUE(a->IsUndoAllowed());

    ASSERT_NO_FATAL_FAILURE(Activate(a));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(a->GetDocumentLayout()->GetRegionCount(), 2);
    EXPECT_FALSE(a->IsModified());
    EXPECT_EQ(b->GetDocumentLayout()->GetRegionCount(), 1);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(LinesDiff(Saved("a"), originalA), "");
    EXPECT_EQ(LinesDiff(Saved("b"), savedB), "");
    EXPECT_TRUE(m_Prompts.AllAnswered());
}

// Closing a page, with its edit saved on the way, while a run goes on in another: the closed
// page's file holds its edit, and the run's result and step land in the page that ran it.
TEST_F(SeveralDocuments, ClosingAPageWhileAnotherRunsSavesItAndLeavesTheRunItsPage)
{
    CQuilloraDoc* a = Open(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    const QString originalA = Saved("a");
    for (const int id : TOOL_WINDOW_COMMANDS)
        Command(id);
    CQuilloraDoc* b = Open(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    SelectRegion(0);
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);

    auto released = std::make_shared<std::atomic<bool>>(false);
    CDocumentLayout* layoutA = a->GetDocumentLayout();
    auto* run = new TestSupport::WaitingAlgorithm(
        released, [layoutA] { layoutA->DeleteRegion(layoutA->GetRegion(1), false); });
    const auto changed = run->changed;
    ASSERT_TRUE(
        a->RunAlgorithm(a->GetOperationHistory()->CreateGenericOperation(CUniString("Run")), run));
    ASSERT_TRUE(QTest::qWaitFor([changed] { return changed->load(); }, 5000));

    m_Prompts.ExpectMessage(PromptAnswer::Yes); // save the changes to b?
    m_Children.at(b)->close();
    QTest::qWait(20);
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_TRUE(m_Prompts.AllAnswered());
    EXPECT_FALSE(Saved("b").contains(QLatin1String("\"r1\"")));
    EXPECT_TRUE(Saved("b").contains(QLatin1String("\"r2\"")));
    EXPECT_TRUE(a->IsAlgorithmRunning());

    *released = true;
    ASSERT_TRUE(QTest::qWaitFor([a] { return !a->IsAlgorithmRunning(); }, 10000));
    QApplication::processEvents();
    EXPECT_EQ(ActiveView()->GetDocument(), a);
    EXPECT_EQ(ToolWindowTitles().filter(QStringLiteral("a.xml")).size(), 5)
        << ToolWindowTitles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a->GetDocumentLayout()->GetRegionCount(), 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(a->GetDocumentLayout()->GetRegionCount(), 2);
    EXPECT_FALSE(a->IsModified());
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(LinesDiff(Saved("a"), originalA), "");
}
