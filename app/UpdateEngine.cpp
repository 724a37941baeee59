/*
 * Asks a configured host for the newest build and remembers it in the settings. Start resets the
 * state and calls Check, at once for a manual check or through the timer for an automatic one.
 * Check sends the request, OnReply sorts the answer, and AfterCheck asks again, starts the timer
 * or goes to Finish. A fallback or frameset step only changes m_Host and m_Path before
 * AfterCheck(1), since Check builds its address from them. What Finish stores can spare a later
 * automatic Start the request.
 */
#include "app/UpdateEngine.h"

#include "app/UpdateEventHandler.h"
#include "document/EditorHost.h"
#include "foundation/IniReader.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

namespace Ostrel {

namespace {

const char* const PATH = "getLatestVersion.php?toolID=quillora";
const char* const FALLBACK_PATH = "tools/getLatestVersion.php?toolID=quillora";
const char* const AGENT = "Quillora check for updates";
constexpr qint64 MAX_ANSWER = 8192;
constexpr int MAX_ERROR_TEXT = 1024;

// The leading decimal digits of text as a number, zeros in front included; none when it has no
// digit or the number is too large for an int: any part of it would be another build.
std::optional<int> LeadingNumber(const QString& text)
{
    // Cutting the digits first lets toInt do the rest: "712 beta" gives 712, while an empty cut
    // and "99999999999" both leave fits false.
    qsizetype end = 0;
    while (end < text.size() && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9'))
        ++end;
    bool fits = false;
    const int number = text.left(end).toInt(&fits);
    return fits ? std::optional<int>(number) : std::nullopt;
}

// The links open the address in the user's browser: anything but a web page (a local file, a
// program, a script) is not taken.
QString WebPage(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const bool web =
        url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    return web ? address : QString();
}

} // namespace

CUpdateAddresses CUpdateAddresses::Read(const CUniString& iniFile)
{
    CIniReader ini(iniFile);
    const CUniString section("update");
    CUpdateAddresses addresses;
    addresses.host = ini.getKeyValue(CUniString("host"), section).trimmed();
    addresses.fallbackHost = ini.getKeyValue(CUniString("fallbackHost"), section).trimmed();
    addresses.makerSite = WebPage(ini.getKeyValue(CUniString("makerSite"), section).trimmed());
    addresses.downloadPage =
        WebPage(ini.getKeyValue(CUniString("downloadPage"), section).trimmed());
    return addresses;
}

CUpdateEngine::CUpdateEngine(CEditorHost* settings, const CUpdateAddresses& addresses,
                             bool developerMode, QObject* parent)
    : QObject(parent), m_Settings(settings), m_Addresses(addresses), m_DeveloperMode(developerMode)
{
    // One shot only: AfterCheck starts the next wait once a reply is dealt with, so a slow reply
    // does not pile up requests.
    m_Timer.setSingleShot(true);
    connect(&m_Timer, &QTimer::timeout, this, &CUpdateEngine::Check);
    connect(&m_Network, &QNetworkAccessManager::finished, this, &CUpdateEngine::OnReply);
}

CUpdateEngine::~CUpdateEngine()
{
    m_Timer.stop();
    if (m_Reply) {
        // The reply's end must not reach an engine that is going.
        disconnect(&m_Network, nullptr, this, nullptr);
        // abort() emits finished before it returns, so the disconnect has to come first.
        m_Reply->abort();
    }
}

void CUpdateEngine::SetDelays(int firstMs, int repeatMs)
{
    m_FirstDelay = firstMs;
    m_RepeatDelay = repeatMs;
}

void CUpdateEngine::SetReplyTimeout(int ms)
{
    m_ReplyTimeout = ms;
}

void CUpdateEngine::TrustCertificates(const QList<QSslCertificate>& certificates)
{
    m_Trusted = certificates;
}

void CUpdateEngine::Message(const QString& text)
{
    if (m_Handler)
        m_Handler->OnMessage(CUniString(text));
}

void CUpdateEngine::Start(bool manual, CUpdateEventHandler* handler)
{
    m_Manual = manual;
    m_Handler = handler;
    // An earlier check may have left the fallback or a frameset target in these members, so a
    // start goes back to the configured host.
    m_Host = m_Addresses.host;
    m_Path = QString::fromLatin1(PATH);
    m_Redirects = 0;
    m_LastCheckFailed = false;
    Message(QStringLiteral("Initialising...\r\n"));
    Message(QStringLiteral("Current version: %1.%2.%3\r\n")
                .arg(OWN_MAJOR)
                .arg(OWN_MINOR)
                .arg(OWN_BUILD));
    std::fill(std::begin(m_ServerVersion), std::end(m_ServerVersion), 0);
    const std::optional<int> newest =
        m_Settings ? m_Settings->GetIntGuiParam(PARAM_NEWEST_BUILD) : std::nullopt;
    // A newer build already stored answers an automatic start without the network; a manual start
    // does not take this short way.
    if (!manual && newest && *newest > OWN_BUILD) {
        OnNewerVersionKnown();
        return;
    }
    m_Checking = true;
    if (m_Host.isEmpty()) {
        // No update host is configured: nothing is asked of anybody.
        m_LastCheckFailed = true;
        // Finish tells the handler of a manual check at once, and the failed flag keeps it from
        // storing a build; an automatic start ends silently.
        if (manual)
            Finish();
        else
            m_Checking = false;
        return;
    }
    if (manual)
        Check();
    else
        m_Timer.start(m_FirstDelay);
}

void CUpdateEngine::OnNewerVersionKnown()
{
    m_NewerBuildKnown = true;
    // The user's own choice for the start (5000) stays untouched: the window opens once.
    if (m_Settings && m_Settings->GetIntGuiParam(PARAM_WELCOME_SHOWN)) {
        // The outer test asks only whether a value is stored. With 0 the window becomes due and 1
        // is written, so the next start does not open it again.
        if (*m_Settings->GetIntGuiParam(PARAM_WELCOME_SHOWN) == 0)
            m_WelcomeDue = true;
        m_Settings->SetIntGuiParam(PARAM_WELCOME_SHOWN, 1);
    }
}

void CUpdateEngine::Check()
{
    Message(
        QStringLiteral("Connecting to server... %1\r\n").arg(m_DeveloperMode ? m_Host : QString()));
    Message(QStringLiteral("Sending request... %1\r\n").arg(m_DeveloperMode ? m_Path : QString()));
    QNetworkRequest request(QUrl(QStringLiteral("https://%1/%2").arg(m_Host, m_Path)));
    request.setRawHeader("Accept", "*/*");
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(AGENT));
    // HTTP redirects stay with the host asked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(MAX_FRAMESET_REDIRECTS);
    if (!m_Trusted.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_Trusted);
        request.setSslConfiguration(tls);
    }
    // A host that stops sending must not hold the check (and the dialog's marquee) forever.
    request.setTransferTimeout(m_ReplyTimeout);
    m_Answer.clear();
    m_AnswerCut = false;
    m_Reply = m_Network.get(request);
    // Only the start of the answer is used: the rest is not buffered, however long it goes on.
    QNetworkReply* reply = m_Reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply != m_Reply || m_AnswerCut)
            return;
        // With 8000 bytes held, at most 192 more are read, so m_Answer never passes MAX_ANSWER.
        m_Answer += reply->read(MAX_ANSWER - m_Answer.size());
        if (m_Answer.size() >= MAX_ANSWER) {
            // Set before abort(), which ends the reply with an error and runs OnReply within the
            // call: by then the flag must show that the cut was made here.
            m_AnswerCut = true;
            reply->abort();
        }
    });
}

void CUpdateEngine::OnReply(QNetworkReply* reply)
{
    reply->deleteLater();
    // A newer Check has replaced this reply; it is deleted, but its result must not touch the
    // current check.
    if (reply != m_Reply)
        return;
    m_Reply = nullptr;
    const auto connectionError = [this, reply] {
        m_LastCheckFailed = true;
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError
                              || reply->error() == QNetworkReply::TimeoutError;
        const QString reason = timedOut ? QStringLiteral("The server did not answer in time.")
                                        : reply->errorString().left(MAX_ERROR_TEXT);
        Message(QStringLiteral("Connection error:\r\n") + reason + QStringLiteral("\r\n"));
        AfterCheck(0);
    };
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        connectionError();
        return;
    }
    const int code = status.toInt();
    // An answer that broke off after its status line is only its start: "2.3.7" of "2.3.712"
    // would offer a wrong version. Only the cut made here, past the first 8 KiB, is taken.
    if (code == 200 && reply->error() != QNetworkReply::NoError && !m_AnswerCut) {
        connectionError();
        return;
    }
    if (code != 200) {
        Message(QStringLiteral("Received error code: %1\r\n").arg(code));
        // Worked out before the flag below is set. The first 502 finds it false and moves to the
        // fallback host; a 502 from there finds it true and ends the check instead of switching
        // again.
        const bool switchToFallback =
            code == 502 && !m_LastCheckFailed && !m_Addresses.fallbackHost.isEmpty();
        m_LastCheckFailed = true;
        if (switchToFallback) {
            m_Host = m_Addresses.fallbackHost;
            m_Path = QString::fromLatin1(FALLBACK_PATH);
            AfterCheck(1);
        } else {
            AfterCheck(0);
        }
        return;
    }
    m_LastCheckFailed = false;
    Message(QStringLiteral("Received answer\r\n"));
    if (!m_AnswerCut)
        m_Answer += reply->read(MAX_ANSWER - m_Answer.size());
    const QString answer = QString::fromUtf8(m_Answer);
    if (answer.contains(QLatin1String("frameset"))) {
        Message(QStringLiteral("Redirecting...\r\n"));
        QString host;
        QString path;
        ParseFrameSource(answer, host, path);
        // Hosts must match as text, port included: "name:443" is not "name". The test for empty
        // keeps a missing host from matching an empty fallbackHost.
        const bool known =
            !host.isEmpty() && (host == m_Addresses.host || host == m_Addresses.fallbackHost);
        // Counts 0, 1 and 2 pass; a fourth frameset in a row finds 3 and falls through to the
        // failure below.
        if (known && !path.isEmpty() && m_Redirects < MAX_FRAMESET_REDIRECTS) {
            ++m_Redirects;
            m_Host = host;
            m_Path = path;
            AfterCheck(1);
            return;
        }
        // Elsewhere, or round in circles: no version from this check.
        m_LastCheckFailed = true;
        AfterCheck(0);
        return;
    }
    Message(QStringLiteral("Version on server: ") + answer + QStringLiteral("\r\n"));
    // An unreadable answer leaves m_ServerVersion as it was: zeros from Start or an earlier build
    // that was not newer, so an automatic check waits and tries again.
    if (!ParseVersion(answer, m_ServerVersion))
        m_LastCheckFailed = true;
    AfterCheck(0);
}

void CUpdateEngine::AfterCheck(int result)
{
    if (result == 1) {
        Check();
        return;
    }
    m_Redirects = 0;
    // Only the last number decides: with OWN_BUILD 700, "2.3.712" ends an automatic check and
    // "9.0.650" starts the next wait.
    if (m_Manual || m_ServerVersion[2] > OWN_BUILD) {
        Finish();
        return;
    }
    m_Timer.start(m_RepeatDelay);
}

void CUpdateEngine::Finish()
{
    m_Checking = false;
    if (!m_LastCheckFailed && m_Settings) {
        // A manual check stores the build even when it is not newer. An automatic one gets here
        // only with a newer build and writes 0, which makes the welcome window due at the next
        // automatic start.
        m_Settings->SetIntGuiParam(PARAM_NEWEST_BUILD, m_ServerVersion[2]);
        if (!m_Manual)
            m_Settings->SetIntGuiParam(PARAM_WELCOME_SHOWN, 0);
    }
    if (m_Handler)
        m_Handler->OnFinished();
}

bool CUpdateEngine::ParseVersion(const QString& answer, int (&version)[3])
{
    const QStringList parts = answer.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    // Collected apart first: "2.x.712" fails at its second part, after 2 was read, and must not
    // leave version half changed.
    int parsed[3];
    for (int i = 0; i < 3; ++i) {
        const std::optional<int> number = LeadingNumber(parts[i]);
        if (!number)
            return false;
        parsed[i] = *number;
    }
    std::copy(std::begin(parsed), std::end(parsed), std::begin(version));
    return true;
}

void CUpdateEngine::ParseFrameSource(const QString& answer, QString& host, QString& path)
{
    host.clear();
    path.clear();
    qsizetype at = answer.indexOf(QLatin1String("frame src=\""));
    // Stops short of the opening quote, which does no harm, as the host is cut out after the "//"
    // that follows.
    qsizetype patternLength = 10;
    if (at < 0) {
        at = answer.indexOf(QLatin1String("src=\""));
        patternLength = 4;
    }
    if (at < 0)
        return;
    const QString rest = answer.mid(at + patternLength);
    const qsizetype slashes = rest.indexOf(QLatin1String("//"));
    if (slashes < 0)
        return;
    const QString address = rest.mid(slashes + 2);
    const qsizetype slash = address.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return;
    host = address.left(slash);
    const QString remainder = address.mid(slash + 1);
    // The path ends after "=quillora", 9 characters: "//name/a/v.php?toolID=quillora&x=1" gives
    // host "name" and path "a/v.php?toolID=quillora". Without that text the path stays empty, and
    // OnReply refuses the frame even though a host was found.
    const qsizetype tool = remainder.indexOf(QLatin1String("=quillora"));
    if (tool >= 0)
        path = remainder.left(tool + 9);
}

} // namespace Ostrel
