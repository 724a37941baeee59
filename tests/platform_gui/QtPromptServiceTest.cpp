// The program's prompt service on real widgets.

#include "platform/gui/QtPromptService.h"

#include "platform/FileNameBytes.h"
#include "support/ForeignNames.h"
#include "support/Screens.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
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

// Qt's own file dialog leaves out the files and folders whose names are no UTF-8: an open dialog
// names those it leaves out of its first folder before it comes up, and of each other folder
// the user goes to over it, once per folder; files its filter or hiding leaves out anyway are
// not named.
TEST(QtPromptService, AnOpenDialogNamesTheEntriesItLeavesOutOfEachFolderItShows)
{
    TestSupport::TempFolder base;
    const QByteArray folder = QFile::encodeName(base.QPath(""));
    const TestSupport::ForeignFolder cafe(folder + "/caf\xe9");
    for (const QByteArray& name : {QByteArray("/p\xe2ge.tif"), QByteArray("/n\xf6te.txt"),
                                   QByteArray("/.h\xef"
                                              "dden.tif"),
                                   QByteArray("/ok.tif")})
        ASSERT_TRUE(TestSupport::WriteFileByBytes(folder + name, "x"));
    ASSERT_TRUE(QDir(base.QPath("")).mkdir(QStringLiteral("other")));
    ASSERT_TRUE(QDir(base.QPath("")).mkdir(QStringLiteral("plain")));
    ASSERT_TRUE(TestSupport::WriteFileByBytes(folder + "/other/\xe9t\xe9.tif", "x"));
    const QString start = QDir(base.QPath("")).absolutePath();
    const QString other = start + QStringLiteral("/other");
    const QString plain = start + QStringLiteral("/plain");

    CQtPromptService prompts;
    QStringList notices;
    std::vector<bool> overTheDialog;
    QStringList shown; // the folders the dialog showed, one per visit
    const QStringList visits = {other, plain, start};
    std::function<void()> answer = [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            notices << message->text();
            overTheDialog.push_back(qobject_cast<QFileDialog*>(message->parentWidget()) != nullptr);
            if (overTheDialog.back())
                TestSupport::SaveGrab(message, QStringLiteral("OpenDialogLeftOutNotice"));
            message->accept();
            QTimer::singleShot(10, answer);
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(box);
        if (!dialog) {
            QTimer::singleShot(10, answer);
            return;
        }
        // Back from a notice, the dialog is still where it went.
        if (shown.isEmpty() || shown.back() != dialog->directory().absolutePath())
            shown << dialog->directory().absolutePath();
        if (shown.size() > visits.size()) {
            TestSupport::SaveGrab(dialog, QStringLiteral("OpenDialogWithLeftOutEntries"));
            dialog->reject();
            return;
        }
        // The user types the folder's name and presses Return.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // A window system gives the dialog back its activation when the notice closes; the
        // offscreen platform does not.
        QApplication::setActiveWindow(dialog);
        edit->setText(visits[shown.size() - 1]);
        QTest::keyClick(edit, Qt::Key_Return);
        QTimer::singleShot(200, answer);
    };
    QTimer::singleShot(0, answer);
    EXPECT_EQ(
        prompts.AskOpenFiles(QStringLiteral("Open"), QStringLiteral("Images (*.tif)"), true, start),
        QStringList());
    EXPECT_EQ(shown, QStringList({start, other, plain, start}));
    const QString told = QStringLiteral("The file dialog cannot show\n%1\nin the folder\n%2\nsince "
                                        "their names are not UTF-8. Drop a file on the window or "
                                        "name it on the command line instead.");
    EXPECT_EQ(notices, QStringList({told.arg(QStringLiteral("caf\uFFFD/\np\uFFFDge.tif"), start),
                                    told.arg(QStringLiteral("\uFFFDt\uFFFD.tif"), other)}));
    EXPECT_EQ(overTheDialog, std::vector<bool>({false, true}));

    // Asked again, the dialog tells again.
    notices.clear();
    shown.clear();
    std::function<void()> close = [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            notices << message->text();
            message->accept();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(box)) {
            dialog->reject();
            return;
        }
        QTimer::singleShot(10, close);
    };
    QTimer::singleShot(0, close);
    EXPECT_EQ(prompts.AskOpenFiles(QStringLiteral("Open"), QStringLiteral("Images (*.tif)"), false,
                                   other),
              QStringList());
    EXPECT_EQ(notices, QStringList({told.arg(QStringLiteral("\uFFFDt\uFFFD.tif"), other)}));

    // A folder of many such names: the first ten are named, and how many more there are.
    ASSERT_TRUE(QDir(base.QPath("")).mkdir(QStringLiteral("many")));
    QStringList named;
    for (char letter = 'a'; letter < 'a' + 12; ++letter) {
        ASSERT_TRUE(TestSupport::WriteFileByBytes(
            folder + "/many/" + QByteArray(1, letter) + "\xe9.tif", "x"));
        named << QString(QLatin1Char(letter)) + QStringLiteral("\uFFFD.tif");
    }
    notices.clear();
    QTimer::singleShot(0, close);
    prompts.AskOpenFiles(QStringLiteral("Open"), QStringLiteral("Images (*.tif)"), false,
                         start + QStringLiteral("/many"));
    EXPECT_EQ(notices, QStringList({told.arg(QStringList(named.mid(0, 10)).join(QLatin1Char('\n'))
                                                 + QStringLiteral("\n(and 2 more)"),
                                             start + QStringLiteral("/many"))}));
}
