#pragma once
// CWelcomeHost: what the welcome window asks of the program: the settings, the recent
// documents, the commands it starts, the opener of links and files, the developer flag and the
// program's own build. The main frame's side implements it. GUI thread only.

#include "foundation/UniString.h"

#include <QUrl>

#include <vector>

namespace Ostrel {

class CParameterMap;
class CWelcomeWindow;

struct CRecentDocumentLink
{
    CUniString displayName;
    CUniString path;
};

class CWelcomeHost
{
public:
    virtual ~CWelcomeHost() = default;
    // Borrowed; null when no settings could be read.
    virtual CParameterMap* GetUserSettings() const = 0;
    // The recent documents, newest first, read under the list's lock.
    virtual std::vector<CRecentDocumentLink> GetRecentDocumentLinks() = 0;
    // The window's RecentDocumentsChanged runs after each change of the list until Unwatch.
    virtual void WatchRecentDocuments(CWelcomeWindow* window) = 0;
    virtual void UnwatchRecentDocuments(CWelcomeWindow* window) = 0;
    virtual void OpenRecentDocument(int index) = 0;
    // Starts a command of the main frame (new document, open document).
    virtual void TriggerCommand(int id) = 0;
    // Hands a web address or a file to the desktop's opener.
    virtual void OpenLink(const QUrl& url) = 0;
    // Empty when not configured.
    virtual QUrl GetMakerSite() const = 0;
    virtual QUrl GetDownloadPage() const = 0;
    virtual QUrl GetUserGuide() const = 0;
    virtual QUrl GetIntroduction() const = 0;
    virtual bool IsDeveloperMode() const = 0;
    virtual void SetDeveloperMode(bool on) = 0;
    // The program's own build number, compared with the newest build the update check reported.
    virtual int GetOwnBuild() const = 0;
};

} // namespace Ostrel
