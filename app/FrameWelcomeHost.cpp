/*
 * Connects the welcome windows to the main frame. Most calls pass straight through; the recent
 * documents are the part with state. The first window to watch registers this object as a listener
 * on the list, the last to leave removes it, and changes in between are passed on to the windows
 * that still exist. The list is read under its own lock, and what is used after the lock is
 * released is a copy.
 */
#include "app/FrameWelcomeHost.h"

#include "app/MainFrame.h"
#include "app/RecentDocumentEntry.h"
#include "app/RecentDocuments.h"
#include "app/UpdateEngine.h"
#include "dialogs/document/WelcomeWindow.h"

#include <QDesktopServices>

#include <algorithm>

namespace Ostrel {

namespace {

// An empty path gives an empty QUrl, so a caller can test for a missing file with isEmpty().
QUrl FileUrl(const CUniString& path)
{
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

} // namespace

CFrameWelcomeHost::~CFrameWelcomeHost()
{
    // The registration is held while windows are watching, so the listener is removed here if some
    // still are; otherwise the list would keep a dangling pointer.
    if (!m_Windows.empty())
        if (CRecentDocuments* recent = m_Frame.GetRecentDocuments())
            recent->RemoveListener(this);
}

CParameterMap* CFrameWelcomeHost::GetUserSettings() const
{
    return m_Frame.GetUserSettings();
}

std::vector<CRecentDocumentLink> CFrameWelcomeHost::GetRecentDocumentLinks()
{
    std::vector<CRecentDocumentLink> links;
    CRecentDocuments* recent = m_Frame.GetRecentDocuments();
    if (!recent)
        return links;
    // Held over the whole loop, because the count and the entry pointers must stay valid while the
    // texts are copied out.
    const std::unique_ptr<CSingleLock> lock = recent->Lock();
    for (int i = 0; i < recent->GetCount(); ++i)
        if (const CRecentDocumentEntry* entry = recent->GetEntry(i))
            links.push_back({entry->GetDisplayName(), entry->GetToolTipText()});
    return links;
}

void CFrameWelcomeHost::WatchRecentDocuments(CWelcomeWindow* window)
{
    CRecentDocuments* recent = m_Frame.GetRecentDocuments();
    if (m_Windows.empty() && recent)
        recent->AddListener(this);
    m_Windows.emplace_back(window);
}

void CFrameWelcomeHost::UnwatchRecentDocuments(CWelcomeWindow* window)
{
    // Entries whose window was destroyed without unwatching are swept out as well, so they cannot
    // keep the registration alive.
    std::erase_if(m_Windows, [window](const QPointer<CWelcomeWindow>& watcher) {
        return !watcher || watcher == window;
    });
    if (m_Windows.empty())
        if (CRecentDocuments* recent = m_Frame.GetRecentDocuments())
            recent->RemoveListener(this);
}

void CFrameWelcomeHost::RecentDocumentsChanged()
{
    // A window must not watch or unwatch from inside its handler, as that would change the vector
    // during this loop.
    for (const QPointer<CWelcomeWindow>& window : m_Windows)
        if (window)
            window->RecentDocumentsChanged();
}

void CFrameWelcomeHost::OpenRecentDocument(int index)
{
    CRecentDocuments* recent = m_Frame.GetRecentDocuments();
    if (!recent)
        return;
    // The copy outlives the lock, so the list may drop or move its own entry while the document
    // opens. A null entry leaves it empty and nothing is opened.
    std::unique_ptr<CRecentDocumentEntry> entry;
    {
        const std::unique_ptr<CSingleLock> lock = recent->Lock();
        if (const CRecentDocumentEntry* found = recent->GetEntry(index))
            entry = std::make_unique<CRecentDocumentEntry>(*found);
    }
    // Opened without the list's lock: loading adds to the list.
    if (entry)
        m_Frame.OpenRecentDocument(*entry);
}

void CFrameWelcomeHost::TriggerCommand(int id)
{
    m_Frame.TriggerCommand(id);
}

void CFrameWelcomeHost::OpenLink(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

QUrl CFrameWelcomeHost::GetMakerSite() const
{
    return QUrl(m_Frame.GetUpdateAddresses().makerSite);
}

QUrl CFrameWelcomeHost::GetDownloadPage() const
{
    return QUrl(m_Frame.GetUpdateAddresses().downloadPage);
}

QUrl CFrameWelcomeHost::GetUserGuide() const
{
    return FileUrl(m_Frame.GetUserGuideFile());
}

QUrl CFrameWelcomeHost::GetIntroduction() const
{
    return FileUrl(m_Frame.GetIntroductionFile());
}

bool CFrameWelcomeHost::IsDeveloperMode() const
{
    return m_Frame.IsDeveloperMode();
}

void CFrameWelcomeHost::SetDeveloperMode(bool on)
{
    m_Frame.SetDeveloperMode(on);
}

int CFrameWelcomeHost::GetOwnBuild() const
{
    return CUpdateEngine::OWN_BUILD;
}

} // namespace Ostrel
