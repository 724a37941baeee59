// The main frame's files and commands: drops, hand-overs, the recovery prompt, tool-window
// placing, the window list and the document commands.

#include "app/InstanceHandOver.h"
#include "app/WindowManagerDialog.h"
#include "document/BackupEngine.h"
#include "document/BackupSource.h"
#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"

#include "DocumentFixture.h"
#include "support/PageLines.h"
#include "support/Screens.h"
#include "support/TempFolder.h"

#include <QListWidget>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>

#include <climits>
#include <string>

using namespace Ostrel;
using Kind = TestSupport::ScriptedPromptService::Kind;

namespace {

// The answer queued before each open that is expected to put a choice prompt. The test, not the
// user, decides it, so it has to be queued before the step that asks.
constexpr int CONTINUE_WITHOUT_PARTNER = 0;

} // namespace

// Each test queues the prompts it expects, performs a step, then looks at what was asked. A frame
// is made by StartApp or by hand; the tests that build it by hand do so to call LoadSettings and
// OnFirstActivation themselves, in a set-up StartApp would not give them.
class MainFrameFiles : public DocumentFixture
{
protected:
    // Puts a placeholder into the backup folder and returns its path. It works from the settings
    // path and not from a frame, so a test can lay out files before the application starts. Tests
    // that need a readable page in the backup replace the placeholder afterwards.
    QString WriteBackup(const QString& name) const
    {
        // mkpath also succeeds when the folder is already there, so several backups can be written
        // one after another.
        QDir().mkpath(m_Folder.Settings() + QStringLiteral("backup"));
        return ProgramFolder::WriteAt(m_Folder.Settings() + QStringLiteral("backup/") + name,
                                      "<xml/>");
    }
};

TEST_F(MainFrameFiles, DroppedFilesOpenByTypeUnderTheirOwnNames)
{
    // Neither text file is created on disk. The refusal has to come from the ending alone, once
    // for each dropped name.
    StartApp();
    m_Prompts.ExpectMessage();
    m_Prompts.ExpectMessage();
    m_Frame->OnDropFiles({Path(QStringLiteral("a.txt")), Path(QStringLiteral("b.txt"))});
    // auto makes a copy here, so the list stays as it was after this drop while later prompts are
    // added.
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& question : asked) {
        EXPECT_EQ(question.caption, "File Type not Supported");
        EXPECT_EQ(question.text, "Quillora does not support this type of file.\nPlease use an "
                                 "image (TIF, PNG, JPG) or PAGE XML file.");
    }

    // One choice is queued for each image, as each opens a document of its own. The mixed-case
    // name checks that the ending is compared without regard to case.
    QStringList images;
    for (const char* name : {"one.png", "Two.PNG", "three.tif"}) {
        images << WriteBiLevelImage(QString::fromLatin1(name), 20, 20);
        m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    }
    m_Frame->OnDropFiles(images);
    // The windows are counted as soon as the drop returns; the loading of each view is waited for
    // separately below.
    EXPECT_EQ(WindowCount(), 3);
    for (QMdiSubWindow* window : m_Frame->GetMdiArea()->subWindowList())
        EXPECT_TRUE(
            WaitReady(dynamic_cast<CDocumentView*>(qobject_cast<CChildFrame*>(window)->GetView())));

    // An upper-case ending opens as a layout file, read under its real name.
    WriteColourImage(QStringLiteral("scan.png"), 40, 30);
    const QString page =
        WritePage(QStringLiteral("Page1.XML"), QStringLiteral("scan.png"), 40, 30, QString());
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    m_Frame->OnDropFiles({page});
    ASSERT_TRUE(WaitReady(ActiveView()));
    // The comparison is case-sensitive: a path lower-cased on the way to the type check and then
    // used for loading would fail here.
    EXPECT_EQ(ActiveView()->GetDocument()->GetPathToLoad(), page);
}

TEST_F(MainFrameFiles, ADropOfPagesFoldersAndOtherFilesOpensEachPageOnceAndSaysWhyTheRestDoNot)
{
    StartApp();
    CDocumentView* edited = OpenPage(QStringLiteral("edited"), 40, 30);
    ASSERT_NE(edited, nullptr);
    // The creator is the mark of an unsaved edit. It exists only in memory, so if the drop read
    // edited.xml again from disk, the check at the end would not find it.
    edited->GetDocument()->GetDocumentLayout()->SetCreator(CUniString("edited"));
    edited->GetDocument()->SetModifiedFlag(true);
    WriteColourImage(QStringLiteral("scan.png"), 40, 30);
    const QString page =
        WritePage(QStringLiteral("page.xml"), QStringLiteral("scan.png"), 40, 30, QString());
    ASSERT_TRUE(QDir(m_Pages.path()).mkdir(QStringLiteral("folder")));
    // A folder with a page's ending passes the check by name and must be refused for being no
    // file, whereas the plain folder is already refused by its type.
    ASSERT_TRUE(QDir(m_Pages.path()).mkdir(QStringLiteral("folder.xml")));
    const QString notes = ProgramFolder::WriteAt(Path(QStringLiteral("notes.txt")), "notes");

    // The page's image question comes from its loading, after the drop's own messages.
    for (int i = 0; i < 4; ++i)
        m_Prompts.ExpectMessage();
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    // Opening the first page may have asked something already; only prompts from this index on
    // belong to the drop.
    const std::size_t before = m_Prompts.Asked().size();
    // Seven names give four refusals: folder by type, folder.xml as no file, notes.txt by type and
    // gone.xml as missing. The repeated page and the page already open must give no message.
    m_Frame->OnDropFiles({page, Path(QStringLiteral("folder")), page,
                          Path(QStringLiteral("folder.xml")), notes,
                          Path(QStringLiteral("gone.xml")), Path(QStringLiteral("edited.xml"))});
    // The choice is asked while the page loads, after OnDropFiles has returned, so the event loop
    // has to run until every queued answer is used.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Prompts.AllAnswered(); }, 10000));
    QStringList texts;
    const auto asked = m_Prompts.Asked();
    // Only the last line of each message is kept, as it holds the reason. For the unsupported
    // type, "...type of file.\nPlease use an image..." leaves the sentence beginning with
    // "Please". The order must be that of the dropped names.
    for (std::size_t i = before; i < asked.size(); ++i)
        if (asked[i].kind == Kind::Message)
            texts << asked[i].text.section(QLatin1Char('\n'), -1);
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Please use an image (TIF, PNG, JPG) or PAGE XML file."),
                           QStringLiteral("It is not a file."),
                           QStringLiteral("Please use an image (TIF, PNG, JPG) or PAGE XML file."),
                           QStringLiteral("No such file or directory")}));
    // The edited page and page.xml: the second mention of page.xml must not add a third window.
    EXPECT_EQ(WindowCount(), 2);
    // The page already open was only brought to the front, its edits kept.
    EXPECT_EQ(ActiveView(), edited);
    EXPECT_TRUE(edited->GetDocument()->IsModified());
    EXPECT_EQ(QString(edited->GetDocument()->GetDocumentLayout()->GetCreator()), "edited");
}

TEST_F(MainFrameFiles, AHandedOverImageOpensAndAnEmptyNameIsIgnored)
{
    StartApp();
    // The null name has no prompt queued for it and must open nothing.
    m_Frame->OnFileHandedOver(CUniString());
    EXPECT_EQ(WindowCount(), 0);
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    m_Frame->OnFileHandedOver(CUniString(WriteBiLevelImage(QStringLiteral("Scan.TIF"), 20, 20)));
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(WaitReady(ActiveView()));
}

TEST_F(MainFrameFiles, TheHandOverCutsOffANameWithoutEnd)
{
    QTemporaryDir runtime;
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end for the tests that follow.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // The XDG rules ask for a runtime directory that only its owner can read, write and enter.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    {
        // The block destroys the receiver and the socket before the variable is put back and
        // before the temporary directory is removed.
        StartApp();
        CInstanceHandOver receiver(m_Frame.get(), 301);
        ASSERT_TRUE(receiver.Listen());
        QLocalSocket peer;
        peer.connectToServer(receiver.GetServerName());
        ASSERT_TRUE(peer.waitForConnected(2000));
        // 40000 bytes without any terminator: a receiver that waited for the end of the name would
        // go on collecting them.
        peer.write(QByteArray(40000, 'a'));
        peer.flush();
        // Receiver and peer share this thread, so the wait also runs the event loop in which the
        // receiver reads. The sign that it gave up on the name is that it closes the connection.
        EXPECT_TRUE(QTest::qWaitFor(
            [&peer] { return peer.state() == QLocalSocket::UnconnectedState; }, 5000));
        EXPECT_EQ(WindowCount(), 0);
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

TEST_F(MainFrameFiles, BackupsLeftBehindAreOfferedOnlyOnTheFirstActivation)
{
    // An .xml file in the backup folder whose name has no number between two endings, unlike the
    // backup written below. It must not raise the prompt.
    WriteBackup(QStringLiteral("quillora_settings.xml"));
    StartApp();
    // Gives activation events time to arrive, so that an empty list means nothing was offered
    // rather than nothing had happened yet.
    QTest::qWait(50);
    EXPECT_TRUE(m_Prompts.Asked().empty());

    WriteBackup(QStringLiteral("page.xml.1700000000.xml"));
    m_Prompts.ExpectAutoSaveFiles();
    m_Frame->OnFirstActivation();
    ASSERT_FALSE(m_Prompts.Asked().empty());
    EXPECT_EQ(m_Prompts.Asked().back().kind, Kind::AutoSaveFiles);
    // A second activation does not look again.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(Window());
    QTest::qWait(50);
    // The count covers the whole test, so one prompt stands for the start, the direct call and the
    // second activation together.
    EXPECT_EQ(m_Prompts.Asked().size(), 1u);
}

TEST_F(MainFrameFiles, WhereTheProgramFolderHoldsTheBackupsOnlyBackupNamesAreOffered)
{
    m_Folder.WriteIni(QStringLiteral("ROOT"));
    // A file where the backup folder should be made: the program folder stands in for it.
    m_Folder.Write(QStringLiteral("backup"), "not a folder");
    // Built by hand because the fallback has to be checked between LoadSettings, after which the
    // backup folder is known, and the first look for backups.
    m_Frame = std::make_unique<CMainFrame>(m_Prompts, m_Folder.Program());
    m_Frame->LoadSettings();
    ASSERT_EQ(m_Frame->GetBackupFolder(), m_Folder.Program());
    // This file also ends in .xml and lies in the folder now searched. Its presence is what gives
    // the empty prompt list below its meaning: without it, a search that took every .xml file
    // would pass too.
    ASSERT_TRUE(QFileInfo::exists(m_Folder.Program() + QStringLiteral("default_settings.xml")));
    m_Frame->OnFirstActivation();
    EXPECT_TRUE(m_Prompts.Asked().empty());

    m_Folder.Write(QStringLiteral("page.xml.1700000000.xml"), "<xml/>");
    m_Prompts.ExpectAutoSaveFiles();
    // A direct call looks through the folder again, so the same frame now finds the file added
    // since its first look.
    m_Frame->OnFirstActivation();
    ASSERT_EQ(m_Prompts.Asked().size(), 1u);
    EXPECT_EQ(m_Prompts.Asked().back().kind, Kind::AutoSaveFiles);
    m_Frame.reset();
}

TEST_F(MainFrameFiles, WithASecondInstanceTheRecoveryPromptSaysMultipleInstances)
{
    QTemporaryDir runtime;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    {
        WriteBackup(QStringLiteral("page.xml.1700000000.xml"));
        CInstanceHandOver self(nullptr, 401);
        CInstanceHandOver other(nullptr, 402);
        // Both must be listening before the frame looks for backups, since the second one is what
        // makes the prompt differ.
        ASSERT_TRUE(self.Listen());
        ASSERT_TRUE(other.Listen());
        m_Frame = std::make_unique<CMainFrame>(m_Prompts, m_Folder.Program());
        m_Frame->LoadSettings();
        m_Frame->SetInstanceHandOver(&self);
        // A message is expected here in place of the list of backups, although a backup is waiting
        // in the folder.
        m_Prompts.ExpectMessage();
        m_Frame->OnFirstActivation();
        ASSERT_FALSE(m_Prompts.Asked().empty());
        EXPECT_EQ(m_Prompts.Asked().back().caption, "Multiple Instances");
        // The frame was given a pointer to self, a local of this block, so it is destroyed while
        // self still exists.
        m_Frame.reset();
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

// A process killed inside a backup leaves a temporary, a record without its backup or the
// half-written temporary of either; a lone instance clears them after a day and keeps whatever
// can still be recovered. While another instance runs, its files are left alone.
TEST_F(MainFrameFiles, StartUpClearsWhatAKilledBackupLeftOnlyWhenNoOtherInstanceRuns)
{
    // In seconds, on either side of one day: 86400 + 60 = 86460 is a minute past it, 23 * 3600 =
    // 82800 an hour short of it.
    constexpr qint64 OLD = 24 * 3600 + 60;
    constexpr qint64 RECENT = 23 * 3600;
    const struct
    {
        const char* name;
        qint64 age;
        // The result for a lone instance. The lone record goes because its backup is missing,
        // while the kept one lies beside its backup. The fresh record has no backup either but is
        // less than a day old. notes.txt is old but has none of the names a backup leaves.
        bool stays;
    } files[] = {
        {"page.xml.1700000000.xml.tmp", OLD, false},
        {"lone.xml.1700000001.xml.source", OLD, false},
        {".~lone.xml.1700000001.xml.source.123456.source", OLD, false},
        {".~page.xml.1700000000.xml.tmp.654321.tmp", OLD, false},
        {"kept.xml.1700000002.xml", OLD, true},
        {"kept.xml.1700000002.xml.source", OLD, true},
        {"kept.xml.1700000002.xml.tmp", OLD, false},
        {"fresh.xml.1700000003.xml.tmp", RECENT, true},
        {"fresh.xml.1700000003.xml.source", RECENT, true},
        {"notes.txt", OLD, true},
    };
    // Ages each file after writing it, as the writing itself sets the time to now.
    for (const auto& file : files)
        ProgramFolder::Age(WriteBackup(QLatin1String(file.name)), file.age);
    const auto stays = [this](const char* name) {
        return QFileInfo::exists(m_Folder.Settings() + QStringLiteral("backup/")
                                 + QLatin1String(name));
    };

    QTemporaryDir runtime;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // The run with another instance has to come first: it must leave every file in place, and the
    // lone run then needs those same files to clear.
    for (const bool otherInstance : {true, false}) {
        SCOPED_TRACE(otherInstance);
        CInstanceHandOver self(nullptr, 401);
        // Made in both runs but listening only in the first. Both objects end with each round, so
        // nothing from the first run still listens in the second.
        CInstanceHandOver other(nullptr, 402);
        ASSERT_TRUE(self.Listen());
        if (otherInstance) {
            ASSERT_TRUE(other.Listen());
        }
        m_Frame = std::make_unique<CMainFrame>(m_Prompts, m_Folder.Program());
        m_Frame->LoadSettings();
        m_Frame->SetInstanceHandOver(&self);
        // Alone, the frame still finds kept.xml.1700000002.xml, which can be recovered, and so
        // offers the list.
        if (otherInstance)
            m_Prompts.ExpectMessage();
        else
            m_Prompts.ExpectAutoSaveFiles();
        m_Frame->OnFirstActivation();
        m_Frame.reset();
        // With another instance running every file must still be there, whatever its row says.
        for (const auto& file : files)
            EXPECT_EQ(stays(file.name), otherInstance || file.stays) << file.name;
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

TEST(MainFramePlacing, AToolWindowIsKeptOnTheScreen)
{
    struct Case
    {
        QPoint stored;
        QSize size;
        QRect placed;
    };
    // On a 1280 by 1024 screen a 300 by 200 window can start at most at 1280 - 300 = 980 and 1024
    // - 200 = 824, so x 2000 becomes 980 and y 900 becomes 824. A window larger than the screen is
    // cut to its size and starts at its corner. For the extreme numbers, adding position and size
    // as int would overflow, which C++ leaves undefined.
    const Case cases[] = {
        {{2000, 100}, {300, 200}, {980, 100, 300, 200}},
        {{-50, -20}, {300, 200}, {0, 0, 300, 200}},
        {{100, 900}, {300, 200}, {100, 824, 300, 200}},
        {{100, 100}, {300, 200}, {100, 100, 300, 200}},
        {{100, 100}, {3000, 2000}, {0, 0, 1280, 1024}},
        // Any number a settings file may hold.
        {{INT_MAX, INT_MAX}, {300, 200}, {980, 824, 300, 200}},
        {{INT_MIN, INT_MIN}, {300, 200}, {0, 0, 300, 200}},
        {{INT_MAX - 10, 10}, {INT_MAX, INT_MAX}, {0, 0, 1280, 1024}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::ClampToScreen(c.stored, c.size, QRect(0, 0, 1280, 1024)), c.placed)
            << c.stored.x() << "," << c.stored.y();
    // A screen right of the first one.
    EXPECT_EQ(CMainFrame::ClampToScreen({INT_MAX, 0}, {300, 200}, QRect(1280, 0, 1920, 1080)),
              QRect(2900, 0, 300, 200));
}

TEST_F(MainFrameFiles, UndoAndRedoCommandsFollowTheHistoryAndTheWindowListShowsTheWindows)
{
    StartApp();
    // The three actions are fetched once and read throughout, so the checks also need the commands
    // to keep the same action objects as documents open and change.
    QAction* undo = m_Frame->GetCommands()->Get(57643);
    QAction* redo = m_Frame->GetCommands()->Get(57644);
    QAction* save = m_Frame->GetCommands()->Get(57603);
    EXPECT_FALSE(save->isEnabled());
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    CQuilloraDoc* document =
        m_App->OpenImageDocument(CUniString(WriteColourImage(QStringLiteral("p.png"), 40, 30)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    EXPECT_TRUE(save->isEnabled());
    // Opening a document must not itself count as a step that can be undone.
    EXPECT_FALSE(undo->isEnabled());

    CDocumentLayout* layout = document->GetDocumentLayout();
    layout->AddRegion(true);
    // The id is kept as a value because the region leaves the layout on undo; from then on it is
    // looked up by id and not through a pointer.
    const CUniString id = layout->GetRegion(0)->GetId();
    // Adding the region to the layout and recording it are separate calls. The record is what
    // turns the undo command on.
    document->GetOperationHistory()->AddCreateRegionOperation(layout->GetRegion(0));
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(layout->FindRegion(1, id), nullptr);
    // The history held one step, so undoing it leaves nothing to undo and one step to redo.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_NE(layout->FindRegion(1, id), nullptr);

    m_Frame->GetCommands()->Get(131)->trigger();
    // The dialog is looked up right after the trigger, which works because showing it does not
    // block the command.
    auto* dialog = Window()->findChild<CWindowManagerDialog*>(QStringLiteral("WindowManager"));
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("windows"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), ActiveChild()->windowTitle());
    TestSupport::SaveGrab(dialog, QStringLiteral("WindowManager"));
    dialog->close();
}

TEST_F(MainFrameFiles, ACancelledSavePromptKeepsTheFrameOpenWithBackupsRunning)
{
    StartApp();
    const QString settings = m_Folder.Settings() + QStringLiteral("quillora_settings.xml");
    // Gives the settings file's bytes, or an empty array when it cannot be opened. A file not
    // written yet therefore compares as empty, and its later creation shows as a change.
    const auto read = [&settings] {
        QFile file(settings);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The default settings save every few minutes.
    ASSERT_TRUE(m_Frame->GetBackupEngine()->IsRunning());
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    CQuilloraDoc* document =
        m_App->OpenImageDocument(CUniString(WriteColourImage(QStringLiteral("p.png"), 40, 30)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    document->SetModifiedFlag(true);

    const QByteArray before = read();
    // Cancel must stop the close before any of its effects: the window stays, the backup engine
    // goes on and the settings file is untouched.
    m_Prompts.ExpectMessage(PromptAnswer::Cancel);
    Window()->close();
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_TRUE(m_Frame->GetBackupEngine()->IsRunning());
    EXPECT_EQ(read(), before);

    // No gives up the changes and lets the close go through, which is when the engine stops and
    // the settings are written.
    m_Prompts.ExpectMessage(PromptAnswer::No);
    Window()->close();
    EXPECT_FALSE(Window()->isVisible());
    EXPECT_FALSE(m_Frame->GetBackupEngine()->IsRunning());
    EXPECT_NE(read(), before);
}

TEST_F(MainFrameFiles, AfterAKillPastABackupTheNextStartOffersItAndItsDropRecoversTheEdits)
{
    WriteColourImage(QStringLiteral("scan.png"), 60, 40);
    const QString page =
        WritePage(QStringLiteral("page.xml"), QStringLiteral("scan.png"), 60, 40,
                  QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion>").arg(Box(30, 20, 50, 35)));
    // A process of its own, since only a separate process can be killed without its destructors
    // and closing steps running.
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the editor run where there is no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    editor.setProcessEnvironment(environment);
    editor.start(QCoreApplication::applicationDirPath() + QStringLiteral("/backup_crash_editor"),
                 {m_Folder.Program(), page});
    ASSERT_TRUE(editor.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&editor] {
            editor.waitForReadyRead(100);
            // Also ends the wait when the editor stops by itself, so a failed start is reported by
            // the next check with its exit code and does not use up the whole time limit.
            return editor.readAllStandardOutput().contains("backed-up")
                   || editor.state() == QProcess::NotRunning;
        },
        30000));
    ASSERT_EQ(editor.state(), QProcess::Running) << editor.exitCode();
    editor.kill();
    ASSERT_TRUE(editor.waitForFinished(10000));
    const QStringList backups = QDir(m_Folder.Settings() + QStringLiteral("backup"))
                                    .entryList({QStringLiteral("page.xml.*.xml")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);

    // Queued before StartApp, because the start itself brings up the prompt.
    m_Prompts.ExpectAutoSaveFiles();
    StartApp();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Prompts.AllAnswered(); }, 5000));
    EXPECT_EQ(m_Prompts.Asked().front().kind, Kind::AutoSaveFiles);

    // The backup names its image without a folder: the user's image folder finds it.
    m_Frame->SetImageFolder(CUniString(m_Pages.path() + QLatin1Char('/')));
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    m_Frame->OnDropFiles({m_Folder.Settings() + QStringLiteral("backup/") + backups.first()});
    ASSERT_TRUE(WaitReady(ActiveView()));
    CDocumentLayout* layout = ActiveView()->GetDocument()->GetDocumentLayout();
    EXPECT_NE(layout->FindRegion(1, CUniString("r1")), nullptr);
    // The page written above holds only r1, so a region named "recovered" can have come only from
    // the killed editor's backup.
    EXPECT_NE(layout->FindRegion(1, CUniString("recovered")), nullptr);
}

// The editor killed at many points while it saves a large page and backs it up over and over:
// the page file is always whole, the page as read or as one of the saves wrote it, and so is
// every backup, beside its record.
TEST_F(MainFrameFiles, AKillAnywhereInASaveOrABackupLeavesThePageAndTheBackupWhole)
{
    constexpr int REGIONS = 1500;
    WriteColourImage(QStringLiteral("scan.png"), 600, 400);
    QString body;
    // Lays the regions out in 50 columns and 30 rows, 10 pixels apart and 8 wide, so they do not
    // overlap. The last one, 1499, is in column 49 and row 29: x 490 to 498, y 290 to 298, inside
    // the 600 by 400 page.
    for (int i = 0; i < REGIONS; ++i)
        body += QStringLiteral("<TextRegion id=\"r%1\">%2</TextRegion>")
                    .arg(i)
                    .arg(Box(i % 50 * 10, i / 50 * 10, i % 50 * 10 + 8, i / 50 * 10 + 8));
    const QString page =
        WritePage(QStringLiteral("page.xml"), QStringLiteral("scan.png"), 600, 400, body);
    const QString backups = m_Folder.Settings() + QStringLiteral("backup/");
    // Whole: it reads to its end and holds every region.
    const auto whole = [](const QString& path) {
        const QStringList lines = TestSupport::PageLines(path);
        EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^error "))).isEmpty())
            << path.toStdString() << ": " << lines.last().toStdString();
        // The space after TextRegion in the pattern counts the regions alone; lines of what lies
        // below them go on with a slash.
        return lines.filter(QRegularExpression(QStringLiteral("^PcGts/Page/TextRegion "))).size()
               == REGIONS;
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Six rounds, with waits of 0, 37, 74, 111, 148 and 185 milliseconds after the editor reports
    // that it is saving.
    for (int kill = 0; kill < 6; ++kill) {
        QProcess editor;
        editor.setProcessEnvironment(environment);
        editor.start(QCoreApplication::applicationDirPath()
                         + QStringLiteral("/backup_crash_editor"),
                     {m_Folder.Program(), page, QStringLiteral("save-loop")});
        ASSERT_TRUE(editor.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&editor] {
                editor.waitForReadyRead(100);
                return editor.readAllStandardOutput().contains("saving")
                       || editor.state() == QProcess::NotRunning;
            },
            60000));
        ASSERT_EQ(editor.state(), QProcess::Running) << editor.exitCode();
        // Only where the kill lands depends on the wait; what is checked holds wherever it does.
        QTest::qWait(kill * 37);
        editor.kill();
        ASSERT_TRUE(editor.waitForFinished(10000));
        EXPECT_TRUE(whole(page)) << kill;
        const QStringList left =
            QDir(backups).entryList({QStringLiteral("page.xml.*.xml")}, QDir::Files);
        // Without this check a round that left no backup would pass the loop below without testing
        // anything.
        ASSERT_FALSE(left.isEmpty()) << kill;
        for (const QString& backup : left) {
            EXPECT_TRUE(whole(backups + backup)) << kill << " " << backup.toStdString();
            EXPECT_TRUE(CBackupSource::Read(CUniString(backups + backup)).has_value()) << kill;
            // Clears the folder so that the next round finds only the backups made in it.
            CBackupSource::DeleteBackup(CUniString(backups + backup));
        }
    }
    // The saves did reach the page.
    EXPECT_EQ(TestSupport::PageLines(page)
                  .filter(QRegularExpression(QStringLiteral("^  text state \\d+$")))
                  .size(),
              1);

    // Ended by the system inside the write of the page or of its backup (a limit on the size of
    // the files it writes, below the page's): the page stays byte for byte, and no backup is
    // half there.
    const QByteArray before = TestSupport::ReadFile(page);
    // Each mode is run with a limit at a quarter and at three quarters of the page's size, so the
    // write is cut off once early and once late. For a page of 200000 bytes these are 50000 and
    // 150000.
    for (const char* mode : {"die-in-save", "die-in-backup"})
        for (const qsizetype limit : {before.size() / 4, before.size() * 3 / 4}) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(limit));
            QProcess editor;
            editor.setProcessEnvironment(environment);
            editor.start(QCoreApplication::applicationDirPath()
                             + QStringLiteral("/backup_crash_editor"),
                         {m_Folder.Program(), page, QLatin1String(mode), QString::number(limit)});
            ASSERT_TRUE(editor.waitForFinished(60000));
            // The editor has to be ended by a signal. One that finished normally never met the
            // limit, and the checks after it would prove nothing.
            EXPECT_EQ(editor.exitStatus(), QProcess::CrashExit) << editor.exitCode();
            EXPECT_EQ(TestSupport::ReadFile(page), before);
            // There may be no backup at all here, which is a valid result; any that exists has to
            // be complete.
            for (const QString& backup :
                 QDir(backups).entryList({QStringLiteral("*.xml")}, QDir::Files))
                EXPECT_TRUE(whole(backups + backup)) << backup.toStdString();
        }
}

// A page saved after its last backup (just before a crash, or by another program since) would
// lose that work to a save of the recovered backup over it: opening the backup asks first.
TEST_F(MainFrameFiles, ABackupOlderThanItsPageIsOpenedOnlyWhenTheUserAgrees)
{
    const QString image = WriteBiLevelImage(QStringLiteral("scan.tif"), 60, 40);
    const QString page =
        WritePage(QStringLiteral("page.xml"), QStringLiteral("scan.tif"), 60, 40, QString());
    const QString backup = WriteBackup(QStringLiteral("page.xml.1797238380.xml"));
    // QFile::copy does not overwrite, so the placeholder is removed first. The backup then holds a
    // real page.
    ASSERT_TRUE(QFile::remove(backup) && QFile::copy(page, backup));
    const CBackupSource source{CUniString(page), CUniString(), CUniString(image)};
    // The record ties the backup to its page, which is how opening it can compare the two files.
    ASSERT_TRUE(source.Write(CUniString(backup)));
    // Sets the backup ten minutes back, behind the page written a moment ago.
    ProgramFolder::Age(backup, 600);
    m_Prompts.ExpectAutoSaveFiles();
    StartApp();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Prompts.AllAnswered(); }, 5000));

    m_Prompts.ExpectMessage(PromptAnswer::No);
    m_Frame->OnDropFiles({backup});
    ASSERT_TRUE(m_Prompts.AllAnswered());
    const auto question = m_Prompts.Asked().back();
    EXPECT_EQ(question.caption, QStringLiteral("Restore Document"));
    // Pressing Enter without reading must not open the older work.
    EXPECT_EQ(question.defaultButton, PromptAnswer::No);
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("The page file\n%1\n").arg(page)));
    EXPECT_EQ(question.buttons, PromptButtons::YesNo);
    // Declining opens nothing and keeps the backup, so the same file can be dropped again below.
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_TRUE(QFileInfo::exists(backup));

    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    m_Frame->OnDropFiles({backup});
    ASSERT_TRUE(WaitReady(ActiveView()));
    EXPECT_EQ(ActiveView()->GetDocument()->GetRecoveredLayoutPath(), page);

    // A backup newer than its page, the usual case after a crash, opens without a question. The
    // recovered work is in no file of the user's: closing asks to save it.
    m_Prompts.ExpectMessage(PromptAnswer::No);
    ActiveChild()->close();
    EXPECT_EQ(m_Prompts.Asked().back().text, QStringLiteral("Save changes to page.xml.1797238380.xml"));
    // The page is now 1200 seconds old and the backup 600, so the backup is the newer of the two
    // by ten minutes.
    ProgramFolder::Age(page, 1200);
    const std::size_t asked = m_Prompts.Asked().size();
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    m_Frame->OnDropFiles({backup});
    ASSERT_TRUE(WaitReady(ActiveView()));
    // Exactly one prompt more, and it is the choice: the question about the older backup was not
    // asked.
    EXPECT_EQ(m_Prompts.Asked().size(), asked + 1);
    EXPECT_EQ(m_Prompts.Asked().back().kind, Kind::Choice);
}

// A file of the backup folder without the record of the page it stands for (the record was lost,
// or the file was put there by hand) is still no file of the user's: its Save asks where to
// save, and the backup folder gets nothing.
TEST_F(MainFrameFiles, ABackupWithoutItsRecordSavesOutsideTheBackupFolder)
{
    const QString image = WriteBiLevelImage(QStringLiteral("scan.tif"), 60, 40);
    const QString page =
        WritePage(QStringLiteral("page.xml"), QStringLiteral("scan.tif"), 60, 40,
                  QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion>").arg(Box(30, 20, 50, 35)));
    const QString backup = WriteBackup(QStringLiteral("page.xml.1797238380.xml"));
    ASSERT_TRUE(QFile::remove(backup) && QFile::copy(page, backup));
    // Makes sure of the starting point: a record beside the backup would turn this into the case
    // of the test before.
    ASSERT_FALSE(QFileInfo::exists(backup + QStringLiteral(".source")));
    m_Prompts.ExpectAutoSaveFiles();
    StartApp();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Prompts.AllAnswered(); }, 5000));

    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    // The image is passed along directly, so opening does not depend on finding it from the backup
    // folder.
    ASSERT_TRUE(
        m_App->OpenLayoutDocumentWithImages(CUniString(backup), CUniString(), CUniString(image)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    CQuilloraDoc* document = ActiveView()->GetDocument();
    // A text that is not in the page on disk, so finding it in saved.xml proves the edit was saved
    // and not just the file copied.
    document->GetDocumentLayout()->SetCreator(CUniString("recovered work"));
    document->SetModifiedFlag(true);
    // The queued file name answers the question Save has to ask; AllAnswered below proves that it
    // was asked.
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("saved.xml")));
    ASSERT_EQ(document->Save(), SaveResult::Saved);
    EXPECT_TRUE(m_Prompts.AllAnswered());
    QFile saved(Path(QStringLiteral("saved.xml")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("recovered work"));
    // The list must be empty, so the backup that was opened has to be gone after the save as well.
    EXPECT_EQ(QDir(m_Folder.Settings() + QStringLiteral("backup"))
                  .entryList({QStringLiteral("*.xml")}, QDir::Files),
              QStringList());
    EXPECT_FALSE(document->IsModified());
}
