// Backups of several pages open at once, each made at a tick of its view's auto-save timer: each
// backup holds its own page, a page closed without saving takes only its own backup along, Save
// As keeps the backup and points its record at the new file, and a page opened again gets a new
// backup.

#include "DocumentFixture.h"
#include "support/Screens.h"

#include "document/BackupEngine.h"
#include "document/BackupSource.h"
#include "layout/DocumentLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <map>

using namespace Ostrel;

namespace {

class BackupSession : public DocumentFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        ASSERT_TRUE(m_Frame->GetBackupEngine()->IsRunning());
    }

    // The page <name>.xml, open and ready, its creator naming it as the unsaved work.
    CQuilloraDoc* Open(const QString& name)
    {
        CDocumentView* view = OpenPage(name, 200, 100);
        if (!view)
            return nullptr;
        CQuilloraDoc* document = view->GetDocument();
        document->GetDocumentLayout()->SetCreator(CUniString(QStringLiteral("work on ") + name));
        document->SetModifiedFlag(true);
        return document;
    }
    // One tick of the document's auto-save timer, as its view gets it; the path of its backup
    // once the engine is done with it.
    QString Tick(CQuilloraDoc* document)
    {
        auto* timer = dynamic_cast<QObject*>(document->GetView())
                          ->findChild<QTimer*>(QStringLiteral("timer_3"));
        EXPECT_NE(timer, nullptr);
        if (!timer)
            return QString();
        timer->stop();
        timer->setSingleShot(true);
        timer->start(0);
        CBackupEngine* engine = m_Frame->GetBackupEngine();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !timer->isActive() && engine->GetQueueSize() == 0
                       && !engine->IsCurrentDocument(document);
            },
            5000));
        return BackupPath(document);
    }
    QStringList Backups() const
    {
        return QDir(m_Frame->GetBackupFolder()).entryList({QStringLiteral("*.xml")}, QDir::Files);
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void CloseWindowOf(CQuilloraDoc* document)
    {
        for (QMdiSubWindow* window : m_Frame->GetMdiArea()->subWindowList())
            if (auto* child = qobject_cast<CChildFrame*>(window);
                child && child->GetDocument() == document)
                window->close();
        QTest::qWait(0);
    }
};

} // namespace

TEST_F(BackupSession, EachPageHasItsOwnBackupThroughClosingSaveAsAndReopening)
{
    const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    std::map<QString, CQuilloraDoc*> documents;
    std::map<QString, QString> backups;
    for (const QString& name : names) {
        documents[name] = Open(name);
        ASSERT_NE(documents[name], nullptr) << name.toStdString();
    }
    for (const QString& name : names)
        backups[name] = Tick(documents[name]);
    ASSERT_EQ(Backups().size(), 3);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(QFileInfo(backups[name]).fileName().startsWith(name + QStringLiteral(".xml.")));
        const QByteArray backup = ReadAll(backups[name]);
        for (const QString& other : names)
            EXPECT_EQ(backup.contains(("work on " + other).toUtf8()), other == name);
        EXPECT_EQ(CBackupSource::Read(CUniString(backups[name]))->layoutPath,
                  CUniString(Path(name + QStringLiteral(".xml"))));
    }
    TestSupport::SaveGrab(Window(), QStringLiteral("BackupSession"));

    // Closed without saving: its backup goes, the others stay as they were.
    const QByteArray backupOfC = ReadAll(backups[QStringLiteral("c")]);
    m_Prompts.ExpectMessage(PromptAnswer::No);
    CloseWindowOf(documents[QStringLiteral("b")]);
    ASSERT_EQ(WindowCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(backups[QStringLiteral("b")]));
    EXPECT_FALSE(QFileInfo::exists(backups[QStringLiteral("b")] + QStringLiteral(".source")));
    EXPECT_EQ(ReadAll(backups[QStringLiteral("c")]), backupOfC);
    EXPECT_TRUE(QFileInfo::exists(backups[QStringLiteral("a")]));

    // Save As: the same backup, now the backup of the new file.
    CQuilloraDoc* a = documents[QStringLiteral("a")];
    a->GetDocumentLayout()->SetCreator(CUniString("saved as"));
    m_Frame->GetMdiArea()->setActiveSubWindow(
        qobject_cast<QMdiSubWindow*>(dynamic_cast<QWidget*>(a->GetView())->parentWidget()));
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("other.xml")));
    ASSERT_EQ(a->SaveAs(), SaveResult::Saved);
    EXPECT_EQ(Tick(a), backups[QStringLiteral("a")]);
    EXPECT_TRUE(ReadAll(backups[QStringLiteral("a")]).contains("saved as"));
    EXPECT_EQ(CBackupSource::Read(CUniString(backups[QStringLiteral("a")]))->layoutPath,
              CUniString(Path(QStringLiteral("other.xml"))));

    // Opened again: a backup of its own, of the page as it is on the disk.
    m_Prompts.ExpectChoice(1); // continue without a colour image (the first offers c.tif)
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(Path(QStringLiteral("b.xml")))));
    ASSERT_TRUE(WaitReady(ActiveView()));
    const QString again = Tick(ActiveView()->GetDocument());
    EXPECT_TRUE(QFileInfo::exists(again));
    EXPECT_FALSE(ReadAll(again).contains("work on b"));
    EXPECT_EQ(Backups().size(), 3);

    // Every window closed, unsaved work dropped: no backup of the session is left.
    m_Prompts.ExpectMessage(PromptAnswer::No);
    for (QMdiSubWindow* window : m_Frame->GetMdiArea()->subWindowList())
        window->close();
    QTest::qWait(0);
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_TRUE(m_Prompts.AllAnswered());
    EXPECT_EQ(Backups(), QStringList());
}

// The backup folder replaced by a file while a page is open: the frame tells the user once that
// the page is not backed up, the editor goes on, and a later failure is told again only after a
// backup of the page was made in between.
TEST_F(BackupSession, ABackupFolderThatWentAwayIsToldOnceUntilABackupIsMadeAgain)
{
    CQuilloraDoc* document = Open(QStringLiteral("a"));
    ASSERT_NE(document, nullptr);
    const QString folder = m_Frame->GetBackupFolder();
    ASSERT_TRUE(folder.endsWith(QStringLiteral("/backup/")));
    const QString kept = Path(QStringLiteral("kept-backups"));
    const auto breakFolder = [&] {
        ASSERT_TRUE(QDir().rename(folder, kept));
        QFile file(folder.chopped(1));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    const auto mendFolder = [&] {
        ASSERT_TRUE(QFile::remove(folder.chopped(1)));
        ASSERT_TRUE(QDir().rename(kept, folder));
    };
    const auto messages = [&] {
        int count = 0;
        for (const auto& question : m_Prompts.Asked())
            count += question.caption == QStringLiteral("Automatic Backup Failed")
                     && question.text.contains(QStringLiteral("automatic backup of a.xml"))
                     && question.onGuiThread;
        return count;
    };

    ASSERT_NO_FATAL_FAILURE(breakFolder());
    m_Prompts.ExpectMessage();
    const QString backup = Tick(document);
    QTest::qWait(0);
    EXPECT_EQ(messages(), 1);
    Tick(document);
    QTest::qWait(0);
    EXPECT_EQ(messages(), 1);

    ASSERT_NO_FATAL_FAILURE(mendFolder());
    EXPECT_EQ(Tick(document), backup);
    EXPECT_TRUE(ReadAll(backup).contains("work on a"));
    QTest::qWait(0);
    EXPECT_EQ(messages(), 1);

    ASSERT_NO_FATAL_FAILURE(breakFolder());
    m_Prompts.ExpectMessage();
    Tick(document);
    QTest::qWait(0);
    EXPECT_EQ(messages(), 2);
    EXPECT_TRUE(m_Prompts.AllAnswered());
    ASSERT_NO_FATAL_FAILURE(mendFolder());
}
