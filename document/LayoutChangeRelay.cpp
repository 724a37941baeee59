/*
 * Passes a layout's change events on to a set of listeners. Each event checks the thread before it
 * reaches that set, because m_NotedLock guards the noted pairs alone. Flush sends those pairs
 * through DocumentRegionAdded again, this time on the GUI thread.
 */
#include "document/LayoutChangeRelay.h"

#include "layout/DocumentLayout.h"
#include "layout/Region.h"

namespace Ostrel {

CLayoutChangeRelay::CLayoutChangeRelay() : m_GuiThread(std::this_thread::get_id()) {}

CLayoutChangeRelay::~CLayoutChangeRelay()
{
    // Unregisters, so that a layout that lives longer does not call a destroyed relay.
    SetLayout(nullptr);
}

void CLayoutChangeRelay::SetLayout(CDocumentLayout* layout)
{
    // The document sets the same layout before each run; that must not drop additions still noted.
    if (layout == m_Layout)
        return;
    if (m_Layout)
        m_Layout->RemoveListener(this);
    m_Layout = layout;
    if (m_Layout)
        m_Layout->AddListener(this);
    // Pairs from the former layout could match other objects in the new one.
    std::lock_guard<std::mutex> guard(m_NotedLock);
    m_Noted.clear();
}

void CLayoutChangeRelay::AddListener(CDocumentChangeListener* listener)
{
    m_Listeners.insert(listener);
}

void CLayoutChangeRelay::RemoveListener(CDocumentChangeListener* listener)
{
    m_Listeners.erase(listener);
}

void CLayoutChangeRelay::Flush()
{
    std::vector<std::pair<int, CUniString>> noted;
    {
        std::lock_guard<std::mutex> guard(m_NotedLock);
        // Swapping empties the list, so each pair is announced once and no listener runs under the
        // lock.
        noted.swap(m_Noted);
    }
    if (!m_Layout)
        return;
    for (const auto& [level, id] : noted)
        if (CRegion* object = m_Layout->FindRegion(level, id))
            DocumentRegionAdded(object);
}

void CLayoutChangeRelay::DocumentRegionRemoved(CRegion* object)
{
    if (!OnGuiThread())
        return;
    Tell(&CDocumentChangeListener::DocumentRegionRemoved, object);
}

void CLayoutChangeRelay::DocumentRemovalsBegun()
{
    // Like the removals themselves, heard on the GUI thread only.
    if (!OnGuiThread())
        return;
    Tell(&CDocumentChangeListener::DocumentRemovalsBegun);
}

void CLayoutChangeRelay::DocumentRemovalsEnded()
{
    if (!OnGuiThread())
        return;
    Tell(&CDocumentChangeListener::DocumentRemovalsEnded);
}

void CLayoutChangeRelay::DocumentLayoutDeleted(CDocumentLayout* layout)
{
    // Comes before the thread check: a stale pointer would make the next SetLayout call into a
    // deleted layout.
    if (layout == m_Layout)
        m_Layout = nullptr;
    if (!OnGuiThread())
        return;
    Tell(&CDocumentChangeListener::DocumentLayoutDeleted, layout);
}

void CLayoutChangeRelay::DocumentRegionAdded(CRegion* object)
{
    if (!OnGuiThread()) {
        std::lock_guard<std::mutex> guard(m_NotedLock);
        m_Noted.emplace_back(object->GetTypeId(), object->GetId());
        return;
    }
    Tell(&CDocumentChangeListener::DocumentRegionAdded, object);
}

} // namespace Ostrel
