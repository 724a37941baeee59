// The document-image dialog: a button per choice under the message, the picture of the question,
// the focus on the first button, Up and Down moving it no further than the ends, and the index
// of the pressed button (-1 after Escape). And where the program's save dialog starts.

#include "platform/gui/ImageChoiceDialog.h"
#include "platform/gui/QtPromptService.h"

#include "support/Screens.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Ostrel;

namespace {

// A choice's place in the list is also its button's number and the index the dialog returns. The
// name labels failures and the saved grab.
struct Case
{
    const char* name;
    const char* message;
    int picture;
    QStringList choices;
};

// The lists hold two, four and three choices; each needs at least two, as the key test presses the
// button with index 1.
const Case CASES[] = {
    {"ImageChoice_ImageFailed",
     "Could not open file /scans/scan.tif",
     CImageQuestion::PICTURE_IMAGE_FAILED,
     {QStringLiteral("Select an image file"), QStringLiteral("Cancel")}},
    {"ImageChoice_BiLevelWanted",
     "Select black-and-white image",
     CImageQuestion::PICTURE_BILEVEL_WANTED,
     {QStringLiteral("Use  page_b.tif"), QStringLiteral("Continue without black-and-white image"),
      QStringLiteral("Select an image file"), QStringLiteral("Cancel")}},
    {"ImageChoice_ColourWanted",
     "Select colour image",
     CImageQuestion::PICTURE_COLOUR_WANTED,
     {QStringLiteral("Continue without colour image"), QStringLiteral("Select an image file"),
      QStringLiteral("Cancel")}},
};

// Null when there is no such button, which the tests use to check that none follows the last
// choice.
QCommandLinkButton* Button(QDialog& dialog, int index)
{
    return dialog.findChild<QCommandLinkButton*>(QStringLiteral("choice_%1").arg(index));
}

// Turned into an image because QImage compares by content, which QPixmap does not offer. The
// dialog must have its picture label, as the result of the search is used unchecked.
QImage PictureOf(QDialog& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("picture"))->pixmap().toImage();
}

} // namespace

TEST(ImageChoiceDialog, ArrowKeysWalkTheButtonsAndAPressGivesItsIndex)
{
    for (const Case& test : CASES) {
        SCOPED_TRACE(test.name);
        const int count = static_cast<int>(test.choices.size());
        CImageQuestion question{QStringLiteral("Document Images for scan.xml (scan.tif)"),
                                QString::fromLatin1(test.message), test.picture, test.choices};
        CImageChoiceDialog dialog(question);
        dialog.show();
        // The key presses below go to the application's focus widget, which is null until a window
        // of the program has the focus.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        TestSupport::SaveGrab(&dialog, QString::fromLatin1(test.name));
        for (int i = 0; i < count; ++i) {
            ASSERT_NE(Button(dialog, i), nullptr);
            EXPECT_EQ(Button(dialog, i)->text(), test.choices[i]);
            // Stacked top to bottom in their order.
            if (i > 0) {
                EXPECT_GT(Button(dialog, i)->y(), Button(dialog, i - 1)->y());
            }
        }
        EXPECT_EQ(Button(dialog, count), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), Button(dialog, 0));

        // Two presses more than there are buttons run past the end. With four choices, three of
        // the six reach the last button and three must leave the focus there; a focus that wrapped
        // round would stop at index 2. The focus widget is asked for anew each time, since it
        // moves.
        for (int i = 0; i < count + 2; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), Button(dialog, count - 1));
        for (int i = 0; i < count + 2; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), Button(dialog, 0));

        // One step down and a press must give 1, which neither the starting focus nor the -1 of no
        // choice could produce. In the first case that button is Cancel: pressed, it counts as a
        // choice like the others, with Accepted as the result.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetChoice(), 1);
    }
}

TEST(ImageChoiceDialog, EscapeClosesWithoutAChoice)
{
    CImageChoiceDialog dialog({QStringLiteral("Document Images"),
                               QStringLiteral("Could not open file /tmp/scan.tif"),
                               CImageQuestion::PICTURE_IMAGE_FAILED,
                               {QStringLiteral("Select an image file"), QStringLiteral("Cancel")}});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Not the index of Cancel, which is 1 here, so a caller has to handle both ways of declining.
    EXPECT_EQ(dialog.GetChoice(), -1);
}

TEST(ImageChoiceDialog, EachKindOfQuestionHasItsOwnPicture)
{
    const QImage failed =
        CImageChoiceDialog::Picture(CImageQuestion::PICTURE_IMAGE_FAILED).toImage();
    const QImage bilevel =
        CImageChoiceDialog::Picture(CImageQuestion::PICTURE_BILEVEL_WANTED).toImage();
    const QImage colour =
        CImageChoiceDialog::Picture(CImageQuestion::PICTURE_COLOUR_WANTED).toImage();
    // All three pairs are compared by content, so two pictures that failed to load would be equal
    // and fail here.
    EXPECT_NE(failed, bilevel);
    EXPECT_NE(failed, colour);
    EXPECT_NE(bilevel, colour);
    CImageChoiceDialog dialog({QStringLiteral("Document Images"),
                               QStringLiteral("Select colour image"),
                               CImageQuestion::PICTURE_COLOUR_WANTED,
                               {QStringLiteral("Cancel")}});
    // The dialog need not be shown for this; the label has its picture once the dialog is
    // constructed.
    EXPECT_EQ(PictureOf(dialog), colour);
}

TEST(ImageChoiceDialog, IsTheQuestionOfTheProgramsPromptService)
{
    CQtPromptService prompts;
    QString shown;
    // AskImageChoice returns only when its dialog is closed, so the key press must be queued
    // before the call and run from the dialog's own event loop.
    QTimer::singleShot(0, [&shown] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // Copied before the key press, which ends the dialog.
        shown = dialog->objectName();
        QTest::keyClick(dialog->findChild<QWidget*>(QStringLiteral("choice_1")), Qt::Key_Space);
    });
    EXPECT_EQ(prompts.AskImageChoice(
                  {QStringLiteral("Document Images"),
                   QStringLiteral("Select colour image"),
                   CImageQuestion::PICTURE_COLOUR_WANTED,
                   {QStringLiteral("Continue without colour image"),
                    QStringLiteral("Select an image file"), QStringLiteral("Cancel")}}),
              1);
    EXPECT_EQ(shown, QStringLiteral("ImageChoiceDialog"));
}

// The save dialog starts in the folder given for a bare proposed name, not in the folder the
// program was started in; a proposal with its own folder keeps it.
TEST(QtPromptService, TheSaveDialogStartsInTheGivenFolderForABareName)
{
    QTemporaryDir scans;
    QTemporaryDir other;
    // A bare name and an empty proposal both start in the given folder. The third proposal brings
    // a folder of its own, and that one wins over the given one.
    const struct
    {
        QString proposal;
        QString folder;
        QString shownFolder;
    } cases[] = {
        {QStringLiteral("page07"), scans.path(), scans.path()},
        {QString(), scans.path(), scans.path()},
        {other.path() + QStringLiteral("/page07"), scans.path(), other.path()},
    };
    CQtPromptService prompts;
    for (const auto& test : cases) {
        QString shown;
        // Queued first for the same reason as above: the save dialog blocks until it is closed.
        // The folder is read while the dialog is still open, then the dialog is rejected, so the
        // test writes no file.
        QTimer::singleShot(0, [&shown] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        // A rejected dialog gives an empty path, whatever name was proposed.
        EXPECT_EQ(prompts.AskSaveFile(QStringLiteral("Save As"), QStringLiteral("(*.xml)"),
                                      test.proposal, test.folder),
                  QString());
        EXPECT_EQ(QDir(shown), QDir(test.shownFolder)) << test.proposal.toStdString();
    }
}
