#pragma once
// CDocumentLayoutContext: what every object of a page needs of its document layout: the
// identifier register, the document-change listeners, the program-wide default attribute values
// and the layout's temporary holding objects. CDocumentLayout derives from it, so these members
// are reached through the layout (CDocumentLayout::m_DefaultValues, layout->GetIdRegister()).
//
// Callers hold the document lock; listeners run inside the call that notifies them. The set of
// listeners has a lock of its own: a run's worker notifies while the GUI thread, answering
// events as it waits for the run, adds and removes windows' listeners.

#include "foundation/IdRegister.h"

#include <memory>
#include <mutex>
#include <set>

namespace Ostrel {

class CDocumentChangeListener;
class CDocumentLayout;
class CLayoutRegion;
class CParameterMap;
class CRegion;
class CTextLine;
class CWord;

class CDocumentLayoutContext
{
public:
    CDocumentLayoutContext(const CDocumentLayoutContext&) = delete;
    CDocumentLayoutContext& operator=(const CDocumentLayoutContext&) = delete;

    // Still owned by the layout; made before any other component and deleted after all of them.
    CIdRegister<void*>* GetIdRegister() const { return m_IdRegister.get(); }

    // The listeners form a set ordered by address: adding one twice keeps one entry, removing an
    // absent one changes nothing. Not owned.
    void AddListener(CDocumentChangeListener* listener);
    void RemoveListener(CDocumentChangeListener* listener);

    // Each listener is called once, in ascending order of its address. A listener may remove
    // itself or others while it is called: a removed listener is not called any more, none of
    // the others is skipped; listeners added meanwhile hear from the next notification on.
    void NotifyAddedRegion(CRegion* object);
    void NotifyRemoveRegion(CRegion* object);
    void NotifyRemovalsBegun();
    void NotifyRemovalsEnded();
    void NotifyDeleteDocumentLayout();

    // The map of default attribute values that region-type attributes take when asked to apply
    // defaults; null when there is none. Not owned; lives for the whole program.
    static void SetDefaultValues(CParameterMap* values) { m_DefaultValues = values; }
    static CParameterMap* GetDefaultValues() { return m_DefaultValues; }

    // Plain sets; the temporary objects are made and owned elsewhere and nothing is deleted here.
    void SetTempTextLine(CTextLine* line) { m_TempTextLine = line; }
    void SetTempWord(CWord* word) { m_TempWord = word; }
    void ResetTempRegions();

    static CParameterMap* m_DefaultValues;

protected:
    // layout is the document layout this context is part of: the one that
    // NotifyDeleteDocumentLayout names. It is only stored, so it may still be under construction.
    explicit CDocumentLayoutContext(CDocumentLayout* layout);
    ~CDocumentLayoutContext();

    std::unique_ptr<CIdRegister<void*>> m_IdRegister;
    CLayoutRegion* m_TempTextRegion = nullptr;
    CTextLine* m_TempTextLine = nullptr;
    CWord* m_TempWord = nullptr;

private:
    template <typename Call>
    void Notify(Call call);
    // Whether listener is in the set now.
    bool IsListening(CDocumentChangeListener* listener) const;

    CDocumentLayout* m_Layout;
    // Reached only under m_ListenersLock.
    std::set<CDocumentChangeListener*> m_Listeners;
    mutable std::mutex m_ListenersLock;
};

} // namespace Ostrel
