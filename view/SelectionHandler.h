#pragma once
// CSelectionHandler: which layout objects are selected in one view, one ordered set of
// identifiers per object level (regions, text lines, words, glyphs). Objects are held by
// identifier, never by pointer, and resolved against the layout when asked; every query answers
// for the view's current level. Objects that leave the layout leave the selection.
//
// GUI thread. A removal announced on another thread (an algorithm's worker) reaches the sets on
// the GUI thread through a queued call that carries the identifier.

#include "layout/DocumentChangeListener.h"
#include "layout/RegionIdentifier.h"

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Ostrel {

class CDocumentView;
class CSelectionChangeListener;

class CSelectionHandler : public CDocumentChangeListener
{
public:
    // While one lives, FindSelected for one layout and level answers from the objects its first
    // call found: a command that looks a big selection up and then records its step, whose
    // command update looks it up again, walks the page once. Made on the GUI thread around a
    // command that changes neither the selection nor the layout's objects; a change the handler
    // hears of (of the selection, an object added or removed, the layout) drops what was kept.
    class CKeptLookUp
    {
    public:
        explicit CKeptLookUp(CSelectionHandler& handler);
        ~CKeptLookUp();
        CKeptLookUp(const CKeptLookUp&) = delete;
        CKeptLookUp& operator=(const CKeptLookUp&) = delete;

    private:
        CSelectionHandler& m_Handler;
    };

    CSelectionHandler() = default;
    ~CSelectionHandler() override;
    CSelectionHandler(const CSelectionHandler&) = delete;
    CSelectionHandler& operator=(const CSelectionHandler&) = delete;

    // The view's ready step: view and layout are borrowed; the handler listens to the layout
    // until it is deleted.
    void Attach(CDocumentView* view, CDocumentLayout* layout);
    CDocumentView* GetView() const { return m_View; }
    CDocumentLayout* GetLayout() const { return m_Layout; }

    void Select(const CRegionIdentifier& identifier, bool select, bool notify);
    // object: borrowed; null empties the current level. Listeners told once.
    void SelectOnly(CRegion* object);
    // The objects become the only selected ones of the first object's level; null does nothing.
    void SelectOnlyList(const std::vector<CRegion*>* objects);
    void SelectAll(int level);
    void UnselectAll(int level, bool notify);
    bool IsSelected(const CRegion* object) const;
    bool IsIdentifierSelected(const CRegionIdentifier& identifier) const;
    // The selected objects of the current level that the layout still finds, in set order
    // (borrowed from the layout); empty without a view or outside levels 1 to 4.
    std::unique_ptr<std::vector<CRegion*>> GetSelectedRegions() const;
    // The selected objects of the level that layout (borrowed; null finds none) holds, in set
    // order, borrowed from it; empty outside levels 1 to 4. During a run the readers on the GUI
    // thread pass the copy the view paints, as the worker owns the live layout.
    std::vector<CRegion*> FindSelected(CDocumentLayout* layout, int level) const;
    // 0 without a view; -1 outside levels 1 to 4; else the size of the current level's set.
    int GetSelectionCount() const;
    // The identifiers of a level (1 to 4); empty for another level.
    const std::set<CRegionIdentifier>& GetSet(int level) const;

    void AddSelectionChangeListener(CSelectionChangeListener* listener);
    void RemoveSelectionChangeListener(CSelectionChangeListener* listener);
    void NotifyListeners();

    // CDocumentChangeListener
    void DocumentRegionRemoved(CRegion* object) override;
    void DocumentLayoutDeleted(CDocumentLayout* layout) override;
    void DocumentRegionAdded(CRegion* object) override;

private:
    std::set<CRegionIdentifier>* GetSetOf(int level);
    int GetCurrentLevel() const;
    void Log(const QString& text) const;
    void RemoveIdentifiers(const std::vector<CRegionIdentifier>& identifiers);
    // One queued NotifyListeners, however often asked before it runs.
    void NotifyListenersLater();
    // Forgets the objects a CKeptLookUp keeps; a call on another thread than the view's finds
    // none kept (commands wait for a run's end) and leaves them to the GUI thread.
    void DropKeptLookUp();

    CDocumentView* m_View = nullptr;
    CDocumentLayout* m_Layout = nullptr;
    std::set<CRegionIdentifier> m_Sets[4];
    std::set<CSelectionChangeListener*> m_Listeners;
    bool m_NotifyPending = false;
    // The CKeptLookUp objects alive, and what the first look-up under them found.
    struct CKept
    {
        CDocumentLayout* layout = nullptr;
        int level = 0;
        std::vector<CRegion*> objects;
    };
    int m_KeepLookUps = 0;
    mutable std::optional<CKept> m_Kept;
};

} // namespace Ostrel
