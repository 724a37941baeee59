#pragma once
// CLayoutChangeRelay: the one listener the document registers on its layout for the listeners
// of the GUI thread (view, tool windows). A change made on the GUI thread reaches them at once.
// A change made by an algorithm's worker is only noted, by level and identifier, and handed on
// by Flush on the GUI thread once the worker has ended: an added object that still exists then
// is announced; a removal is dropped, since its object is gone, and so is a deleted layout.

#include "foundation/UniString.h"
#include "layout/DocumentChangeListener.h"

#include <mutex>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace Ostrel {

class CLayoutChangeRelay : public CDocumentChangeListener
{
public:
    // Made and used on the GUI thread.
    CLayoutChangeRelay();
    ~CLayoutChangeRelay() override;
    CLayoutChangeRelay(const CLayoutChangeRelay&) = delete;
    CLayoutChangeRelay& operator=(const CLayoutChangeRelay&) = delete;

    // Listens to the layout (borrowed; null: none) from now on.
    void SetLayout(CDocumentLayout* layout);
    // Listeners are borrowed and remove themselves before they go.
    void AddListener(CDocumentChangeListener* listener);
    void RemoveListener(CDocumentChangeListener* listener);
    // Announces the objects a worker added, in their order. GUI thread, with no worker running.
    void Flush();

    void DocumentRegionRemoved(CRegion* object) override;
    void DocumentLayoutDeleted(CDocumentLayout* layout) override;
    void DocumentRegionAdded(CRegion* object) override;
    void DocumentRemovalsBegun() override;
    void DocumentRemovalsEnded() override;

private:
    bool OnGuiThread() const { return std::this_thread::get_id() == m_GuiThread; }
    // Tells every listener, but not one that an earlier listener's answer removed.
    template <typename... Args>
    void Tell(void (CDocumentChangeListener::*event)(Args...), std::type_identity_t<Args>... args)
    {
        const std::set<CDocumentChangeListener*> listeners = m_Listeners;
        for (CDocumentChangeListener* listener : listeners)
            if (m_Listeners.count(listener))
                (listener->*event)(args...);
    }

    std::thread::id m_GuiThread;
    CDocumentLayout* m_Layout = nullptr;
    std::set<CDocumentChangeListener*> m_Listeners;
    std::mutex m_NotedLock;
    // Level and identifier of each object a worker added.
    std::vector<std::pair<int, CUniString>> m_Noted;
};

} // namespace Ostrel
