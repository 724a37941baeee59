// CDocumentView: tool modes, mouse and key input, and the scrolling and zooming that the tools
// ask for.

#include "view/DocumentView.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/ToolChangeListener.h"
#include "document/ToolModes.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "view/ImageTools.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Ostrel {

bool CDocumentView::IsAlgorithmRunning() const
{
    return m_Document && m_Document->GetRunningAlgorithm();
}

// Leaves the old tool and resets what it kept in the tool state. The change is refused while an
// algorithm runs, unless the caller passes false, and when ConfirmLeavingImageEdit returns false.
// A refusal happens before any state changes, so the old tool goes on undisturbed.
void CDocumentView::SetToolMode(int mode, bool respectRunningAlgorithm)
{
    if (respectRunningAlgorithm && IsAlgorithmRunning())
        return;
    // Choosing the component tool again would empty m_SelectedComponents below. Other modes may be
    // set again and then start afresh.
    if (m_ToolMode == TOOL_MODE_SELECT_COMPONENT && mode == TOOL_MODE_SELECT_COMPONENT)
        return;
    // Any tool but the two that paint on it would drop the pencil and eraser's working copy.
    if (mode != TOOL_MODE_PENCIL && mode != TOOL_MODE_ERASER && !IsAlgorithmRunning()
        && m_ImageTools && !m_ImageTools->ConfirmLeavingImageEdit())
        return;
    m_PreviousToolMode = m_ToolMode;
    m_ToolMode = mode;
    // Logs m_ToolMode, so it has to come after the assignment.
    LogToolMode();
    m_ToolState.m_SplitLine = QLine();
    m_ToolState.m_HighlightedObject = CRegionIdentifier();
    m_ToolState.m_HoveredObject = CRegionIdentifier();
    m_ToolState.ClearEditPoints();
    if (ToolModeClearsTemporaryPoints(mode))
        m_ToolState.ClearTemporaryPoints(true);
    {
        // The lock covers this one member only and is released before the listeners and the host
        // are called.
        std::lock_guard<CCriticalSection> guard(m_ToolState.m_Lock);
        m_ToolState.m_RubberEndPoint.reset();
    }
    m_ToolState.m_SelectedComponents.clear();
    viewport()->update();
    // Listeners are called after the reset, so they find the new mode and a clean tool state when
    // they ask the view.
    NotifyToolChanged(m_PreviousToolMode, mode);
    SetStatusText(CUniString());
    UpdateCursor(true);
    if (CEditorHost* host = GetHost())
        host->UpdateCommands();
}

void CDocumentView::LogToolMode()
{
    CEditorHost* host = GetHost();
    if (host && host->IsLogging())
        host->Log(
            m_Document ? std::optional<CUniString>(m_Document->GetTitle()) : std::nullopt,
            CUniString(QStringLiteral("Set ") + QLatin1String(GetToolModeLogName(m_ToolMode))));
}

// Walks a copy, because a listener may add or remove listeners from within ToolChanged. The lookup
// in the live set skips one that an earlier listener has just removed; one added meanwhile is
// first called at the next change.
void CDocumentView::NotifyToolChanged(int oldMode, int newMode)
{
    const std::set<CToolChangeListener*> listeners = m_ToolChangeListeners;
    for (CToolChangeListener* listener : listeners)
        if (m_ToolChangeListeners.count(listener))
            listener->ToolChanged(oldMode, newMode);
}

void CDocumentView::AddToolChangeListener(CToolChangeListener* listener)
{
    m_ToolChangeListeners.insert(listener);
}

void CDocumentView::RemoveToolChangeListener(CToolChangeListener* listener)
{
    m_ToolChangeListeners.erase(listener);
}

// With false, the cursor kind found last is applied again without asking the mouse handler.
void CDocumentView::UpdateCursor(bool recompute)
{
    if (recompute)
        m_MouseHandler.ComputeCursorKind();
    viewport()->setCursor(m_Cursors.Get(m_ToolState.m_CursorKind));
}

// Reports the buttons that are held down. On a release Qt no longer counts the released button
// among them, which is why mouseReleaseEvent passes the button separately.
int CDocumentView::MouseFlags(const QMouseEvent* event) const
{
    int flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= CViewMouseHandler::MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        flags |= CViewMouseHandler::MK_RBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= CViewMouseHandler::MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= CViewMouseHandler::MK_CONTROL;
    return flags;
}

void CDocumentView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const QPoint at = event->position().toPoint();
    m_MouseHandler.OnButtonDown(MouseFlags(event), false, at.x(), at.y());
    FollowInputState();
}

void CDocumentView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only the left button knows double-clicks; a right double-click is dropped.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    m_MouseHandler.OnButtonDown(MouseFlags(event), true, at.x(), at.y());
    FollowInputState();
}

void CDocumentView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const QPoint at = event->position().toPoint();
    m_MouseHandler.OnButtonUp(MouseFlags(event), event->button() == Qt::LeftButton, at.x(), at.y());
    FollowInputState();
}

void CDocumentView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_MouseHandler.OnMouseMove(MouseFlags(event), at.x(), at.y());
    // A dragged outline starts on a move: the commands must know it, or its end (which records
    // the new object while the outline is still there) would leave undo off.
    FollowInputState();
}

void CDocumentView::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+C (a copy the view has none of) or Alt+D ran the tool keys C and D when the view had
    // not seen the Ctrl press itself (held before the focus came here) or for any Alt.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    m_MouseHandler.OnKeyDown(event->key(), modifiers & Qt::KeypadModifier,
                             modifiers
                                 & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    event->accept();
    FollowInputState();
}

void CDocumentView::keyReleaseEvent(QKeyEvent* event)
{
    // A key held down also yields repeated releases; only the real one may end the key's effect in
    // the handler.
    if (!event->isAutoRepeat())
        m_MouseHandler.OnKeyUp(event->key());
    event->accept();
}

// Gives the client area an object may have painted on. A null identifier, a region that is gone or
// an empty outline gives an empty rectangle, which RepaintObjects skips.
QRect CDocumentView::GetObjectScreenBox(const CRegionIdentifier& identifier) const
{
    CDocumentLayout* layout = GetSizedLayout();
    if (identifier.IsNull() || !layout)
        return {};
    CRegion* object = layout->FindRegion(identifier);
    CPointList* outline = object ? object->GetCoords() : nullptr;
    if (!outline || outline->GetNoPoints() == 0)
        return {};
    // Outlines are drawn up to two pixels wide, and labels stand above a selected object.
    const auto next = [](int v) { return v < std::numeric_limits<int>::max() ? v + 1 : v; };
    // The bounding box ends on its last pixel, so the box is carried to the start of the next one:
    // an object ending at column 19 reaches to where column 20 begins, however wide a pixel is at
    // this zoom. The largest int is left alone because adding one would overflow.
    const QRect box(PageToClient(QPoint(outline->GetBBX1(), outline->GetBBY1())),
                    PageToClient(QPoint(next(outline->GetBBX2()), next(outline->GetBBY2()))));
    return box.adjusted(-3, -3, 3, 3);
}

// Repaints two boxes instead of the whole view, for changes that move from one object to another.
// Either identifier may be null.
void CDocumentView::RepaintObjects(const CRegionIdentifier& first, const CRegionIdentifier& second)
{
    for (const CRegionIdentifier* identifier : {&first, &second}) {
        const QRect box = GetObjectScreenBox(*identifier);
        if (!box.isEmpty())
            viewport()->update(box);
    }
}

void CDocumentView::ScrollBy(int dx, int dy)
{
    const QPoint scroll = GetScrollPosition();
    ScrollTo(scroll.x() + dx, scroll.y() + dy);
    // An anchor set before the scroll would pair a screen point with a document point that is no
    // longer under it.
    SetZoomAnchorToCentre();
    viewport()->update();
}

void CDocumentView::SetZoomAnchor(QPoint screen, QPoint document)
{
    m_ZoomAnchorScreen = screen;
    m_ZoomAnchorDocument = document;
}

// Takes two opposite corners in page coordinates, in any order, and picks the largest allowed zoom
// at which both sides fit. Both corners count as inside, so columns 100 to 299 are 200 wide.
void CDocumentView::ZoomToRectangle(int x1, int y1, int x2, int y2)
{
    CDocumentLayout* layout = GetSizedLayout();
    if (!layout)
        return;
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const double w = std::max(x1, x2) - left + 1;
    const double h = std::max(y1, y2) - top + 1;
    const int width = layout->GetWidth();
    const int height = layout->GetHeight();
    // For a rectangle 200 wide in a view of 800 this gives 400 percent, and for 400 rows in 600
    // the line below gives 150. The smaller one is used so that the longer side fits too. Each is
    // capped by both page sides.
    const int zx = CapZoom(
        CapZoom(std::max(MIN_FIT_ZOOM, static_cast<int>(100.0 / (w / viewport()->width()))), width),
        height);
    const int zy = CapZoom(
        CapZoom(std::max(MIN_FIT_ZOOM, static_cast<int>(100.0 / (h / viewport()->height()))),
                height),
        width);
    m_Zoom = std::min(zx, zy);
    // The scroll sizes depend on the zoom, so they are renewed between setting it and scrolling.
    // ScrollToObject keeps the same order.
    UpdateScrollSizes();
    ScrollTo(left * m_Zoom / 100 + m_MarginX, top * m_Zoom / 100 + m_MarginY);
    SetZoomAnchorToCentre();
    AfterZoom();
}

// Enlarges the view if the object would appear too small, then scrolls only as far as needed. It
// never zooms out.
void CDocumentView::ScrollToObject(CRegion* object)
{
    CPointList* outline = object ? object->GetCoords() : nullptr;
    if (!outline || outline->GetNoPoints() == 0)
        return;
    // 64 bits keep the products with the zoom below from overflowing for large coordinates.
    const std::int64_t width = std::int64_t(outline->GetBBX2()) - outline->GetBBX1() + 1;
    const std::int64_t height = std::int64_t(outline->GetBBY2()) - outline->GetBBY1() + 1;
    CDocumentLayout* layout = GetSizedLayout();
    const auto fits = [&](int zoom) {
        // As EnsureRectVisible below: the box and 75 pixels on each side; the page within the
        // limit of ZoomIn.
        return width * zoom / 100 + 150 <= viewport()->width()
               && height * zoom / 100 + 150 <= viewport()->height() && layout
               && std::int64_t(layout->GetWidth()) * zoom / 100 < 32767
               && std::int64_t(layout->GetHeight()) * zoom / 100 < 32767;
    };
    int zoom = m_Zoom;
    // Each step adds a third in whole numbers, as in 100, 133, 177, 236. The next step is tested
    // before it is taken, so the loop ends with the last zoom that fits, even if the object is
    // still below the wanted size. Without a layout nothing fits and the zoom stays.
    while (std::max(width, height) * zoom / 100 < MIN_SHOWN_OBJECT_SIZE && fits(4 * zoom / 3))
        zoom = 4 * zoom / 3;
    if (zoom != m_Zoom) {
        m_Zoom = zoom;
        UpdateScrollSizes();
        // Zoomed in on, the object comes to the middle of the client area.
        const std::int64_t middleX = (std::int64_t(outline->GetBBX1()) + outline->GetBBX2()) / 2;
        const std::int64_t middleY = (std::int64_t(outline->GetBBY1()) + outline->GetBBY2()) / 2;
        ScrollTo(static_cast<int>(middleX * m_Zoom / 100 + m_MarginX - viewport()->width() / 2),
                 static_cast<int>(middleY * m_Zoom / 100 + m_MarginY - viewport()->height() / 2));
        AfterZoom();
    }
    EnsureRectVisible(outline->GetBBX1() * m_Zoom / 100 + m_MarginX - 75,
                      outline->GetBBY1() * m_Zoom / 100 + m_MarginY - 75,
                      outline->GetBBX2() * m_Zoom / 100 + m_MarginX + 75,
                      outline->GetBBY2() * m_Zoom / 100 + m_MarginY + 75);
}

// Treats both axes alike and takes the smallest move that shows the whole range. A range larger
// than the client area is centred instead.
void CDocumentView::EnsureRectVisible(int left, int top, int right, int bottom)
{
    // With a client size of 500 and a scroll of 100, the range 120 to 400 stays at 100, 300 to 700
    // moves to 200 so its end shows, and 50 to 200 moves back to 50. The range 0 to 799 is too
    // long and is centred at 149.
    const auto position = [](int low, int high, int client, int scroll) {
        if (client < high - low + 1)
            return (low + high) / 2 - client / 2;
        if (low >= scroll)
            return scroll + client < high ? high - client : scroll;
        return low;
    };
    const QPoint scroll = GetScrollPosition();
    const int x = position(left, right, viewport()->width(), scroll.x());
    const int y = position(top, bottom, viewport()->height(), scroll.y());
    if (x != scroll.x() || y != scroll.y())
        ScrollTo(x, y);
}

// Must run when a region goes, so that no identifier in the tool state still names it. The edit
// points are cleared whichever object was removed.
void CDocumentView::OnObjectRemoved(const CRegionIdentifier& identifier)
{
    for (CRegionIdentifier* held : {&m_ToolState.m_HighlightedObject, &m_ToolState.m_HoveredObject})
        if (CViewMouseHandler::IsSameObject(*held, identifier))
            *held = CRegionIdentifier();
    // Indexes into a removed outline name nothing any more; the edit tool starts afresh.
    m_ToolState.ClearEditPoints();
    viewport()->update();
}

bool CDocumentView::HasOutlineBeingDrawn() const
{
    // The drawing tools change these points under the same lock.
    std::lock_guard<CCriticalSection> guard(m_ToolState.m_Lock);
    return !m_ToolState.m_TemporaryPoints.empty();
}

// Called after mouse events and key presses. It compares the few states that commands depend on
// with those seen last, so that an ordinary mouse move does not make the host refresh its
// commands.
void CDocumentView::FollowInputState()
{
    const InputState now{HasOutlineBeingDrawn(), m_ToolState.m_HoveredPoint.IsSet(),
                         !m_ToolState.m_SelectedPoints.empty(), m_ToolState.m_BorderSelected,
                         m_ToolState.m_PrintSpaceSelected};
    if (now == m_InputState)
        return;
    // Stored before the host is called, so a nested call finds nothing new and returns.
    m_InputState = now;
    if (CEditorHost* host = GetHost())
        host->UpdateCommands();
}

void CDocumentView::ForgetEditPoints()
{
    m_ToolState.ClearEditPoints();
    viewport()->update();
}

} // namespace Ostrel
