// The update check against a local HTTPS server on 127.0.0.1 with scripted answers: a newer
// build stored and announced once, answers that are no version or break off, the fallback host,
// frameset loops and strangers, a closed port, a mute peer, an untrusted certificate and an
// unconfigured host. The test certificate is made at run time and trusted by the engine only.

#include "app/AboutDlg.h"
#include "app/ManualUpdateDialog.h"
#include "app/UpdateEngine.h"
#include "support/Screens.h"
#include "support/ScriptedPromptService.h"
#include "support/StandInHost.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace {

using Ostrel::CUpdateAddresses;
using Ostrel::CUpdateEngine;

// The kind decides how much of the status and body goes out and whether the connection is closed
// afterwards. It defaults to Whole, so {200, "2.3.712"} is a complete scripted answer. Under
// Silent both the status and the body are ignored.
struct Reply
{
    int status;
    QByteArray body;
    // Silent: the request is read and never answered. Endless: the body is followed by blanks
    // for as long as the client reads. Cut: the length of the whole body is announced, only its
    // first half sent and the connection closed. Stalled: the same half sent and then nothing.
    enum { Whole, Silent, Endless, Cut, Stalled } kind = Whole;
};

// Answers each request with the next scripted reply (the last one repeats) and records the
// request lines.
class ScriptedHttpsServer
{
public:
    // Listens on port 0, which lets the system pick a free port, so Host() names a usable address
    // only after this has returned true. The certificate and key are set first because each
    // accepted connection takes its TLS settings from the server.
    bool Start(const QSslCertificate& certificate, const QSslKey& key)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(key);
        m_Server.setSslConfiguration(tls);
        // QSslServer emits this signal once the TLS handshake has succeeded, so a client that
        // rejects the certificate never reaches Serve. The loop empties the queue in case several
        // connections are waiting, and the cast holds because the server hands out QSslSocket
        // objects.
        QObject::connect(&m_Server, &QSslServer::pendingConnectionAvailable, [this] {
            while (m_Server.hasPendingConnections())
                Serve(static_cast<QSslSocket*>(m_Server.nextPendingConnection()));
        });
        return m_Server.listen(QHostAddress::LocalHost, 0);
    }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(m_Server.serverPort()); }

    // Must hold at least one entry before a request arrives, since Serve takes back() without
    // checking for an empty queue.
    std::deque<Reply> replies;
    // Holds the head of each request without the closing blank line, in order of arrival. It grows
    // over all checks of a test, so a test that counts per check clears it in between.
    std::vector<QByteArray> requests;

private:
    void Serve(QSslSocket* socket)
    {
        // The request may arrive in several pieces. The buffer is shared with the handler below
        // and lives as long as that handler, which goes with the socket.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n"))
                return;
            // Recorded before the reply is chosen, so a request that gets no answer is counted
            // too. Tests use this to see that a check is under way.
            requests.push_back(buffer->left(buffer->indexOf("\r\n\r\n")));
            // Copied, not referenced, because pop_front destroys the entry. With replies {A, B}
            // the first request gets A and removes it; the second and all later ones get B, which
            // stays.
            const Reply reply = replies.size() > 1 ? replies.front() : replies.back();
            if (replies.size() > 1)
                replies.pop_front();
            // The connection stays open, so the client has to end the wait by its own timeout or
            // by closing.
            if (reply.kind == Reply::Silent)
                return;
            if (reply.kind == Reply::Endless) {
                // Without a Content-Length the body lasts until the connection closes, so the
                // client cannot tell from the header that more than it needs is coming.
                socket->write("HTTP/1.1 " + QByteArray::number(reply.status)
                              + " X\r\nConnection: close\r\n\r\n" + reply.body);
                const QByteArray chunk(65536, ' ');
                // Each time encrypted bytes have gone out, another chunk follows, but only while
                // less than one chunk is still unsent. This keeps the memory bounded when the
                // client stops reading. The first write below sets the cycle going.
                QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket,
                                 [socket, chunk] {
                                     if (socket->encryptedBytesToWrite() < chunk.size())
                                         socket->write(chunk);
                                 });
                socket->write(chunk);
                return;
            }
            const bool whole = reply.kind == Reply::Whole;
            // The length announced is that of the whole body even if half is sent. For the ten
            // bytes of "2.2.700000" the client is told 10 and receives the five of "2.2.7".
            socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Length: "
                          + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n"
                          + (whole ? reply.body : reply.body.left(reply.body.size() / 2)));
            // disconnectFromHost sends what is still buffered before it closes, so no reply is cut
            // short by it. A stalled reply leaves the connection open instead.
            if (reply.kind != Reply::Stalled)
                socket->disconnectFromHost();
        });
        // Frees the socket when its connection ends; otherwise it would stay with the server until
        // the server is destroyed.
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }

    QSslServer m_Server;
};

// The program's version as the check and About show it.
QString OwnVersion()
{
    return QStringLiteral("%1.%2.%3")
        .arg(Ostrel::CUpdateEngine::OWN_MAJOR)
        .arg(Ostrel::CUpdateEngine::OWN_MINOR)
        .arg(Ostrel::CUpdateEngine::OWN_BUILD);
}

// Gives each test its own certificate, running server and parameter store. The engine and dialog
// get a pointer to m_Host, so they are created as locals in the tests and are gone before the
// fixture's members are.
class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        // A skip or a failed assertion in SetUp also keeps the test body from running, so no test
        // meets a server that was not started.
        if (openssl.isEmpty())
            GTEST_SKIP() << "openssl is needed to make the test certificate";
        const QString key = m_Folder.filePath(QStringLiteral("key.pem"));
        const QString certificate = m_Folder.filePath(QStringLiteral("certificate.pem"));
        QProcess process;
        process.start(openssl,
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate,
                       QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // Also false when the process could not be started, so the exit code below belongs to a
        // real run.
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        QFile keyFile(key);
        ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
        const QSslKey privateKey(&keyFile, QSsl::Rsa);
        m_Certificates = QSslCertificate::fromPath(certificate);
        ASSERT_EQ(m_Certificates.size(), 1);
        ASSERT_TRUE(m_Server.Start(m_Certificates.front(), privateKey));
    }

    CUpdateAddresses Addresses(const QString& host, const QString& fallback = QString()) const
    {
        // Names under .invalid are reserved and do not resolve, so the maker's address can appear
        // in the log without leading to a real site.
        return {host, fallback, QStringLiteral("https://maker.invalid/"), QString()};
    }
    std::unique_ptr<CUpdateEngine> MakeEngine(const CUpdateAddresses& addresses)
    {
        // An engine for the check at program start. The caller still has to call Start, by which
        // time the delays are zero and the test certificate is trusted.
        auto engine = std::make_unique<CUpdateEngine>(&m_Host, addresses, false);
        engine->SetDelays(0, 0);
        engine->TrustCertificates(m_Certificates);
        return engine;
    }
    static void WaitUntilDone(CUpdateEngine& engine)
    {
        QElapsedTimer clock;
        clock.start();
        // The test server runs in this same thread, so the wait has to keep the event loop going;
        // a blocking wait would leave the request unanswered. A check that hangs is given up after
        // 20 seconds and reported as a failure.
        while (engine.IsChecking() && clock.elapsed() < 20000)
            QTest::qWait(5);
        EXPECT_FALSE(engine.IsChecking());
    }
    // The manual check's log once it ended.
    QString RunManual(const CUpdateAddresses& addresses)
    {
        Ostrel::CManualUpdateDialog dialog(&m_Host, addresses, false, nullptr);
        // The certificate and the timeout are set before show(), because the check is under way
        // once the dialog is shown. WaitUntilDone returns at once if no check is running, so it
        // has to come after show().
        dialog.GetEngine().TrustCertificates(m_Certificates);
        // Zero leaves the engine's own timeout in place.
        if (m_ReplyTimeout > 0)
            dialog.GetEngine().SetReplyTimeout(m_ReplyTimeout);
        dialog.show();
        WaitUntilDone(dialog.GetEngine());
        TestSupport::SaveGrab(&dialog, QStringLiteral("ManualUpdateDialog"));
        return dialog.GetLog();
    }
    QStringList RequestedPaths() const
    {
        QStringList paths;
        // A request starts with "GET /path HTTP/1.1", so the second piece between blanks is the
        // path with its query. value(1) yields an empty string for a malformed line instead of
        // failing.
        for (const QByteArray& request : m_Server.requests)
            paths << QString::fromLatin1(request.split(' ').value(1));
        return paths;
    }

    QTemporaryDir m_Folder;
    QList<QSslCertificate> m_Certificates;
    ScriptedHttpsServer m_Server;
    TestSupport::StandInHost m_Host;
    int m_ReplyTimeout = 0;
};

TEST_F(UpdateCheckTest, ANewerBuildIsStoredAndOpensTheWelcomeWindowOnceAtTheNextStart)
{
    m_Server.replies = {{200, "2.3.712"}};
    m_Host.SetBoolGuiParam(5000, false);
    {
        auto engine = MakeEngine(Addresses(m_Server.Host()));
        engine->Start(false, nullptr);
        WaitUntilDone(*engine);
        EXPECT_FALSE(engine->HasLastCheckFailed());
    }
    ASSERT_EQ(m_Server.requests.size(), 1u);
    EXPECT_EQ(RequestedPaths(),
              QStringList{QStringLiteral("/getLatestVersion.php?toolID=quillora")});
    EXPECT_TRUE(m_Server.requests.front().contains("User-Agent: Quillora check for updates"));
    // 712 is the third part of the answer "2.3.712". The second parameter counts the announcements
    // and is still 0, as finding the build does not announce it yet.
    EXPECT_EQ(m_Host.GetIntGuiParam(12050), 712);
    EXPECT_EQ(m_Host.GetIntGuiParam(12051), 0);

    // Two program starts after the build was found: the first announces it and raises the count to
    // 1, the second announces nothing and the count stays 1.
    const struct
    {
        bool welcomeDue;
        int shown;
    } starts[] = {{true, 1}, {false, 1}};
    for (const auto& start : starts) {
        auto engine = MakeEngine(Addresses(m_Server.Host()));
        engine->Start(false, nullptr);
        // With a newer build already stored, Start begins no check, which is why the server still
        // counts one request at the end.
        EXPECT_FALSE(engine->IsChecking());
        EXPECT_TRUE(engine->IsNewerBuildKnown());
        EXPECT_EQ(engine->IsWelcomeDue(), start.welcomeDue);
        EXPECT_EQ(m_Host.GetIntGuiParam(12051), start.shown);
    }
    // Gives a request sent late the time to arrive, so that the count below would show it.
    QTest::qWait(50);
    EXPECT_EQ(m_Server.requests.size(), 1u);
    // The user's own choice for the start is left as it was.
    EXPECT_FALSE(m_Host.GetBoolGuiParam(5000));
}

TEST_F(UpdateCheckTest, AnswersThatAreNoVersionFailAndLeaveTheStoredBuild)
{
    for (const char* answer : {"2.2", "not a version", "", "2.x.700", "1.2.3.4"}) {
        SCOPED_TRACE(answer);
        // Set anew for each answer, so that a build stored by one round cannot hide in the next.
        m_Host.SetIntGuiParam(12050, 650);
        m_Server.replies = {{200, answer}};
        const QString log = RunManual(Addresses(m_Server.Host()));
        EXPECT_TRUE(log.endsWith(QStringLiteral("\r\nPlease try again later\r\n\r\nGeneral "
                                                "information: https://maker.invalid/\r\n")))
            << log.toStdString();
        EXPECT_EQ(m_Host.GetIntGuiParam(12050), 650);
    }
    // An answer equal to the program's own version is a success: the line end is tolerated and the
    // build replaces the stored 650 although it is not newer.
    m_Server.replies = {{200, OwnVersion().toLatin1() + "\n"}};
    EXPECT_TRUE(RunManual(Addresses(m_Server.Host()))
                    .endsWith(QStringLiteral("\r\nYou have the latest version.\r\n")));
    EXPECT_EQ(m_Host.GetIntGuiParam(12050), Ostrel::CUpdateEngine::OWN_BUILD);
}

// The program has one version: the one About shows is the one the check starts from.
TEST_F(UpdateCheckTest, TheCheckAndAboutShowTheSameVersion)
{
    TestSupport::ScriptedPromptService prompts;
    Ostrel::CAboutDlg about(prompts, nullptr);
    const auto* version = about.findChild<QLabel*>(QStringLiteral("static_1013"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Version ") + OwnVersion());
    // No host is needed here, as the log names the current version even when no request can be
    // made.
    EXPECT_TRUE(RunManual(Addresses(QString()))
                    .contains(QStringLiteral("\r\nCurrent version: ") + OwnVersion() + "\r\n"));
}

TEST_F(UpdateCheckTest, A502GoesToTheFallbackHostAndASecondOneEndsTheCheck)
{
    m_Server.replies = {{502, ""}};
    // Nothing is expected to listen on port 1, while the fallback is the running server; an empty
    // request list therefore shows that the fallback was not tried.
    const QString log = RunManual(Addresses(QStringLiteral("127.0.0.1:1"), m_Server.Host()));
    // The first host refuses the connection; the fallback is asked only after a 502.
    EXPECT_TRUE(log.contains(QStringLiteral("Connection error:\r\n")));
    EXPECT_TRUE(m_Server.requests.empty());

    // One server plays both hosts. The paths tell the two requests apart, since the fallback is
    // asked below /tools/.
    const QString twice = RunManual(Addresses(m_Server.Host(), m_Server.Host()));
    EXPECT_EQ(RequestedPaths(),
              (QStringList{QStringLiteral("/getLatestVersion.php?toolID=quillora"),
                           QStringLiteral("/tools/getLatestVersion.php?toolID=quillora")}));
    EXPECT_EQ(twice.count(QStringLiteral("Received error code: 502\r\n")), 2);
    EXPECT_TRUE(twice.contains(QStringLiteral("Please try again later")));
}

TEST_F(UpdateCheckTest, FramesetsLeadOnlyToTheConfiguredHostsAndNotInCircles)
{
    const QByteArray loop = "<frameset><frame src=\"https://" + m_Server.Host().toLatin1()
                            + "/getLatestVersion.php?toolID=quillora&from=loop\"></frameset>";
    // The single reply repeats, so every answer points back to the same host. The check gives up
    // after four requests.
    m_Server.replies = {{200, loop}};
    EXPECT_TRUE(RunManual(Addresses(m_Server.Host())).contains(QStringLiteral("Please try again")));
    EXPECT_EQ(m_Server.requests.size(), 4u);

    m_Server.requests.clear();
    // The frame names the configured host with its port, so it is followed. The second reply is
    // then given to the new path and read as a version.
    m_Server.replies = {{200, "<frameset><frame src=\"https://" + m_Server.Host().toLatin1()
                                  + "/next/getLatestVersion.php?toolID=quillora\"></frameset>"},
                        {200, "2.2.700"}};
    const QString followed = RunManual(Addresses(m_Server.Host()));
    EXPECT_EQ(RequestedPaths(),
              (QStringList{QStringLiteral("/getLatestVersion.php?toolID=quillora"),
                           QStringLiteral("/next/getLatestVersion.php?toolID=quillora")}));
    EXPECT_TRUE(followed.contains(QStringLiteral("New version available for download")));

    m_Server.requests.clear();
    m_Server.replies = {
        {200, "<frameset><frame src=\"https://elsewhere.invalid/getLatestVersion.php?toolID="
              "quillora\"></frameset>"}};
    EXPECT_TRUE(RunManual(Addresses(m_Server.Host())).contains(QStringLiteral("Please try again")));
    // Only the first request reached the server: the frame to another host ended the check without
    // a further try here.
    EXPECT_EQ(m_Server.requests.size(), 1u);
}

TEST_F(UpdateCheckTest, AClosedPortEndsWithTryAgainAndNoHostSaysNoServerIsConfigured)
{
    // The system hands out a free port and the probe gives it up again, which leaves a port that
    // refuses connections.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    const QString log = RunManual(Addresses(closed));
    EXPECT_TRUE(log.contains(QStringLiteral("Connection error:\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("https://maker.invalid/\r\n")));

    // Without a host no later try can succeed: the text says what is missing.
    const QString unconfigured = RunManual(Addresses(QString()));
    EXPECT_FALSE(unconfigured.contains(QStringLiteral("Connecting")));
    EXPECT_FALSE(unconfigured.contains(QStringLiteral("try again")));
    EXPECT_TRUE(unconfigured.endsWith(
        QStringLiteral("\r\nNo update server is configured: the update check needs a host in "
                       "the [update] section of quillora.ini.\r\n")))
        << unconfigured.toStdString();
    EXPECT_TRUE(m_Server.requests.empty());
    EXPECT_FALSE(m_Host.GetIntGuiParam(12050));
}

// The build is believed only from the host whose certificate the system trusts: one that shows
// another (a network that intercepts the connection) gets no request and stores nothing.
TEST_F(UpdateCheckTest, AHostWithAnUntrustedCertificateGetsNoRequest)
{
    m_Host.SetIntGuiParam(12050, 650);
    m_Server.replies = {{200, "2.3.712"}};
    // Built here and not through RunManual, which would make the engine trust the test
    // certificate.
    Ostrel::CManualUpdateDialog dialog(&m_Host, Addresses(m_Server.Host()), false, nullptr);
    dialog.show();
    WaitUntilDone(dialog.GetEngine());
    EXPECT_TRUE(dialog.GetLog().contains(QStringLiteral("Connection error:\r\n")))
        << dialog.GetLog().toStdString();
    EXPECT_TRUE(dialog.GetLog().contains(QStringLiteral("Please try again later")));
    // The handshake fails before any request is sent, so the scripted newer build is never
    // delivered.
    EXPECT_TRUE(m_Server.requests.empty());
    EXPECT_EQ(m_Host.GetIntGuiParam(12050), 650);
}

TEST_F(UpdateCheckTest, AnEndlessAnswerIsReadOnlyAsFarAsItsFirst8KiB)
{
    m_Server.replies = {{200, "2.3.712", Reply::Endless}};
    const QString log = RunManual(Addresses(m_Server.Host()));
    EXPECT_TRUE(log.contains(QStringLiteral("New version available for download")));
    // The allowance above 8192 is for the log's own lines around the answer. The blanks that
    // follow "2.3.712" do not keep it from being read as a version.
    EXPECT_LT(log.size(), 8192 + 1000);
    EXPECT_EQ(m_Host.GetIntGuiParam(12050), 712);
}

TEST_F(UpdateCheckTest, AServerThatNeverAnswersEndsTheCheckWithTryAgain)
{
    m_Host.SetIntGuiParam(12050, 650);
    m_Server.replies = {{200, "", Reply::Silent}};
    // Short enough to keep the test quick. It stays set for the mute peer further down as well.
    m_ReplyTimeout = 2000;
    const QString log = RunManual(Addresses(m_Server.Host()));
    EXPECT_EQ(m_Server.requests.size(), 1u);
    EXPECT_TRUE(log.contains(QStringLiteral("Connection error:\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Please try again later")));
    EXPECT_EQ(m_Host.GetIntGuiParam(12050), 650);

    // A peer that takes the connection and never begins the encrypted talk.
    QTcpServer mute;
    // The system completes the TCP connection for a listening port, so the client connects and
    // then waits for a TLS answer that nobody sends.
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    const QString muteLog =
        RunManual(Addresses(QStringLiteral("127.0.0.1:%1").arg(mute.serverPort())));
    EXPECT_TRUE(muteLog.contains(QStringLiteral("Connection error:\r\n"))) << muteLog.toStdString();
    EXPECT_EQ(m_Host.GetIntGuiParam(12050), 650);
}

TEST_F(UpdateCheckTest, AnAnswerThatBreaksOffFailsAndOffersNoVersion)
{
    m_ReplyTimeout = 2000;
    // The cut answer ends when the connection closes, the stalled one only when the reply timeout
    // of 2000 ms runs out. Both have to count as failures.
    for (const auto kind : {Reply::Cut, Reply::Stalled}) {
        SCOPED_TRACE(kind);
        m_Host.SetIntGuiParam(12050, 650);
        // Half of it, "2.2.7", would read as build 7.
        m_Server.replies = {{200, "2.2.700000", kind}};
        const QString log = RunManual(Addresses(m_Server.Host()));
        EXPECT_TRUE(log.contains(QStringLiteral("Connection error:\r\n"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Version on server")));
        EXPECT_TRUE(log.contains(QStringLiteral("Please try again later")));
        EXPECT_EQ(m_Host.GetIntGuiParam(12050), 650);
    }
}

TEST_F(UpdateCheckTest, OkDuringACheckClosesTheDialogAndStoresNothing)
{
    m_Host.SetIntGuiParam(12050, 650);
    m_Server.replies = {{200, "", Reply::Silent}};
    {
        Ostrel::CManualUpdateDialog dialog(&m_Host, Addresses(m_Server.Host()), false, nullptr);
        dialog.GetEngine().TrustCertificates(m_Certificates);
        dialog.show();
        // Waits until the server has read the request, so the click surely falls into a running
        // check.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Server.requests.empty(); }, 20000));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("button_1")),
                          Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    // The dialog and its engine are already destroyed here; running the event loop lets anything
    // they left queued take effect before the stored build is compared.
    QTest::qWait(50);
    EXPECT_EQ(m_Host.GetIntGuiParam(12050), 650);
}

TEST(UpdateAddresses, OnlyWebPagesAreTakenAsLinks)
{
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("quillora.ini"));
    const struct
    {
        const char* value;
        bool kept;
    } cases[] = {{"https://maker.invalid/download", true},
                 {"http://maker.invalid/", true},
                 {"file:///bin/sh", false},
                 {"/usr/bin/xterm", false},
                 {"javascript:alert(1)", false},
                 {"https:///no-host", false},
                 {"smb://share/setup.exe", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[update]\nhost=update.invalid\nmakerSite=") + c.value
                   + "\ndownloadPage=" + c.value + "\n");
        // Closing writes the buffered text to the file before Read opens it.
        file.close();
        const CUpdateAddresses addresses = CUpdateAddresses::Read(Ostrel::CUniString(ini));
        EXPECT_EQ(addresses.host, QStringLiteral("update.invalid"));
        // A refused link becomes an empty string, and the host in the same section is read all the
        // same.
        const QString expected = c.kept ? QString::fromLatin1(c.value) : QString();
        EXPECT_EQ(addresses.makerSite, expected);
        EXPECT_EQ(addresses.downloadPage, expected);
    }
}

TEST(UpdateAnswers, VersionsAndFrameSourcesAreParsed)
{
    const struct
    {
        const char* answer;
        int build;
    } answers[] = {{"2.3.712\r\n", 712},
                   {"2.3.712-beta", 712},
                   // Zeros in front count for nothing, however many there are.
                   {"2.3.0000000712", 712},
                   // A build beyond an int is none; a part of its digits would be another one.
                   {"2.3.99999999999", -1},
                   {"2.3.-712", -1}};
    for (const auto& a : answers) {
        // The build starts at -1, so a failed parse must not leave a partial number there.
        // "2.3.99999999999" exceeds the largest 32-bit int and has to end at -1, not at the value
        // of its first digits.
        int version[3] = {0, 0, -1};
        EXPECT_EQ(CUpdateEngine::ParseVersion(QString::fromLatin1(a.answer), version), a.build >= 0)
            << a.answer;
        EXPECT_EQ(version[2], a.build) << a.answer;
    }
    QString host;
    QString path;
    // The host keeps its port, the path loses its leading slash and ends after the tool's name, so
    // "&x=1" is dropped.
    CUpdateEngine::ParseFrameSource(
        QStringLiteral("<frameset><frame src=\"http://h.example:8443/getLatestVersion.php?toolID="
                       "quillora&x=1\"></frameset>"),
        host, path);
    EXPECT_EQ(host, QStringLiteral("h.example:8443"));
    EXPECT_EQ(path, QStringLiteral("getLatestVersion.php?toolID=quillora"));
    // An address without a scheme and an iframe in place of a frame are accepted too.
    CUpdateEngine::ParseFrameSource(QStringLiteral("<iframe src=\"//h/x?id=quillora\">"), host,
                                    path);
    EXPECT_EQ(host, QStringLiteral("h"));
    EXPECT_EQ(path, QStringLiteral("x?id=quillora"));
    // host and path still hold the values of the call before, so this also shows that they are
    // emptied when no frame is found.
    CUpdateEngine::ParseFrameSource(QStringLiteral("frameset without a frame"), host, path);
    EXPECT_TRUE(host.isEmpty() && path.isEmpty());
}

} // namespace
