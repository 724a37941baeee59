// The doors that show an object or a finding in another window: every way to go through each, where
// the keyboard is afterwards, and the key that follows there. A go-to from the regions tree, an id
// found in the regions window, the reading order, the layers or a validation finding leaves the
// main window active with the focus in the view, where Delete deletes the object shown, a letter
// picks a tool and an arrow scrolls; Find next leaves the text window active with the match
// selected, which typing replaces; Quick Open leaves the page opened with the keyboard. A finding
// of a page behind the active one brings that page forward.

#include "DocumentFixture.h"
#include "support/Screens.h"

#include "dialogs/document/ValidationWindow.h"
#include "dialogs/objects/ObjectTree.h"
#include "dialogs/objects/ReadingOrderWindow.h"
#include "dialogs/objects/RegionsWindow.h"
#include "dialogs/objects/TextBox.h"
#include "dialogs/objects/TextContentWindow.h"
#include "document/DisplayMode.h"
#include "document/ToolModes.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "layout/TextRegionInfo.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <string>

using namespace Ostrel;

namespace {

// How a door is gone through.
enum class Trigger { DoubleClick, Return, KeypadEnter, Button };

const char* TriggerName(Trigger trigger)
{
    switch (trigger) {
    case Trigger::DoubleClick:
        return "double click";
    case Trigger::Return:
        return "Return";
    case Trigger::KeypadEnter:
        return "keypad Enter";
    default:
        return "button";
    }
}

// The key after the door.
enum class Following { Delete, Letter, Arrow };

const char* FollowingName(Following key)
{
    switch (key) {
    case Following::Delete:
        return "Delete";
    case Following::Letter:
        return "R";
    default:
        return "Down";
    }
}

class GoToDoors : public DocumentFixture
{
protected:
    void SetUp() override
    {
        CValidationWindow::ForgetLastChoices();
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
    }

    // The page "name" of 2400 x 1800 pixels with the text regions r1, r2 and r3 (no text), read in
    // that order, r2 in the layer lay1; at 100 %, so that an arrow key scrolls.
    CDocumentView* OpenDoorsPage(const QString& name)
    {
        const QString body =
            QStringLiteral("<ReadingOrder><OrderedGroup id=\"g1\" caption=\"Main\">"
                           "<RegionRefIndexed index=\"0\" regionRef=\"r1\"/>"
                           "<RegionRefIndexed index=\"1\" regionRef=\"r2\"/>"
                           "<RegionRefIndexed index=\"2\" regionRef=\"r3\"/>"
                           "</OrderedGroup></ReadingOrder>"
                           "<Layers><Layer id=\"lay1\" zIndex=\"0\"><RegionRef regionRef=\"r2\"/>"
                           "</Layer></Layers>")
            + QStringLiteral("<TextRegion id=\"r1\">") + Box(100, 100, 700, 500)
            + QStringLiteral("</TextRegion><TextRegion id=\"r2\">") + Box(800, 100, 1400, 500)
            + QStringLiteral("</TextRegion><TextRegion id=\"r3\">") + Box(100, 900, 700, 1300)
            + QStringLiteral("</TextRegion>");
        CDocumentView* view = OpenPage(name, 2400, 1800, body);
        if (!view)
            return nullptr;
        ShownForEditing(view)->SetDisplayMode(CDisplayMode::REGIONS);
        view->OnZoom100();
        return view;
    }

    // The tool window of the command, shown and active.
    template <typename T>
    T* ShownActive(int command)
    {
        m_Frame->UpdateCommands();
        m_Frame->GetCommands()->Get(command)->trigger();
        T* window = Window()->findChild<T*>();
        if (window)
            QApplication::setActiveWindow(window);
        return window;
    }

    static bool Focus(QWidget* widget)
    {
        QApplication::setActiveWindow(widget->window());
        widget->setFocus();
        return QTest::qWaitFor([widget] { return widget->hasFocus(); }, 2000);
    }

    // The tree's item made current and the focus in the tree, as the arrow keys leave them.
    static bool Choose(QTreeWidget* tree, QTreeWidgetItem* item)
    {
        if (!item)
            return false;
        tree->setCurrentItem(item);
        tree->scrollToItem(item);
        return Focus(tree);
    }

    static void Go(QTreeWidget* tree, QTreeWidgetItem* item, Trigger trigger)
    {
        switch (trigger) {
        case Trigger::DoubleClick: {
            const QPoint at = tree->visualItemRect(item).center();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            break;
        }
        case Trigger::Return:
            QTest::keyClick(tree, Qt::Key_Return);
            break;
        case Trigger::KeypadEnter:
            QTest::keyClick(tree, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        default:
            break;
        }
    }

    // Whether the main window is active with the focus in the view.
    bool KeyboardInView(CDocumentView* view) const
    {
        return QTest::qWaitFor(
            [this, view] { return QApplication::activeWindow() == Window() && view->hasFocus(); },
            2000);
    }

    std::vector<CUniString> SelectedIds(CDocumentView* view) const
    {
        std::vector<CUniString> ids;
        const std::unique_ptr<std::vector<CRegion*>> selected = view->GetSelectedRegions();
        for (CRegion* object : *selected)
            ids.push_back(object->GetId());
        return ids;
    }

    // The key, sent where the keyboard is, acts in the view on the object shown; the page is then
    // as before.
    void ExpectFollowingKey(CDocumentView* view, Following key, const char* id)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        CDocumentLayout* layout = Document()->GetDocumentLayout();
        switch (key) {
        case Following::Delete:
            m_Prompts.ExpectDeleteChoice(1);
            QTest::keyClick(focus, Qt::Key_Delete);
            EXPECT_EQ(layout->GetRegionCount(), 2);
            EXPECT_EQ(layout->FindRegion(CRegion::TYPE_LAYOUT_REGION, CUniString(id)), nullptr);
            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(Document()->GetDocumentLayout()->GetRegionCount(), 3);
            break;
        case Following::Letter:
            QTest::keyClick(focus, Qt::Key_R);
            EXPECT_EQ(view->GetToolMode(), TOOL_MODE_MANUALRECTANGLE);
            Key(Qt::Key_Escape);
            EXPECT_EQ(view->GetToolMode(), view->GetDefaultToolMode());
            break;
        case Following::Arrow:
            view->verticalScrollBar()->setValue(0);
            QTest::keyClick(focus, Qt::Key_Down);
            EXPECT_GT(view->verticalScrollBar()->value(), 0);
            break;
        }
        EXPECT_TRUE(m_Prompts.AllAnswered());
    }

    // The finding "Region <id>" of the window's findings; null when none.
    static QTreeWidgetItem* Finding(CValidationWindow* window, const char* id)
    {
        const QString caption = QStringLiteral("Region ") + QLatin1String(id);
        for (QTreeWidgetItemIterator it(window->GetResultTree()); *it; ++it)
            if ((*it)->text(0) == caption && (*it)->childCount() == 0)
                return *it;
        return nullptr;
    }

    // The view's validation window, validated anew, active.
    CValidationWindow* Validated(CDocumentView* view)
    {
        view->OnValidate();
        auto* window = dynamic_cast<CValidationWindow*>(view->GetValidationDialog());
        if (!window)
            return nullptr;
        window->findChild<QPushButton*>(QStringLiteral("button_1026"))->click();
        CQuilloraDoc* document = view->GetDocument();
        EXPECT_TRUE(QTest::qWaitFor([document] { return !document->IsAlgorithmRunning(); }, 10000));
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(window);
        return window;
    }
};

// Every door that shows an object in the view, by each of its triggers, followed by each key. The
// regions tree kept the keyboard after Enter (and ran its Find), the reading order and the layers
// after a double click and Enter, and Enter on a finding validated again.
TEST_F(GoToDoors, EveryDoorToAnObjectLeavesTheKeyboardInTheViewForTheKeyAfterIt)
{
    CDocumentView* view = OpenDoorsPage(QStringLiteral("doors"));
    ASSERT_NE(view, nullptr);

    // Readies the door's window with the object's item chosen and goes through it.
    using Door = std::function<void(const char* id, Trigger trigger)>;
    const auto tree = [this](int command, CObjectTree* (*treeOf)(QWidget*)) {
        return [this, command, treeOf](const char* id, Trigger trigger) {
            QWidget* window = nullptr;
            if (command == 32807)
                window = ShownActive<CRegionsWindow>(command);
            else
                window = ShownActive<CReadingOrderWindow>(command);
            ASSERT_NE(window, nullptr);
            CObjectTree* objects = treeOf(window);
            ASSERT_TRUE(objects->isVisible());
            ASSERT_TRUE(Choose(objects, objects->FindItem(CUniString(id)))) << id;
            Go(objects, objects->CurrentItem(), trigger);
        };
    };
    const auto findRegion = [this](const char* id, Trigger trigger) {
        auto* window = ShownActive<CRegionsWindow>(32807);
        ASSERT_NE(window, nullptr);
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("searchBox"));
        ASSERT_TRUE(Focus(box));
        box->setText(QLatin1String(id));
        if (trigger == Trigger::Button)
            window->findChild<QPushButton*>(QStringLiteral("find"))->click();
        else
            QTest::keyClick(box, trigger == Trigger::Return ? Qt::Key_Return : Qt::Key_Enter,
                            trigger == Trigger::Return ? Qt::NoModifier : Qt::KeypadModifier);
    };
    const auto finding = [this, view](const char* id, Trigger trigger) {
        CValidationWindow* window = Validated(view);
        ASSERT_NE(window, nullptr);
        QTreeWidget* findings = window->GetResultTree();
        ASSERT_TRUE(Choose(findings, Finding(window, id))) << id;
        QTreeWidgetItem* chosen = findings->currentItem();
        Go(findings, chosen, trigger);
        // The findings stay as they were: no validation ran again.
        EXPECT_EQ(findings->currentItem(), chosen);
        EXPECT_EQ(Finding(window, id), chosen);
        EXPECT_TRUE(chosen->parent()->isExpanded());
    };
    const struct
    {
        const char* door;
        Door go;
        const char* id;
        std::vector<Trigger> triggers;
    } doors[] = {
        {"regions tree",
         tree(32807, [](QWidget* w) { return static_cast<CRegionsWindow*>(w)->GetTree(); }),
         "r2",
         {Trigger::DoubleClick, Trigger::Return, Trigger::KeypadEnter}},
        {"go to id (Find region)",
         findRegion,
         "r3",
         {Trigger::Return, Trigger::KeypadEnter, Trigger::Button}},
        {"reading order",
         tree(32806,
              [](QWidget* w) {
                  return static_cast<CReadingOrderWindow*>(w)->GetReadingOrderTree();
              }),
         "r3",
         {Trigger::DoubleClick, Trigger::Return, Trigger::KeypadEnter}},
        {"layers (region of a layer)",
         tree(32808,
              [](QWidget* w) { return static_cast<CReadingOrderWindow*>(w)->GetLayerTree(); }),
         "r2",
         {Trigger::DoubleClick, Trigger::Return, Trigger::KeypadEnter}},
        {"layers (unassigned region)",
         tree(32808,
              [](QWidget* w) { return static_cast<CReadingOrderWindow*>(w)->GetLayerTree(); }),
         "r1",
         {Trigger::DoubleClick, Trigger::Return, Trigger::KeypadEnter}},
        {"validation finding",
         finding,
         "r2",
         {Trigger::DoubleClick, Trigger::Return, Trigger::KeypadEnter}},
    };
    for (const auto& door : doors)
        for (Trigger trigger : door.triggers)
            for (Following key : {Following::Delete, Following::Letter, Following::Arrow}) {
                const std::string name = std::string(door.door) + ", " + TriggerName(trigger)
                                         + ", then " + FollowingName(key);
                SCOPED_TRACE(name);
                view->SelectAll(false);
                door.go(door.id, trigger);
                ASSERT_FALSE(HasFatalFailure());
                if (!KeyboardInView(view)) {
                    ADD_FAILURE()
                        << "the keyboard is in "
                        << (QApplication::activeWindow()
                                ? QApplication::activeWindow()->windowTitle().toStdString()
                                : std::string("no window"));
                    continue;
                }
                EXPECT_EQ(SelectedIds(view), std::vector<CUniString>{CUniString(door.id)});
                ExpectFollowingKey(view, key, door.id);
            }
    TestSupport::SaveGrab(Window(), QStringLiteral("GoToDoors_view"));
}

// Items that show no object are no door: a double click or Enter on a tree's root, a reading-order
// group or a group of findings leaves the keyboard in its window, as does an id that names nothing.
TEST_F(GoToDoors, ItemsThatShowNoObjectKeepTheKeyboardInTheirWindow)
{
    CDocumentView* view = OpenDoorsPage(QStringLiteral("doors"));
    ASSERT_NE(view, nullptr);
    auto* regions = ShownActive<CRegionsWindow>(32807);
    ASSERT_NE(regions, nullptr);
    auto* order = ShownActive<CReadingOrderWindow>(32806);
    ASSERT_NE(order, nullptr);
    CValidationWindow* validity = Validated(view);
    ASSERT_NE(validity, nullptr);
    QTreeWidget* findings = validity->GetResultTree();
    const struct
    {
        const char* item;
        QTreeWidget* tree;
        QTreeWidgetItem* (*of)(QTreeWidget*);
    } items[] = {
        {"regions root", regions->GetTree(), [](QTreeWidget* t) { return t->topLevelItem(0); }},
        {"reading order group", order->GetReadingOrderTree(),
         [](QTreeWidget* t) { return t->topLevelItem(0)->child(0); }},
        {"group of findings", findings,
         [](QTreeWidget* t) { return t->topLevelItem(0)->child(0); }},
    };
    for (const auto& item : items)
        for (Trigger trigger : {Trigger::DoubleClick, Trigger::Return, Trigger::KeypadEnter}) {
            SCOPED_TRACE(std::string(item.item) + ", " + TriggerName(trigger));
            QTreeWidgetItem* chosen = item.of(item.tree);
            ASSERT_NE(chosen, nullptr);
            ASSERT_TRUE(Choose(item.tree, chosen));
            Go(item.tree, chosen, trigger);
            QTest::qWait(20);
            EXPECT_EQ(QApplication::activeWindow(), item.tree->window());
            EXPECT_TRUE(item.tree->hasFocus());
            EXPECT_EQ(item.tree->currentItem(), chosen);
        }

    // An id that names no object leaves the keyboard in the search box, for the next try.
    auto* box = regions->findChild<QLineEdit*>(QStringLiteral("searchBox"));
    ASSERT_TRUE(Focus(box));
    box->setText(QStringLiteral("r9"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), regions);
    EXPECT_TRUE(box->hasFocus());

    // Without findings yet, Enter among them validates, the window's default key.
    validity->findChild<QPushButton*>(QStringLiteral("button_1051"))->click(); // Close
    view->OnValidate();
    ASSERT_EQ(findings->topLevelItemCount(), 0);
    ASSERT_TRUE(Focus(findings));
    QTest::keyClick(findings, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([findings] { return findings->topLevelItemCount() == 1; }, 10000));
}

// Find next in the search tab shows the match in the text window, which takes the keyboard with
// the match selected: typing replaces it.
TEST_F(GoToDoors, FindNextLeavesTheKeyboardOnTheMatchInTheTextWindow)
{
    CDocumentView* view = OpenDoorsPage(QStringLiteral("doors"));
    ASSERT_NE(view, nullptr);
    CTextRegionInfo* text = TextRegionInfoOf(Document()->GetDocumentLayout()->GetRegion(1));
    ASSERT_NE(text, nullptr);
    text->SetTextUnicode(CUniString("alpha beta gamma"));
    const struct
    {
        Trigger trigger;
        const char* word;
        const char* typed;
    } cases[] = {
        {Trigger::Return, "alpha", "A1 beta gamma"},
        {Trigger::KeypadEnter, "beta", "A1 B2 gamma"},
        {Trigger::Button, "gamma", "A1 B2 C3"},
    };
    QString typed[] = {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")};
    int step = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(TriggerName(c.trigger));
        auto* window = ShownActive<CRegionsWindow>(32807);
        ASSERT_NE(window, nullptr);
        window->SelectTab(1);
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("searchBox"));
        ASSERT_TRUE(Focus(box));
        box->setText(QLatin1String(c.word));
        if (c.trigger == Trigger::Button)
            window->findChild<QPushButton*>(QStringLiteral("find"))->click();
        else
            QTest::keyClick(box, c.trigger == Trigger::Return ? Qt::Key_Return : Qt::Key_Enter,
                            c.trigger == Trigger::Return ? Qt::NoModifier : Qt::KeypadModifier);
        auto* content = Window()->findChild<CTextContentWindow*>();
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [content] {
                return QApplication::activeWindow() == content && content->GetTextBox()->hasFocus();
            },
            2000));
        EXPECT_EQ(content->GetTextBox()->textCursor().selectedText(), QLatin1String(c.word));
        QTest::keyClicks(QApplication::focusWidget(), typed[step++]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(QString(text->GetTextUnicode()), QLatin1String(c.typed));
    }
    EXPECT_TRUE(m_Prompts.AllAnswered());
    TestSupport::SaveGrab(Window()->findChild<CTextContentWindow*>(),
                          QStringLiteral("GoToDoors_found_text"));
    EXPECT_EQ(view->GetSelectionCount(), 1);
}

// The validation window of a page behind the active one: going to one of its findings brought
// nothing into sight. Its page comes forward with the keyboard in its view, which shows the finding
// again where the user had moved on from it; Delete then deletes there, not in the page left.
TEST_F(GoToDoors, AFindingOfAPageBehindBringsThatPageForwardWithTheKeyboard)
{
    CDocumentView* a = OpenDoorsPage(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    QMdiSubWindow* windowA = ActiveChild();
    CDocumentView* b = OpenDoorsPage(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    QMdiSubWindow* windowB = ActiveChild();
    for (Trigger trigger : {Trigger::DoubleClick, Trigger::Return, Trigger::KeypadEnter}) {
        SCOPED_TRACE(TriggerName(trigger));
        CValidationWindow* findings = Validated(a);
        ASSERT_NE(findings, nullptr);
        EXPECT_EQ(findings->windowTitle(), QStringLiteral("Document Validity (a.xml)"));
        QApplication::setActiveWindow(Window());
        m_Frame->GetMdiArea()->setActiveSubWindow(windowB);
        ASSERT_EQ(ActiveView(), b);
        b->setFocus();
        ASSERT_TRUE(Choose(findings->GetResultTree(), Finding(findings, "r2")));
        a->SelectAll(false);
        Go(findings->GetResultTree(), findings->GetResultTree()->currentItem(), trigger);
        EXPECT_EQ(m_Frame->GetMdiArea()->activeSubWindow(), windowA);
        ASSERT_TRUE(KeyboardInView(a));
        EXPECT_EQ(SelectedIds(a), std::vector<CUniString>{CUniString("r2")});
        EXPECT_EQ(findings->GetResultTree()->currentItem(), Finding(findings, "r2"));
        ExpectFollowingKey(a, Following::Delete, "r2");
        EXPECT_EQ(b->GetDocument()->GetDocumentLayout()->GetRegionCount(), 3);
        EXPECT_FALSE(b->GetDocument()->IsModified());
    }
    TestSupport::SaveGrab(Window(), QStringLiteral("GoToDoors_page_behind"));
}

// A finding whose object was deleted and brought back by an undo led nowhere, silently, from the
// page behind as from its own: it finds the object again by its level and id. A finding whose
// object is gone says so in the window and leaves both pages as they were.
TEST_F(GoToDoors, AFindingFindsItsObjectAgainAfterAnUndoOrSaysThatItIsGone)
{
    CDocumentView* a = OpenDoorsPage(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    QMdiSubWindow* windowA = ActiveChild();
    CDocumentView* b = OpenDoorsPage(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    QMdiSubWindow* windowB = ActiveChild();
    CDocumentLayout* layoutA = a->GetDocument()->GetDocumentLayout();
    const auto r2 = [layoutA] {
        return layoutA->FindRegion(CRegion::TYPE_LAYOUT_REGION, CUniString("r2"));
    };
    m_Frame->GetMdiArea()->setActiveSubWindow(windowA);
    CValidationWindow* findings = Validated(a);
    ASSERT_NE(findings, nullptr);
    QTreeWidget* tree = findings->GetResultTree();
    auto* status = findings->findChild<QPlainTextEdit*>(QStringLiteral("edit_1024"));
    for (Trigger trigger : {Trigger::DoubleClick, Trigger::Return, Trigger::KeypadEnter}) {
        SCOPED_TRACE(TriggerName(trigger));
        // Gone to, deleted in its page and undone there.
        ASSERT_TRUE(Choose(tree, Finding(findings, "r2")));
        Go(tree, tree->currentItem(), trigger);
        ASSERT_TRUE(KeyboardInView(a));
        ExpectFollowingKey(a, Following::Delete, "r2");
        ASSERT_NE(r2(), nullptr);

        QApplication::setActiveWindow(Window());
        m_Frame->GetMdiArea()->setActiveSubWindow(windowB);
        b->setFocus();
        a->SelectAll(false);
        ASSERT_TRUE(Choose(tree, Finding(findings, "r2")));
        Go(tree, tree->currentItem(), trigger);
        EXPECT_EQ(m_Frame->GetMdiArea()->activeSubWindow(), windowA);
        ASSERT_TRUE(KeyboardInView(a));
        const std::unique_ptr<std::vector<CRegion*>> selected = a->GetSelectedRegions();
        EXPECT_EQ(*selected, std::vector<CRegion*>{r2()});
        EXPECT_EQ(SelectedIds(b), std::vector<CUniString>{});
    }

    m_Prompts.ExpectDeleteChoice(1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    ASSERT_EQ(r2(), nullptr);
    m_Frame->GetMdiArea()->setActiveSubWindow(windowB);
    for (Trigger trigger : {Trigger::DoubleClick, Trigger::Return, Trigger::KeypadEnter}) {
        SCOPED_TRACE(std::string(TriggerName(trigger)) + ", object gone");
        ASSERT_TRUE(Choose(tree, Finding(findings, "r2")));
        status->clear();
        Go(tree, tree->currentItem(), trigger);
        QTest::qWait(20);
        EXPECT_EQ(status->toPlainText(), QStringLiteral("The object r2 no longer exists. Validate "
                                                        "again for findings of the page as it is "
                                                        "now."));
        EXPECT_EQ(QApplication::activeWindow(), findings);
        EXPECT_EQ(m_Frame->GetMdiArea()->activeSubWindow(), windowB);
        EXPECT_EQ(a->GetSelectionCount(), 0);
        EXPECT_EQ(layoutA->GetRegionCount(), 2);
    }
    TestSupport::SaveGrab(findings, QStringLiteral("GoToDoors_finding_gone"));
    EXPECT_TRUE(m_Prompts.AllAnswered());
}

// "Find region" with an id that names nothing said nothing, and the tree went on showing the
// object found before, selected in the view, where Delete deleted it. The window says that no
// object has the id, and neither the tree nor the view shows an object any more.
TEST_F(GoToDoors, AnIdThatNamesNothingSaysSoAndLeavesNoObjectChosen)
{
    CDocumentView* view = OpenDoorsPage(QStringLiteral("doors"));
    ASSERT_NE(view, nullptr);
    auto* regions = ShownActive<CRegionsWindow>(32807);
    ASSERT_NE(regions, nullptr);
    auto* box = regions->findChild<QLineEdit*>(QStringLiteral("searchBox"));
    auto* message = regions->findChild<QLabel*>(QStringLiteral("noMatch"));
    const auto find = [regions, box](const char* id) {
        QApplication::setActiveWindow(regions);
        ASSERT_TRUE(Focus(box));
        box->setText(QLatin1String(id));
        QTest::keyClick(box, Qt::Key_Return);
    };
    find("r2");
    ASSERT_TRUE(KeyboardInView(view));
    ASSERT_EQ(SelectedIds(view), std::vector<CUniString>{CUniString("r2")});
    EXPECT_FALSE(message->isVisible());

    find("nosuch_id_zz");
    QTest::qWait(20);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("No object has the id \"nosuch_id_zz\""));
    EXPECT_EQ(regions->GetTree()->currentItem(), regions->GetTree()->topLevelItem(0));
    EXPECT_EQ(view->GetSelectionCount(), 0);
    EXPECT_TRUE(box->hasFocus());
    TestSupport::SaveGrab(regions, QStringLiteral("GoToDoors_no_such_id"));
    // Delete where the keyboard is, and in the view, deletes nothing.
    QTest::keyClick(box, Qt::Key_Delete);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Document()->GetDocumentLayout()->GetRegionCount(), 3);
    EXPECT_FALSE(Document()->IsModified());

    find("r3");
    ASSERT_TRUE(KeyboardInView(view));
    EXPECT_EQ(SelectedIds(view), std::vector<CUniString>{CUniString("r3")});
    EXPECT_FALSE(message->isVisible());
    EXPECT_TRUE(m_Prompts.AllAnswered());
}

// Quick Open (its command and its key, the proposal taken with Return) leaves the keyboard in the
// view of the page it opened.
TEST_F(GoToDoors, QuickOpenLeavesTheKeyboardInThePageItOpened)
{
    for (const QString& name : {QStringLiteral("p2"), QStringLiteral("p3")}) {
        WriteBiLevelImage(name + QStringLiteral(".tif"), 2400, 1800, {});
        WritePage(name + QStringLiteral(".xml"), name + QStringLiteral(".tif"), 2400, 1800,
                  QStringLiteral("<TextRegion id=\"r1\">") + Box(100, 100, 700, 500)
                      + QStringLiteral("</TextRegion>"));
    }
    ASSERT_NE(OpenDoorsPage(QStringLiteral("p1")), nullptr);
    const struct
    {
        const char* trigger;
        std::function<void()> open;
        const char* opened;
    } cases[] = {
        {"Ctrl+Q", [this] { Key(Qt::Key_Q, Qt::ControlModifier); }, "p2.xml"},
        {"menu", [this] { Command(1053); }, "p3.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trigger);
        // The proposal "next", the dialog's default, taken with Return once the dialog shows.
        QTimer::singleShot(50, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                QTest::keyClick(modal, Qt::Key_Return);
        });
        m_Prompts.ExpectChoice(0); // continue without a colour image
        c.open();
        ASSERT_TRUE(QTest::qWaitFor(
            [this, &c] {
                return ActiveView() && ActiveView()->GetDocument()->GetTitle() == c.opened;
            },
            5000));
        CDocumentView* view = ActiveView();
        ASSERT_TRUE(WaitReady(view));
        ASSERT_TRUE(KeyboardInView(view));
        view->SetDisplayMode(CDisplayMode::REGIONS);
        ExpectFollowingKey(view, Following::Letter, "r1");
    }
}

} // namespace
