/*
 * Keeps the selection of one view as sets of identifiers, one set for each object level, and
 * resolves them to layout objects on request. Because identifiers are stored and not pointers, a
 * set can outlive the objects it names; FindSelected drops those that no longer resolve. The
 * display mode decides which level counts as current, while the sets of the other levels stay as
 * they are. The handler listens to its layout, takes removed objects out of the sets and tells its
 * own listeners on the view's thread.
 */
#include "view/SelectionHandler.h"

#include "analysis/TextHierarchy.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"
#include "view/DocumentView.h"
#include "view/SelectionChangeListener.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace Ostrel {

namespace {

// Both tables are indexed by level - 1. The singular forms end in a space because the id follows
// them in the log, as in "Select word w12".
const char* const SINGULAR[] = {"region ", "text line ", "word ", "glyph "};
const char* const PLURAL[] = {"regions", "text lines", "words", "glyphs"};

// Guards each use of level - 1 as an index into the sets and the name tables.
bool IsObjectLevel(int level)
{
    return level >= CRegion::TYPE_LAYOUT_REGION && level <= CRegion::TYPE_GLYPH;
}

// What the object holds: its nested regions, lines, words and glyphs, at any depth.
void CollectHeld(CRegion* object, std::vector<CRegionIdentifier>& held)
{
    std::vector<CRegion*> children = TextHierarchy::ChildrenOf(object);
    if (object->GetTypeId() == CRegion::TYPE_LAYOUT_REGION) {
        auto* region = static_cast<CLayoutRegion*>(object);
        for (int i = 0; i < region->GetRegionCount(); ++i)
            children.push_back(region->GetRegion(i));
    }
    // Each child is put in before what it holds, so a line with two words gives the line, then the
    // words.
    for (CRegion* child : children) {
        held.emplace_back(child);
        CollectHeld(child, held);
    }
}

} // namespace

CSelectionHandler::CKeptLookUp::CKeptLookUp(CSelectionHandler& handler) : m_Handler(handler)
{
    // The count lets these scopes nest: with two alive, the end of the inner one leaves the kept
    // result in place and the end of the outer one drops it.
    ++m_Handler.m_KeepLookUps;
}

CSelectionHandler::CKeptLookUp::~CKeptLookUp()
{
    if (--m_Handler.m_KeepLookUps == 0)
        m_Handler.m_Kept.reset();
}

CSelectionHandler::~CSelectionHandler()
{
    if (m_Layout)
        m_Layout->RemoveListener(this);
}

// Leaves the old layout before joining the new one, so the handler listens to one layout at a
// time. A null layout just detaches it. The sets are not cleared here.
void CSelectionHandler::Attach(CDocumentView* view, CDocumentLayout* layout)
{
    if (m_Layout)
        m_Layout->RemoveListener(this);
    m_View = view;
    m_Layout = layout;
    if (m_Layout)
        m_Layout->AddListener(this);
    DropKeptLookUp();
}

void CSelectionHandler::DropKeptLookUp()
{
    // The kept result has no lock, so another thread leaves it alone. After a removal on such a
    // thread, the queued call on the view's thread drops it through Select.
    if (!m_View || QThread::currentThread() == m_View->thread())
        m_Kept.reset();
}

std::set<CRegionIdentifier>* CSelectionHandler::GetSetOf(int level)
{
    return IsObjectLevel(level) ? &m_Sets[level - 1] : nullptr;
}

const std::set<CRegionIdentifier>& CSelectionHandler::GetSet(int level) const
{
    // One shared empty set serves every level out of range, so callers can loop over the result
    // without a test.
    static const std::set<CRegionIdentifier> none;
    return IsObjectLevel(level) ? m_Sets[level - 1] : none;
}

int CSelectionHandler::GetCurrentLevel() const
{
    return m_View ? m_View->GetDisplayMode().GetObjectType() : 0;
}

void CSelectionHandler::Log(const QString& text) const
{
    CEditorHost* host = m_View ? m_View->GetHost() : nullptr;
    if (!host || !host->IsLogging() || !m_View)
        return;
    CQuilloraDoc* document = m_View->GetDocument();
    host->Log(document ? std::optional<CUniString>(document->GetTitle()) : std::nullopt,
              CUniString(text));
}

// Changes the set of the identifier's own level, which need not be the current one. Callers that
// change many objects pass notify as false and tell the listeners once at the end.
void CSelectionHandler::Select(const CRegionIdentifier& identifier, bool select, bool notify)
{
    std::set<CRegionIdentifier>* set = GetSetOf(identifier.m_Type);
    if (identifier.IsNull() || !m_View || !set)
        return;
    Log(QLatin1String(select ? "Select " : "Unselect ")
        + QLatin1String(SINGULAR[identifier.m_Type - 1]) + identifier.m_Id);
    DropKeptLookUp();
    if (select)
        set->insert(identifier);
    else
        set->erase(identifier);
    if (notify)
        NotifyListeners();
}

void CSelectionHandler::UnselectAll(int level, bool notify)
{
    if (std::set<CRegionIdentifier>* set = GetSetOf(level)) {
        // Read before the set is cleared, so that listeners are not told when there was nothing to
        // unselect.
        const bool held = !set->empty();
        DropKeptLookUp();
        set->clear();
        if (notify && held)
            NotifyListeners();
    }
    if (m_View)
        Log(QStringLiteral("Unselect all ")
            + QLatin1String(IsObjectLevel(level) ? PLURAL[level - 1] : ""));
}

void CSelectionHandler::SelectAll(int level)
{
    if (!m_View)
        return;
    Log(QStringLiteral("Select all ")
        + QLatin1String(IsObjectLevel(level) ? PLURAL[level - 1] : ""));
    std::unique_ptr<CRegionIterator> iterator(CRegionIterator::GetRegionIterator(
        m_Layout, level, -1, m_View->GetToolState().m_CurrentLayer, true));
    // Objects are added to what is already selected, without a notification for each, since a
    // listener may resolve the whole selection each time.
    while (iterator && iterator->HasNext())
        if (CRegion* object = iterator->Next(); object && !object->IsTemporary())
            Select(CRegionIdentifier(object), true, false);
    m_View->viewport()->update();
    NotifyListeners();
}

// Clears only the level of the given object, or the current level for null; selections at other
// levels stay.
void CSelectionHandler::SelectOnly(CRegion* object)
{
    if (object) {
        UnselectAll(object->GetTypeId(), false);
        Select(CRegionIdentifier(object), true, false);
    } else if (m_View) {
        UnselectAll(GetCurrentLevel(), false);
    }
    NotifyListeners();
}

void CSelectionHandler::SelectOnlyList(const std::vector<CRegion*>* objects)
{
    if (!objects)
        return;
    // The first object decides which level is cleared, so the list should hold objects of one
    // level. An empty list, or one that starts with null, clears the current level. A null list
    // changes nothing and tells nobody.
    UnselectAll(!objects->empty() && objects->front() ? objects->front()->GetTypeId()
                                                      : GetCurrentLevel(),
                false);
    for (CRegion* object : *objects)
        if (object)
            Select(CRegionIdentifier(object), true, false);
    NotifyListeners();
}

bool CSelectionHandler::IsSelected(const CRegion* object) const
{
    // A selected word does not count as selected while the view shows text lines, although its
    // identifier stays in the word set.
    if (!object || object->GetTypeId() != GetCurrentLevel() || !IsObjectLevel(GetCurrentLevel()))
        return false;
    return m_Sets[GetCurrentLevel() - 1].count(CRegionIdentifier(const_cast<CRegion*>(object))) > 0;
}

bool CSelectionHandler::IsIdentifierSelected(const CRegionIdentifier& identifier) const
{
    if (identifier.IsNull() || !m_View || identifier.m_Type != GetCurrentLevel()
        || !IsObjectLevel(identifier.m_Type))
        return false;
    return m_Sets[identifier.m_Type - 1].count(identifier) > 0;
}

std::unique_ptr<std::vector<CRegion*>> CSelectionHandler::GetSelectedRegions() const
{
    if (!m_View)
        return std::make_unique<std::vector<CRegion*>>();
    // The caller owns the vector, but the regions in it belong to the layout.
    return std::make_unique<std::vector<CRegion*>>(FindSelected(m_Layout, GetCurrentLevel()));
}

std::vector<CRegion*> CSelectionHandler::FindSelected(CDocumentLayout* layout, int level) const
{
    std::vector<CRegion*> objects;
    if (!layout || !IsObjectLevel(level))
        return objects;
    // A kept result is valid only for the same layout and level; changes to the sets drop it.
    if (m_Kept && m_Kept->layout == layout && m_Kept->level == level)
        return m_Kept->objects;
    std::vector<const CRegionIdentifier*> identifiers;
    identifiers.reserve(m_Sets[level - 1].size());
    for (const CRegionIdentifier& identifier : m_Sets[level - 1])
        identifiers.push_back(&identifier);
    // Identifiers without an object give null and are skipped, so the result can be shorter than
    // GetSelectionCount says. The pointers passed in point into the set, which must not change
    // during the call.
    for (CRegion* object : layout->FindRegions(identifiers))
        if (object)
            objects.push_back(object);
    // Kept only while a CKeptLookUp is alive, so the object pointers are not held beyond that
    // scope.
    if (m_KeepLookUps > 0)
        m_Kept = CKept{layout, level, objects};
    return objects;
}

int CSelectionHandler::GetSelectionCount() const
{
    if (!m_View)
        return 0;
    const int level = GetCurrentLevel();
    // Counts identifiers without looking up objects. The result is -1 when the display mode has no
    // object level, and 0 without a view.
    return IsObjectLevel(level) ? static_cast<int>(m_Sets[level - 1].size()) : -1;
}

void CSelectionHandler::AddSelectionChangeListener(CSelectionChangeListener* listener)
{
    m_Listeners.insert(listener);
}

void CSelectionHandler::RemoveSelectionChangeListener(CSelectionChangeListener* listener)
{
    m_Listeners.erase(listener);
}

void CSelectionHandler::NotifyListeners()
{
    // A listener may unregister itself while it is told.
    const std::set<CSelectionChangeListener*> listeners = m_Listeners;
    for (CSelectionChangeListener* listener : listeners)
        if (m_Listeners.count(listener))
            listener->SelectionChanged(this);
    // Many commands depend on what is selected.
    if (m_View)
        if (CEditorHost* host = m_View->GetHost())
            host->UpdateCommands();
}

void CSelectionHandler::RemoveIdentifiers(const std::vector<CRegionIdentifier>& identifiers)
{
    // The listeners read the current level's selection: they hear at once when it loses an
    // object. Other removals are told them once after the change that made them, which may
    // remove thousands of objects; each telling resolves the whole selection. The first
    // identifier names the removed object, the others what it held.
    const int level = GetCurrentLevel();
    bool now = false;
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        const CRegionIdentifier& identifier = identifiers[i];
        const std::set<CRegionIdentifier>* set = GetSetOf(identifier.m_Type);
        const bool held = set && set->count(identifier) > 0;
        // The removed object passes through Select even when it was not selected, while the things
        // it held do so only if they were.
        if (held || i == 0)
            Select(identifier, false, false);
        // If a region goes with a selected word in it, the listeners hear at once while words are
        // shown, but later while text lines are shown.
        now = now || (held && identifier.m_Type == level);
        if (m_View)
            m_View->OnObjectRemoved(identifier);
    }
    if (now)
        NotifyListeners();
    else
        NotifyListenersLater();
}

void CSelectionHandler::NotifyListenersLater()
{
    // One pending call serves all removals made before the event loop runs it: a thousand removals
    // in a row give one notification.
    if (!m_View || m_NotifyPending)
        return;
    m_NotifyPending = true;
    QMetaObject::invokeMethod(
        m_View,
        [this] {
            // Reset before the listeners are told, so a removal made by one of them can queue a
            // new call.
            m_NotifyPending = false;
            NotifyListeners();
        },
        Qt::QueuedConnection);
}

void CSelectionHandler::DocumentRegionRemoved(CRegion* object)
{
    if (!object)
        return;
    DropKeptLookUp();
    // Only the object is announced; what it holds goes with it and leaves every level's set,
    // or its ids would stay selected and take in the next objects given them.
    std::vector<CRegionIdentifier> removed{CRegionIdentifier(object)};
    // Collected now, while the object can still be read; a queued call may run after it is gone
    // and so works with identifiers alone.
    CollectHeld(object, removed);
    if (!m_View || QThread::currentThread() == m_View->thread()) {
        RemoveIdentifiers(removed);
        return;
    }
    // The GUI thread may be reading the sets: the change is made there, by identifier.
    QMetaObject::invokeMethod(
        m_View, [this, removed = std::move(removed)] { RemoveIdentifiers(removed); },
        Qt::QueuedConnection);
}

void CSelectionHandler::DocumentLayoutDeleted(CDocumentLayout* layout)
{
    DropKeptLookUp();
    if (layout != m_Layout)
        return;
    // Clearing the pointer keeps the destructor and a later Attach from calling into a layout that
    // no longer exists.
    m_Layout->RemoveListener(this);
    m_Layout = nullptr;
}

void CSelectionHandler::DocumentRegionAdded(CRegion*)
{
    // A kept result was resolved without the new object, whose identifier may already be in a set.
    DropKeptLookUp();
}

} // namespace Ostrel
