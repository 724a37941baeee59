#pragma once
// CEditTool: tool mode 1, the outline points of the current level's objects (or of the border or
// print space). Hovering finds a point to grab or an edge to insert a point on; a drag moves the
// grabbed point, or all selected points with it, as one undo step; clicks, double-clicks and a
// rubber rectangle select points; the delete command deletes them. Points are held by object and
// index (CHeldPoint), so that none outlives its outline.

#include "view/MouseTool.h"

#include "foundation/SmartPtr.h"
#include "view/HeldPoint.h"

#include <QRect>

#include <optional>
#include <vector>

namespace Ostrel {

class COperation;
class CPointList;
class CRegion;

class CEditTool : public CMouseTool
{
public:
    CEditTool();
    ~CEditTool() override;

    void OnButtonDown(CViewMouseHandler& handler) override;
    void OnMouseMove(CViewMouseHandler& handler, QPoint document) override;
    void OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left) override;

    // The capture distance in document pixels at a zoom in percent.
    static int GetTolerance(int zoom);
    // The nearest outline point closer than the tolerance (the first of equally near ones);
    // unset when none.
    static CHeldPoint FindPointAt(CViewMouseHandler& handler, QPoint point);
    // The nearest edge closer than the tolerance: its start point, and the foot of the
    // perpendicular from the point as the new point's position.
    static std::optional<std::pair<CHeldPoint, QPoint>>
    FindInsertionPointAt(CViewMouseHandler& handler, QPoint point);
    // The delete command in tool mode 1.
    static void DeleteSelectedPoints(CViewMouseHandler& handler);
    // The position of a point dragged with Ctrl to cursor, between its neighbours previous and
    // next: each coordinate snaps to the nearer neighbour's closer than tolerance, but never both
    // to the same neighbour.
    static QPoint Snap(QPoint cursor, QPoint previous, QPoint next, int tolerance);

private:
    // The outlines the tool edits at the current level near the point (all of them without one),
    // with their held-point names, in iteration order.
    struct Candidate
    {
        CPointList* outline;
        int type;
        CRegion* object;
    };
    static std::vector<Candidate> FindCandidates(CViewMouseHandler& handler,
                                                 const std::optional<QRect>& near);
    void InsertPendingPoint(CViewMouseHandler& handler);
    void MoveGrabbedPoint(CViewMouseHandler& handler, QPoint document);
    void Hover(CViewMouseHandler& handler, QPoint document);
    void SelectInRectangle(CViewMouseHandler& handler, QPoint point);
    void SelectByClick(CViewMouseHandler& handler, QPoint point);
    static void RecordOutlineStep(CViewMouseHandler& handler, const CHeldPoint& point, int actionId,
                                  const char* border, const char* printSpace, const char* polygon);

    bool m_DragStarted = false;
    std::vector<QPoint> m_SavedPointPositions;
    // The step of the current multi-point drag, in the history from the drag's first move on.
    SmartPtr<COperation> m_PendingMove;
    // Names the steps of one drag so that the history merges them; never 0.
    int m_DragActionId = 0;
};

} // namespace Ostrel
