// The backup engine: names, overwriting, queueing, withdrawal and clean-up.

#include "document/BackupEngine.h"
#include "document/QuilloraDoc.h"
#include "foundation/Exceptions.h"
#include "layout/DocumentLayout.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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
