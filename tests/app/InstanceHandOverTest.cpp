// Handing a file to running instances: counting them, sending the absolute path, a new editor
// started with a file while two others run ending without a window, and a peer that leaves while
// the receiver opens its file.

#include "app/InstanceHandOver.h"
#include "platform/FileNameBytes.h"
#include "support/ForeignNames.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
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
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Paths.push_back(path);
        }
        m_HandedOver.notify_all();
    }
    // The receipt goes out before the file is opened, so a sender may return first: wait for
    // the receiver's thread to record the paths.
    std::vector<QString> PathsOnceHandedOver(std::size_t count = 1) const
    {
        std::unique_lock<std::mutex> guard(m_Lock);
        m_HandedOver.wait_for(guard, std::chrono::seconds(10),
                              [this, count] { return m_Paths.size() >= count; });
        return m_Paths;
    }
    bool m_Listening = false;

private:
    QThread m_Thread;
    Ostrel::CInstanceHandOver* m_HandOver = nullptr;
    mutable std::mutex m_Lock;
    mutable std::condition_variable m_HandedOver;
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

    // The environment of a new editor that finds the instances here and keeps its settings in
    // the home folder, off the screen.
    QProcessEnvironment EditorEnvironment(const QString& home) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_Runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
        return environment;
    }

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
    EXPECT_EQ(first.PathsOnceHandedOver(), std::vector<QString>{path});
    EXPECT_EQ(second.PathsOnceHandedOver(), std::vector<QString>{path});
}

TEST_F(InstanceHandOver, ANameWithALineBreakOrPercentSignsArrivesWhole)
{
    RecordingInstance other(111);
    ASSERT_TRUE(other.m_Listening);
    Ostrel::CInstanceHandOver self(nullptr, 110);
    // Cut at its line break, the first name would open /pages/page.xml, another document.
    const std::vector<QString> paths = {QStringLiteral("/pages/page.xml\nold copy.xml"),
                                        QStringLiteral("/pages/100% a%20b%zz.xml")};
    for (const QString& path : paths)
        EXPECT_EQ(self.SendFileToOtherInstances(Ostrel::CUniString(path)), 1);
    EXPECT_EQ(other.PathsOnceHandedOver(2), paths);
}

TEST_F(InstanceHandOver, ANewEditorWithAFileHandsItOverAndEndsWithoutAWindow)
{
    RecordingInstance first(201);
    RecordingInstance second(202);
    QTemporaryDir home;
    QProcess editor;
    editor.setProcessEnvironment(EditorEnvironment(home.path()));
    editor.setWorkingDirectory(home.path());
    editor.start(QStringLiteral(OSTREL_PROGRAM_DIR "/quillora"), {QStringLiteral("Scan.TIF")});
    ASSERT_TRUE(editor.waitForFinished(30000));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);
    const QString absolute = home.path() + QStringLiteral("/Scan.TIF");
    EXPECT_EQ(first.PathsOnceHandedOver(), std::vector<QString>{absolute});
    EXPECT_EQ(second.PathsOnceHandedOver(), std::vector<QString>{absolute});
}

namespace {

// Runs the editor with one argument in a folder, both named by bytes that need not be UTF-8, with
// the environment given; its exit code, -1 when it did not end by itself within 30 seconds.
int RunEditorIn(const QByteArray& folder, const QByteArray& argument,
                const QProcessEnvironment& environment)
{
    const QByteArray program = OSTREL_PROGRAM_DIR "/quillora";
    std::vector<QByteArray> texts;
    for (const QString& key : environment.keys())
        texts.push_back((key + QLatin1Char('=') + environment.value(key)).toUtf8());
    std::vector<char*> variables;
    for (QByteArray& text : texts)
        variables.push_back(text.data());
    variables.push_back(nullptr);
    QByteArray name = program;
    QByteArray given = argument;
    char* arguments[] = {name.data(), given.data(), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls in the child of a process with threads.
        if (::chdir(folder.constData()) == 0)
            ::execve(program.constData(), arguments, variables.data());
        ::_exit(127);
    }
    if (child < 0)
        return -1;
    int status = 0;
    QDeadlineTimer deadline(30000);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        QThread::msleep(20);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Started in a folder whose name is no UTF-8 with a name that is no UTF-8, relative or full, the
// new editor hands over the full path with every byte.
TEST_F(InstanceHandOver, ANewEditorInAFolderOfAnyBytesHandsOverTheFullPathWithItsBytes)
{
    RecordingInstance first(211);
    QTemporaryDir home;
    const QProcessEnvironment environment = EditorEnvironment(home.path());
    const TestSupport::ForeignFolder cafe(QFile::encodeName(home.path()) + "/caf\xe9");
    const struct
    {
        QByteArray folder;
        QByteArray argument;
    } cases[] = {
        {cafe.Path(), "p\xe2ge.xml"},
        {cafe.Path(), "p\xc3\xa2ge.xml"},
        {QFile::encodeName(home.path()), "caf\xe9/p\xe2ge.xml"},
        {QFile::encodeName(home.path()), cafe.Path() + "/p\xe2ge.xml"},
    };
    std::vector<QString> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument.toHex(' ').toStdString());
        EXPECT_EQ(RunEditorIn(c.folder, c.argument, environment), 0);
        const QByteArray full =
            c.argument.startsWith('/') ? c.argument : c.folder + '/' + c.argument;
        expected.push_back(Ostrel::FileNameFromBytes(full));
        EXPECT_EQ(first.PathsOnceHandedOver(expected.size()), expected);
    }
}

namespace {

// A listener of another user under the name of one of this user's instances, as anybody can make
// one where the runtime folder is the shared temporary folder. It receipts whatever it is sent
// and passes it on through a pipe.
class ForeignListener
{
public:
    explicit ForeignListener(const QString& socketPath)
    {
        const std::string path = QFile::encodeName(socketPath).toStdString();
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_Received) != 0)
            return;
        m_Child = ::fork();
        if (m_Child == 0) {
            // Only system calls in the child of a process with threads.
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
                || ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0
                || ::listen(server, 8) != 0)
                ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            for (;;) {
                const int peer = ::accept(server, nullptr, nullptr);
                char bytes[512];
                const ssize_t count = peer >= 0 ? ::read(peer, bytes, sizeof bytes) : -1;
                if (count > 0) {
                    (void)!::write(m_Received[1], bytes, static_cast<std::size_t>(count));
                    (void)!::write(peer, "K", 1);
                }
                ::close(peer);
            }
        }
        ::close(ready[1]);
        char answer = 0;
        m_Listening = m_Child > 0 && ::read(ready[0], &answer, 1) == 1;
        ::close(ready[0]);
        ::close(m_Received[1]);
    }
    ~ForeignListener()
    {
        Stop();
        ::close(m_Received[0]);
    }
    // What it was sent; it stops listening.
    std::string Received()
    {
        Stop();
        std::string received;
        char bytes[512];
        for (ssize_t count; (count = ::read(m_Received[0], bytes, sizeof bytes)) > 0;)
            received.append(bytes, static_cast<std::size_t>(count));
        return received;
    }
    bool m_Listening = false;

private:
    void Stop()
    {
        if (m_Child > 0) {
            ::kill(m_Child, SIGKILL);
            ::waitpid(m_Child, nullptr, 0);
        }
        m_Child = -1;
    }

    pid_t m_Child = -1;
    int m_Received[2] = {-1, -1};
};

} // namespace

TEST_F(InstanceHandOver, AListenerOfAnotherUserIsNeitherCountedNorToldTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "listening as another user needs root";
    ForeignListener stranger(m_Runtime.path()
                             + QStringLiteral("/QUILLORA_1_4_400-%1-402").arg(getuid()));
    ASSERT_TRUE(stranger.m_Listening);
    Ostrel::CInstanceHandOver self(nullptr, 401);
    ASSERT_TRUE(self.Listen());
    // Counted, it would make a new editor hand its file over and end without a window.
    EXPECT_EQ(self.CountInstances(), 1);
    EXPECT_EQ(self.SendFileToOtherInstances(Ostrel::CUniString("/pages/private/page.xml")), 0);
    EXPECT_EQ(stranger.Received(), std::string());
}

namespace {

// A receiving editor on the test's thread whose opening shows a box: a modal event loop that
// runs while the file is being opened.
class BoxShowingInstance : public Ostrel::CHandOverReceiver
{
public:
    void OnFileHandedOver(const Ostrel::CUniString& path) override
    {
        QEventLoop box;
        QTimer::singleShot(200, &box, &QEventLoop::quit);
        box.exec();
        m_Paths.push_back(path);
    }
    std::vector<QString> m_Paths;
};

bool WaitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST_F(InstanceHandOver, APeerThatLeavesAtOnceWhileTheFileOpensLeavesTheReceiverRunning)
{
    BoxShowingInstance receiver;
    Ostrel::CInstanceHandOver handOver(&receiver, 301);
    ASSERT_TRUE(handOver.Listen());
    {
        QLocalSocket peer;
        peer.connectToServer(handOver.GetServerName());
        ASSERT_TRUE(peer.waitForConnected(1000));
        peer.write("/pages/notes.txt\n");
        ASSERT_TRUE(peer.waitForBytesWritten(1000));
        peer.abort();
    }
    ASSERT_TRUE(WaitFor([&] { return !receiver.m_Paths.empty(); }));
    EXPECT_EQ(receiver.m_Paths, std::vector<QString>{QStringLiteral("/pages/notes.txt")});

    // The receiver still answers the next peer.
    QLocalSocket peer;
    peer.connectToServer(handOver.GetServerName());
    ASSERT_TRUE(peer.waitForConnected(1000));
    peer.write("/pages/page.xml\n");
    ASSERT_TRUE(peer.waitForBytesWritten(1000));
    ASSERT_TRUE(WaitFor([&] { return peer.bytesAvailable() > 0 || peer.waitForReadyRead(10); }));
    EXPECT_EQ(peer.read(1), QByteArray("K"));
    ASSERT_TRUE(WaitFor([&] { return receiver.m_Paths.size() == 2; }));
}
