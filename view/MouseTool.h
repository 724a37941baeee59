#pragma once
// CMouseTool: what one tool mode does with the mouse. The mouse-tool controller
// (CViewMouseHandler) keeps the gesture state and calls the tool of the current mode; a tool
// that needs more than the defaults (rubber band, cursor kind, no hover parent, no finisher) is
// a class of its own, registered with the controller for its modes. GUI thread only.

#include <QPoint>

namespace Ostrel {

class CRegion;
class CViewMouseHandler;

enum class RubberBand { None, Rectangle, Polygon, IsotheticPolygon };

class CMouseTool
{
public:
    explicit CMouseTool(int mode) : m_Mode(mode) {}
    virtual ~CMouseTool() = default;
    CMouseTool(const CMouseTool&) = delete;
    CMouseTool& operator=(const CMouseTool&) = delete;

    int GetMode() const { return m_Mode; }

    // A press, after the controller stored the gesture's press state; only with a layout.
    virtual void OnButtonDown(CViewMouseHandler& handler);
    // A move while the view is ready with a layout. document: the unclamped document point.
    // The default sets the cursor kind, clamps the point and draws the mode's rubber band.
    virtual void OnMouseMove(CViewMouseHandler& handler, QPoint document);
    // The finisher of a release. point: the clamped document point; left: the left button.
    virtual void OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left);
    // The cursor kind of the mode in the handler's current state (the running-algorithm and
    // edit-point kinds are decided before).
    virtual int GetCursorKind(const CViewMouseHandler& handler) const;
    // The object that the tool would act on at the point, shown as the hovered parent; null
    // for none.
    virtual CRegion* FindHoveredParent(CViewMouseHandler& handler, QPoint document);
    // Whether the tool shows the hovered object of the current level (select and hand).
    virtual bool ShowsHoveredObject() const { return false; }

    // The rubber band that the mode draws while the button is held or points are collected.
    RubberBand GetRubberBand(const CViewMouseHandler& handler) const;

private:
    int m_Mode;
};

} // namespace Ostrel
