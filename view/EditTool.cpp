/*
 * Turns mouse events into edits and selections of outline points. Hovering stores either a near
 * point or an edge position in the shared view state; the next press inserts the pending point if
 * there is one and then grabs what lies under the cursor. Moves with a grabbed point drag it, and
 * the release decides between a rectangle selection, a click selection and the end of a drag.
 * Points are kept as type, object and index and resolved to pointers anew for each event, so code
 * that adds or removes points must shift or clear the held indices. Undo steps are recorded before
 * the outline changes.
 */
#include "view/EditTool.h"

#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "document/undo/Operation.h"
#include "document/undo/OperationHistory.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "view/DocumentView.h"
#include "view/ViewMouseHandler.h"
#include "view/ViewToolState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>

namespace Ostrel {

namespace {

// Works in double throughout, so points far apart cannot overflow as a sum of squares in int
// could.
double Distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The border and print space have no object, so they get an empty identifier and are told apart by
// type alone.
CHeldPoint Held(int type, CRegion* object, int index)
{
    return CHeldPoint(type, object ? CRegionIdentifier(object) : CRegionIdentifier(), index);
}

bool SameOutline(const CHeldPoint& a, const CHeldPoint& b)
{
    return a.GetObjectType() == b.GetObjectType() && a.GetObject() == b.GetObject();
}

// Held points of the outline after the given index move by delta, following an insertion or a
// deletion there.
void ShiftIndices(std::vector<CHeldPoint>& points, const CHeldPoint& at, int delta)
{
    // The comparison is strict: the point at the given index keeps its name. With an insertion
    // after index 2, a held 2 stays 2 and a held 3 becomes 4.
    for (CHeldPoint& point : points)
        if (SameOutline(point, at) && point.GetIndex() > at.GetIndex())
            point = CHeldPoint(point.GetObjectType(), point.GetObject(), point.GetIndex() + delta);
}

void Toggle(std::vector<CHeldPoint>& points, const CHeldPoint& point)
{
    // Removes at most one entry, so it relies on the list holding no duplicates.
    const auto found = std::find(points.begin(), points.end(), point);
    if (found == points.end())
        points.push_back(point);
    else
        points.erase(found);
}

// The spatial index lists an object under its bounding box, which an edit may change.
void UpdateIndex(CDocumentView& view, CDocumentLayout* layout, const CHeldPoint& point)
{
    // Types outside the range from layout region to glyph are left alone, as FindCandidates does
    // not look those up in the index either.
    const int type = point.GetObjectType();
    if (type < CRegion::TYPE_LAYOUT_REGION || type > CRegion::TYPE_GLYPH)
        return;
    if (CRegion* object = layout->FindRegion(point.GetObject()))
        view.GetLayoutIndex().UpdateObject(object);
}

void Add(std::vector<CHeldPoint>& points, const CHeldPoint& point)
{
    // Keeps the selection free of duplicates. A point listed twice would survive a toggle and
    // would be counted twice when DeleteSelectedPoints works out how many points an outline keeps.
    if (std::find(points.begin(), points.end(), point) == points.end())
        points.push_back(point);
}

} // namespace

CEditTool::CEditTool() : CMouseTool(TOOL_MODE_EDIT) {}

CEditTool::~CEditTool() = default;

int CEditTool::GetTolerance(int zoom)
{
    // Ten screen pixels turned into document pixels, with a floor of 5: zoom 50 gives 20, zoom 100
    // gives 10, and zoom 400 gives 5 rather than 2. A zoom of zero or less skips the division and
    // gives 10.
    return zoom > 0 ? std::max(5, 1000 / zoom) : 10;
}

std::vector<CEditTool::Candidate> CEditTool::FindCandidates(CViewMouseHandler& handler,
                                                            const std::optional<QRect>& near)
{
    std::vector<Candidate> candidates;
    CDocumentLayout* layout = handler.GetLayout();
    CDocumentView& view = handler.GetView();
    const CDisplayMode& level = view.GetDisplayMode();
    if (!layout)
        return candidates;
    // The level is recognised by the address of the mode object. The outline is returned whatever
    // the area near is, so callers must test its points or edges themselves.
    if (&level == &CDisplayMode::BORDER || &level == &CDisplayMode::PRINTSPACE) {
        const bool border = &level == &CDisplayMode::BORDER;
        CPointList* outline = border ? layout->GetBorder() : layout->GetPrintSpace();
        if (outline && outline->GetNoPoints() > 0)
            candidates.push_back(
                {outline, border ? CRegion::TYPE_BORDER : CRegion::TYPE_PRINTSPACE, nullptr});
        return candidates;
    }
    const int type = level.GetObjectType();
    if (type < CRegion::TYPE_LAYOUT_REGION || type > CRegion::TYPE_GLYPH)
        return candidates;
    // The halved limits keep the rectangle's right and bottom edges within int: -1073741824 +
    // 2147483646 - 1 is 1073741821.
    const QRect area =
        near.value_or(QRect(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2 * 2, INT_MAX / 2 * 2));
    for (CRegion* object : view.GetLayoutIndex().FindObjects(type, area))
        candidates.push_back({object->GetCoords(), type, object});
    return candidates;
}

CHeldPoint CEditTool::FindPointAt(CViewMouseHandler& handler, QPoint point)
{
    // With a tolerance of 10 around x = 100 the search area runs from 91 to 109, both included; a
    // point at 110 is exactly 10 away and would be refused below anyway.
    const int tolerance = GetTolerance(handler.GetView().GetZoom());
    // The bounding box grown by the tolerance must hold the point (strictly).
    const QRect near(point - QPoint(tolerance - 1, tolerance - 1),
                     point + QPoint(tolerance - 1, tolerance - 1));
    CHeldPoint best;
    int bestDistance = INT_MAX;
    for (const Candidate& candidate : FindCandidates(handler, near)) {
        int index = 0;
        for (CRegionPoint* p = candidate.outline->GetHeadPoint(); p;
             p = p->GetNextPoint(), ++index) {
            // A far point's distance does not fit an int: only near ones are converted.
            const double exact = Distance(QPointF(p->GetX(), p->GetY()), point);
            if (exact >= tolerance)
                continue;
            // Distances are compared as whole pixels: 3.2 and 3.9 both count as 3, and the strict
            // comparison then keeps the point met first.
            const int d = static_cast<int>(exact);
            if (bestDistance > d) {
                bestDistance = d;
                best = Held(candidate.type, candidate.object, index);
            }
        }
    }
    return best;
}

std::optional<std::pair<CHeldPoint, QPoint>>
CEditTool::FindInsertionPointAt(CViewMouseHandler& handler, QPoint point)
{
    const int tolerance = GetTolerance(handler.GetView().GetZoom());
    const QRect near(point - QPoint(tolerance - 1, tolerance - 1),
                     point + QPoint(tolerance - 1, tolerance - 1));
    std::optional<std::pair<CHeldPoint, QPoint>> best;
    // The exact foot is kept beside the result because the returned position is cut to whole
    // pixels, and comparing with that would misjudge which edge is nearer.
    std::optional<QPointF> bestFoot;
    const QPointF p(point);
    for (const Candidate& candidate : FindCandidates(handler, near)) {
        int index = 0;
        CRegionPoint* head = candidate.outline->GetHeadPoint();
        for (CRegionPoint* a = head; a; a = a->GetNextPoint(), ++index) {
            // The last point pairs with the head, which gives the closing edge; a point inserted
            // there goes after the tail.
            const CRegionPoint* b = a->GetNextPoint() ? a->GetNextPoint() : head;
            const QPointF from(a->GetX(), a->GetY());
            const QPointF to(b->GetX(), b->GetY());
            const QPointF edge = to - from;
            // This is the squared length, which is what the projection has to be divided by. For
            // an edge from (0,0) to (100,0) and the point (30,4), t is 3000 / 10000 = 0.3, the
            // foot is (30,0) and the distance 4. Clamping t puts the foot on an end point when the
            // perpendicular misses the edge, and an edge of zero length uses its start.
            const double length = QPointF::dotProduct(edge, edge);
            const double t =
                length > 0 ? std::clamp(QPointF::dotProduct(p - from, edge) / length, 0.0, 1.0)
                           : 0.0;
            const QPointF foot = from + t * edge;
            const double d = Distance(p, foot);
            // An equally near later edge does not replace the first. This matters at a corner,
            // where both adjoining edges can have the corner itself as their foot.
            if (static_cast<int>(d) < tolerance && (!bestFoot || Distance(p, *bestFoot) > d)) {
                bestFoot = foot;
                best = {Held(candidate.type, candidate.object, index),
                        QPoint(static_cast<int>(foot.x()), static_cast<int>(foot.y()))};
            }
        }
    }
    return best;
}

QPoint CEditTool::Snap(QPoint cursor, QPoint previous, QPoint next, int tolerance)
{
    // Per coordinate: the nearer neighbour's value (the previous one on a tie) when closer than
    // the tolerance; which neighbour it was, and how far.
    struct Axis
    {
        int value;
        int neighbour; // 0 none, 1 previous, 2 next
        int distance;
    };
    // With previous (10,10), next (100,50), tolerance 10 and cursor (14,47), x is 4 from the
    // previous point and becomes 10, while y is 3 from the next one and becomes 50. The neighbours
    // differ, so both snaps stand and the result is (10,50).
    const auto snap = [tolerance](int v, int fromPrevious, int fromNext) {
        const int dp = std::abs(v - fromPrevious);
        const int dn = std::abs(v - fromNext);
        const bool usePrevious = dp <= dn;
        const int d = usePrevious ? dp : dn;
        if (d >= tolerance)
            return Axis{v, 0, 0};
        return Axis{usePrevious ? fromPrevious : fromNext, usePrevious ? 1 : 2, d};
    };
    Axis x = snap(cursor.x(), previous.x(), next.x());
    Axis y = snap(cursor.y(), previous.y(), next.y());
    // Both to one neighbour would put the point on it: the farther snap is undone, x on a tie.
    if (x.neighbour != 0 && x.neighbour == y.neighbour) {
        // With the same neighbours and the cursor at (14,12), both coordinates snap to the
        // previous point, at distances 4 and 2; x goes back to 14 and the result is (14,10).
        if (x.distance >= y.distance)
            x.value = cursor.x();
        else
            y.value = cursor.y();
    }
    return {x.value, y.value};
}

// Picks the kind of undo step and its text by the point's type. Callers must call it before they
// touch the outline. An action id of 0 marks a step of its own, while a drag passes the same id on
// each move. Without a history nothing is recorded and the edit still goes ahead.
void CEditTool::RecordOutlineStep(CViewMouseHandler& handler, const CHeldPoint& point, int actionId,
                                  const char* border, const char* printSpace, const char* polygon)
{
    COperationHistory* history = handler.GetView().GetDocument()->GetOperationHistory();
    if (!history)
        return;
    if (point.GetObjectType() == CRegion::TYPE_BORDER)
        history->AddBorderOutlineOperation(actionId, CUniString(QString::fromLatin1(border)));
    else if (point.GetObjectType() == CRegion::TYPE_PRINTSPACE)
        history->AddPrintSpaceOutlineOperation(actionId,
                                               CUniString(QString::fromLatin1(printSpace)));
    else if (CRegion* object = handler.GetLayout()->FindRegion(point.GetObject()))
        history->AddPolygonOperation(object, actionId, CUniString(QString::fromLatin1(polygon)));
}

void CEditTool::InsertPendingPoint(CViewMouseHandler& handler)
{
    CViewToolState& state = handler.GetState();
    CDocumentView& view = handler.GetView();
    CDocumentLayout* layout = handler.GetLayout();
    const CHeldPoint after = state.m_InsertPoint;
    CPointList* outline = after.ResolveOutline(layout);
    CRegionPoint* afterPoint = after.Resolve(layout);
    // A name that no longer resolves ends the insertion before anything is recorded or changed.
    if (!outline || !afterPoint)
        return;
    // Never merged with another step.
    RecordOutlineStep(handler, after, 0, "Add border point", "Add print space point",
                      "Add polygon point");
    {
        // The lock lasts to the end of this block: it covers the change to the list, but not the
        // index update and the repaint.
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(view.GetDocument()));
        outline->InsertAfter(
            afterPoint, new CRegionPoint(state.m_InsertPosition.x(), state.m_InsertPosition.y()));
    }
    // The new point took the index after the named one, so selected points behind it need names
    // one higher to go on meaning the same points.
    ShiftIndices(state.m_SelectedPoints, after, 1);
    UpdateIndex(view, layout, after);
    // The pending insertion is used up, and a grabbed index may now name another point;
    // OnButtonDown looks the grabbed point up again.
    state.m_InsertPoint.Clear();
    state.m_GrabbedPoint.Clear();
    view.viewport()->update();
    view.GetDocument()->SetModifiedFlag(true);
}

void CEditTool::OnButtonDown(CViewMouseHandler& handler)
{
    CViewToolState& state = handler.GetState();
    m_DragStarted = false;
    // The insertion comes before the search for a point to grab, so the search can find the new
    // point and one press can both insert it and start dragging it.
    if (state.m_InsertPoint.IsSet())
        InsertPendingPoint(handler);
    if (!state.m_PressPoint)
        return;
    state.m_GrabbedPoint = FindPointAt(handler, *state.m_PressPoint);
    // The press point is clamped onto the page, the hover test is not: a point off the page that
    // shows as hovered under the cursor is grabbed there.
    if (!state.m_GrabbedPoint.IsSet())
        state.m_GrabbedPoint = FindPointAt(handler, state.m_MouseDocPosition);
}

void CEditTool::OnMouseMove(CViewMouseHandler& handler, QPoint document)
{
    CViewToolState& state = handler.GetState();
    if (state.m_GrabbedPoint.IsSet())
        MoveGrabbedPoint(handler, document);
    else
        Hover(handler, document);
    handler.GetView().UpdateCursor(true);
}

void CEditTool::Hover(CViewMouseHandler& handler, QPoint document)
{
    CViewToolState& state = handler.GetState();
    CDocumentView& view = handler.GetView();
    bool drawing = false;
    {
        // The lock is held just for this check and is released before the rectangle is tracked.
        std::lock_guard<CCriticalSection> guard(state.m_Lock);
        drawing = !state.m_TemporaryPoints.empty();
    }
    // A rectangle under way takes the move for itself, so no point or edge is marked while it is
    // drawn.
    if (drawing) {
        handler.TrackRectangle(handler.ClampToImage(document));
        return;
    }
    const CHeldPoint hovered = FindPointAt(handler, document);
    // Repaints when the hovered point changes, not on each mouse move.
    if (!(hovered == state.m_HoveredPoint)) {
        state.m_HoveredPoint = hovered;
        view.viewport()->update();
    }
    // A near point wins over a near edge. Were the pending insertion left set, the next press
    // would insert a point instead of just grabbing this one.
    if (hovered.IsSet()) {
        state.m_InsertPoint.Clear();
        return;
    }
    // When no edge is near, the empty values differ from a stored insertion, so leaving an edge
    // clears the mark and repaints. Sliding along one edge changes the position and repaints too.
    const auto insertion = FindInsertionPointAt(handler, document);
    const CHeldPoint after = insertion ? insertion->first : CHeldPoint();
    const QPoint position = insertion ? insertion->second : QPoint();
    if (!(after == state.m_InsertPoint) || position != state.m_InsertPosition) {
        state.m_InsertPoint = after;
        state.m_InsertPosition = position;
        view.viewport()->update();
    }
    // Reached with neither a point nor an edge in range, so a rectangle cannot start where a press
    // would grab or insert.
    if (!insertion)
        handler.TrackRectangle(handler.ClampToImage(document));
}

void CEditTool::MoveGrabbedPoint(CViewMouseHandler& handler, QPoint document)
{
    CViewToolState& state = handler.GetState();
    CDocumentView& view = handler.GetView();
    CDocumentLayout* layout = handler.GetLayout();
    const CHeldPoint grabbed = state.m_GrabbedPoint;
    CPointList* outline = grabbed.ResolveOutline(layout);
    CRegionPoint* point = grabbed.Resolve(layout);
    if (!outline || !point)
        return;
    QPoint position = document;
    // Snapping needs three points: in an outline of two, the previous and the next neighbour are
    // the same point.
    if ((handler.GetFlags() & CViewMouseHandler::MK_CONTROL) && outline->GetNoPoints() >= 3) {
        // The outline is a closed ring, so the last point's next neighbour is the head and the
        // first point's previous one is the tail.
        const CRegionPoint* next =
            point->GetNextPoint() ? point->GetNextPoint() : outline->GetHeadPoint();
        const CRegionPoint* previous =
            point->GetPrevPoint() ? point->GetPrevPoint() : outline->GetTailPoint();
        position = Snap(document, QPoint(previous->GetX(), previous->GetY()),
                        QPoint(next->GetX(), next->GetY()), GetTolerance(view.GetZoom()));
    }
    // Clamped after snapping, because Snap works on the raw cursor position, which may lie off the
    // page.
    position = handler.ClampToImage(position);
    const int zoom = view.GetZoom();
    if (!m_DragStarted) {
        // Five screen pixels in document units: 5 at zoom 100, 2.5 at zoom 200. The distance is
        // taken from the grabbed point and not from the press, so a press 8 pixels beside a point
        // at zoom 100 can start the drag at the first small move. Until the drag starts, the
        // release counts as a click.
        if (Distance(QPointF(point->GetX(), point->GetY()), document) <= 500.0 / zoom)
            return;
        m_DragStarted = true;
        m_SavedPointPositions.clear();
        m_PendingMove = SmartPtr<COperation>();
        // Starts again at 1 after INT_MAX, which avoids both overflow and the 0 that stands for an
        // unmerged step.
        m_DragActionId = m_DragActionId == INT_MAX ? 1 : m_DragActionId + 1;
    }
    // Several points move together only if the grabbed one is among those selected; dragging an
    // unselected point moves it alone and leaves the selection as it is.
    const bool multi =
        state.m_SelectedPoints.size() >= 2
        && std::find(state.m_SelectedPoints.begin(), state.m_SelectedPoints.end(), grabbed)
               != state.m_SelectedPoints.end();
    std::vector<CRegionPoint*> selected;
    if (multi)
        for (const CHeldPoint& held : state.m_SelectedPoints)
            if (CRegionPoint* p = held.Resolve(layout))
                selected.push_back(p);
    // Saved once, at the first move of the drag, in the order of the selected points; the loop
    // below pairs the two lists by index and therefore requires equal sizes.
    if (multi && m_SavedPointPositions.empty())
        for (CRegionPoint* p : selected)
            m_SavedPointPositions.emplace_back(p->GetX(), p->GetY());
    CQuilloraDoc* owner = view.GetDocument();
    if (COperationHistory* history = owner->GetOperationHistory()) {
        if (multi) {
            // Recorded before the points first move, as a single point's step is: a tool
            // change, a level change or an undo during the drag forgets the held points, and
            // the release would then no longer know to record the move.
            if (m_PendingMove.IsNull()) {
                m_PendingMove = history->CreateMoveMultiplePolygonPointsOperation(
                    view.GetDisplayMode().GetObjectType(), selected);
                history->AddOperation(m_PendingMove);
            }
        } else {
            RecordOutlineStep(handler, grabbed, m_DragActionId, "Move border point",
                              "Move print space point", "Move polygon point");
        }
    }
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(owner));
        if (multi && state.m_PressPoint && selected.size() == m_SavedPointPositions.size()) {
            // Each position is worked out from the saved one, not from the last move, so rounding
            // and clamping do not add up. With a press at (50,50) and the cursor at (60,45), shift
            // is (-10,5) and a saved (100,100) becomes (110,95). Points are clamped one by one: at
            // the page edge their spacing may shrink, and it returns when the cursor does.
            const QPoint shift = *state.m_PressPoint - document;
            for (std::size_t i = 0; i < selected.size(); ++i) {
                const QPoint moved = handler.ClampToImage(m_SavedPointPositions[i] - shift);
                selected[i]->SetXY(moved.x(), moved.y());
                selected[i]->GetParentList()->SetBBOutdated();
            }
        } else if (!multi) {
            point->SetXY(std::clamp(position.x(), 0, 65535), std::clamp(position.y(), 0, 65535));
            // The box has to be marked before UpdateIndex runs below, since the index lists the
            // object under it.
            outline->SetBBOutdated();
        }
    }
    if (multi)
        for (const CHeldPoint& held : state.m_SelectedPoints)
            UpdateIndex(view, layout, held);
    else
        UpdateIndex(view, layout, grabbed);
    view.viewport()->update();
    state.m_HoveredPoint.Clear();
    state.m_InsertPoint.Clear();
    owner->SetModifiedFlag(true);
}

void CEditTool::OnButtonUp(CViewMouseHandler& handler, QPoint point, bool)
{
    CViewToolState& state = handler.GetState();
    CDocumentView& view = handler.GetView();
    bool rectangle = false;
    {
        std::lock_guard<CCriticalSection> guard(state.m_Lock);
        rectangle = !state.m_TemporaryPoints.empty();
    }
    // Temporary points mean a rectangle was being drawn, and that is checked first. A release
    // without a started drag, or a double-click, selects; otherwise a drag has ended.
    if (rectangle) {
        SelectInRectangle(handler, point);
    } else if (!state.m_GrabbedPoint.IsSet() || handler.IsDoubleClick() || !m_DragStarted) {
        SelectByClick(handler, point);
    } else if (!m_SavedPointPositions.empty()) {
        // Saved positions exist only after a drag of several points, which may have changed many
        // objects at once.
        view.GetLayoutIndex().Invalidate();
    }
    // Forgetting the step makes the next drag of several points record a new one instead of taking
    // this one as already recorded.
    m_PendingMove = SmartPtr<COperation>();
    m_DragStarted = false;
    m_SavedPointPositions.clear();
    view.viewport()->update();
}

void CEditTool::SelectByClick(CViewMouseHandler& handler, QPoint point)
{
    CViewToolState& state = handler.GetState();
    CDocumentLayout* layout = handler.GetLayout();
    std::vector<CHeldPoint>& selection = state.m_SelectedPoints;
    const int flags = handler.GetFlags();
    const bool shift = flags & CViewMouseHandler::MK_SHIFT;
    const bool ctrl = flags & CViewMouseHandler::MK_CONTROL;
    const CHeldPoint grabbed = state.m_GrabbedPoint;
    // A click away from any point empties the selection, even with Shift or Ctrl held. A
    // double-click then goes on to select the whole outline of the object under it.
    if (!grabbed.IsSet()) {
        selection.clear();
        if (!handler.IsDoubleClick())
            return;
        const int level = handler.GetView().GetDisplayMode().GetObjectType();
        if (CRegion* object = handler.FindObjectOfPoint(level, point, nullptr))
            for (int i = 0; i < object->GetCoords()->GetNoPoints(); ++i)
                selection.push_back(Held(level, object, i));
        return;
    }
    // Applies to the whole outline of the grabbed point. Shift toggles point by point: with index
    // 1 of four selected, the call leaves 0, 2 and 3.
    if (handler.IsDoubleClick()) {
        if (!shift && !ctrl)
            selection.clear();
        const CPointList* outline = grabbed.ResolveOutline(layout);
        for (int i = 0; outline && i < outline->GetNoPoints(); ++i) {
            const CHeldPoint held(grabbed.GetObjectType(), grabbed.GetObject(), i);
            if (shift)
                Toggle(selection, held);
            else
                Add(selection, held);
        }
        return;
    }
    // Ctrl is tested first, so a single click with both keys held adds the point; in the
    // double-click above Shift takes precedence.
    if (ctrl)
        Add(selection, grabbed);
    else if (shift)
        Toggle(selection, grabbed);
    else
        selection.assign(1, grabbed);
}

void CEditTool::SelectInRectangle(CViewMouseHandler& handler, QPoint point)
{
    CViewToolState& state = handler.GetState();
    QPoint first;
    {
        // front() needs a non-empty list; OnButtonUp comes here after finding one.
        std::lock_guard<CCriticalSection> guard(state.m_Lock);
        first = state.m_TemporaryPoints.front();
    }
    // A rectangle drawn upwards or to the left has negative extents until it is normalized, and
    // would contain no points as expected by the test below.
    const QRect area = QRect(first, point).normalized();
    std::vector<CHeldPoint>& selection = state.m_SelectedPoints;
    if (!handler.IsShiftOrCtrl())
        selection.clear();
    const bool shift = handler.GetFlags() & CViewMouseHandler::MK_SHIFT;
    for (const Candidate& candidate : FindCandidates(handler, area)) {
        int index = 0;
        for (CRegionPoint* p = candidate.outline->GetHeadPoint(); p;
             p = p->GetNextPoint(), ++index) {
            // Needed for each point: an object found in the area may have only some points inside
            // it, and the border and print space are returned without regard to the area.
            if (!area.contains(p->GetX(), p->GetY()))
                continue;
            const CHeldPoint held = Held(candidate.type, candidate.object, index);
            if (shift)
                Toggle(selection, held);
            else
                Add(selection, held);
        }
    }
    // Without this the next release would again be taken for the end of a rectangle.
    state.ClearTemporaryPoints(true);
}

void CEditTool::DeleteSelectedPoints(CViewMouseHandler& handler)
{
    CViewToolState& state = handler.GetState();
    CDocumentView& view = handler.GetView();
    CDocumentLayout* layout = handler.GetLayout();
    CQuilloraDoc* document = view.GetDocument();
    // With nothing selected the command applies to the hovered point. A triangle is left alone:
    // the outline must have at least 4 points, so that 3 remain.
    if (state.m_SelectedPoints.empty()) {
        const CHeldPoint hovered = state.m_HoveredPoint;
        CPointList* outline = hovered.ResolveOutline(layout);
        CRegionPoint* point = hovered.Resolve(layout);
        if (!outline || !point || outline->GetNoPoints() < 4)
            return;
        RecordOutlineStep(handler, hovered, 0, "Delete polygon point", "Delete polygon point",
                          "Delete polygon point");
        {
            std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
            outline->DeletePoint(point);
        }
        UpdateIndex(view, layout, hovered);
        document->SetModifiedFlag(true);
        // The deletion shifted the indices, so the point under the cursor is searched for again.
        state.m_HoveredPoint = FindPointAt(handler, state.m_MouseDocPosition);
        return;
    }
    // The selected points by outline; an outline that would keep fewer than 3 goes whole.
    std::map<CPointList*, std::vector<CRegionPoint*>> byOutline;
    // Keeps one held name for each outline, to tell its type and object later. The first is as
    // good as another, as names on one outline differ only by index.
    std::map<CPointList*, CHeldPoint> names;
    for (const CHeldPoint& held : state.m_SelectedPoints)
        if (CRegionPoint* point = held.Resolve(layout)) {
            byOutline[point->GetParentList()].push_back(point);
            names.emplace(point->GetParentList(), held);
        }
    std::vector<CRegion*> doomed;
    bool border = false;
    bool printSpace = false;
    for (const auto& [outline, points] : byOutline) {
        // An outline of 6 points with 3 selected keeps 3 and loses just those points; with 4
        // selected it would keep 2, so the whole border, print space or object is deleted.
        if (outline->GetNoPoints() - static_cast<int>(points.size()) >= 3)
            continue;
        const CHeldPoint& name = names[outline];
        if (name.GetObjectType() == CRegion::TYPE_BORDER)
            border = true;
        else if (name.GetObjectType() == CRegion::TYPE_PRINTSPACE)
            printSpace = true;
        else if (CRegion* object = layout->FindRegion(name.GetObject()))
            doomed.push_back(object);
    }
    // Taken before any deletion frees an outline.
    std::vector<CRegionPoint*> remaining;
    // Despite the name, these are the selected points still to be deleted, from outlines that keep
    // at least 3.
    for (const auto& [outline, points] : byOutline)
        if (outline->GetNoPoints() - static_cast<int>(points.size()) >= 3)
            remaining.insert(remaining.end(), points.begin(), points.end());
    const int remainingType =
        remaining.empty() ? 0 : names[remaining.front()->GetParentList()].GetObjectType();
    // A false result ends the command here, before any single points are removed; whole deletions
    // already made in this call stay made.
    if (border && !handler.DeleteBorder())
        return;
    if (printSpace && !handler.DeletePrintSpace())
        return;
    if (!doomed.empty()) {
        // Copied first, so that the names are at hand whatever the deletion does to the selection
        // in the state.
        std::vector<CHeldPoint> kept = state.m_SelectedPoints;
        if (!handler.DeleteObjects(doomed))
            return;
        // The deleted objects took their points along; the others' names still hold.
        std::erase_if(kept, [layout](const CHeldPoint& held) { return !held.Resolve(layout); });
        state.m_SelectedPoints = kept;
    }
    if (!remaining.empty()) {
        // The step comes before the loop below because it is given the points themselves, which
        // must still be in their outlines.
        if (COperationHistory* history = document->GetOperationHistory()) {
            if (remainingType == CRegion::TYPE_BORDER)
                history->AddBorderOutlineOperation(
                    0, CUniString(QStringLiteral("Delete multiple border points")));
            else if (remainingType == CRegion::TYPE_PRINTSPACE)
                history->AddPrintSpaceOutlineOperation(
                    0, CUniString(QStringLiteral("Delete multiple print space points")));
            else
                history->AddCreateOrDeleteMultiplePolygonPointsOperation(
                    view.GetDisplayMode().GetObjectType(), remaining);
        }
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
        // Deletes by pointer, so the order does not matter; indices would shift with each point
        // removed.
        for (CRegionPoint* point : remaining)
            point->GetParentList()->DeletePoint(point);
    }
    // The outlines lost points: an index held for a pending insertion or a drag under way now
    // names another point.
    state.ClearEditPoints();
    view.GetLayoutIndex().Invalidate();
    document->SetModifiedFlag(true);
}

} // namespace Ostrel
