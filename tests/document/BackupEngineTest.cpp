// The backup engine: names, overwriting, queueing, withdrawal and clean-up; what a backup of a
// page with objects of every kind holds against what a save writes, its recovery, and backups
// that cannot be written.

#include "document/BackupEngine.h"
#include "document/BackupSource.h"
#include "document/QuilloraDoc.h"
#include "foundation/Exceptions.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "support/FileSizeLimit.h"
#include "support/PageFiles.h"
#include "support/SmallFileSystem.h"
#include "support/StandInHost.h"
#include "support/WaitingAlgorithm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace Ostrel;

class BackupEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Engine = std::make_unique<CBackupEngine>(Folder()); }
    void TearDown() override
    {
        for (auto& document : m_Documents)
            m_Engine->CloseDocument(document.get());
        m_Engine->Stop();
    }

    QString Folder() const { return m_Folder.path() + QLatin1Char('/'); }
    // A document opened from a layout file of that name.
    CQuilloraDoc* AddDocument(const QString& name)
    {
        auto document = std::make_unique<CQuilloraDoc>();
        document->OnNewDocument();
        document->SetPathToLoad(CUniString(QStringLiteral("/pages/") + name));
        document->SetXmlFileName(document->GetPathToLoad());
        document->SetTitle(CUniString(name));
        m_Documents.push_back(std::move(document));
        return m_Documents.back().get();
    }
    // The backups, without their source records.
    QStringList Files() const
    {
        return QDir(m_Folder.path()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    }
    bool WaitForFiles(int count) const
    {
        return QTest::qWaitFor([this, count] { return Files().size() == count; }, 5000);
    }

    QTemporaryDir m_Folder;
    std::unique_ptr<CBackupEngine> m_Engine;
    std::vector<std::unique_ptr<CQuilloraDoc>> m_Documents;
};

TEST_F(BackupEngineTest, APageIsBackedUpUnderItsNameAndSecondsAndLaterOverwritten)
{
    CQuilloraDoc* document = AddDocument(QStringLiteral("page.xml"));
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    m_Engine->RegisterDocument(document);
    m_Engine->RegisterDocument(document);
    EXPECT_EQ(m_Engine->GetQueueSize(), 1);
    m_Engine->Start();
    EXPECT_THROW(m_Engine->Start(), CBaseException);
    ASSERT_TRUE(WaitForFiles(1));
    const QString name = Files().first();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^page\\.xml\\.(\\d+)\\.xml$")).match(name);
    ASSERT_TRUE(match.hasMatch()) << name.toStdString();
    EXPECT_GE(match.captured(1).toLongLong(), before);
    struct stat status = {};
    ASSERT_EQ(stat(QFile::encodeName(Folder() + name).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(m_Engine->GetBackupFileName(document), name);

    // The next backup replaces the same file with the later state.
    document->GetDocumentLayout()->SetCreator(CUniString("second state"));
    m_Engine->RegisterDocument(document);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile file(Folder() + name);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("second state");
        },
        5000));
    EXPECT_EQ(Files(), QStringList({name}));
}

TEST_F(BackupEngineTest, TwoDocumentsOfOneNameNeverShareABackup)
{
    CQuilloraDoc* first = AddDocument(QStringLiteral("page.xml"));
    CQuilloraDoc* second = AddDocument(QStringLiteral("page.xml"));
    m_Engine->RegisterDocument(first);
    m_Engine->RegisterDocument(second);
    EXPECT_NE(m_Engine->GetBackupFileName(first), m_Engine->GetBackupFileName(second));
    m_Engine->Start();
    EXPECT_TRUE(WaitForFiles(2));
}

// A page's name may take a whole folder entry; its backup adds the seconds, and the record and
// the temporary add more: the name is cut so that all of them fit, in any script.
TEST_F(BackupEngineTest, APageWithTheLongestNameIsBackedUpUnderACutName)
{
    const QString names[] = {QString(251, QLatin1Char('n')) + QStringLiteral(".xml"),
                             QString(83, QChar(0x9801)) + QStringLiteral(".xml")};
    for (const QString& name : names)
        m_Engine->RegisterDocument(AddDocument(name));
    m_Engine->Start();
    ASSERT_TRUE(WaitForFiles(2));
    for (const QString& backup : Files()) {
        EXPECT_TRUE(backup.startsWith(QString(40, QLatin1Char('n')))
                    || backup.startsWith(QString(40, QChar(0x9801))))
            << backup.toStdString();
        EXPECT_TRUE(CBackupSource::Read(CUniString(Folder() + backup)).has_value());
    }
}

TEST_F(BackupEngineTest, ClosingAndStoppingLeaveNoBackupOfTheRun)
{
    CQuilloraDoc* document = AddDocument(QStringLiteral("page.xml"));
    m_Engine->Start();
    m_Engine->RegisterDocument(document);
    ASSERT_TRUE(WaitForFiles(1));
    m_Engine->CloseDocument(document);
    m_Engine->Stop();
    EXPECT_FALSE(m_Engine->IsRunning());
    EXPECT_TRUE(QDir(m_Folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST_F(BackupEngineTest, ClosingWhileHoldingTheDocumentLockDoesNotWaitForTheWorker)
{
    CQuilloraDoc* document = AddDocument(QStringLiteral("page.xml"));
    // The GUI thread holds the lock, as it does for a running algorithm.
    std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
    m_Engine->RegisterDocument(document);
    m_Engine->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_Engine->IsCurrentDocument(document); }, 5000));
    m_Engine->CloseDocument(document);
    EXPECT_FALSE(m_Engine->IsCurrentDocument(document));
    lock.reset();
    QTest::qWait(200);
    EXPECT_TRUE(QDir(m_Folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// A page queued again while the worker waits for its lock (the auto-save timer ticks on during
// a long run), then closed with the lock still held: the worker lets it go for good, and the
// close returns instead of waiting for a worker that took the page up again.
TEST_F(BackupEngineTest, APageQueuedAgainDuringARunIsLetGoForGoodWhenItCloses)
{
    CQuilloraDoc* document = AddDocument(QStringLiteral("page.xml"));
    std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
    m_Engine->RegisterDocument(document);
    m_Engine->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_Engine->IsCurrentDocument(document); }, 5000));
    m_Engine->RegisterDocument(document);
    ASSERT_EQ(m_Engine->GetQueueSize(), 1);
    std::future<void> closed =
        std::async(std::launch::async, [&] { m_Engine->CloseDocument(document); });
    const bool returned = closed.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    lock.reset();
    closed.wait();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(m_Engine->IsCurrentDocument(document));
    EXPECT_EQ(m_Engine->GetQueueSize(), 0);
}

// A run holds its page's lock until its result is taken over, which may take minutes: the other
// pages are backed up meanwhile, and the running page's backup stays the page before the run,
// never a half-done one, until the take-over gives it the result.
TEST_F(BackupEngineTest, ARunHoldsBackOnlyItsOwnPageWhoseBackupIsNeverHalfDone)
{
    const auto read = [this](CQuilloraDoc* document) {
        QFile file(Folder() + m_Engine->GetBackupFileName(document));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    CQuilloraDoc* running = AddDocument(QStringLiteral("a.xml"));
    CQuilloraDoc* other = AddDocument(QStringLiteral("b.xml"));
    CDocumentLayout* layout = running->GetDocumentLayout();
    layout->SetCreator(CUniString("before the run"));
    m_Engine->Start();
    m_Engine->RegisterDocument(running);
    ASSERT_TRUE(WaitForFiles(1));

    auto released = std::make_shared<std::atomic<bool>>(false);
    auto* run = new TestSupport::WaitingAlgorithm(
        released, [layout] { layout->SetCreator(CUniString("half done")); });
    const auto changed = run->changed;
    ASSERT_TRUE(running->RunAlgorithmNoUndo(run));
    ASSERT_TRUE(QTest::qWaitFor([changed] { return changed->load(); }, 5000));
    m_Engine->RegisterDocument(running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_Engine->IsCurrentDocument(running); }, 5000));
    m_Engine->RegisterDocument(other);
    EXPECT_TRUE(WaitForFiles(2)) << "the other page waits for the run";
    EXPECT_TRUE(read(running).contains("before the run"));

    *released = true;
    ASSERT_TRUE(QTest::qWaitFor(
        [running] {
            running->PollAlgorithm();
            return !running->IsAlgorithmRunning();
        },
        5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return read(running).contains("half done"); }, 5000));
}

namespace {

// A page with objects of every kind, metadata with comments, alternative images, a reading order
// with nested groups, layers and relations, opened from its file with its black-and-white image,
// as the editor opens it; and the same page recovered from a backup as the editor recovers it.
class BackupRoundTrip : public ::testing::Test, protected TestSupport::PageFiles
{
protected:
    void SetUp() override
    {
        m_Host.UseShippedSettings();
        m_Host.UseShippedSchemas();
        QFile page(QStringLiteral(OSTREL_TEST_DATA_DIR "/layoutfiles/page-2013-07-15.xml"));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        ProgramFolder::WriteAt(Path(QStringLiteral("page.xml")), page.readAll());
        WriteBiLevelImage(QStringLiteral("scan-13.tif"), 2000, 3000, {QRect(100, 100, 40, 40)});
        m_Engine = std::make_unique<CBackupEngine>(m_Backups.path() + QLatin1Char('/'));
    }
    void TearDown() override
    {
        for (auto& document : m_Documents)
            m_Engine->CloseDocument(document.get());
        m_Engine->Stop();
        m_Documents.clear();
        EXPECT_TRUE(m_Prompts.AllAnswered());
    }

    // Loads the document on its loading thread; recovered: from a backup, with its record.
    CQuilloraDoc* Load(const QString& path, const std::optional<CBackupSource>& recovered)
    {
        m_Documents.push_back(std::make_unique<CQuilloraDoc>(&m_Host));
        CQuilloraDoc* document = m_Documents.back().get();
        document->SetTitle(CUniString(QFileInfo(path).fileName()));
        document->SetPathToLoad(CUniString(path));
        if (recovered) {
            document->SetRecoveredFrom(CUniString(path), recovered->layoutPath,
                                       recovered->layoutOfNewerVersion);
            document->SetColourImagePath(recovered->colourImagePath);
            document->SetBiLevelImagePath(recovered->biLevelImagePath);
        }
        document->StartXmlLoadThread();
        EXPECT_TRUE(QTest::qWaitFor(
            [document] { return document->IsLoaded() || document->IsCloseRequested(); }, 10000));
        return document->IsLoaded() ? document : nullptr;
    }
    // The backup of the document once the engine is done with it; empty when there is none.
    QString BackUp(CQuilloraDoc* document)
    {
        m_Engine->RegisterDocument(document);
        if (!m_Engine->IsRunning())
            m_Engine->Start();
        const QString path =
            m_Backups.path() + QLatin1Char('/') + m_Engine->GetBackupFileName(document);
        const bool done = QTest::qWaitFor(
            [&] {
                return QFileInfo::exists(path) && m_Engine->GetQueueSize() == 0
                       && !m_Engine->IsCurrentDocument(document);
            },
            5000);
        return done ? path : QString();
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // One backup of the document by the engine, made or failed; the messages it posted are then
    // taken.
    static bool TryBackUp(CBackupEngine& engine, CQuilloraDoc* document)
    {
        engine.RegisterDocument(document);
        if (!engine.IsRunning())
            engine.Start();
        const bool done = QTest::qWaitFor(
            [&] { return engine.GetQueueSize() == 0 && !engine.IsCurrentDocument(document); },
            5000);
        QCoreApplication::processEvents();
        return done;
    }
    // The messages the user was shown.
    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& question : m_Prompts.Asked())
            if (question.kind == TestSupport::ScriptedPromptService::Kind::Message)
                texts << question.caption + QStringLiteral(": ") + question.text;
        return texts;
    }
    int FailureLines() const
    {
        int count = 0;
        for (const CUniString& line : m_Host.LogLines())
            count += QString(line).startsWith(QStringLiteral("Auto Save failed: "));
        return count;
    }
    // A PAGE file without the time it was written, one element a line.
    static std::string Xml(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QString xml = QString::fromUtf8(file.readAll());
        xml.replace(QRegularExpression(QStringLiteral("<LastChange>[^<]*</LastChange>")),
                    QString());
        xml.replace(QRegularExpression(QStringLiteral(">\\s*<")), QStringLiteral(">\n<"));
        return xml.toStdString();
    }

    TestSupport::StandInHost m_Host;
    TestSupport::ScriptedPromptService& m_Prompts = m_Host.Prompts();
    QTemporaryDir m_Backups;
    std::unique_ptr<CBackupEngine> m_Engine;
    std::vector<std::unique_ptr<CQuilloraDoc>> m_Documents;
};

} // namespace

TEST_F(BackupRoundTrip, ABackupHoldsWhatASaveWritesAndItsRecoverySavesTheSameFile)
{
    // A border with a point on its top edge, which a save keeps as it was read.
    const QString page = Path(QStringLiteral("page.xml"));
    ProgramFolder::WriteAt(
        page, ReadAll(page).replace("points=\"10,10 1990,10 ", "points=\"10,10 1000,10 1990,10 "));
    CQuilloraDoc* document = Load(Path(QStringLiteral("page.xml")), std::nullopt);
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->GetBiLevelImage(), nullptr);
    // An edit since the file was read, as the work a crash would lose.
    CDocumentLayout* layout = document->GetDocumentLayout();
    layout->AddRegion(true);
    auto* outline = new CRegionPointList();
    outline->AddPoint(1200, 2500);
    outline->AddPoint(1400, 2500);
    outline->AddPoint(1400, 2600);
    layout->GetRegion(layout->GetRegionCount() - 1)->SetCoords(outline);
    document->SetModifiedFlag(true);

    const QString backup = BackUp(document);
    ASSERT_FALSE(backup.isEmpty());
    const std::optional<CBackupSource> source = CBackupSource::Read(CUniString(backup));
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(*source, (CBackupSource{CUniString(Path(QStringLiteral("page.xml"))), CUniString(),
                                      CUniString(Path(QStringLiteral("scan-13.tif")))}));
    ASSERT_EQ(document->Save(), SaveResult::Saved);
    const std::string saved = Xml(Path(QStringLiteral("page.xml")));
    EXPECT_NE(saved.find("points=\"10,10 1000,10 1990,10 "), std::string::npos) << saved;
    EXPECT_EQ(Xml(backup), saved);

    CQuilloraDoc* recovered = Load(backup, source);
    ASSERT_NE(recovered, nullptr);
    ASSERT_NE(recovered->GetBiLevelImage(), nullptr);
    EXPECT_EQ(recovered->GetBiLevelImage()->GetFilePath(), source->biLevelImagePath);
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("recovered.xml")));
    ASSERT_EQ(recovered->SaveAs(), SaveResult::Saved);
    EXPECT_EQ(Xml(Path(QStringLiteral("recovered.xml"))), saved);
}

// A backup that cannot be written leaves the previous backup, its record and the page's own file
// as they were; the next backup that can be written replaces it.
TEST_F(BackupRoundTrip, AFailedBackupKeepsThePreviousOneAndNeverTouchesThePage)
{
    const QString page = Path(QStringLiteral("page.xml"));
    CQuilloraDoc* document = Load(page, std::nullopt);
    ASSERT_NE(document, nullptr);
    const QByteArray pageBytes = ReadAll(page);
    const QString backup = BackUp(document);
    ASSERT_FALSE(backup.isEmpty());
    const QByteArray backupBytes = ReadAll(backup);
    const QByteArray recordBytes = ReadAll(backup + QStringLiteral(".source"));
    document->GetDocumentLayout()->SetCreator(CUniString("second state"));
    {
        TestSupport::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.IsSet());
        m_Prompts.ExpectMessage();
        ASSERT_TRUE(TryBackUp(*m_Engine, document));
    }
    EXPECT_EQ(ReadAll(backup), backupBytes);
    EXPECT_EQ(ReadAll(backup + QStringLiteral(".source")), recordBytes);
    EXPECT_EQ(ReadAll(page), pageBytes);

    // A backup folder that cannot be made: nothing is written anywhere.
    CBackupEngine nowhere(page + QStringLiteral("/backup/"));
    m_Prompts.ExpectMessage();
    EXPECT_TRUE(TryBackUp(nowhere, document));
    nowhere.CloseDocument(document);
    nowhere.Stop();
    EXPECT_EQ(ReadAll(page), pageBytes);
    EXPECT_EQ(QDir(m_Pages.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("page.xml"), QStringLiteral("scan-13.tif")}));

    ASSERT_EQ(BackUp(document), backup);
    EXPECT_TRUE(ReadAll(backup).contains("second state"));
    EXPECT_EQ(ReadAll(page), pageBytes);
}

// A backup whose record of source files cannot be written is not put in place: it would be
// recovered as a file of the user's.
TEST_F(BackupRoundTrip, ABackupWithoutItsRecordIsNotPutInPlace)
{
    CQuilloraDoc* document = Load(Path(QStringLiteral("page.xml")), std::nullopt);
    ASSERT_NE(document, nullptr);
    const QString backup =
        m_Backups.path() + QLatin1Char('/') + m_Engine->GetBackupFileName(document);
    const QString record = backup + QStringLiteral(".source");
    ASSERT_TRUE(QDir().mkpath(record));
    m_Prompts.ExpectMessage();
    EXPECT_TRUE(TryBackUp(*m_Engine, document));
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral(".tmp")));

    ASSERT_TRUE(QDir(record).removeRecursively());
    ASSERT_EQ(BackUp(document), backup);
    EXPECT_TRUE(CBackupSource::Read(CUniString(backup)).has_value());
}

// The page's file changes (a Save As) and the next backup cannot be put in place: the record
// still describes the backup that is there, and the next backup made carries the new record.
TEST_F(BackupRoundTrip, TheRecordFollowsOnlyABackupPutInPlace)
{
    CQuilloraDoc* document = Load(Path(QStringLiteral("page.xml")), std::nullopt);
    ASSERT_NE(document, nullptr);
    const QString backup = BackUp(document);
    ASSERT_FALSE(backup.isEmpty());
    const QString record = backup + QStringLiteral(".source");
    const QByteArray recordBytes = ReadAll(record);
    const QStringList entries =
        QDir(m_Backups.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    document->SetPathToLoad(CUniString(Path(QStringLiteral("moved.xml"))));

    ASSERT_TRUE(QFile::remove(backup));
    ASSERT_TRUE(QDir().mkpath(backup + QStringLiteral("/kept")));
    m_Prompts.ExpectMessage();
    ASSERT_TRUE(TryBackUp(*m_Engine, document));
    EXPECT_TRUE(Messages().last().contains(QStringLiteral("could not be put in place")));
    EXPECT_EQ(ReadAll(record), recordBytes);
    EXPECT_EQ(QDir(m_Backups.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QFileInfo(record).fileName()}));

    ASSERT_TRUE(QDir(backup).removeRecursively());
    ASSERT_EQ(BackUp(document), backup);
    EXPECT_EQ(CBackupSource::Read(CUniString(backup))->layoutPath,
              CUniString(Path(QStringLiteral("moved.xml"))));
    EXPECT_EQ(QDir(m_Backups.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), entries);
}

// A recovered page has no file of its own until it is saved: its backups are still named after
// the page, so that the backups of one page list together, the later after the earlier, and the
// newer work is not taken for another page's.
TEST_F(BackupRoundTrip, ARecoveredPageIsBackedUpUnderThePageName)
{
    CQuilloraDoc* document = Load(Path(QStringLiteral("page.xml")), std::nullopt);
    ASSERT_NE(document, nullptr);
    const QString backup = BackUp(document);
    ASSERT_FALSE(backup.isEmpty());
    CQuilloraDoc* recovered = Load(backup, CBackupSource::Read(CUniString(backup)));
    ASSERT_NE(recovered, nullptr);
    const QString again = BackUp(recovered);
    ASSERT_FALSE(again.isEmpty());
    EXPECT_NE(again, backup);
    EXPECT_TRUE(QFileInfo(again).fileName().startsWith(QStringLiteral("page.xml.")))
        << again.toStdString();
    EXPECT_EQ(CBackupSource::Read(CUniString(again))->layoutPath,
              CUniString(Path(QStringLiteral("page.xml"))));
}

// A page of a newer version has no file to save to until Save As gives it one: its backup's record
// names the file it was read from, and its recovery proposes a new name beside that file.
TEST_F(BackupRoundTrip, ANewerVersionsRecordNamesItsFileAndItsRecoveryProposesANewName)
{
    const QString page = Path(QStringLiteral("page.xml"));
    ProgramFolder::WriteAt(
        page, ReadAll(page).replace("pagecontent/2013-07-15", "pagecontent/2019-07-15"));
    const QByteArray original = ReadAll(page);
    m_Prompts.ExpectMessage(); // what a save leaves out
    CQuilloraDoc* document = Load(page, std::nullopt);
    ASSERT_NE(document, nullptr);
    const QString backup = BackUp(document);
    ASSERT_FALSE(backup.isEmpty());
    const std::optional<CBackupSource> source = CBackupSource::Read(CUniString(backup));
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(source->layoutPath, CUniString(page));
    EXPECT_TRUE(source->layoutOfNewerVersion);

    CQuilloraDoc* recovered = Load(backup, source);
    ASSERT_NE(recovered, nullptr);
    m_Prompts.ExpectSaveFile(QString());
    EXPECT_EQ(recovered->Save(), SaveResult::Cancelled);
    EXPECT_EQ(m_Prompts.Asked().back().text, Path(QStringLiteral("page-2013-07-15.xml")));
    EXPECT_EQ(ReadAll(page), original);
    const QString again = BackUp(recovered);
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(CBackupSource::Read(CUniString(again))->layoutOfNewerVersion, true);
}

// A backup folder on a disk that fills up, later mounted read-only: a backup that cannot be
// written leaves the previous one and its record as they were, and the worker goes on; once
// there is room again the next backup holds the latest state.
TEST_F(BackupRoundTrip, AFullOrReadOnlyBackupDiskKeepsThePreviousBackup)
{
    TestSupport::SmallFileSystem disk(256);
    if (!disk.IsMounted())
        GTEST_SKIP() << "no right to mount";
    CQuilloraDoc* document = Load(Path(QStringLiteral("page.xml")), std::nullopt);
    ASSERT_NE(document, nullptr);
    CBackupEngine engine(disk.Path(QString()) + QLatin1Char('/'));
    const auto backUp = [&] { return TryBackUp(engine, document); };
    ASSERT_TRUE(backUp());
    const QString backup = disk.Path(engine.GetBackupFileName(document));
    const QString record = backup + QStringLiteral(".source");
    ASSERT_FALSE(ReadAll(record).isEmpty());
    const auto expectKept = [&](const QByteArray& backupBytes, const QByteArray& recordBytes) {
        EXPECT_EQ(ReadAll(backup), backupBytes);
        EXPECT_EQ(ReadAll(record), recordBytes);
        EXPECT_TRUE(engine.IsRunning());
    };

    QByteArray backupBytes = ReadAll(backup);
    const QByteArray recordBytes = ReadAll(record);
    document->GetDocumentLayout()->SetCreator(CUniString("after the disk filled up"));
    // A temporary left by an editor that ended in the middle of a backup.
    ProgramFolder::WriteAt(backup + QStringLiteral(".tmp"), "left behind");
    disk.Fill();
    m_Prompts.ExpectMessage();
    ASSERT_TRUE(backUp());
    expectKept(backupBytes, recordBytes);
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral(".tmp")));
    ASSERT_TRUE(QFile::remove(disk.Path(QStringLiteral("filler"))));
    ASSERT_TRUE(backUp());
    EXPECT_TRUE(ReadAll(backup).contains("after the disk filled up"));

    backupBytes = ReadAll(backup);
    document->GetDocumentLayout()->SetCreator(CUniString("after the disk went read-only"));
    ASSERT_TRUE(disk.MakeReadOnly());
    m_Prompts.ExpectMessage();
    ASSERT_TRUE(backUp());
    expectKept(backupBytes, recordBytes);
    engine.CloseDocument(document);
    engine.Stop();
}

// A backup folder replaced by a file, then a backup's own name taken by a folder: the user is
// told once, naming the page, the backup and the reason, and again only after a backup of the
// page was made in between; every failure is logged, and no temporary is left behind.
TEST_F(BackupRoundTrip, AFailedBackupIsToldOnceUntilOneIsMadeAgain)
{
    CQuilloraDoc* document = Load(Path(QStringLiteral("page.xml")), std::nullopt);
    ASSERT_NE(document, nullptr);
    const QString folder = Path(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(folder));
    CBackupEngine engine(folder + QLatin1Char('/'));
    const QString backup = folder + QLatin1Char('/') + engine.GetBackupFileName(document);

    ASSERT_TRUE(QDir().rename(folder, Path(QStringLiteral("away"))));
    ProgramFolder::WriteAt(folder, "not a folder");
    m_Prompts.ExpectMessage();
    ASSERT_TRUE(TryBackUp(engine, document));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(m_Prompts.Asked().back().onGuiThread);
    const QString message = Messages().first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Automatic Backup Failed: The automatic backup "
                                                  "of page.xml could not be written to\n")
                                   + backup))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR))))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("Your work on this page is not backed up: save "
                                                "it to keep it.")));
    ASSERT_TRUE(TryBackUp(engine, document));
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(FailureLines(), 2);

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(Path(QStringLiteral("away")), folder));
    ASSERT_TRUE(TryBackUp(engine, document));
    ASSERT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(Messages().size(), 1);

    // The rename that would put the new backup in place fails.
    ASSERT_TRUE(QFile::remove(backup));
    ASSERT_TRUE(QDir().mkpath(backup + QStringLiteral("/kept")));
    m_Prompts.ExpectMessage();
    ASSERT_TRUE(TryBackUp(engine, document));
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_TRUE(Messages().last().contains(QStringLiteral("could not be put in place")))
        << Messages().last().toStdString();
    EXPECT_TRUE(QFileInfo(backup + QStringLiteral("/kept")).isDir());
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral(".tmp")));
    EXPECT_EQ(FailureLines(), 3);
    engine.CloseDocument(document);
    engine.Stop();
}
