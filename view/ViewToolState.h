#pragma once
// CViewToolState: the transient state of a view's mouse tools, which the mouse-tool controller
// and the tools write and the renderer draws: the outline being drawn and its rubber band, the
// press history, hover targets, the split preview, the picked components and the edit tool's
// held points. Owned by the view; GUI thread, except that the outline being drawn is guarded
// by m_Lock (every read and write of m_TemporaryPoints and m_RubberEndPoint takes it).

#include "layout/RegionIdentifier.h"
#include "platform/CriticalSection.h"
#include "view/HeldPoint.h"

#include <QLine>
#include <QPoint>

#include <optional>
#include <vector>

namespace Ostrel {

class CConnectedComponent;
class CLayer;

struct CViewToolState
{
    // Points of the outline being drawn, in document pixels.
    std::vector<QPoint> m_TemporaryPoints;
    // The free end of the rubber band; none while no tool draws one.
    std::optional<QPoint> m_RubberEndPoint;
    mutable CCriticalSection m_Lock;

    // The press of the current gesture (document pixels, clamped to the page) and the two
    // presses before it; shifted at the end of every release.
    std::optional<QPoint> m_PressPoint;
    std::optional<QPoint> m_LastPressPoint;
    std::optional<QPoint> m_PressPointBefore;
    // The last mouse position in document pixels, not clamped.
    QPoint m_MouseDocPosition;

    // The start and end of the split preview; a null line when there is none.
    QLine m_SplitLine;
    // The hovered parent (or flashed object) and the hovered object; empty when none.
    CRegionIdentifier m_HighlightedObject;
    CRegionIdentifier m_HoveredObject;

    // Picked components of the black-and-white image, borrowed from the document's component
    // set; emptied whenever the tool changes or the set is replaced.
    std::vector<CConnectedComponent*> m_SelectedComponents;
    bool m_BorderSelected = false;
    bool m_PrintSpaceSelected = false;
    // The layer that limits selection and navigation; null for none. Borrowed from the layout.
    CLayer* m_CurrentLayer = nullptr;
    // The split tools keep the components that the split line touches.
    bool m_PreserveComponents = false;

    // The edit tool's points. The pending insertion names the point after which it would be
    // linked; m_InsertPosition is where it would stand.
    CHeldPoint m_HoveredPoint;
    CHeldPoint m_GrabbedPoint;
    CHeldPoint m_InsertPoint;
    QPoint m_InsertPosition;
    std::vector<CHeldPoint> m_SelectedPoints;

    int m_CursorKind = 0;

    // Empties the outline being drawn; all also forgets the two earlier presses.
    void ClearTemporaryPoints(bool all)
    {
        {
            std::lock_guard<CCriticalSection> guard(m_Lock);
            m_TemporaryPoints.clear();
        }
        if (all) {
            m_LastPressPoint.reset();
            m_PressPointBefore.reset();
        }
    }

    // Forgets every held edit point (an outline was replaced, an object removed, a step undone
    // or redone).
    void ClearEditPoints()
    {
        m_HoveredPoint.Clear();
        m_GrabbedPoint.Clear();
        m_InsertPoint.Clear();
        m_SelectedPoints.clear();
    }
};

} // namespace Ostrel
