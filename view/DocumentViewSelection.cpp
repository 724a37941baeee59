// CDocumentView: the selection operations built on the view's selection handler.

#include "view/DocumentView.h"

#include "document/QuilloraDoc.h"
#include "layout/DocumentLayout.h"
#include "layout/Layer.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"

namespace Ostrel {

void CDocumentView::AddSelectionChangeListener(CSelectionChangeListener* listener)
{
    m_SelectionHandler.AddSelectionChangeListener(listener);
}

// Returns null, not an empty list, when there is no sized layout, so callers must test the
// pointer. GetSelectionCount gives 0 in that case.
std::unique_ptr<std::vector<CRegion*>> CDocumentView::GetSelectedRegions()
{
    if (!GetSizedLayout())
        return nullptr;
    return m_SelectionHandler.GetSelectedRegions();
}

int CDocumentView::GetSelectionCount() const
{
    return GetSizedLayout() ? m_SelectionHandler.GetSelectionCount() : 0;
}

void CDocumentView::SetObjectSelected(CRegion* object, bool select)
{
    if (object)
        m_SelectionHandler.Select(CRegionIdentifier(object), select, true);
}

// Adds to the selection without clearing it first. Listeners are told once after the last object,
// so three objects cause one notification. An empty list, or one of null entries alone, causes
// none.
void CDocumentView::SelectObjects(const std::vector<CRegion*>& objects)
{
    bool selected = false;
    for (CRegion* object : objects)
        if (object) {
            m_SelectionHandler.Select(CRegionIdentifier(object), true, false);
            selected = true;
        }
    if (selected)
        m_SelectionHandler.NotifyListeners();
}

// The border and the print space are selected through flags in the tool state, not through the
// selection handler. The display modes are shared static objects, so comparing addresses is enough
// to tell them apart.
void CDocumentView::SelectAll(bool select)
{
    if (m_DisplayMode == &CDisplayMode::BORDER)
        m_ToolState.m_BorderSelected = select;
    else if (m_DisplayMode == &CDisplayMode::PRINTSPACE)
        m_ToolState.m_PrintSpaceSelected = select;
    else
        SelectAllAtLevel(m_DisplayMode->GetObjectType(), select);
    viewport()->update();
}

void CDocumentView::SelectAllAtLevel(int level, bool select)
{
    if (!GetSizedLayout())
        return;
    if (select)
        m_SelectionHandler.SelectAll(level);
    else
        m_SelectionHandler.UnselectAll(level, true);
}

// Searches only objects of the current display mode's type, so an id of another type leaves the
// selection as it was. The first match replaces the selection and ends the search.
void CDocumentView::SelectObjectById(const CUniString& id, bool scroll, bool flash)
{
    CDocumentLayout* layout = GetSizedLayout();
    if (!layout)
        return;
    std::unique_ptr<CRegionIterator> iterator(CRegionIterator::GetRegionIterator(
        layout, m_DisplayMode->GetObjectType(), -1, nullptr, true));
    while (iterator && iterator->HasNext()) {
        CRegion* object = iterator->Next();
        if (!object || object->GetId() != id)
            continue;
        m_SelectionHandler.SelectOnly(object);
        if (scroll)
            ScrollToObject(object);
        if (flash)
            FlashObject(object);
        viewport()->update();
        return;
    }
}

CRegion* CDocumentView::SelectNextObject(CRegion* object)
{
    return SelectNextOrPreviousObject(object, false);
}

// Looks for the neighbour with regard to the current layer. If there is none, it returns null
// before touching the selection, so the old object stays selected at either end of the order.
CRegion* CDocumentView::SelectNextOrPreviousObject(CRegion* object, bool previous)
{
    CDocumentLayout* layout = GetSizedLayout();
    if (!layout || !object)
        return nullptr;
    CRegion* found = previous ? layout->GetPreviousRegion(object, m_ToolState.m_CurrentLayer, true)
                              : layout->GetNextRegion(object, m_ToolState.m_CurrentLayer, true);
    if (!found)
        return nullptr;
    SetObjectSelected(object, false);
    SetObjectSelected(found, true);
    FlashObject(found);
    viewport()->update();
    ScrollToObject(found);
    return found;
}

// The pointer must not outlive the layout whose layers it came from. While it is null,
// DocumentRegionAdded puts new regions in no layer.
void CDocumentView::DocumentLayoutDeleted(CDocumentLayout*)
{
    m_ToolState.m_CurrentLayer = nullptr;
}

// Puts a new layout region into the layer the user is working in. Temporary regions and other
// object types are left out, and so is everything while no layer is current.
void CDocumentView::DocumentRegionAdded(CRegion* object)
{
    CDocumentLayout* layout = m_Document ? m_Document->GetDocumentLayout() : nullptr;
    CLayerCollection* layers = layout ? layout->GetLayers() : nullptr;
    if (!layers || !m_ToolState.m_CurrentLayer || object->GetTypeId() != CRegion::TYPE_LAYOUT_REGION
        || object->IsTemporary())
        return;
    // Refused when a layer holds the region already or the layer is not the layout's.
    layers->AddRegionRefToLayer(object->GetId(), m_ToolState.m_CurrentLayer);
}

// Drops the selection through the same three cases as SelectAll(false), so that objects picked
// under the former layer do not stay selected.
void CDocumentView::SetCurrentLayer(CLayer* layer)
{
    m_ToolState.m_CurrentLayer = layer;
    if (m_DisplayMode == &CDisplayMode::BORDER)
        m_ToolState.m_BorderSelected = false;
    else if (m_DisplayMode == &CDisplayMode::PRINTSPACE)
        m_ToolState.m_PrintSpaceSelected = false;
    else
        m_SelectionHandler.UnselectAll(m_DisplayMode->GetObjectType(), true);
    viewport()->update();
}

} // namespace Ostrel
