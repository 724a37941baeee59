#pragma once
// CUpdateEngine: asks the configured update host over HTTPS which build of the editor is the
// newest and stores it as GUI parameter 12050. The automatic check waits 10 s after start and
// repeats every 6 minutes until a newer build is reported; a manual check asks once and reports
// its progress to a handler. Requests go only to the configured host and fallback host (shipped
// empty: without a host nothing is ever requested); a frameset answer may move the request to
// another path of those hosts, at most three times in a row.
//
// Runs on the GUI thread with a QNetworkAccessManager and timers; destroying the engine ends a
// check in progress.

#include "foundation/UniString.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QTimer>

class QNetworkReply;

namespace Ostrel {

class CEditorHost;
class CUpdateEventHandler;

// The maker's addresses, from the [update] section of quillora.ini.
struct CUpdateAddresses
{
    // "name" or "name:port"; empty: no check is made.
    QString host;
    QString fallbackHost;
    QString makerSite;
    QString downloadPage;

    // A missing file or key leaves the address empty; so does a site or download page that is
    // not an http or https address.
    static CUpdateAddresses Read(const CUniString& iniFile);
};

class CUpdateEngine : public QObject
{
    Q_OBJECT
public:
    // The program's version, the one About shows.
    static constexpr int OWN_MAJOR = QUILLORA_VERSION_MAJOR;
    static constexpr int OWN_MINOR = QUILLORA_VERSION_MINOR;
    static constexpr int OWN_BUILD = QUILLORA_VERSION_BUILD;
    static constexpr int PARAM_NEWEST_BUILD = 12050;
    static constexpr int PARAM_WELCOME_SHOWN = 12051;
    static constexpr int MAX_FRAMESET_REDIRECTS = 3;

    // settings: where 12050 and 12051 are kept (borrowed, outlives the engine; may be null).
    // developerMode: the progress text also names host and path.
    CUpdateEngine(CEditorHost* settings, const CUpdateAddresses& addresses, bool developerMode,
                  QObject* parent = nullptr);
    ~CUpdateEngine() override;

    // Begins a check; handler (borrowed, may be null) hears its progress until it finishes.
    void Start(bool manual, CUpdateEventHandler* handler);

    bool IsNewerBuildKnown() const { return m_NewerBuildKnown; }
    // A newer build became known at this start for the first time: the welcome window opens
    // once, whatever the user chose for the start.
    bool IsWelcomeDue() const { return m_WelcomeDue; }
    bool HasLastCheckFailed() const { return m_LastCheckFailed; }
    int GetServerBuild() const { return m_ServerVersion[2]; }
    bool IsChecking() const { return m_Checking; }

    // For tests: the waits before the first and between automatic checks, the reply timeout, and
    // certificates to trust beyond the system's.
    void SetDelays(int firstMs, int repeatMs);
    void SetReplyTimeout(int ms);
    void TrustCertificates(const QList<QSslCertificate>& certificates);

    // Three dot-separated numbers (each may be followed by other characters) into version;
    // false, version unchanged, for anything else.
    static bool ParseVersion(const QString& answer, int (&version)[3]);
    // The host and path of the frame a frameset answer points to; both empty when not found.
    static void ParseFrameSource(const QString& answer, QString& host, QString& path);

private:
    void Check();
    void OnReply(QNetworkReply* reply);
    // result 1: ask again at once; 0: this check is done.
    void AfterCheck(int result);
    void Finish();
    void OnNewerVersionKnown();
    void Message(const QString& text);

    CEditorHost* m_Settings;
    CUpdateAddresses m_Addresses;
    bool m_DeveloperMode;
    QString m_Host;
    QString m_Path;
    bool m_Manual = false;
    CUpdateEventHandler* m_Handler = nullptr;
    int m_ServerVersion[3] = {0, 0, 0};
    bool m_NewerBuildKnown = false;
    bool m_WelcomeDue = false;
    bool m_LastCheckFailed = false;
    bool m_Checking = false;
    int m_Redirects = 0;
    int m_FirstDelay = 10000;
    int m_RepeatDelay = 360000;
    // How long a reply may stay silent before the check counts as failed.
    int m_ReplyTimeout = 30000;
    // The start of the current reply's body, at most 8 KiB; cut: the rest was not read.
    QByteArray m_Answer;
    bool m_AnswerCut = false;
    QList<QSslCertificate> m_Trusted;
    QNetworkAccessManager m_Network;
    QTimer m_Timer;
    QNetworkReply* m_Reply = nullptr;
};

} // namespace Ostrel
