#pragma once
// CFrameWelcomeHost: the main frame's side of the welcome windows: its settings, recent
// documents, commands, opener and developer flag. Owned by the frame. GUI thread only.

#include "app/RecentDocumentsChangeListener.h"
#include "dialogs/document/WelcomeHost.h"

#include <QPointer>

#include <vector>

namespace Ostrel {

class CMainFrame;

class CFrameWelcomeHost : public CWelcomeHost, public CRecentDocumentsChangeListener
{
public:
    explicit CFrameWelcomeHost(CMainFrame& frame) : m_Frame(frame) {}
    ~CFrameWelcomeHost() override;
    CFrameWelcomeHost(const CFrameWelcomeHost&) = delete;
    CFrameWelcomeHost& operator=(const CFrameWelcomeHost&) = delete;

    CParameterMap* GetUserSettings() const override;
    std::vector<CRecentDocumentLink> GetRecentDocumentLinks() override;
    void WatchRecentDocuments(CWelcomeWindow* window) override;
    void UnwatchRecentDocuments(CWelcomeWindow* window) override;
    void OpenRecentDocument(int index) override;
    void TriggerCommand(int id) override;
    void OpenLink(const QUrl& url) override;
    QUrl GetMakerSite() const override;
    QUrl GetDownloadPage() const override;
    QUrl GetUserGuide() const override;
    QUrl GetIntroduction() const override;
    bool IsDeveloperMode() const override;
    void SetDeveloperMode(bool on) override;
    int GetOwnBuild() const override;

    void RecentDocumentsChanged() override;

private:
    CMainFrame& m_Frame;
    std::vector<QPointer<CWelcomeWindow>> m_Windows;
};

} // namespace Ostrel
