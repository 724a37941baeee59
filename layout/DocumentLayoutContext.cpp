/*
 * Keeps a layout's change listeners and passes document events on to them. Each public
 * notification wraps one listener callback in a lambda and hands it to Notify, which does the
 * locking and the walk. The lock covers single operations on the set and is not held while a
 * listener runs, so a listener may add or remove listeners from its callback.
 */
#include "layout/DocumentLayoutContext.h"

#include "layout/DocumentChangeListener.h"

#include <vector>

namespace Ostrel {

CParameterMap* CDocumentLayoutContext::m_DefaultValues = nullptr;

CDocumentLayoutContext::CDocumentLayoutContext(CDocumentLayout* layout)
    : m_IdRegister(std::make_unique<CIdRegister<void*>>()), m_Layout(layout)
{
}

CDocumentLayoutContext::~CDocumentLayoutContext() = default;

void CDocumentLayoutContext::AddListener(CDocumentChangeListener* listener)
{
    const std::lock_guard<std::mutex> guard(m_ListenersLock);
    m_Listeners.insert(listener);
}

void CDocumentLayoutContext::RemoveListener(CDocumentChangeListener* listener)
{
    const std::lock_guard<std::mutex> guard(m_ListenersLock);
    m_Listeners.erase(listener);
}

bool CDocumentLayoutContext::IsListening(CDocumentChangeListener* listener) const
{
    const std::lock_guard<std::mutex> guard(m_ListenersLock);
    return m_Listeners.count(listener) != 0;
}

// Walks a copy of the set, so that a listener changing the set cannot invalidate the walk, and
// asks the live set before each call, so that a listener removed meanwhile (perhaps destroyed)
// is not called.
template <typename Call>
void CDocumentLayoutContext::Notify(Call call)
{
    std::vector<CDocumentChangeListener*> snapshot;
    {
        // The inner scope frees the lock before the walk: IsListening takes the same non-recursive
        // mutex and would deadlock otherwise.
        const std::lock_guard<std::mutex> guard(m_ListenersLock);
        snapshot.assign(m_Listeners.begin(), m_Listeners.end());
    }
    // With A, B and C in the snapshot, if A removes B, the count for B is 0 and C is called next.
    for (CDocumentChangeListener* listener : snapshot) {
        if (IsListening(listener))
            call(listener);
    }
}

void CDocumentLayoutContext::NotifyAddedRegion(CRegion* object)
{
    Notify([object](CDocumentChangeListener* listener) { listener->DocumentRegionAdded(object); });
}

// The deletion code calls this before the region is freed, so listeners can still read it; if
// children are kept, a text region's lines have already moved out.
void CDocumentLayoutContext::NotifyRemoveRegion(CRegion* object)
{
    Notify(
        [object](CDocumentChangeListener* listener) { listener->DocumentRegionRemoved(object); });
}

// DeleteRegions brackets its announcements with this pair; DeleteRegion announces a single removal
// without it.
void CDocumentLayoutContext::NotifyRemovalsBegun()
{
    Notify([](CDocumentChangeListener* listener) { listener->DocumentRemovalsBegun(); });
}

void CDocumentLayoutContext::NotifyRemovalsEnded()
{
    Notify([](CDocumentChangeListener* listener) { listener->DocumentRemovalsEnded(); });
}

void CDocumentLayoutContext::NotifyDeleteDocumentLayout()
{
    CDocumentLayout* layout = m_Layout;
    Notify(
        [layout](CDocumentChangeListener* listener) { listener->DocumentLayoutDeleted(layout); });
}

// The layout's getters test these pointers for null, so the next request makes new objects.
void CDocumentLayoutContext::ResetTempRegions()
{
    m_TempTextRegion = nullptr;
    m_TempTextLine = nullptr;
    m_TempWord = nullptr;
}

} // namespace Ostrel
