/*
 * Drives the text prompt, the delete question and the message window with synthetic key presses
 * and clicks, then checks what each hands back to its caller. The dialogs live on the stack and
 * are opened with show(), so the test goes on while they are up and can still read their result
 * after a button has closed them. Buttons and edit fields are found by object name, which makes
 * names such as button_1 and edit_1028 part of what the tests rely on. Tests that follow the
 * keyboard focus first make the dialog the active window, since QApplication::focusWidget()
 * reports the focus of the application, not of one dialog.
 */
#include "platform/gui/DeleteDialog.h"
#include "platform/gui/GenericMessageDialog.h"
#include "platform/gui/UserPromptDialog.h"

#include "support/Screens.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Ostrel;

namespace {

// Looks through all descendants, hidden ones included. A missing child is reported by name and
// returned as null. The check is EXPECT because a fatal ASSERT returns without a value, which a
// function with a result cannot do.
template <typename T>
T* Child(QWidget* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

} // namespace

TEST(UserPromptDialog, CancelAfterEditingGivesTheDefaultTextAndOkTheEditedOne)
{
    // Both runs type the same text, so the button alone makes the difference: button_2 gives back
    // "Group 1", button_1 gives "Headings".
    for (const bool cancel : {true, false}) {
        CUserPromptDialog dialog(QStringLiteral("Group"), QStringLiteral("Caption of the group:"),
                                 QStringLiteral("Group 1"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* edit = Child<QLineEdit>(&dialog, "edit_1028");
        EXPECT_EQ(edit->text(), QStringLiteral("Group 1"));
        // With everything selected the first key replaces the default text; otherwise the typed
        // letters would be added to it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Headings"));
        // The picture has to be taken before the click, which hides the dialog.
        if (!cancel)
            TestSupport::SaveGrab(&dialog, QStringLiteral("UserPromptDialog"));
        QTest::mouseClick(Child<QPushButton>(&dialog, cancel ? "button_2" : "button_1"),
                          Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.GetText(),
                  cancel ? QStringLiteral("Group 1") : QStringLiteral("Headings"));
    }
}

// A window manager cuts a title wider than the frame ("Add o… aption"): the dialog is wide enough
// for its title in bold beside the frame's icon and three buttons, and a title longer than the
// screen leaves the dialog on the screen.
TEST(UserPromptDialog, TheFrameIsWideEnoughForTheWholeTitle)
{
    // 60 times 8 characters make a title of 480 characters, the case where the screen and not the
    // title limits the width.
    const QString longTitle = QStringLiteral("Caption ").repeated(60);
    for (const QString& title : {QStringLiteral("Add or change caption"), longTitle}) {
        CUserPromptDialog dialog(title, QStringLiteral("New caption:"), QStringLiteral("Group 1"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // This is a copy, so making it bold for measuring leaves the dialog's own font as it is.
        QFont bold = dialog.font();
        bold.setBold(true);
        const int screenWidth = dialog.screen()->availableGeometry().width();
        // The 100 pixels stand for the icon and buttons beside the title. The smaller of the two
        // bounds counts: on a screen 1000 pixels wide, a title of 300 needs at least 400, while
        // the very long one needs only 900 and, by the next check, may take no more than 1000.
        EXPECT_GE(dialog.width(),
                  std::min(QFontMetrics(bold).horizontalAdvance(title) + 100, screenWidth * 9 / 10))
            << title.size();
        EXPECT_LE(dialog.width(), screenWidth);
        if (title != longTitle)
            TestSupport::SaveGrab(&dialog, QStringLiteral("UserPromptDialogCaption"));
    }
}

TEST(DeleteDialog, OneChoiceShowsDeleteAndCancelAndTheArrowsMoveOnlyBetweenThem)
{
    // This constructor takes a parent, a caption and a question but no labels for choices. The
    // second button still exists then, so it can be looked up, but it stays hidden.
    CDeleteDialog dialog(nullptr, QStringLiteral("Delete"),
                         QStringLiteral("Delete the selected regions?"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    auto* first = Child<QPushButton>(&dialog, "button_1");
    auto* second = Child<QPushButton>(&dialog, "button_7");
    auto* cancel = Child<QPushButton>(&dialog, "button_2");
    EXPECT_EQ(first->text(), QStringLiteral("Delete"));
    EXPECT_FALSE(second->isVisible());
    TestSupport::SaveGrab(&dialog, QStringLiteral("DeleteDialogOneChoice"));

    // The steps build on each other: each key starts from the button where the one before left the
    // focus, beginning here with the first.
    first->setFocus();
    const struct
    {
        Qt::Key key;
        QPushButton* expected;
    } steps[] = {
        {Qt::Key_Left, first}, // no hidden second choice to move to
        {Qt::Key_Right, cancel}, {Qt::Key_Right, cancel},
        {Qt::Key_Down, cancel}, // swallowed, no move
        {Qt::Key_Left, first},
    };
    for (const auto& step : steps) {
        // The key goes to whichever widget has the focus at that moment, as a real key press
        // would, and not to a fixed button.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(QApplication::focusWidget(), step.expected) << step.key;
    }
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(dialog.GetResult(), 1);
}

// With two labels given, the second choice sits to the left of the first, so Left goes from
// button_1 to button_7 and Right comes back.
TEST(DeleteDialog, TwoChoicesLeftReachesTheSecondAndCancelLeavesTheResultAtZero)
{
    CDeleteDialog dialog(QStringLiteral("Delete"),
                         QStringLiteral("Delete the region and its lines?"),
                         QStringLiteral("Region only"), QStringLiteral("With lines"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    auto* first = Child<QPushButton>(&dialog, "button_1");
    auto* second = Child<QPushButton>(&dialog, "button_7");
    EXPECT_TRUE(second->isVisible());
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), first);
    TestSupport::SaveGrab(&dialog, QStringLiteral("DeleteDialogTwoChoices"));
    QTest::mouseClick(Child<QPushButton>(&dialog, "button_2"), Qt::LeftButton);
    EXPECT_EQ(dialog.GetResult(), 0);

    // Cancel has closed the first dialog, so the second choice is tried on a new one. It needs no
    // activation, as the click is sent straight to the button and does not depend on the focus.
    CDeleteDialog again(QStringLiteral("Delete"), QStringLiteral("?"), QStringLiteral("A"),
                        QStringLiteral("B"));
    again.show();
    QTest::mouseClick(Child<QPushButton>(&again, "button_7"), Qt::LeftButton);
    EXPECT_EQ(again.GetResult(), 2);
}

// Enter chooses the button that has the focus, as Space does: a user who moved to Cancel with
// the arrow keys and pressed Enter had the objects deleted by the default button.
TEST(DeleteDialog, EnterChoosesTheFocusedButton)
{
    // Two outcomes are compared: the dialog code only tells accepted from rejected, while
    // GetResult() tells the choices apart. Choices 1 and 2 both end as Accepted, and a rejected
    // dialog leaves 0.
    const struct
    {
        const char* button;
        Qt::Key key;
        int result;
        QDialog::DialogCode code;
    } cases[] = {
        {"button_2", Qt::Key_Return, 0, QDialog::Rejected},
        {"button_2", Qt::Key_Enter, 0, QDialog::Rejected},
        {"button_7", Qt::Key_Return, 2, QDialog::Accepted},
        {"button_1", Qt::Key_Return, 1, QDialog::Accepted},
        {"button_2", Qt::Key_Escape, 0, QDialog::Rejected},
    };
    for (const auto& step : cases) {
        // Every case needs its own dialog, because the key closes it and sets its result.
        CDeleteDialog dialog(QStringLiteral("Delete"), QStringLiteral("Delete the region?"),
                             QStringLiteral("Region only"), QStringLiteral("With lines"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::setActiveWindow(&dialog);
        auto* button = Child<QPushButton>(&dialog, step.button);
        button->setFocus();
        QTest::keyClick(button, step.key);
        EXPECT_FALSE(dialog.isVisible()) << step.button;
        EXPECT_EQ(dialog.result(), step.code) << step.button;
        EXPECT_EQ(dialog.GetResult(), step.result) << step.button;
    }
}

TEST(GenericMessageDialog, BareAndWindowsLineBreaksBothShowAsLines)
{
    for (const QString& text : {QStringLiteral("Regions: 3\nLines: 12\nWords: 80"),
                                QStringLiteral("Regions: 3\r\nLines: 12\r\nWords: 80")}) {
        CGenericMessageDialog dialog(QStringLiteral("Statistics"), text);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* edit = Child<QPlainTextEdit>(&dialog, "edit_1028");
        // Two breaks make three blocks. If each \r\n counted as two breaks, the second text would
        // give five.
        EXPECT_EQ(edit->document()->blockCount(), 3);
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("Regions: 3\nLines: 12\nWords: 80"));
        EXPECT_TRUE(edit->isReadOnly());
        TestSupport::SaveGrab(&dialog, QStringLiteral("GenericMessageDialog"));
    }
}

TEST(GenericMessageDialog, CopyPutsTheWholeTextOnTheClipboardAndLeavesNoSelection)
{
    CGenericMessageDialog dialog(QStringLiteral("Statistics"),
                                 QStringLiteral("Regions: 3\r\nLines: 12"));
    dialog.show();
    // Emptying the clipboard first means that the text found below can only come from the click.
    QApplication::clipboard()->clear();
    QTest::mouseClick(Child<QPushButton>(&dialog, "button_1014"), Qt::LeftButton);
    // The copy has bare line breaks although the dialog was given \r\n, so it matches the text as
    // shown and not as passed in.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Regions: 3\nLines: 12"));
    auto* edit = Child<QPlainTextEdit>(&dialog, "edit_1028");
    // The caret must be at the start as well, so copying leaves no mark in the field even if it
    // works by selecting the text.
    EXPECT_FALSE(edit->textCursor().hasSelection());
    EXPECT_EQ(edit->textCursor().position(), 0);
}
