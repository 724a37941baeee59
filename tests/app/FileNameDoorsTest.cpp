// A page whose folder or name is written in Latin-1, as older systems wrote them, so that their
// bytes are no UTF-8: whatever way its name comes into the editor, the page opens with the image
// beside it, and a save goes back to that very file with nothing left beside it.

#include "DocumentFixture.h"

#include "app/InstanceHandOver.h"
#include "app/RecentDocumentEntry.h"
#include "app/RecentDocuments.h"
#include "dialogs/document/QuickOpenDialog.h"
#include "document/BackupSource.h"
#include "layout/DocumentLayout.h"
#include "platform/FileNameBytes.h"
#include "support/ForeignNames.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <dirent.h>

using namespace Ostrel;
using TestSupport::CurrentFolderScope;
using TestSupport::ReadFileByBytes;

namespace {

// The names in the folder, by their bytes, sorted; hidden ones too (a save's temporary).
std::vector<QByteArray> Entries(const QByteArray& folder)
{
    std::vector<QByteArray> names;
    if (DIR* listing = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(listing))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A folder and a page name under it, as bytes.
struct Naming
{
    const char* folder;
    const char* page;
};

// Latin-1 folder and page, a UTF-8 page in a Latin-1 folder, a Latin-1 page in a UTF-8 folder.
const Naming NAMINGS[] = {
    {"caf\xe9", "p\xe2ge 2.xml"},
    {"caf\xe9", "p\xc3\xa2ge 2.xml"},
    {"caf\xc3\xa9", "p\xe2ge 2.xml"},
};

} // namespace

class FileNameDoors : public DocumentFixture
{
protected:
    // The first button while no partner image was found.
    static constexpr int CONTINUE_WITHOUT_PARTNER = 0;

    void SetUp() override
    {
        ASSERT_TRUE(m_Runtime.isValid());
        m_SavedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_Runtime.path().toUtf8());
        ASSERT_NO_FATAL_FAILURE(StartApp());
    }
    void TearDown() override
    {
        DocumentFixture::TearDown();
        qputenv("XDG_RUNTIME_DIR", m_SavedRuntime);
        for (const Naming& naming : NAMINGS)
            TestSupport::RemoveTreeByBytes(Pages() + '/' + naming.folder);
    }

    QByteArray Pages() const { return QFile::encodeName(m_Pages.path()); }

    // The page (and one numbered 1 before it, with the 2 of its name made 1) with one text region
    // and the image scan.tif beside them, in the folder under the test's pages; the page's full
    // name.
    QByteArray Place(const Naming& naming)
    {
        const QByteArray folder = Pages() + '/' + naming.folder;
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            return QByteArray();
        WriteBiLevelImage(QStringLiteral("scan.tif"), 40, 30);
        WritePage(QStringLiteral("page.xml"), QStringLiteral("scan.tif"), 40, 30,
                  QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion>").arg(Box(2, 2, 30, 20)));
        const QByteArray page = QFile::encodeName(Path(QStringLiteral("page.xml")));
        const QByteArray first = QByteArray(naming.page).replace(" 2.", " 1.");
        if (!TestSupport::WriteFileByBytes(folder + '/' + first, ReadFileByBytes(page))
            || ::rename(page.constData(), (folder + '/' + naming.page).constData()) != 0
            || ::rename(QFile::encodeName(Path(QStringLiteral("scan.tif"))).constData(),
                        (folder + "/scan.tif").constData())
                   != 0)
            return QByteArray();
        return folder + '/' + naming.page;
    }

    // The page opened is the file of those bytes, with the image beside it, and its save goes
    // back to it, with nothing left beside it.
    void ExpectOpenedAndSavedInPlace(const QByteArray& page)
    {
        ASSERT_TRUE(WaitReady(ActiveView()));
        CQuilloraDoc* document = ActiveView()->GetDocument();
        EXPECT_EQ(FileNameToBytes(document->GetPathToLoad()).toHex(' '), page.toHex(' '));
        ASSERT_EQ(document->GetDocumentLayout()->GetRegionCount(), 1);
        ASSERT_NE(document->GetBiLevelImage(), nullptr);
        const QByteArray folder = page.left(page.lastIndexOf('/'));
        EXPECT_EQ(FileNameToBytes(document->GetBiLevelImage()->GetFilePath()),
                  folder + "/scan.tif");
        const std::vector<QByteArray> before = Entries(folder);
        document->GetDocumentLayout()->SetCreator(CUniString(QStringLiteral("saved in place")));
        document->SetModifiedFlag(true);
        ASSERT_EQ(document->Save(), SaveResult::Saved);
        EXPECT_TRUE(ReadFileByBytes(page).contains("saved in place"));
        EXPECT_EQ(Entries(folder), before);
    }

    // The questions asked since the first one counted, for a failure's message.
    std::string AskedSince(std::size_t first) const
    {
        std::string asked;
        const auto all = m_Prompts.Asked();
        for (std::size_t i = first; i < all.size(); ++i)
            asked += (all[i].caption + QStringLiteral(": ") + all[i].text).toStdString() + '\n';
        return asked;
    }

    void CloseAll()
    {
        for (QMdiSubWindow* window : m_Frame->GetMdiArea()->subWindowList())
            delete window;
    }

    QTemporaryDir m_Runtime;
    QByteArray m_SavedRuntime;
};

TEST_F(FileNameDoors, EveryDoorOpensThePageItNames)
{
    struct Door
    {
        const char* name;
        // Hands the page over through the door; false when the door would not take it.
        std::function<bool(const QByteArray& folder, const QByteArray& name)> open;
    };
    const Door doors[] = {
        {"command line, relative, in the page's folder",
         [this](const QByteArray& folder, const QByteArray& name) {
             const CurrentFolderScope current(Pages() + '/' + folder);
             m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
             m_App->OpenCommandLineFile(CUniString(FileNameFromBytes(name)));
             return current.IsChanged();
         }},
        {"command line, relative, from the folder above",
         [this](const QByteArray& folder, const QByteArray& name) {
             const CurrentFolderScope current(Pages());
             m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
             m_App->OpenCommandLineFile(CUniString(FileNameFromBytes(folder + '/' + name)));
             return current.IsChanged();
         }},
        {"command line, absolute",
         [this](const QByteArray& folder, const QByteArray& name) {
             m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
             m_App->OpenCommandLineFile(
                 CUniString(FileNameFromBytes(Pages() + '/' + folder + '/' + name)));
             return true;
         }},
        {"drop",
         [this](const QByteArray& folder, const QByteArray& name) {
             m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
             QMimeData data;
             data.setUrls({QUrl::fromEncoded(
                 "file://" + (Pages() + '/' + folder + '/' + name).toPercentEncoding("/"))});
             QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton,
                             Qt::NoModifier);
             // Straight to the window: the application passes a drop on only within a drag.
             static_cast<QObject*>(Window())->event(&drop);
             return true;
         }},
        {"hand-over from an editor started in the page's folder",
         [this](const QByteArray& folder, const QByteArray& name) {
             m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
             CInstanceHandOver receiver(m_Frame.get(), 301);
             if (!receiver.Listen())
                 return false;
             const CurrentFolderScope current(Pages() + '/' + folder);
             std::atomic<int> confirmed = -1;
             std::thread sender([&confirmed, &name] {
                 const CInstanceHandOver other(nullptr, 302);
                 confirmed = other.SendFileToOtherInstances(CUniString(FileNameFromBytes(name)));
             });
             const bool answered = QTest::qWaitFor([&confirmed] { return confirmed >= 0; }, 10000);
             sender.join();
             // The file opens once the receipt has gone out.
             return answered && confirmed == 1
                    && QTest::qWaitFor([this] { return ActiveView() != nullptr; }, 5000);
         }},
        {"Open dialog that keeps the bytes",
         [this](const QByteArray& folder, const QByteArray& name) {
             m_Prompts.ExpectOpenFiles({FileNameFromBytes(Pages() + '/' + folder + '/' + name)});
             m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
             m_App->OnFileOpen();
             return true;
         }},
        {"Open dialog that shows U+FFFD for the bytes",
         [this](const QByteArray& folder, const QByteArray& name) {
             m_Prompts.ExpectOpenFiles({QFile::decodeName(Pages() + '/' + folder + '/' + name)});
             m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
             m_App->OnFileOpen();
             return true;
         }},
        {"Quick Open's next page",
         [this](const QByteArray& folder, const QByteArray& name) {
             const QByteArray first = QByteArray(name).replace(" 2.", " 1.");
             m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
             if (!m_App->OpenLayoutDocument(
                     CUniString(FileNameFromBytes(Pages() + '/' + folder + '/' + first)))
                 || !WaitReady(ActiveView()))
                 return false;
             m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
             CQuickOpenDialog dialog(ActiveView()->GetDocument(), m_Frame.get(), m_App.get(),
                                     Window());
             TestSupport::SaveGrab(&dialog, QStringLiteral("FileNameDoors_QuickOpen_")
                                                + QString::number(folder.size() + name.size()));
             // Shown as other programs show such names.
             EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("static_1020"))->text(),
                       QFile::decodeName(name));
             dialog.findChild<QPushButton*>(QStringLiteral("button_1010"))->click();
             return QTest::qWaitFor([this] { return WindowCount() == 1; }, 5000);
         }},
    };
    for (const Naming& naming : NAMINGS) {
        const QByteArray page = Place(naming);
        ASSERT_FALSE(page.isEmpty()) << naming.folder;
        for (const Door& door : doors) {
            SCOPED_TRACE(QStringLiteral("%1 | %2 | %3")
                             .arg(QLatin1String(door.name), QFile::decodeName(naming.folder),
                                  QFile::decodeName(naming.page))
                             .toStdString());
            const std::size_t asked = m_Prompts.Asked().size();
            ASSERT_TRUE(door.open(naming.folder, naming.page));
            ASSERT_NO_FATAL_FAILURE(ExpectOpenedAndSavedInPlace(page)) << AskedSince(asked);
            if (&door == &doors[0])
                TestSupport::SaveGrab(Window(), QStringLiteral("FileNameDoors_")
                                                    + QString::number(&naming - NAMINGS));
            // Only the questions of the door and the partner question: no message such as
            // "cannot open" or "not found".
            for (std::size_t i = asked; i < m_Prompts.Asked().size(); ++i)
                EXPECT_NE(m_Prompts.Asked()[i].kind,
                          TestSupport::ScriptedPromptService::Kind::Message)
                    << AskedSince(i);
            EXPECT_TRUE(m_Prompts.AllAnswered());
            CloseAll();
        }
    }
}

// The settings and a backup's record are UTF-8 text: the recent list and the record keep the
// page's bytes across a restart, and each opens the page; the backup's own name is one that Qt's
// file classes reach.
TEST_F(FileNameDoors, TheRecentListAndABackupNameThePageAfterARestart)
{
    const QByteArray page = Place(NAMINGS[0]);
    ASSERT_FALSE(page.isEmpty());
    const QByteArray image = page.left(page.lastIndexOf('/')) + "/scan.tif";
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(FileNameFromBytes(page))));
    ASSERT_NO_FATAL_FAILURE(ExpectOpenedAndSavedInPlace(page));
    CQuilloraDoc* document = ActiveView()->GetDocument();
    document->GetDocumentLayout()->SetCreator(CUniString(QStringLiteral("unsaved work")));
    document->SetModifiedFlag(true);
    CBackupEngine* engine = m_Frame->GetBackupEngine();
    engine->RegisterDocument(document);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return engine->GetQueueSize() == 0 && !engine->IsCurrentDocument(document); }, 5000));
    const std::optional<CBackupSource> record =
        CBackupSource::Read(CUniString(BackupPath(document)));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(FileNameToBytes(record->layoutPath), page);
    EXPECT_EQ(FileNameToBytes(record->biLevelImagePath), image);
    const QString left = CopyBackupAsACrashLeavesIt(document, QStringLiteral("left.xml"));
    ASSERT_FALSE(left.isEmpty());
    ASSERT_TRUE(m_Frame->SaveSettings());
    CloseAll();
    m_App.reset();
    m_Frame.reset();

    m_Prompts.ExpectAutoSaveFiles();
    StartApp();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Prompts.AllAnswered(); }, 5000));
    const CRecentDocumentEntry* entry = m_Frame->GetRecentDocuments()->GetEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(FileNameToBytes(entry->GetFilePath()), page);
    EXPECT_EQ(FileNameToBytes(entry->GetBilevelImage()), image);
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    m_Frame->OpenRecentDocument(*entry);
    ASSERT_NO_FATAL_FAILURE(ExpectOpenedAndSavedInPlace(page));
    CloseAll();

    // The page was saved after the backup: the question names it as other programs show it.
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    m_Frame->OnDropFiles({left});
    const auto asked = m_Prompts.Asked();
    const auto restore = std::find_if(asked.begin(), asked.end(), [](const auto& question) {
        return question.caption == QStringLiteral("Restore Document");
    });
    ASSERT_NE(restore, asked.end());
    EXPECT_TRUE(restore->text.contains(QStringLiteral("caf\uFFFD/p\uFFFDge 2.xml")));
    ASSERT_TRUE(WaitReady(ActiveView()));
    document = ActiveView()->GetDocument();
    EXPECT_EQ(FileNameToBytes(document->GetRecoveredLayoutPath()), page);
    ASSERT_NE(document->GetBiLevelImage(), nullptr);
    EXPECT_EQ(FileNameToBytes(document->GetBiLevelImage()->GetFilePath()), image);
    EXPECT_EQ(QString(document->GetDocumentLayout()->GetCreator()), QStringLiteral("unsaved work"));
    EXPECT_TRUE(m_Prompts.AllAnswered()) << AskedSince(0);
    CloseAll();
}

// Qt's own file dialog cannot show a folder whose name is no UTF-8, and shows each such byte of a
// name as U+FFFD: the image question's dialog starts in the folder above and says so, its answer
// finds the image it stands for, and so does a Save As answer. A name the dialog gave that stands
// for no file, or for two, is told and opens nothing.
TEST_F(FileNameDoors, TheFileDialogsSayWhatTheyCannotShowAndTheirAnswersFindTheFiles)
{
    const QByteArray page = Place(NAMINGS[0]);
    ASSERT_FALSE(page.isEmpty());
    const QByteArray folder = page.left(page.lastIndexOf('/'));
    ASSERT_TRUE(TestSupport::WriteFileByBytes(
        folder + "/lost.xml",
        ReadFileByBytes(page).replace("imageFilename=\"scan.tif\"", "imageFilename=\"gone.tif\"")));

    m_Prompts.ExpectChoice(0); // select an image file
    m_Prompts.ExpectMessage(); // the dialog cannot show the page's folder
    m_Prompts.ExpectOpenFiles({QFile::decodeName(folder + "/scan.tif")});
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(FileNameFromBytes(folder + "/lost.xml"))));
    ASSERT_TRUE(WaitReady(ActiveView())) << AskedSince(0);
    CQuilloraDoc* document = ActiveView()->GetDocument();
    ASSERT_NE(document->GetBiLevelImage(), nullptr);
    EXPECT_EQ(FileNameToBytes(document->GetBiLevelImage()->GetFilePath()), folder + "/scan.tif");
    EXPECT_EQ(m_Prompts.openFolders.back(), m_Pages.path());
    const auto asked = m_Prompts.Asked();
    const auto told = std::find_if(asked.begin(), asked.end(), [](const auto& question) {
        return question.kind == TestSupport::ScriptedPromptService::Kind::Message;
    });
    ASSERT_NE(told, asked.end());
    EXPECT_EQ(told->text, QStringLiteral("The file dialog cannot show the folder\n%1\nsince its "
                                         "name is not UTF-8. It opens in\n%2")
                              .arg(QFile::decodeName(folder), m_Pages.path()));

    m_Prompts.ExpectMessage(); // the dialog cannot show the page's folder
    m_Prompts.ExpectSaveFile(QFile::decodeName(folder + "/saved.xml"));
    ASSERT_EQ(document->SaveAs(), SaveResult::Saved) << AskedSince(0);
    EXPECT_EQ(FileNameToBytes(document->GetPathToLoad()), folder + "/saved.xml");
    EXPECT_TRUE(ReadFileByBytes(folder + "/saved.xml").contains("imageFilename=\"scan.tif\""));
    CloseAll();

    // Two files the dialog shows alike, and a folder it made up.
    ASSERT_TRUE(TestSupport::WriteFileByBytes(folder + "/\xe8.xml", ReadFileByBytes(page)));
    ASSERT_TRUE(TestSupport::WriteFileByBytes(folder + "/\xe9.xml", ReadFileByBytes(page)));
    const QString alike = QFile::decodeName(folder + "/\xe9.xml");
    const QString madeUp = QFile::decodeName(Pages() + "/n\xe9/page.xml");
    m_Prompts.ExpectOpenFiles({alike, madeUp});
    m_Prompts.ExpectMessage();
    m_App->OnFileOpen();
    EXPECT_EQ(WindowCount(), 0);
    ASSERT_EQ(m_Prompts.Asked().back().kind, TestSupport::ScriptedPromptService::Kind::Message);
    EXPECT_EQ(m_Prompts.Asked().back().text,
              QStringLiteral("The file dialog cannot name\n%1\n%2\nsince a name on the way is not "
                             "UTF-8. Drop the file on the window or name it on the command line "
                             "instead.")
                  .arg(alike, madeUp));
}

// A page that names no image takes the one named after it from beside it, here both named in
// Latin-1. The page's text cannot name such bytes: its save keeps the empty reference it was read
// with, from which the image is found again.
TEST_F(FileNameDoors, AnImageNamedAfterThePageIsFoundBesideItAndStaysFoundAfterASave)
{
    const QByteArray page = Place(NAMINGS[0]);
    ASSERT_FALSE(page.isEmpty());
    const QByteArray folder = page.left(page.lastIndexOf('/'));
    const QByteArray unnamed = folder + "/n\xe9.xml";
    ASSERT_TRUE(TestSupport::WriteFileByBytes(
        unnamed,
        ReadFileByBytes(page).replace("imageFilename=\"scan.tif\"", "imageFilename=\"\"")));
    ASSERT_EQ(::rename((folder + "/scan.tif").constData(), (folder + "/n\xe9.tif").constData()), 0);
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
        ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(FileNameFromBytes(unnamed))));
        ASSERT_TRUE(WaitReady(ActiveView())) << AskedSince(0);
        CQuilloraDoc* document = ActiveView()->GetDocument();
        const COpenCvImage* image =
            document->GetColourImage() ? document->GetColourImage() : document->GetBiLevelImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(FileNameToBytes(image->GetFilePath()), folder + "/n\xe9.tif");
        document->SetModifiedFlag(true);
        ASSERT_EQ(document->Save(), SaveResult::Saved) << AskedSince(0);
        EXPECT_TRUE(ReadFileByBytes(unnamed).contains("imageFilename=\"\""));
        EXPECT_TRUE(m_Prompts.AllAnswered()) << AskedSince(0);
        CloseAll();
    }
}
