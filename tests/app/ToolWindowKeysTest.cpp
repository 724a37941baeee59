// The document keys typed into the tool windows: each window hands the keys it lists on to the
// main window, where they run their command's action; the keys it keeps mean what they mean in the
// window (Tab in the text box types, it does not switch the image), and the main window's other
// keys do not reach its commands.

#include "DocumentFixture.h"

#include "analysis/TextHierarchy.h"
#include "dialogs/document/ValidationWindow.h"
#include "dialogs/objects/ObjectTree.h"
#include "dialogs/objects/PropertiesWindow.h"
#include "dialogs/objects/ReadingOrderWindow.h"
#include "dialogs/objects/RegionsWindow.h"
#include "dialogs/objects/TextBox.h"
#include "dialogs/objects/TextContentWindow.h"
#include "document/undo/OperationHistory.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextContent.h"
#include "support/Screens.h"
#include "view/ParameterDlgBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

using Ostrel::CDisplayMode;
using Ostrel::CDocumentView;
using Ostrel::CObjectTree;

struct KeyCommand
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int command;
};

const KeyCommand F_KEYS[] = {
    {Qt::Key_F1, Qt::NoModifier, 32829},  {Qt::Key_F2, Qt::NoModifier, 32830},
    {Qt::Key_F3, Qt::NoModifier, 33000},  {Qt::Key_F4, Qt::NoModifier, 32796},
    {Qt::Key_F5, Qt::NoModifier, 32801},  {Qt::Key_F6, Qt::NoModifier, 32797},
    {Qt::Key_F7, Qt::NoModifier, 32798},  {Qt::Key_F8, Qt::NoModifier, 32799},
    {Qt::Key_F9, Qt::NoModifier, 32800},  {Qt::Key_F10, Qt::NoModifier, 33100},
    {Qt::Key_F12, Qt::NoModifier, 32806},
};
const KeyCommand F11 = {Qt::Key_F11, Qt::NoModifier, 33101};
const KeyCommand KEYPAD[] = {
    {Qt::Key_Plus, Qt::KeypadModifier, 32779},     {Qt::Key_Minus, Qt::KeypadModifier, 32815},
    {Qt::Key_Asterisk, Qt::KeypadModifier, 32816}, {Qt::Key_Slash, Qt::KeypadModifier, 33230},
    {Qt::Key_Period, Qt::KeypadModifier, 33231},
};
const KeyCommand PAGE_AND_TAB[] = {
    {Qt::Key_PageDown, Qt::NoModifier, 33120},
    {Qt::Key_PageUp, Qt::NoModifier, 33121},
    {Qt::Key_Tab, Qt::NoModifier, 33300},
};
const KeyCommand CTRL_A = {Qt::Key_A, Qt::ControlModifier, 33130};
const KeyCommand CTRL_B = {Qt::Key_B, Qt::ControlModifier, 33142};
const KeyCommand CTRL_F = {Qt::Key_F, Qt::ControlModifier, 33320};
const KeyCommand CTRL_T = {Qt::Key_T, Qt::ControlModifier, 33360};
const KeyCommand CTRL_S = {Qt::Key_S, Qt::ControlModifier, 57603};
const KeyCommand CTRL_Q = {Qt::Key_Q, Qt::ControlModifier, 1053};
const KeyCommand CTRL_F1 = {Qt::Key_F1, Qt::ControlModifier, 32780};

class ToolWindowKeys : public DocumentFixture
{
protected:
    CDocumentView* Open()
    {
        StartApp();
        Window()->show();
        InstallToolWindows();
        CDocumentView* view = OpenTwoRegions();
        if (view)
            view->GetDocument()->SetColourImage(
                Ostrel::COpenCvImage::Create(300, 200, 2, Ostrel::RGBCOLOUR_WHITE));
        return view;
    }

    // Types each key into the widget that the window opened by `open` shows and expects the key's
    // command to run once. Before each key the page is back at the region level with the window
    // open and the document modified, so every listed command is enabled.
    void ExpectHandedOn(CDocumentView* view, const std::function<QWidget*()>& open,
                        const std::vector<KeyCommand>& keys)
    {
        // Quick Open is a modal dialog: close it as soon as it shows.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
        });
        closer.start(20);
        for (const KeyCommand& key : keys) {
            view->SetDisplayMode(CDisplayMode::REGIONS);
            view->GetDocument()->SetModifiedFlag(true);
            if (key.command == CTRL_B.command) {
                view->SelectAll(true);
                m_Prompts.ExpectMessage(Ostrel::PromptAnswer::No);
            }
            if (key.command == 33120 || key.command == 33121)
                view->SelectObjectById(Ostrel::CUniString("r1"), false, false);
            QWidget* target = open();
            ASSERT_NE(target, nullptr);
            ASSERT_TRUE(Focus(target)) << key.command;
            m_Frame->UpdateCommands();
            QAction* command = m_Frame->GetCommands()->Get(key.command);
            const std::string name =
                QKeySequence(QKeyCombination(key.modifiers, key.key)).toString().toStdString()
                + " in " + target->window()->objectName().toStdString() + " "
                + target->metaObject()->className();
            EXPECT_TRUE(command->isEnabled()) << name;
            QSignalSpy ran(command, &QAction::triggered);
            QTest::keyClick(target, key.key, key.modifiers);
            EXPECT_EQ(ran.count(), 1) << name;
            view->SelectAll(false);
        }
    }

    // Gives the widget the focus in its active window, as a click does: keys go where the focus
    // is.
    static bool Focus(QWidget* widget)
    {
        QApplication::setActiveWindow(widget->window());
        widget->setFocus();
        return QTest::qWaitFor([widget] { return widget->hasFocus(); }, 2000);
    }
};

template <typename... Lists>
std::vector<KeyCommand> Keys(const Lists&... lists)
{
    std::vector<KeyCommand> all;
    const auto add = [&all](const auto& list) {
        if constexpr (std::is_same_v<std::decay_t<decltype(list)>, KeyCommand>)
            all.push_back(list);
        else
            all.insert(all.end(), std::begin(list), std::end(list));
    };
    (add(lists), ...);
    return all;
}

} // namespace

TEST_F(ToolWindowKeys, TheTreeWindowsHandOnTheirKeys)
{
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    const auto tree = [this]<typename T, typename R>(int command, R* (T::*get)() const) {
        return [this, command, get]() -> QWidget* {
            m_Frame->UpdateCommands();
            // Always through the command: F12 turns the reading order window to its other tab.
            m_Frame->GetCommands()->Get(command)->trigger();
            T* window = Window()->findChild<T*>();
            return window ? (window->*get)() : nullptr;
        };
    };
    const struct
    {
        const char* window;
        std::function<QWidget*()> open;
        std::vector<KeyCommand> keys;
    } windows[] = {
        {"regions", tree(32807, &Ostrel::CRegionsWindow::GetTree),
         Keys(F_KEYS, F11, KEYPAD, PAGE_AND_TAB, CTRL_A, CTRL_B, CTRL_F, CTRL_T, CTRL_S, CTRL_Q,
              CTRL_F1)},
        {"layers", tree(32808, &Ostrel::CReadingOrderWindow::GetLayerTree),
         Keys(F_KEYS, F11, KEYPAD, PAGE_AND_TAB, CTRL_A, CTRL_B, CTRL_F, CTRL_S, CTRL_Q, CTRL_F1)},
        {"validation",
         [view]() -> QWidget* {
             view->OnValidate();
             auto* window = dynamic_cast<Ostrel::CValidationWindow*>(view->GetValidationDialog());
             return window ? window->GetResultTree() : nullptr;
         },
         Keys(F_KEYS, F11, KEYPAD, PAGE_AND_TAB, CTRL_A, CTRL_B, CTRL_F, CTRL_T, CTRL_S, CTRL_Q,
              CTRL_F1)},
    };
    for (const auto& window : windows) {
        SCOPED_TRACE(window.window);
        ExpectHandedOn(view, window.open, window.keys);
    }
}

TEST_F(ToolWindowKeys, ThePropertiesFormHandsOnItsKeysAndKeepsTab)
{
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    const auto field = [this]() -> QWidget* {
        ActiveView()->SelectObjectById(Ostrel::CUniString("r1"), false, false);
        auto* window = Shown<Ostrel::CPropertiesWindow>(33100);
        if (!window)
            return nullptr;
        // The first value of the form.
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->isVisible() && child->objectName().startsWith(QLatin1String("value")))
                return child;
        return nullptr;
    };
    ExpectHandedOn(view, field, Keys(F_KEYS, F11, CTRL_F, CTRL_T, CTRL_S, CTRL_Q, CTRL_F1));
    // The keypad's zoom keys from a list of the form; a field types their characters.
    const auto list = [this]() -> QWidget* {
        ActiveView()->SelectObjectById(Ostrel::CUniString("r1"), false, false);
        auto* window = Shown<Ostrel::CPropertiesWindow>(33100);
        if (!window)
            return nullptr;
        for (auto* combo : window->findChildren<QComboBox*>())
            if (combo->isVisible() && combo->objectName().startsWith(QLatin1String("value")))
                return combo;
        return nullptr;
    };
    ExpectHandedOn(view, list, Keys(KEYPAD));
    QWidget* value = field();
    ASSERT_TRUE(Focus(value));
    QSignalSpy image(m_Frame->GetCommands()->Get(33300), &QAction::triggered);
    QTest::keyClick(value, Qt::Key_Tab);
    EXPECT_EQ(image.count(), 0);
}

TEST_F(ToolWindowKeys, TheTextWindowHandsOnItsKeysAndItsBoxKeepsTab)
{
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    const auto box = [this]() -> QWidget* {
        // The box takes text of a selected object.
        ActiveView()->SelectObjectById(Ostrel::CUniString("r1"), false, false);
        auto* window = Shown<Ostrel::CTextContentWindow>(33101);
        return window ? window->GetTextBox() : nullptr;
    };
    ExpectHandedOn(view, box, Keys(F_KEYS, CTRL_F, CTRL_T, CTRL_S, CTRL_Q, CTRL_F1));
    // The keypad's zoom keys from a button of the window; the box types their characters.
    const auto button = [this]() -> QWidget* {
        ActiveView()->SelectObjectById(Ostrel::CUniString("r1"), false, false);
        auto* window = Shown<Ostrel::CTextContentWindow>(33101);
        return window ? window->findChild<QPushButton*>(QStringLiteral("next")) : nullptr;
    };
    ExpectHandedOn(view, button, Keys(KEYPAD));
    // Tab typed into the text box stays there: the image does not switch, and the tab is a
    // character of the text that the page gets when it is applied.
    view->SetDisplayMode(CDisplayMode::REGIONS);
    view->SelectObjectById(Ostrel::CUniString("r1"), false, false);
    QWidget* text = box();
    ASSERT_TRUE(Focus(text));
    const bool colour = view->IsShowingColourImage();
    QSignalSpy image(m_Frame->GetCommands()->Get(33300), &QAction::triggered);
    QTest::keyClicks(text, QStringLiteral("a"));
    QTest::keyClick(text, Qt::Key_Tab);
    QTest::keyClicks(text, QStringLiteral("b"));
    EXPECT_EQ(image.count(), 0);
    EXPECT_EQ(view->IsShowingColourImage(), colour);
    EXPECT_TRUE(text->hasFocus());
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    const auto* content = Ostrel::TextHierarchy::TextContentOf(
        view->GetDocument()->GetDocumentLayout()->GetRegionById(Ostrel::CUniString("r1")));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(QString(content->GetTextUnicode()), QStringLiteral("a\tb"));
}

// The page has no copy, cut or paste of objects; in the text box those keys are the box's own, for
// both key sets, and run none of the main window's commands.
TEST_F(ToolWindowKeys, TheClipboardKeysWorkOnTheTextOfTheTextBox)
{
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    view->SelectObjectById(Ostrel::CUniString("r1"), false, false);
    auto* window = Shown<Ostrel::CTextContentWindow>(33101);
    ASSERT_NE(window, nullptr);
    auto* box = qobject_cast<QPlainTextEdit*>(window->GetTextBox());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Focus(box));
    m_Frame->UpdateCommands();
    std::vector<std::unique_ptr<QSignalSpy>> ran;
    for (int id : {57634, 57635, 57637, 32795})
        ran.push_back(
            std::make_unique<QSignalSpy>(m_Frame->GetCommands()->Get(id), &QAction::triggered));
    QClipboard* clipboard = QApplication::clipboard();
    const auto key = [box](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(box, k, modifiers);
    };

    QTest::keyClicks(box, QStringLiteral("ab"));
    key(Qt::Key_Home, Qt::ShiftModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("ab"));
    EXPECT_EQ(box->toPlainText(), QString());
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("abab"));
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("b"));
    key(Qt::Key_Delete, Qt::ShiftModifier);
    key(Qt::Key_Home);
    key(Qt::Key_C, Qt::ControlModifier); // nothing selected: the clipboard stays
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("baba"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("b"));

    for (const auto& spy : ran)
        EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(view->GetDocument()->GetDocumentLayout()->GetRegionCount(), 2);
    EXPECT_EQ(view->GetDocument()->GetOperationHistory()->GetSize(), 0);
    key(Qt::Key_Return, Qt::ControlModifier);
    const auto* content = Ostrel::TextHierarchy::TextContentOf(
        view->GetDocument()->GetDocumentLayout()->GetRegionById(Ostrel::CUniString("r1")));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(QString(content->GetTextUnicode()), QStringLiteral("baba"));
}

// Ctrl+A in the search box selected every object of the page instead of the box's text, and Ctrl+Z
// undid the page's last step: a text field keeps its editing keys.
TEST_F(ToolWindowKeys, TheSearchBoxKeepsItsEditingKeys)
{
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    auto* window = Shown<Ostrel::CRegionsWindow>(32807);
    ASSERT_NE(window, nullptr);
    auto* box = window->findChild<QLineEdit*>(QStringLiteral("searchBox"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Focus(box));
    m_Frame->UpdateCommands();
    std::vector<std::unique_ptr<QSignalSpy>> ran;
    for (int id : {33130, 57643, 57634, 57635, 57637, 32795})
        ran.push_back(
            std::make_unique<QSignalSpy>(m_Frame->GetCommands()->Get(id), &QAction::triggered));
    const auto key = [box](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(box, k, modifiers);
    };

    QTest::keyClicks(box, QStringLiteral("abc"));
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), QStringLiteral("abc"));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc"));
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QString());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("abc"));
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    key(Qt::Key_End);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("bcabc"));

    for (const auto& spy : ran)
        EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(view->GetSelectionCount(), 0);
    EXPECT_EQ(view->GetDocument()->GetDocumentLayout()->GetRegionCount(), 2);
}

// Under X11 the shortcut map drops the keypad flag and matches none of the table's keypad keys:
// the press itself reaches the control with the focus, where the properties window and the
// parameter bar dropped it.
TEST_F(ToolWindowKeys, AKeypadKeyPressAloneRunsItsCommandFromTheToolWindows)
{
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    view->SelectObjectById(Ostrel::CUniString("r1"), false, false);
    const struct
    {
        const char* name;
        std::function<QWidget*()> open;
    } targets[] = {
        {"properties", [this]() -> QWidget* { return Shown<Ostrel::CPropertiesWindow>(33100); }},
        {"regions tree",
         [this]() -> QWidget* {
             auto* window = Shown<Ostrel::CRegionsWindow>(32807);
             return window ? window->GetTree() : nullptr;
         }},
        {"parameter bar",
         [this, view]() -> QWidget* {
             m_Frame->UpdateCommands();
             m_Frame->GetCommands()->Get(32837)->trigger();
             Ostrel::CParameterDlgBar* bar = view->GetParameterBar();
             return bar ? bar->findChild<QCheckBox*>() : nullptr;
         }},
    };
    for (const auto& target : targets) {
        QWidget* widget = target.open();
        ASSERT_NE(widget, nullptr) << target.name;
        ASSERT_TRUE(Focus(widget)) << target.name;
        m_Frame->UpdateCommands();
        QSignalSpy zoom(m_Frame->GetCommands()->Get(32779), &QAction::triggered);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        EXPECT_EQ(zoom.count(), 1) << target.name;
    }
}

TEST_F(ToolWindowKeys, TheFrameKeysAWindowDoesNotHandOnStayInIt)
{
    // Qt fires the main window's shortcuts while a tool window is active: Delete on a read-only
    // box of the properties form or in the regions tree deleted the view's selected regions,
    // Ctrl+I converted their outlines and Space switched the view to the hand tool.
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    // A row's name, or a value the form shows read-only.
    const auto readOnlyBox = [](QWidget* window) -> QWidget* {
        for (QLineEdit* box : window ? window->findChildren<QLineEdit*>() : QList<QLineEdit*>())
            if (box->isVisible() && box->isReadOnly())
                return box;
        return nullptr;
    };
    const auto tree = [this]<typename T>(int command, CObjectTree* (T::*get)() const) {
        return [this, command, get]() -> QWidget* {
            T* window = Shown<T>(command);
            return window ? (window->*get)() : nullptr;
        };
    };
    const struct
    {
        const char* widget;
        std::function<QWidget*()> open;
    } widgets[] = {
        {"properties", [&] { return readOnlyBox(Shown<Ostrel::CPropertiesWindow>(33100)); }},
        {"meta data",
         [&] {
             m_Frame->UpdateCommands();
             auto* window = Window()->findChild<QWidget*>(QStringLiteral("metaData"));
             if (!window || !window->isVisible())
                 m_Frame->GetCommands()->Get(32775)->trigger();
             return readOnlyBox(Window()->findChild<QWidget*>(QStringLiteral("metaData")));
         }},
        {"regions tree", tree(32807, &Ostrel::CRegionsWindow::GetTree)},
        {"regions search",
         [&]() -> QWidget* {
             auto* window = Shown<Ostrel::CRegionsWindow>(32807);
             return window ? window->findChild<QWidget*>(QStringLiteral("searchBox")) : nullptr;
         }},
        {"reading order tree", tree(32806, &Ostrel::CReadingOrderWindow::GetReadingOrderTree)},
        {"validation results",
         [view]() -> QWidget* {
             view->OnValidate();
             auto* window = dynamic_cast<Ostrel::CValidationWindow*>(view->GetValidationDialog());
             return window ? window->GetResultTree() : nullptr;
         }},
    };
    const QKeyCombination keys[] = {
        QKeyCombination(Qt::NoModifier, Qt::Key_Delete),
        QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete),
        QKeyCombination(Qt::ControlModifier, Qt::Key_I),
        QKeyCombination(Qt::NoModifier, Qt::Key_Space),
    };
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    for (const auto& widget : widgets)
        for (const QKeyCombination& key : keys) {
            const std::string name =
                std::string(widget.widget) + " " + QKeySequence(key).toString().toStdString();
            view->SetDisplayMode(CDisplayMode::REGIONS);
            view->SelectObjectById(Ostrel::CUniString("r1"), false, false);
            QWidget* target = widget.open();
            ASSERT_NE(target, nullptr) << name;
            ASSERT_TRUE(Focus(target)) << name;
            m_Frame->UpdateCommands();
            std::vector<std::unique_ptr<QSignalSpy>> ran;
            for (int id : {32795, 57635, 33141, 33330})
                ran.push_back(std::make_unique<QSignalSpy>(m_Frame->GetCommands()->Get(id),
                                                           &QAction::triggered));
            const int tool = view->GetToolMode();
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
            for (const auto& spy : ran)
                EXPECT_EQ(spy->count(), 0) << name;
            EXPECT_EQ(document->GetDocumentLayout()->GetRegionCount(), 2) << name;
            EXPECT_EQ(document->GetOperationHistory()->GetSize(), 0) << name;
            EXPECT_EQ(view->GetToolMode(), tool) << name;
        }
    TestSupport::SaveGrab(Window(), QStringLiteral("ToolWindowKeys_FrameKeysStayInTheWindow"));
}

TEST_F(ToolWindowKeys, TheParameterBarKeepsTheKeysOfItsControls)
{
    // The bar is a tool window of the view, so Qt fired the main window's shortcuts for the keys
    // its controls use: Space on its check box switched the view to the hand tool, Delete there
    // deleted the regions the tool was to work on, and Tab toggled the image instead of moving to
    // the next control.
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    view->SelectObjectById(Ostrel::CUniString("r1"), false, false);
    m_Frame->UpdateCommands();
    m_Frame->GetCommands()->Get(32837)->trigger();
    const int tool = view->GetToolMode();
    Ostrel::CParameterDlgBar* bar = view->GetParameterBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // The bar's controls go with the tool.
    QPointer<QCheckBox> box = bar->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Focus(box));
    m_Frame->UpdateCommands();
    std::vector<std::unique_ptr<QSignalSpy>> ran;
    for (int id : {32795, 57635, 33300, 33330, 33120, 33121})
        ran.push_back(
            std::make_unique<QSignalSpy>(m_Frame->GetCommands()->Get(id), &QAction::triggered));
    const bool colour = view->IsShowingColourImage();
    QTest::keyClick(box, Qt::Key_Space);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    for (const QKeyCombination& key :
         {QKeyCombination(Qt::Key_Delete), QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete),
          QKeyCombination(Qt::Key_PageDown), QKeyCombination(Qt::Key_PageUp)})
        QTest::keyClick(box, key.key(), key.keyboardModifiers());
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), box);
    EXPECT_EQ(QApplication::focusWidget()->window(), bar);
    for (const auto& spy : ran)
        EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(view->GetToolMode(), tool);
    EXPECT_EQ(view->IsShowingColourImage(), colour);
    EXPECT_EQ(view->GetDocument()->GetDocumentLayout()->GetRegionCount(), 2);
    EXPECT_EQ(view->GetDocument()->GetOperationHistory()->GetSize(), 0);

    // The document's keys still reach the main window from the bar.
    QSignalSpy save(m_Frame->GetCommands()->Get(CTRL_S.command), &QAction::triggered);
    QSignalSpy level(m_Frame->GetCommands()->Get(32797), &QAction::triggered);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_EQ(save.count(), 1);
    EXPECT_EQ(level.count(), 1);
    TestSupport::SaveGrab(bar, QStringLiteral("ToolWindowKeys_ParameterBar"));
}

TEST_F(ToolWindowKeys, EscapeAsksAboutTypingAndNeverUndoesWhatWasApplied)
{
    // Escape in the properties form and in the text box: with typing it asks, Cancel keeps the
    // window and the typing, No closes it and changes nothing; after Ctrl+Enter has applied the
    // text, Escape closes without a question and the applied step stays.
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    Ostrel::COperationHistory* history = document->GetOperationHistory();
    const auto region = [document] {
        return document->GetDocumentLayout()->GetRegionById(Ostrel::CUniString("r1"));
    };
    const auto leading = [this]() -> QLineEdit* {
        ActiveView()->SelectObjectById(Ostrel::CUniString("r1"), false, false);
        auto* window = Shown<Ostrel::CPropertiesWindow>(33100);
        for (QLineEdit* box : window ? window->findChildren<QLineEdit*>() : QList<QLineEdit*>())
            if (box->accessibleName() == QLatin1String("leading"))
                return box;
        return nullptr;
    };
    const auto textBox = [this]() -> QWidget* {
        ActiveView()->SelectObjectById(Ostrel::CUniString("r1"), false, false);
        auto* window = Shown<Ostrel::CTextContentWindow>(33101);
        return window ? window->GetTextBox() : nullptr;
    };
    const struct
    {
        const char* window;
        std::function<QWidget*()> field;
        QString question;
    } windows[] = {
        {"properties", leading, QStringLiteral("Apply changes?")},
        {"text", textBox, QStringLiteral("Apply text changes?")},
    };
    for (const auto& window : windows) {
        SCOPED_TRACE(window.window);
        view->SetDisplayMode(CDisplayMode::REGIONS);
        QWidget* field = window.field();
        ASSERT_NE(field, nullptr);
        // The form's rows go when it closes.
        QWidget* shown = field->window();
        ASSERT_TRUE(Focus(field));
        QTest::keyClicks(field, QStringLiteral("7"));
        m_Prompts.ExpectMessage(Ostrel::PromptAnswer::Cancel);
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_EQ(m_Prompts.Asked().back().text, window.question);
        EXPECT_TRUE(shown->isVisible());
        m_Prompts.ExpectMessage(Ostrel::PromptAnswer::No);
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(shown->isVisible());
        EXPECT_EQ(history->GetSize(), 0);
        EXPECT_FALSE(document->IsModified());
    }

    QWidget* box = textBox();
    ASSERT_TRUE(Focus(box));
    QTest::keyClicks(box, QStringLiteral("Typed"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(history->GetSize(), 1);
    const std::size_t asked = m_Prompts.Asked().size();
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(m_Prompts.Asked().size(), asked);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(history->GetSize(), 1);
    EXPECT_TRUE(history->CanUndo());
    const auto* content = Ostrel::TextHierarchy::TextContentOf(region());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(QString(content->GetTextUnicode()), QStringLiteral("Typed"));
}

TEST_F(ToolWindowKeys, UndoKeysInAFieldWorkOnTheTypingAndLeaveThePage)
{
    // The fields of the form windows and of the text window keep the undo and redo keys for their
    // typing: an undo that reached the main window would change the page behind the field the
    // user is typing in.
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    Ostrel::COperationHistory* history = document->GetOperationHistory();
    view->SetDisplayMode(CDisplayMode::REGIONS);
    const auto textBox = [this]() -> QWidget* {
        ActiveView()->SelectObjectById(Ostrel::CUniString("r1"), false, false);
        auto* window = Shown<Ostrel::CTextContentWindow>(33101);
        return window ? window->GetTextBox() : nullptr;
    };
    const auto pageText = [document] {
        const auto* content = Ostrel::TextHierarchy::TextContentOf(
            document->GetDocumentLayout()->GetRegionById(Ostrel::CUniString("r1")));
        return content ? QString(content->GetTextUnicode()) : QString();
    };
    // Two steps on the page, the second undone: both an undo and a redo would show.
    for (const char* text : {"A", "B"}) {
        QWidget* box = textBox();
        ASSERT_TRUE(Focus(box));
        static_cast<QPlainTextEdit*>(box)->selectAll();
        QTest::keyClicks(box, QLatin1String(text));
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    }
    ASSERT_TRUE(history->Undo());
    ASSERT_EQ(pageText(), QStringLiteral("A"));
    ASSERT_TRUE(history->CanUndo());
    ASSERT_TRUE(history->CanRedo());

    // An editable field of a form window.
    const auto editable = [](QWidget* window) -> QWidget* {
        for (QWidget* child : window ? window->findChildren<QWidget*>() : QList<QWidget*>()) {
            if (!child->isVisible() || !child->isEnabled()
                || !child->objectName().startsWith(QLatin1String("value")))
                continue;
            if (auto* line = qobject_cast<QLineEdit*>(child); line && !line->isReadOnly())
                return line;
            if (auto* text = qobject_cast<QPlainTextEdit*>(child); text && !text->isReadOnly())
                return text;
        }
        return nullptr;
    };
    const auto shownBy = [this](int command, const char* name) -> QWidget* {
        m_Frame->UpdateCommands();
        auto* window = Window()->findChild<QWidget*>(QLatin1String(name));
        if (!window || !window->isVisible())
            m_Frame->GetCommands()->Get(command)->trigger();
        return Window()->findChild<QWidget*>(QLatin1String(name));
    };
    const struct
    {
        const char* field;
        std::function<QWidget*()> open;
    } fields[] = {
        {"properties",
         [&] {
             ActiveView()->SelectObjectById(Ostrel::CUniString("r1"), false, false);
             return editable(Shown<Ostrel::CPropertiesWindow>(33100));
         }},
        {"meta data", [&] { return editable(shownBy(32775, "metaData")); }},
        {"settings", [&] { return editable(shownBy(33180, "settings")); }},
        {"text box", textBox},
        {"character code",
         [&]() -> QWidget* {
             QWidget* box = textBox();
             return box ? box->window()->findChild<QLineEdit*>(QStringLiteral("hexCode")) : nullptr;
         }},
    };
    const auto typed = [](QWidget* field) {
        if (auto* line = qobject_cast<QLineEdit*>(field))
            return line->text();
        return static_cast<QPlainTextEdit*>(field)->toPlainText();
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.field);
        QWidget* target = field.open();
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(Focus(target));
        m_Frame->UpdateCommands();
        const QString before = typed(target);
        QTest::keyClicks(target, QStringLiteral("7"));
        ASSERT_NE(typed(target), before);
        const QKeyCombination undo(Qt::ControlModifier, Qt::Key_Z);
        for (const QKeyCombination& key :
             {undo, QKeyCombination(Qt::ControlModifier, Qt::Key_Y),
              QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z),
              QKeyCombination(Qt::AltModifier, Qt::Key_Backspace)}) {
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
            const std::string name = QKeySequence(key).toString().toStdString();
            if (key == undo) {
                EXPECT_EQ(typed(target), before);
            }
            EXPECT_EQ(pageText(), QStringLiteral("A")) << name;
            EXPECT_TRUE(history->CanUndo()) << name;
            EXPECT_TRUE(history->CanRedo()) << name;
        }
        // Nothing left typed for the windows to ask about.
        if (auto* line = qobject_cast<QLineEdit*>(target))
            line->setText(before);
        else
            static_cast<QPlainTextEdit*>(target)->setPlainText(before);
    }
    TestSupport::SaveGrab(Window(), QStringLiteral("ToolWindowKeys_UndoKeysInFields"));
}

// Opened by F12 or its ribbon command, the reading order window left the keyboard on its first
// tool button: the arrow keys moved in no tree until the user clicked one. Each way opens it hidden
// on the other tab, so that the tree of the tab opened takes over from the one that had the keys.
TEST_F(ToolWindowKeys, TheReadingOrderWindowOpenedByItsCommandHasTheKeysInItsTree)
{
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    using Ostrel::CReadingOrderWindow;
    const struct
    {
        const char* way;
        std::function<void()> open;
        CObjectTree* (CReadingOrderWindow::*tree)() const;
    } ways[] = {
        {"F12", [this] { Key(Qt::Key_F12); }, &CReadingOrderWindow::GetReadingOrderTree},
        {"the layers command", [this] { Command(32808); }, &CReadingOrderWindow::GetLayerTree},
        {"the reading order command", [this] { Command(32806); },
         &CReadingOrderWindow::GetReadingOrderTree},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        view->SetDisplayMode(CDisplayMode::REGIONS);
        if (auto* shown = Window()->findChild<CReadingOrderWindow*>())
            shown->hide();
        QApplication::setActiveWindow(Window());
        view->setFocus();
        way.open();
        auto* window = Window()->findChild<CReadingOrderWindow*>();
        ASSERT_TRUE(window && window->isVisible());
        CObjectTree* tree = (window->*way.tree)();
        ASSERT_TRUE(tree->isVisible());
        ASSERT_GT(tree->topLevelItemCount(), 0);
        // The window system activates the window it maps.
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitFor([window] { return window->isActiveWindow(); }, 2000));
        QWidget* keys = QApplication::focusWidget();
        ASSERT_EQ(keys, tree) << (keys ? keys->metaObject()->className() : "nothing");
        QTreeWidgetItem* before = tree->currentItem();
        QTest::keyClick(keys, Qt::Key_Down);
        EXPECT_NE(tree->currentItem(), before);
    }
    TestSupport::SaveGrab(Window(), QStringLiteral("ToolWindowKeys_ReadingOrderByItsCommand"));
}
