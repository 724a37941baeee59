/*
 * Passes a document view's mouse and key events to the tool for the current tool mode and keeps
 * the press, drag and hover data that the tools work from. A press is stored in client, scrolled
 * and page coordinates, moves measure a drag against it, and a release hands the end point to the
 * tool before the press is forgotten. Rubber band points, hover objects and the cursor kind live
 * in the view's CViewToolState, whose m_Lock guards the temporary points here. While an algorithm
 * runs, mouse events reach no tool, since the layout may be changing.
 */
#include "view/ViewMouseHandler.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"
#include "view/BaselineTool.h"
#include "view/ComponentSelectTool.h"
#include "view/DetectMouseTool.h"
#include "view/DocumentView.h"
#include "view/DrawObjectTool.h"
#include "view/DrawingMouseTool.h"
#include "view/EditTool.h"
#include "view/HandTool.h"
#include "view/InitialObjectTool.h"
#include "view/KeyCommands.h"
#include "view/OcrMouseTool.h"
#include "view/SelectTool.h"
#include "view/SelectionHandler.h"
#include "view/SplitTool.h"
#include "view/ViewToolState.h"
#include "view/ZoomTool.h"

#include <cmath>
#include <memory>

namespace Ostrel {

// Each mode gets a tool object of its own, even where several modes share a class; those classes
// take the mode as an argument to tell their cases apart. A mode left out here still works through
// GetTool, which falls back to a plain CMouseTool.
CViewMouseHandler::CViewMouseHandler(CDocumentView& view) : m_View(view)
{
    RegisterTool(TOOL_MODE_SELECT, std::make_unique<CSelectTool>());
    RegisterTool(TOOL_MODE_SELECT_COMPONENT, std::make_unique<CComponentSelectTool>());
    RegisterTool(TOOL_MODE_ZOOM, std::make_unique<CZoomTool>());
    RegisterTool(TOOL_MODE_HAND, std::make_unique<CHandTool>());
    for (int mode :
         {TOOL_MODE_COMPONENTRECTANGLE, TOOL_MODE_COMPONENTPOLYGON, TOOL_MODE_MANUALISOTHETIC,
          TOOL_MODE_MANUALPOLYGON, TOOL_MODE_MANUALRECTANGLE, TOOL_MODE_TEXTREGIONPOLYGON,
          TOOL_MODE_TEXTREGIONRECTANGLE, TOOL_MODE_MARK_BOUNDS_POLYGON, TOOL_MODE_MARK_BOUNDS_RECT})
        RegisterTool(mode, std::make_unique<CDrawObjectTool>(mode));
    RegisterTool(TOOL_MODE_EDIT, std::make_unique<CEditTool>());
    for (int mode : {TOOL_MODE_SPLIT_REGION, TOOL_MODE_SPLITTEXTLINE, TOOL_MODE_SPLITWORD,
                     TOOL_MODE_SPLITGLYPH})
        RegisterTool(mode, std::make_unique<CSplitTool>(mode));
    for (int mode :
         {TOOL_MODE_ADDINITIALTEXTLINE, TOOL_MODE_ADDINITIALWORD, TOOL_MODE_ADDINITIALGLYPH})
        RegisterTool(mode, std::make_unique<CInitialObjectTool>(mode));
    auto baseline = std::make_unique<CBaselineTool>();
    baseline->Attach(*this);
    // The plain pointer has to be taken before the move below empties baseline. m_Tools stays the
    // owner, so registering another tool for this mode would leave m_BaselineTool dangling.
    m_BaselineTool = baseline.get();
    RegisterTool(TOOL_MODE_BASELINE, std::move(baseline));
    RegisterTool(TOOL_MODE_PENCIL, std::make_unique<CDrawingMouseTool>(TOOL_MODE_PENCIL));
    RegisterTool(TOOL_MODE_ERASER, std::make_unique<CDrawingMouseTool>(TOOL_MODE_ERASER));
    RegisterTool(TOOL_MODE_DETECTTEXTLINES,
                 std::make_unique<CDetectMouseTool>(TOOL_MODE_DETECTTEXTLINES));
    RegisterTool(TOOL_MODE_DETECTWORDS, std::make_unique<CDetectMouseTool>(TOOL_MODE_DETECTWORDS));
    RegisterTool(TOOL_MODE_TESSERACT, std::make_unique<COcrMouseTool>());
}

CViewMouseHandler::~CViewMouseHandler() = default;

// Takes ownership and destroys the tool held for the mode before, so a reference obtained from
// GetTool must not be kept across a new registration.
void CViewMouseHandler::RegisterTool(int mode, std::unique_ptr<CMouseTool> tool)
{
    m_Tools[mode] = std::move(tool);
}

// Does not fail for an unregistered mode: the empty entry is filled with a base tool on first
// request and kept, so callers use the reference without a test.
CMouseTool& CViewMouseHandler::GetTool(int mode)
{
    std::unique_ptr<CMouseTool>& tool = m_Tools[mode];
    if (!tool)
        tool = std::make_unique<CMouseTool>(mode);
    return *tool;
}

CViewToolState& CViewMouseHandler::GetState() const
{
    return m_View.GetToolState();
}

// Null without a document, before the document is loaded, or when it has no layout. Callers treat
// these cases alike and do nothing.
CDocumentLayout* CViewMouseHandler::GetLayout() const
{
    CQuilloraDoc* document = m_View.GetDocument();
    return document && document->IsLoaded() ? document->GetDocumentLayout() : nullptr;
}

bool CViewMouseHandler::IsReadyWithLayout() const
{
    return m_View.IsReady() && GetLayout();
}

// Compares squared distances, which saves the root; a move of exactly DRAG_DISTANCE is not yet a
// drag. With a distance of 3, an offset of (2, 2) gives 8 against 9 and is still a click, while
// (3, 1) gives 10 and is a drag. The end point is the last mouse move, as OnButtonDown and
// OnButtonUp do not update m_LastMouse.
bool CViewMouseHandler::IsDrag() const
{
    if (!m_ClientPress)
        return false;
    const QPoint d = m_LastMouse - *m_ClientPress;
    return d.x() * d.x() + d.y() * d.y() > DRAG_DISTANCE * DRAG_DISTANCE;
}

QPoint CViewMouseHandler::ClampToImage(QPoint point) const
{
    CDocumentLayout* layout = GetLayout();
    if (!layout)
        return point;
    // The last valid pixel is the size minus one: with a width of 100, x = 120 becomes 99 and x =
    // -5 becomes 0. The inner max keeps the upper bound from falling below 0 for a layout of zero
    // size, because std::clamp requires ordered bounds.
    return {std::clamp(point.x(), 0, std::max(0, layout->GetWidth() - 1)),
            std::clamp(point.y(), 0, std::max(0, layout->GetHeight() - 1))};
}

QPoint CViewMouseHandler::ClientToDocument(QPoint client) const
{
    return ClampToImage(m_View.ClientToPage(client));
}

void CViewMouseHandler::OnButtonDown(int flags, bool doubleClick, int x, int y)
{
    // The modifier flags are kept even if the press is then refused, so later key and cursor
    // handling sees the current state.
    m_Flags = flags;
    CQuilloraDoc* document = m_View.GetDocument();
    if (!document || m_View.IsAlgorithmRunning() || !m_View.IsReady())
        return;
    // The press is recorded before the tool is called, since the tool reads it through this
    // handler and the shared state. The client point serves the drag test, the clamped page point
    // the tools, and the scrolled point still names the same spot of the content after the view
    // has scrolled.
    m_ClientPress = QPoint(x, y);
    m_DoubleClick = doubleClick;
    CViewToolState& state = GetState();
    state.m_PressPoint = ClientToDocument(QPoint(x, y));
    m_ScrolledPress = QPoint(x, y) + m_View.GetScrollPosition();
    state.m_HoveredPoint.Clear();
    if (!GetLayout())
        return;
    GetTool(m_View.GetToolMode()).OnButtonDown(*this);
}

// Position and status text are refreshed even during a run; tools and hover tests come after the
// check for it. Tools get the page position unclamped here, unlike on press and release, so it may
// lie outside the image.
void CViewMouseHandler::OnMouseMove(int flags, int x, int y)
{
    m_LastMouse = QPoint(x, y);
    m_Flags = flags;
    CDocumentLayout* layout = GetLayout();
    if (!layout || !m_View.IsReady())
        return;
    CViewToolState& state = GetState();
    const QPoint scroll = m_View.GetScrollPosition();
    // Zoom is a percentage. With x = 250, a scroll of 100, a margin of 50 and a zoom of 200, the
    // page x is (250 + 100 - 50) / 2 = 150. ClampToImage is not used, because the test below must
    // be able to tell that the mouse has left the page and blank the status text.
    const double z = m_View.GetZoom() / 100.0;
    const QPoint document(static_cast<int>((x + scroll.x() - m_View.GetMarginX()) / z),
                          static_cast<int>((y + scroll.y() - m_View.GetMarginY()) / z));
    state.m_MouseDocPosition = document;
    if (document.x() < 0 || document.x() >= layout->GetWidth() || document.y() < 0
        || document.y() >= layout->GetHeight())
        m_View.SetStatusText(CUniString());
    else
        UpdatePixelReadOut(document);
    // A running algorithm may change the layout: no tool or hover test reads it meanwhile.
    if (m_View.IsAlgorithmRunning()) {
        m_View.UpdateCursor(true);
        return;
    }
    GetTool(m_View.GetToolMode()).OnMouseMove(*this, document);
    UpdateHover(document);
    if (m_View.IsShowTextOverlay())
        m_View.viewport()->update();
}

// The coordinates are shown at each level, the colour only at the two image levels. Display modes
// are compared by address, so the level must be the shared object itself and not a copy.
void CViewMouseHandler::UpdatePixelReadOut(QPoint document)
{
    CQuilloraDoc* doc = m_View.GetDocument();
    const CDisplayMode& level = m_View.GetDisplayMode();
    QString text = QStringLiteral("%1, %2").arg(document.x()).arg(document.y());
    if (&level == &CDisplayMode::IMAGE || &level == &CDisplayMode::DEFAULT) {
        // The colour image is read if it is the only one or the view is showing it, otherwise the
        // bilevel one. With neither image the pointer is null and only the coordinates appear.
        COpenCvImage* image =
            doc->GetColourImage() && (!doc->GetBiLevelImage() || m_View.IsShowingColourImage())
                ? doc->GetColourImage()
                : doc->GetBiLevelImage();
        // The caller checked the point against the layout's size, which need not equal the
        // image's, so the upper bounds are tested again before the pixel is read.
        if (image && document.x() < image->GetWidth() && document.y() < image->GetHeight()) {
            const RGBCOLOUR pixel = image->GetRGBColor(document.x(), document.y());
            text += QStringLiteral("     R: %1, G: %2, B: %3")
                        .arg(pixel.red)
                        .arg(pixel.green)
                        .arg(pixel.blue);
        }
    }
    m_View.SetStatusText(CUniString(text));
}

// Works in two steps: first the parent object the tool wants highlighted, then the object under
// the mouse at the current level. A change in the first step repaints and returns, leaving the
// second to a later move.
void CViewMouseHandler::UpdateHover(QPoint document)
{
    CViewToolState& state = GetState();
    CMouseTool& tool = GetTool(m_View.GetToolMode());
    // A copy, because the stored identifier may be overwritten before the comparison; a reference
    // would compare the new object with itself.
    const CRegionIdentifier before = state.m_HighlightedObject;
    CRegion* parent = tool.FindHoveredParent(*this, document);
    const CRegionIdentifier found(parent);
    if (parent)
        state.m_HighlightedObject = found;
    if (!IsSameObject(found, before)) {
        m_View.RepaintObjects(before, found);
        return;
    }
    // Stays null for a tool that shows no hovered object and for levels outside region to glyph.
    // The comparison below then clears and repaints an object that was hovered until now. The
    // range test relies on the type constants being in order from region to glyph.
    CRegionIdentifier hovered;
    const int level = m_View.GetDisplayMode().GetObjectType();
    if (tool.ShowsHoveredObject() && level >= CRegion::TYPE_LAYOUT_REGION
        && level <= CRegion::TYPE_GLYPH)
        hovered = CRegionIdentifier(FindObjectOfPoint(level, document, state.m_CurrentLayer));
    if (!IsSameObject(hovered, state.m_HoveredObject)) {
        const CRegionIdentifier old = state.m_HoveredObject;
        state.m_HoveredObject = hovered;
        m_View.RepaintObjects(old, hovered);
    }
}

// Null equals only null, so moving from empty space to empty space causes no repaint. Two set
// identifiers must also agree in type.
bool CViewMouseHandler::IsSameObject(const CRegionIdentifier& a, const CRegionIdentifier& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull();
    return a == b && a.m_Type == b.m_Type;
}

CRegion* CViewMouseHandler::FindObjectOfPoint(int level, QPoint point, CLayer* layer) const
{
    if (!GetLayout())
        return nullptr;
    // The index gives the objects whose boxes hold the point, in layout order; the first whose
    // outline holds it wins, as in a walk of the level.
    for (CRegion* object : m_View.GetLayoutIndex().FindObjects(level, point)) {
        // Skipping goes on to the next candidate, so a temporary object does not hide a permanent
        // one at the same point. The layer filters layout regions only, and a null layer filters
        // nothing.
        if (object->IsTemporary()
            || (layer && level == CRegion::TYPE_LAYOUT_REGION
                && !layer->ContainsRegionRef(object->GetId())))
            continue;
        if (object->GetCoords()->IsPointInside(point.x(), point.y(), false))
            return level == CRegion::TYPE_LAYOUT_REGION ? InnermostRegionAt(object, point, layer)
                                                        : object;
    }
    return nullptr;
}

// Descends into the first nested region that holds the point and does not come back to its
// siblings. If A holds B and B holds C, a point in C gives C, and a point in B outside C gives B.
// The caller must pass a layout region, because the cast is unchecked, and must have tested the
// point against it. A nested region that is temporary, without an outline or outside the layer is
// skipped with all it contains.
CRegion* CViewMouseHandler::InnermostRegionAt(CRegion* region, QPoint point, CLayer* layer)
{
    auto* container = static_cast<CLayoutRegion*>(region);
    for (int i = 0; i < container->GetRegionCount(); ++i) {
        CLayoutRegion* nested = container->GetRegion(i);
        CPointList* outline = nested->GetCoords();
        if (nested->IsTemporary() || !outline || outline->GetNoPoints() == 0
            || (layer && !layer->ContainsRegionRef(nested->GetId()))
            || !outline->IsPointInside(point.x(), point.y(), false))
            continue;
        return InnermostRegionAt(nested, point, layer);
    }
    return region;
}

// Finds the same kind of object as FindObjectOfPoint, but by walking the given layout with an
// iterator, so it needs no view and no layout index.
CRegion* CViewMouseHandler::ScanObjectOfPoint(CDocumentLayout* layout, int level, QPoint point,
                                              CLayer* layer)
{
    std::unique_ptr<CRegionIterator> iterator(CRegionIterator::GetRegionIterator(
        layout, level, -1, level == CRegion::TYPE_LAYOUT_REGION ? layer : nullptr, true));
    if (!iterator)
        return nullptr;
    // The iterator keeps its place between calls, which lets the search continue behind a
    // temporary hit; a fresh iterator for each call would find the same object again.
    while (CRegion* found = layout->FindRegionOfPoint(iterator.get(), point.x(), point.y(), false))
        if (!found->IsTemporary())
            return level == CRegion::TYPE_LAYOUT_REGION ? InnermostRegionAt(found, point, layer)
                                                        : found;
    return nullptr;
}

void CViewMouseHandler::OnButtonUp(int flags, bool left, int x, int y)
{
    m_Flags = flags;
    CViewToolState& state = GetState();
    if (IsReadyWithLayout() && !m_View.IsAlgorithmRunning())
        GetTool(m_View.GetToolMode()).OnButtonUp(*this, ClientToDocument(QPoint(x, y)), left);
    // Clearing comes after the tool's call, since the tool and IsDrag still need the press. It
    // also happens when no tool was called, so a press does not outlive its release.
    state.m_GrabbedPoint.Clear();
    // The older value must move first, or it would be lost. After presses at A and then B have
    // been released, the point before is A and the last one is B.
    state.m_PressPointBefore = state.m_LastPressPoint;
    state.m_LastPressPoint = state.m_PressPoint;
    state.m_PressPoint.reset();
    m_ClientPress.reset();
    m_ScrolledPress.reset();
    m_PolygonStartedByDrag = false;
}

// The first corner is either already there from a click or is taken from the press point once a
// held button has become a drag. The move that adds the corner requests no repaint; the next one
// finds one point and does.
void CViewMouseHandler::TrackRectangle(QPoint point)
{
    CViewToolState& state = GetState();
    bool repaint = false;
    {
        std::lock_guard<CCriticalSection> guard(state.m_Lock);
        if (state.m_TemporaryPoints.size() == 1)
            repaint = true;
        else if (IsButtonHeld() && IsDrag() && state.m_PressPoint
                 && state.m_TemporaryPoints.empty())
            state.m_TemporaryPoints.push_back(*state.m_PressPoint);
        state.m_RubberEndPoint = point;
    }
    if (repaint)
        m_View.viewport()->update();
}

void CViewMouseHandler::TrackPolygon(QPoint point)
{
    CViewToolState& state = GetState();
    const int mode = m_View.GetToolMode();
    std::unique_lock<CCriticalSection> guard(state.m_Lock);
    if (state.m_TemporaryPoints.empty()) {
        // The lock is released around the call into the view and taken again before the points are
        // changed.
        guard.unlock();
        m_View.SetStatusText(CUniString(QStringLiteral("Click left to add polygon point.")));
        guard.lock();
        if (IsButtonHeld() && IsDrag() && state.m_PressPoint) {
            m_PolygonStartedByDrag = true;
            state.m_TemporaryPoints.push_back(*state.m_PressPoint);
        }
        return;
    }
    // A mode in neither list leaves this text empty, and the empty text then replaces the hint
    // shown before the first point.
    QString status;
    if (mode == 4 || mode == 6 || mode == 9 || mode == 20)
        status = QStringLiteral("Click right to close polygon now or double click left to add "
                                "another point and close the polygon");
    else if (mode == 8 || mode == 12 || mode == 16 || mode == 19)
        status = QStringLiteral("Click right to confirm polygon line and start splitting. Double "
                                "click left to add another point and start splitting.");
    state.m_RubberEndPoint = point;
    // Dragging draws freehand: a point is added only when it lies more than FREEHAND_STEP from the
    // last one, which keeps small movements from filling the outline. back() is valid because the
    // list was found non-empty under this same lock.
    if (IsButtonHeld() && IsDrag()) {
        const QPoint d = point - state.m_TemporaryPoints.back();
        if (d.x() * d.x() + d.y() * d.y() > FREEHAND_STEP * FREEHAND_STEP)
            state.m_TemporaryPoints.push_back(point);
    }
    guard.unlock();
    m_View.SetStatusText(CUniString(status));
    m_View.viewport()->update();
}

void CViewMouseHandler::TrackIsotheticPolygon(QPoint point)
{
    CViewToolState& state = GetState();
    QRect dirty;
    {
        std::lock_guard<CCriticalSection> guard(state.m_Lock);
        if (state.m_TemporaryPoints.empty())
            return;
        const QPoint last = state.m_TemporaryPoints.back();
        // Forces the new edge to be horizontal or vertical by dropping the smaller offset. From
        // (10, 10), a mouse at (40, 18) gives (40, 10). Equal offsets give a vertical edge, so
        // (20, 20) becomes (10, 20).
        if (point.x() != last.x() && point.y() != last.y()) {
            if (std::abs(point.y() - last.y()) < std::abs(point.x() - last.x()))
                point.setY(last.y());
            else
                point.setX(last.x());
        }
        // The area to repaint spans the last corner, the old end and the new end, so that the old
        // edge is erased as well. With the corner at (10, 10), the old end at (30, 10) and the new
        // one at (10, 25), it runs from (10, 10) to (30, 25) before the margin of one pixel. On
        // the first move there is no old end and the new one stands in.
        const QPoint old = state.m_RubberEndPoint.value_or(point);
        state.m_RubberEndPoint = point;
        const int left = std::min({last.x(), old.x(), point.x()});
        const int top = std::min({last.y(), old.y(), point.y()});
        const int right = std::max({last.x(), old.x(), point.x()});
        const int bottom = std::max({last.y(), old.y(), point.y()});
        dirty = QRect(m_View.PageToClient(QPoint(left, top)),
                      m_View.PageToClient(QPoint(right, bottom)))
                    .adjusted(-1, -1, 1, 1);
    }
    m_View.viewport()->update(dirty);
}

void CViewMouseHandler::UpdateSplitPreview(QPoint point)
{
    CViewToolState& state = GetState();
    {
        std::lock_guard<CCriticalSection> guard(state.m_Lock);
        // Once a split line is being drawn point by point, the straight preview is left as it is.
        if (!state.m_TemporaryPoints.empty())
            return;
    }
    const int mode = m_View.GetToolMode();
    // The object found at one level gives way to the one below it when it has children there.
    int level =
        mode == TOOL_MODE_SPLITTEXTLINE ? CRegion::TYPE_LAYOUT_REGION : CRegion::TYPE_TEXT_LINE;
    const int deepest = mode == TOOL_MODE_SPLITTEXTLINE ? CRegion::TYPE_TEXT_LINE
                        : mode == TOOL_MODE_SPLITWORD   ? CRegion::TYPE_WORD
                                                        : CRegion::TYPE_GLYPH;
    CRegion* object = FindObjectOfPoint(level, point, nullptr);
    // In text line mode a region with lines gives way to the line under the mouse, and a gap
    // between lines gives no preview; a region without lines is itself the target. In word mode
    // the search goes from line to word, in glyph mode on to the glyph. Counting up relies on
    // consecutive type constants.
    while (level < deepest && (!object || HasChildren(object))) {
        // Only a region needs its lines to give way; a missing line or word looks deeper too.
        if (level == CRegion::TYPE_LAYOUT_REGION && !object)
            break;
        ++level;
        object = FindObjectOfPoint(level, point, nullptr);
    }
    // The preview crosses the target's whole bounding box, horizontally for text lines and
    // vertically otherwise. For a word with x from 100 to 180 and y from 40 to 60, a mouse at x =
    // 130 gives a line from (130, 40) to (130, 60). Without an outline the line is reset, which
    // removes an earlier preview.
    CPointList* outline = object ? object->GetCoords() : nullptr;
    if (!outline || outline->GetNoPoints() == 0)
        state.m_SplitLine = QLine();
    else if (mode == TOOL_MODE_SPLITTEXTLINE)
        state.m_SplitLine = QLine(outline->GetBBX1(), point.y(), outline->GetBBX2(), point.y());
    else
        state.m_SplitLine = QLine(point.x(), outline->GetBBY1(), point.x(), outline->GetBBY2());
    m_View.viewport()->update();
}

void CViewMouseHandler::SelectByClick(QPoint point, bool left)
{
    CDocumentLayout* layout = GetLayout();
    if (!left || !layout)
        return;
    CViewToolState& state = GetState();
    const CDisplayMode& level = m_View.GetDisplayMode();
    // Border and print space are selected through flags instead of the selection handler. A click
    // outside the outline clears the flag, while a missing or empty outline leaves it unchanged.
    if (&level == &CDisplayMode::BORDER || &level == &CDisplayMode::PRINTSPACE) {
        const bool border = &level == &CDisplayMode::BORDER;
        CPointList* outline = border ? layout->GetBorder() : layout->GetPrintSpace();
        if (outline && outline->GetNoPoints() > 0)
            (border ? state.m_BorderSelected : state.m_PrintSpaceSelected) =
                outline->IsPointInside(point.x(), point.y(), false);
        return;
    }
    const int type = level.GetObjectType();
    if (type < CRegion::TYPE_LAYOUT_REGION || type > CRegion::TYPE_GLYPH)
        return;
    // A thin object can be missed by one pixel; its diagonal neighbours are tried next.
    static const QPoint AROUND[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    CRegion* object = FindObjectOfPoint(type, point, state.m_CurrentLayer);
    // An exact hit ends the loop at once, so a neighbouring pixel never overrides it. The offsets
    // are clamped because the click may be on the page's edge.
    for (const QPoint& offset : AROUND) {
        if (object)
            break;
        object = FindObjectOfPoint(type, ClampToImage(point + offset), state.m_CurrentLayer);
    }
    CSelectionHandler& selection = m_View.GetSelectionHandler();
    // Without a modifier the result goes to SelectOnly even when nothing was hit. With Shift or
    // Ctrl a hit toggles that object, and a miss keeps the selection.
    if (!IsShiftOrCtrl())
        selection.SelectOnly(object);
    else if (object)
        m_View.SetObjectSelected(object, !selection.IsSelected(object));
}

// The order sets the priority: a running algorithm overrides the tools, and in edit mode a
// possible insertion comes before a hovered or grabbed point. Only then is the tool asked. The
// numbers are cursor kinds as CViewCursors draws them.
void CViewMouseHandler::ComputeCursorKind()
{
    CViewToolState& state = GetState();
    const int mode = m_View.GetToolMode();
    if (m_View.IsAlgorithmRunning())
        state.m_CursorKind = 16;
    else if (mode == TOOL_MODE_EDIT && state.m_InsertPoint.IsSet())
        state.m_CursorKind = 2;
    else if (mode == TOOL_MODE_EDIT
             && (state.m_HoveredPoint.IsSet() || state.m_GrabbedPoint.IsSet()))
        state.m_CursorKind = 1;
    else
        state.m_CursorKind = GetTool(mode).GetCursorKind(*this);
}

void CViewMouseHandler::OnKeyDown(int key, bool keypad, bool chord)
{
    // With Ctrl held or in a chord only the modifier flags are updated, so such a key neither
    // scrolls nor runs a single-key command.
    if ((m_Flags & MK_CONTROL) || chord) {
        if (key == Qt::Key_Shift)
            m_Flags |= MK_SHIFT;
        else if (key == Qt::Key_Control)
            m_Flags |= MK_CONTROL;
    } else {
        switch (key) {
        case Qt::Key_Escape:
            // Escape returns to the default tool, but not during a run and not when that tool is
            // already active.
            if (m_View.IsReady() && !m_View.IsAlgorithmRunning()
                && m_View.GetToolMode() != m_View.GetDefaultToolMode())
                m_View.SetToolMode(m_View.GetDefaultToolMode(), true);
            break;
        case Qt::Key_Left:
            m_View.ScrollBy(-30, 0);
            break;
        case Qt::Key_Up:
            m_View.ScrollBy(0, -30);
            break;
        case Qt::Key_Right:
            m_View.ScrollBy(30, 0);
            break;
        case Qt::Key_Down:
            m_View.ScrollBy(0, 30);
            break;
        // Plus and the equals key run the same command. The keypad's plus and minus, like its keys
        // in the default case, run none from here.
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            if (!keypad)
                m_View.RunCommandIfEnabled(32779);
            break;
        case Qt::Key_Minus:
            if (!keypad)
                m_View.RunCommandIfEnabled(32815);
            break;
        case Qt::Key_Shift:
            m_Flags |= MK_SHIFT;
            break;
        case Qt::Key_Control:
            m_Flags |= MK_CONTROL;
            break;
        default:
            if (!keypad)
                SendKeyCommand(key);
            break;
        }
    }
    m_View.UpdateCursor(true);
}

// The flag is cleared whatever else is held, so that the next key is not taken for a chord because
// of an old Ctrl.
void CViewMouseHandler::OnKeyUp(int key)
{
    if (key == Qt::Key_Shift)
        m_Flags &= ~MK_SHIFT;
    else if (key == Qt::Key_Control)
        m_Flags &= ~MK_CONTROL;
    m_View.UpdateCursor(true);
}

void CViewMouseHandler::SendKeyCommand(int key)
{
    // The same key can mean different commands at different display levels; 0 means that the key
    // has none at this one.
    const int command = GetKeyCommand(key, m_View.GetDisplayMode());
    if (command != 0)
        m_View.RunCommandIfEnabled(command);
}

// Pending tool window changes are applied while the old object is still selected, and the
// properties dialog is refreshed after the selection has moved, so this order matters. The host
// may be null.
void CViewMouseHandler::OnSelectNextObject(bool previous)
{
    CEditorHost* host = m_View.GetHost();
    if (host)
        host->ApplyToolWindowChanges();
    // Stepping needs a single starting object, so an empty or multiple selection stays as it is.
    // The list is checked again because it can be null or differ in size from the count.
    if (m_View.GetSelectionCount() == 1) {
        std::unique_ptr<std::vector<CRegion*>> selected = m_View.GetSelectedRegions();
        if (selected && selected->size() == 1) {
            if (previous)
                m_View.SelectNextOrPreviousObject(selected->front(), true);
            else
                m_View.SelectNextObject(selected->front());
        }
    }
    if (host)
        host->UpdatePropertiesDialog();
}

} // namespace Ostrel
