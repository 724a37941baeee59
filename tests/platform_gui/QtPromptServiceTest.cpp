// The program's prompt service on real widgets.

#include "platform/gui/QtPromptService.h"

#include "platform/FileNameBytes.h"
#include "support/ForeignNames.h"
#include "support/Screens.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Ostrel;

namespace {

// What the user saw of the box a message brought up; the box is closed with its default button.
struct ShownBox
{
    QRect frame;
    bool messageBox = false;
    QString scrollableText;
};

ShownBox Show(CQtPromptService& prompts, const CPromptMessage& message, PromptAnswer& answer)
{
    ShownBox shown;
    std::function<void()> look = [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            QTimer::singleShot(10, look);
            return;
        }
        shown.frame = box->frameGeometry();
        shown.messageBox = qobject_cast<QMessageBox*>(box) != nullptr;
        if (auto* edit = box->findChild<QPlainTextEdit*>())
            shown.scrollableText = edit->toPlainText();
        if (!shown.messageBox)
            TestSupport::SaveGrab(box, QStringLiteral("LongPromptMessage"));
        static_cast<QDialog*>(box)->accept();
    };
    QTimer::singleShot(0, look);
    answer = prompts.ShowMessage(message);
    return shown;
}

} // namespace

TEST(QtPromptService, AMessageListingAHundredThousandObjectsFitsTheScreenAndScrolls)
{
    QString names;
    for (int i = 0; i < 100000; ++i)
        names += (i ? QStringLiteral(", g") : QStringLiteral("g")) + QString::number(i);
    const QString text =
        QStringLiteral("One or more regions lie not completely within the document "
                       "boundaries:\n\n")
        + names + QStringLiteral("\n\nDocument:\n/data/page.xml");
    CQtPromptService prompts;
    PromptAnswer answer = PromptAnswer::Cancel;
    const ShownBox shown =
        Show(prompts,
             {QStringLiteral("Warning for page.xml"), text, PromptButtons::Ok, PromptIcon::Warning},
             answer);
    EXPECT_EQ(answer, PromptAnswer::Ok);
    EXPECT_LE(shown.frame.height(), QApplication::primaryScreen()->availableGeometry().height());
    EXPECT_EQ(shown.scrollableText, text);

    // A message of a few lines keeps its box, icon and buttons.
    const ShownBox plain =
        Show(prompts,
             {QStringLiteral("Warning for page.xml"), QStringLiteral("r1, r2, r3"),
              PromptButtons::Ok, PromptIcon::Warning},
             answer);
    EXPECT_TRUE(plain.messageBox);
}

TEST(QtPromptService, EnterPressesTheDefaultButtonTheQuestionNames)
{
    struct Case
    {
        PromptButtons buttons;
        std::optional<PromptAnswer> defaultButton;
        PromptAnswer expected;
    };
    const Case cases[] = {
        {PromptButtons::YesNoCancel, std::nullopt, PromptAnswer::Yes},
        {PromptButtons::YesNoCancel, PromptAnswer::No, PromptAnswer::No},
        {PromptButtons::YesNo, PromptAnswer::No, PromptAnswer::No},
        {PromptButtons::OkCancel, PromptAnswer::Cancel, PromptAnswer::Cancel},
    };
    CQtPromptService prompts;
    for (const Case& c : cases) {
        std::function<void()> press = [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) {
                QTimer::singleShot(10, press);
                return;
            }
            QTest::keyClick(box, Qt::Key_Return);
        };
        QTimer::singleShot(0, press);
        CPromptMessage message{QStringLiteral("Delete Group"), QStringLiteral("Delete it?"),
                               c.buttons, PromptIcon::Question, c.defaultButton};
        EXPECT_EQ(prompts.ShowMessage(message), c.expected);
    }
}

// Qt's own file dialog cannot enter a folder whose name is no UTF-8: asked to start there, it
// starts in the folder above, after a notice that names the folder as other programs show it.
TEST(QtPromptService, AFileDialogAskedToStartInAFolderItCannotShowStartsAboveItAfterANotice)
{
    TestSupport::TempFolder base;
    const TestSupport::ForeignFolder cafe(QFile::encodeName(base.QPath("caf")) + "\xe9");
    ASSERT_TRUE(TestSupport::WriteFileByBytes(cafe.Path() + "/p\xe2ge.tif", "x"));
    ASSERT_TRUE(QDir(base.QPath("")).mkdir(QStringLiteral("pages")));
    CQtPromptService prompts;
    QString notice;
    QString started;
    std::function<void()> answer = [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            QTimer::singleShot(10, answer);
            return;
        }
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            notice = message->text();
            message->accept();
            QTimer::singleShot(10, answer);
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(box);
        if (dialog)
            started = dialog->directory().absolutePath();
        // The dialog lists its folder in the background.
        QTimer::singleShot(300, box, [box, dialog] {
            if (dialog)
                TestSupport::SaveGrab(dialog, QStringLiteral("FileDialogAboveAFolderItCannotShow"));
            static_cast<QDialog*>(box)->reject();
        });
    };
    QTimer::singleShot(0, answer);
    EXPECT_EQ(prompts.AskOpenFiles(QStringLiteral("Open"), QStringLiteral("Images (*.tif)"), false,
                                   FileNameFromBytes(cafe.Path())),
              QStringList());
    EXPECT_EQ(notice, QStringLiteral("The file dialog cannot show the folder\n%1\nsince its name "
                                     "is not UTF-8. It opens in\n%2")
                          .arg(QFile::decodeName(cafe.Path()), base.QPath("")));
    EXPECT_EQ(started, QDir(base.QPath("")).absolutePath());
}
