#pragma once
// CBaselineTool: tool mode 14 and the baselines of text lines. A preview point follows the
// mouse over a text line, snapped to the bottom of the ink below the cursor; a click adds it to
// that line's baseline (kept in ascending x), or deletes the baseline point under the cursor.
// It draws the baselines at the text-line level, deletes those of selected lines, and completes
// one-point baselines whenever the tool mode changes.
//
// Lock order: the tool's lock is taken before the document lock, never the other way round.

#include "document/ToolChangeListener.h"
#include "view/MouseTool.h"

#include "layout/RegionIdentifier.h"
#include "platform/CriticalSection.h"

#include <QPoint>

#include <optional>
#include <vector>

class QPainter;

namespace Ostrel {

class CPointList;
class CTextLine;

class CBaselineTool : public CMouseTool, public CToolChangeListener
{
public:
    // A hovered baseline point closer than this in both coordinates (document pixels).
    static constexpr int CAPTURE_DISTANCE = 10;

    CBaselineTool();

    void OnMouseMove(CViewMouseHandler& handler, QPoint document) override;
    void OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left) override;

    // Binds the tool to the view it serves (the controller's view); called once by the view.
    void Attach(CViewMouseHandler& handler) { m_Handler = &handler; }
    // CToolChangeListener: one-point baselines become segments across their line.
    void ToolChanged(int oldMode, int newMode) override;

    // Commands 33475 "Edit baselines", 33476 "Delete baselines", 33477 "Show/hide baselines".
    void OnEditBaselines();
    bool IsEditBaselinesEnabled() const;
    void OnDeleteBaselines();
    bool IsDeleteBaselinesEnabled() const;
    void ToggleShowBaselines() { m_ShowBaselines = !m_ShowBaselines; }
    bool IsShowBaselines() const { return m_ShowBaselines; }

    // Paints the baselines of the current layer's lines; the renderer calls it at the text-line
    // level.
    void Draw(QPainter& painter);

    // The preview point and the hovered point (line and index in its baseline), for tests.
    std::optional<QPoint> GetPreviewPoint() const;
    const CRegionIdentifier& GetHoveredLine() const { return m_HoveredLine; }
    int GetHoveredIndex() const { return m_HoveredIndex; }

    // The index at which a point of x joins a baseline of the given xs kept in ascending order.
    static int InsertionIndex(const std::vector<int>& xs, int x);

private:
    CTextLine* FindTargetLine(QPoint point) const;
    // The row of the bottom of the ink below the point, or y when there is none or it reaches
    // the bottom of the searched window.
    int SnapToInk(QPoint point) const;
    void ClearPreview();
    void ClearHovered();
    void Repaint() const;

    CViewMouseHandler* m_Handler = nullptr;
    bool m_ShowBaselines = true;
    mutable CCriticalSection m_Lock;
    // Guarded by m_Lock: the preview point, the previewed baseline and its line.
    std::optional<QPoint> m_PreviewPoint;
    std::vector<QPoint> m_PreviewBaseline;
    CRegionIdentifier m_TargetLine;
    // The hovered baseline point: its line, its index in its baseline (-1 for none) and where it
    // was when hovered.
    CRegionIdentifier m_HoveredLine;
    int m_HoveredIndex = -1;
    QPoint m_HoveredPoint;
};

} // namespace Ostrel
