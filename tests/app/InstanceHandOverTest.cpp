// Handing a file to running instances: counting them, sending the absolute path, and a new
// editor started with a file while two others run ending without a window.

#include "app/InstanceHandOver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

// A stand-in for the receiving editor: records the paths it is handed, on a thread of its own
// so that a sender on the test's thread can wait for its receipt.
class RecordingInstance : public Ostrel::CHandOverReceiver
{
public:
    explicit RecordingInstance(qint64 id)
    {
        m_Thread.start();
        m_HandOver = new Ostrel::CInstanceHandOver(this, id);
        m_HandOver->moveToThread(&m_Thread);
        QMetaObject::invokeMethod(
            m_HandOver, [this] { m_Listening = m_HandOver->Listen(); },
            Qt::BlockingQueuedConnection);
    }
    ~RecordingInstance() override
    {
        QMetaObject::invokeMethod(
            m_HandOver, [this] { delete m_HandOver; }, Qt::BlockingQueuedConnection);
        m_Thread.quit();
        m_Thread.wait();
    }
    void OnFileHandedOver(const Ostrel::CUniString& path) override
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Paths.push_back(path);
    }
    std::vector<QString> Paths() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Paths;
    }
    bool m_Listening = false;

private:
    QThread m_Thread;
    Ostrel::CInstanceHandOver* m_HandOver = nullptr;
    mutable std::mutex m_Lock;
    std::vector<QString> m_Paths;
};

class InstanceHandOver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Runtime.isValid());
        QFile::setPermissions(m_Runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_SavedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_Runtime.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_SavedRuntime); }

    QTemporaryDir m_Runtime;
    QByteArray m_SavedRuntime;
};

} // namespace

TEST_F(InstanceHandOver, CountsLiveInstancesAndSendsTheAbsolutePathToEachOther)
{
    RecordingInstance first(101);
    RecordingInstance second(102);
    ASSERT_TRUE(first.m_Listening);
    ASSERT_TRUE(second.m_Listening);
    // A socket file left by an instance that ended does not count.
    {
        Ostrel::CInstanceHandOver gone(nullptr, 103);
        ASSERT_TRUE(gone.Listen());
    }
    QFile stale(m_Runtime.path() + QStringLiteral("/QUILLORA_1_4_400-%1-104").arg(getuid()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    Ostrel::CInstanceHandOver self(nullptr, 100);
    ASSERT_TRUE(self.Listen());
    EXPECT_EQ(self.CountInstances(), 3);
    // Beyond ASCII, so that an encoding other than UTF-8 on either side shows.
    const QString path = QStringLiteral("/pages/Seite \u00e4\u4e00/Page1.XML");
    EXPECT_EQ(self.SendFileToOtherInstances(Ostrel::CUniString(path)), 2);
    EXPECT_EQ(first.Paths(), std::vector<QString>{path});
    EXPECT_EQ(second.Paths(), std::vector<QString>{path});
}

TEST_F(InstanceHandOver, ANewEditorWithAFileHandsItOverAndEndsWithoutAWindow)
{
    RecordingInstance first(201);
    RecordingInstance second(202);
    QTemporaryDir home;
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_Runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    editor.setProcessEnvironment(environment);
    editor.setWorkingDirectory(home.path());
    editor.start(QStringLiteral(OSTREL_PROGRAM_DIR "/quillora"), {QStringLiteral("Scan.TIF")});
    ASSERT_TRUE(editor.waitForFinished(30000));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);
    const QString absolute = home.path() + QStringLiteral("/Scan.TIF");
    EXPECT_EQ(first.Paths(), std::vector<QString>{absolute});
    EXPECT_EQ(second.Paths(), std::vector<QString>{absolute});
}
