/*
 * Turns mouse moves over text lines into a stored hover and preview, and clicks into edits of a
 * baseline. OnMouseMove finds the line and records the preview and the baseline point under the
 * cursor, if one is near; OnButtonUp acts on that record, deleting the hovered point or else
 * adding the previewed one, so a move has to come before a click. Edits of points follow one
 * order: record the operation if there is a history, change the list under both locks, set the
 * modified flag, drop the preview, repaint.
 */
#include "view/BaselineTool.h"

#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "document/undo/OperationHistory.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/RegionIterator.h"
#include "layout/TextLine.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "view/DocumentView.h"
#include "view/SelectionHandler.h"
#include "view/ViewMouseHandler.h"
#include "view/ViewToolState.h"

#include <cmath>
#include <memory>

namespace Ostrel {

namespace {

// Copies the linked list into a vector so that points can be reached by index and compared; a null
// list gives an empty vector.
std::vector<QPoint> PointsOf(const CPointList* list)
{
    std::vector<QPoint> points;
    for (CRegionPoint* p = list ? list->GetHeadPoint() : nullptr; p; p = p->GetNextPoint())
        points.emplace_back(p->GetX(), p->GetY());
    return points;
}

std::vector<int> XsOf(const std::vector<QPoint>& points)
{
    std::vector<int> xs;
    for (const QPoint& p : points)
        xs.push_back(p.x());
    return xs;
}

} // namespace

CBaselineTool::CBaselineTool() : CMouseTool(TOOL_MODE_BASELINE) {}

// For ascending xs the result is just behind the last smaller x, or the end when no x is larger.
// With xs 10, 20, 30, x = 25 gives 2 and x = 5 gives 0, as lastSmaller stays -1. An equal x goes
// in front of its twin (20 gives 1), except at the end (30 gives 3).
int CBaselineTool::InsertionIndex(const std::vector<int>& xs, int x)
{
    bool larger = false;
    int lastSmaller = -1;
    for (int i = 0; i < static_cast<int>(xs.size()); ++i) {
        if (xs[i] < x)
            lastSmaller = i;
        larger = larger || xs[i] > x;
    }
    if (!larger)
        return static_cast<int>(xs.size());
    return lastSmaller + 1;
}

std::optional<QPoint> CBaselineTool::GetPreviewPoint() const
{
    std::lock_guard<CCriticalSection> guard(m_Lock);
    return m_PreviewPoint;
}

// OnMouseMove and the adding branch of OnButtonUp both pick their line here. The second search
// runs only when the first finds no line.
CTextLine* CBaselineTool::FindTargetLine(QPoint point) const
{
    CDocumentLayout* layout = m_Handler ? m_Handler->GetLayout() : nullptr;
    if (!layout)
        return nullptr;
    if (CTextLine* line = layout->FindTextLineOfPoint(point.x(), point.y(), false))
        return line;
    return layout->FindTextLineOfPoint(point.x(), point.y(), true);
}

// Needs m_Handler to be set. Without a black-and-white image, or for a point outside it, the row
// of the point comes back unchanged.
int CBaselineTool::SnapToInk(QPoint point) const
{
    CDocumentView& view = m_Handler->GetView();
    COpenCvImage* image = view.GetDocument()->GetBiLevelImage();
    const int zoom = view.GetZoom();
    if (!image || zoom <= 0 || point.x() < 0 || point.y() < 0 || point.x() >= image->GetWidth()
        || point.y() >= image->GetHeight())
        return point.y();
    // The window shrinks as the zoom grows, so it keeps about the same size on screen: at zoom 100
    // it is 16 rows down and 8 columns to each side, at zoom 50 it is 32 and 16.
    const int h = 1600 / zoom;
    const int w = 800 / zoom;
    int inkRow = -1;
    for (int y = point.y() + 1; y <= point.y() + h && y < image->GetHeight(); ++y)
        for (int x = std::max(0, point.x() - w); x <= point.x() + w && x < image->GetWidth(); ++x)
            if (image->IsBlack(x, y)) {
                // One black pixel is enough for a row, so only the inner loop ends. Later rows
                // overwrite the value: with ink in rows 103 to 108 below a point at y = 100, the
                // result is 108.
                inkRow = y;
                break;
            }
    // Ink down to the bottom of the window is no baseline to snap to.
    return inkRow >= 0 && inkRow < point.y() + h ? inkRow : point.y();
}

void CBaselineTool::Repaint() const
{
    if (m_Handler)
        m_Handler->GetView().viewport()->update();
}

// Takes m_Lock itself, so the callers let their own guard go out of scope first.
void CBaselineTool::ClearPreview()
{
    std::lock_guard<CCriticalSection> guard(m_Lock);
    m_PreviewPoint.reset();
    m_PreviewBaseline.clear();
    m_TargetLine = CRegionIdentifier();
}

// m_HoveredPoint keeps its old value, which means nothing while the index is -1.
void CBaselineTool::ClearHovered()
{
    m_HoveredLine = CRegionIdentifier();
    m_HoveredIndex = -1;
}

void CBaselineTool::OnMouseMove(CViewMouseHandler& handler, QPoint document)
{
    m_Handler = &handler;
    handler.GetView().UpdateCursor(true);
    if (!handler.GetLayout())
        return;
    CTextLine* line = FindTargetLine(document);
    if (!line) {
        // Read before clearing, so that moves outside the lines repaint once, to remove the old
        // preview, and not on each move.
        const bool had = GetPreviewPoint().has_value();
        ClearPreview();
        ClearHovered();
        if (had)
            Repaint();
        return;
    }
    ClearHovered();
    const std::vector<QPoint> baseline = PointsOf(line->GetBaseline());
    // The first point in list order within reach wins. A point at (100, 50) is caught from (110,
    // 40) but not from (111, 50). The raw mouse position is compared here, not the snapped one.
    for (int i = 0; i < static_cast<int>(baseline.size()); ++i)
        if (std::abs(baseline[i].x() - document.x()) <= CAPTURE_DISTANCE
            && std::abs(baseline[i].y() - document.y()) <= CAPTURE_DISTANCE) {
            m_HoveredLine = CRegionIdentifier(line);
            m_HoveredIndex = i;
            m_HoveredPoint = baseline[i];
            break;
        }
    // Shift or Ctrl leaves the preview at the exact row of the mouse.
    QPoint preview = document;
    if (!handler.IsShiftOrCtrl())
        preview.setY(SnapToInk(document));
    {
        // The three fields change together under the lock, so that Draw cannot pair a preview
        // point with the baseline of another line.
        std::lock_guard<CCriticalSection> guard(m_Lock);
        m_PreviewPoint = preview;
        m_TargetLine = CRegionIdentifier(line);
        m_PreviewBaseline = baseline;
        // The preview point goes into a copy; the line's own baseline stays as it is until a
        // click.
        m_PreviewBaseline.insert(
            m_PreviewBaseline.begin() + InsertionIndex(XsOf(baseline), preview.x()), preview);
    }
    Repaint();
}

void CBaselineTool::OnButtonUp(CViewMouseHandler& handler, QPoint point, bool)
{
    m_Handler = &handler;
    CDocumentLayout* layout = handler.GetLayout();
    CQuilloraDoc* document = handler.GetView().GetDocument();
    COperationHistory* history = document->GetOperationHistory();
    if (!layout)
        return;
    // A hovered point takes precedence, so a click near an existing point deletes it and does not
    // add a second one beside it.
    if (m_HoveredIndex >= 0) {
        // The point belongs to the line whose baseline holds it, whatever line lies on top there.
        auto* line = dynamic_cast<CTextLine*>(layout->FindRegion(m_HoveredLine));
        // The line is looked up again from its identifier because it may have gone since the last
        // move. The index is checked too, since it is used on the copied points below.
        CPointList* baseline = line ? line->GetBaseline() : nullptr;
        if (!baseline || m_HoveredIndex >= baseline->GetNoPoints())
            return;
        // An undo or a run since the last move may have changed the baseline: only the point
        // that was hovered is deleted, not another one that took its place.
        if (PointsOf(baseline)[std::size_t(m_HoveredIndex)] != m_HoveredPoint) {
            ClearHovered();
            ClearPreview();
            Repaint();
            return;
        }
        // Recorded while the baseline still holds the point.
        if (history)
            history->AddBaselineOperation(line, 0,
                                          CUniString(QStringLiteral("Delete baseline point")));
        {
            // The tool's lock comes first, as the lock order demands; being declared first, it is
            // also released last.
            std::lock_guard<CCriticalSection> guard(m_Lock);
            std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
            baseline->DeletePoint(m_HoveredIndex);
        }
        document->SetModifiedFlag(true);
        ClearHovered();
        ClearPreview();
        Repaint();
        return;
    }
    // The point to add is the previewed one, with its snapped row, not the click position. The
    // preview is cleared after adding, so a second click adds nothing until a move sets a new one.
    const std::optional<QPoint> preview = GetPreviewPoint();
    if (!preview)
        return;
    CTextLine* line = FindTargetLine(point);
    if (!line)
        return;
    if (history)
        history->AddBaselineOperation(line, 0, CUniString(QStringLiteral("Add baseline point")));
    {
        std::lock_guard<CCriticalSection> guard(m_Lock);
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
        if (!line->GetBaseline())
            line->SetBaseline(new CRegionPointList());
        CPointList* baseline = line->GetBaseline();
        // The index is worked out again from the live baseline, which may differ from the
        // previewed copy. For index 3 the walk starts at the head and takes two steps, to the
        // third point; index 0 leaves the predecessor null.
        const int index = InsertionIndex(XsOf(PointsOf(baseline)), preview->x());
        CRegionPoint* after = index > 0 ? baseline->GetHeadPoint() : nullptr;
        for (int i = 1; i < index; ++i)
            after = after->GetNextPoint();
        baseline->InsertAfter(after, new CRegionPoint(preview->x(), preview->y()));
    }
    document->SetModifiedFlag(true);
    ClearPreview();
    Repaint();
}

// Runs for a change between any two modes and visits the lines that have a baseline, not just the
// one last edited. The document lock is released before the repaint.
void CBaselineTool::ToolChanged(int, int)
{
    CDocumentLayout* layout = m_Handler ? m_Handler->GetLayout() : nullptr;
    if (!layout)
        return;
    {
        std::unique_ptr<CSingleLock> lock(
            CQuilloraDoc::LockDocument(m_Handler->GetView().GetDocument()));
        CTextLineIterator lines(layout, nullptr, true);
        while (lines.HasNext())
            if (auto* line = dynamic_cast<CTextLine*>(lines.Next()); line && line->GetBaseline())
                CMsXmlDocLayoutWriter::CheckBaselineForCompleteness(line, line->GetBaseline());
    }
    Repaint();
}

// Works as a toggle: from the baseline mode it goes back to the view's default mode. Hover and
// preview are dropped both ways, so no mark from the earlier mode stays behind.
void CBaselineTool::OnEditBaselines()
{
    if (!m_Handler)
        return;
    CDocumentView& view = m_Handler->GetView();
    if (view.GetToolMode() == TOOL_MODE_BASELINE)
        view.SetToolMode(view.GetDefaultToolMode(), true);
    else
        view.SetToolMode(TOOL_MODE_BASELINE, true);
    ClearPreview();
    ClearHovered();
}

// One line that is not temporary is enough, so the search stops at the first.
bool CBaselineTool::IsEditBaselinesEnabled() const
{
    if (!m_Handler)
        return false;
    CDocumentView& view = m_Handler->GetView();
    CDocumentLayout* layout = m_Handler->GetLayout();
    if (view.IsAlgorithmRunning() || !view.IsReady() || !layout)
        return false;
    CTextLineIterator lines(layout, nullptr, true);
    while (lines.HasNext())
        if (CRegion* line = lines.Next(); line && !line->IsTemporary())
            return true;
    return false;
}

// Selected regions that are not text lines are passed over. Each line gets its own operation,
// recorded before its baseline is removed.
void CBaselineTool::OnDeleteBaselines()
{
    if (!m_Handler || !m_Handler->GetLayout())
        return;
    CDocumentView& view = m_Handler->GetView();
    const std::unique_ptr<std::vector<CRegion*>> selected =
        view.GetSelectionHandler().GetSelectedRegions();
    if (!selected || selected->empty())
        return;
    CQuilloraDoc* document = view.GetDocument();
    COperationHistory* history = document->GetOperationHistory();
    {
        std::lock_guard<CCriticalSection> guard(m_Lock);
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
        for (CRegion* object : *selected)
            if (auto* line = dynamic_cast<CTextLine*>(object)) {
                if (history)
                    history->AddBaselineOperation(line, 0,
                                                  CUniString(QStringLiteral("Delete baseline")));
                line->SetBaseline(nullptr);
            }
    }
    document->SetModifiedFlag(true);
    ClearPreview();
    ClearHovered();
    Repaint();
}

// The display mode is compared by address: it has to be the TEXTLINES object itself, not an equal
// copy.
bool CBaselineTool::IsDeleteBaselinesEnabled() const
{
    if (!m_Handler)
        return false;
    CDocumentView& view = m_Handler->GetView();
    return !view.IsAlgorithmRunning() && view.IsReady()
           && &view.GetDisplayMode() == &CDisplayMode::TEXTLINES
           && view.GetSelectionHandler().GetSelectionCount() > 0;
}

} // namespace Ostrel
