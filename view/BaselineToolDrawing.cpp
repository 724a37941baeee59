// CBaselineTool: painting the baselines, the preview and the cross-hair.

#include "view/BaselineTool.h"

#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/RegionIterator.h"
#include "layout/TextLine.h"
#include "view/DocumentView.h"
#include "view/SelectionHandler.h"
#include "view/ViewMouseHandler.h"
#include "view/ViewToolState.h"

#include <QPainter>

#include <cmath>

namespace Ostrel {

namespace {

// Grey marks lines that are not segments between stored points, red the segments themselves, dark
// red the hovered point, and blue the other points and the cross-hair, which pale sets off from
// the page.
const QColor GREY(136, 136, 136);
const QColor RED(255, 0, 0);
const QColor DARK_RED(170, 0, 0);
const QColor BLUE(0, 136, 255);
const QColor PALE(170, 255, 255);

// Turns document pixels into view coordinates: zoom, add the margin, round, then subtract the
// scroll position.
struct Mapping
{
    double zoomFactor;
    QPoint margin;
    QPoint scroll;

    QPoint operator()(QPointF p) const
    {
        // Floor of the value plus a half rounds to the nearest pixel, below zero too. At zoom
        // factor 1.5, margin 10 and scroll 4, x = 3 gives 4.5 + 10 + 0.5 = 15, less 4 is 11.
        return {static_cast<int>(std::floor(p.x() * zoomFactor + margin.x() + 0.5)) - scroll.x(),
                static_cast<int>(std::floor(p.y() * zoomFactor + margin.y() + 0.5)) - scroll.y()};
    }
};

// The dashed extension from an end point to the line's bounding-box edge along the direction of
// the end segment (from -> end), when it meets that edge inside the image beyond the end point.
void DrawExtension(QPainter& painter, const Mapping& map, QPoint from, QPoint end, int edgeX,
                   bool leftward, QSize image)
{
    // A vertical end segment has no slope, and the division below would be by zero.
    if (from.x() == end.x())
        return;
    // With from (100, 50), end (200, 60) and the edge at 250, the slope is 0.1 and the extension
    // meets the edge at y = 65. An image size left unset fails the range test, so without an image
    // no extension is drawn.
    const double slope = double(end.y() - from.y()) / (end.x() - from.x());
    const double y = end.y() + slope * (edgeX - end.x());
    if (!(edgeX > 0 && edgeX < image.width() && y > 0 && y < image.height()))
        return;
    // The baseline already reaches the edge or passes it, so there is nothing to extend.
    if (leftward ? edgeX >= end.x() : edgeX <= end.x())
        return;
    painter.setPen(QPen(GREY, 1, Qt::DashLine));
    painter.drawLine(map(QPointF(edgeX, y)), map(end));
}

} // namespace

// Draws the stored baselines first and the preview last, on top of them.
void CBaselineTool::Draw(QPainter& painter)
{
    if (!m_Handler)
        return;
    CDocumentView& view = m_Handler->GetView();
    CDocumentLayout* layout = m_Handler->GetLayout();
    // In the baseline mode the baselines show even when they are switched off, since they could
    // not be edited unseen.
    const bool editing = view.GetToolMode() == TOOL_MODE_BASELINE;
    if (!layout || !(m_ShowBaselines || editing))
        return;
    // Held for the whole painting: OnMouseMove replaces the preview, and OnButtonUp and
    // OnDeleteBaselines change baselines, under this same lock.
    std::lock_guard<CCriticalSection> guard(m_Lock);
    const Mapping map{view.GetZoom() / 100.0, QPoint(view.GetMarginX(), view.GetMarginY()),
                      view.GetScrollPosition()};
    const COpenCvImage* image = view.GetDocument()->GetBiLevelImage();
    const QSize imageSize = image ? QSize(image->GetWidth(), image->GetHeight()) : QSize();
    painter.save();
    painter.setBrush(Qt::NoBrush);

    const auto drawBaseline = [&](CTextLine* line, const std::vector<QPoint>& points,
                                  bool highlighted, int hovered) {
        const CPointList* outline = line->GetCoords();
        const int left = outline ? outline->GetBBX1() : 0;
        const int right = outline ? outline->GetBBX2() : 0;
        // The preview is one pixel wide; stored baselines are two while editing or when their line
        // is selected.
        const int width =
            !highlighted && (editing || view.GetSelectionHandler().IsSelected(line)) ? 2 : 1;
        // A single point gives no direction, so it is shown as a level line across the bounding
        // box of the text line.
        if (points.size() == 1) {
            painter.setPen(highlighted ? QPen(RED, width, Qt::DotLine)
                                       : QPen(GREY, width, Qt::DashLine));
            painter.drawLine(map(QPointF(left, points[0].y())), map(QPointF(right, points[0].y())));
        } else if (points.size() >= 2) {
            // The direction runs outwards: from the second point to the first on the left, from
            // the last but one to the last on the right. DrawExtension changes the pen, so the red
            // pen is set after this call.
            DrawExtension(painter, map, points[1], points[0], left, true, imageSize);
            painter.setPen(QPen(RED, width, highlighted ? Qt::DotLine : Qt::SolidLine));
            for (std::size_t i = 1; i < points.size(); ++i)
                painter.drawLine(map(points[i - 1]), map(points[i]));
            DrawExtension(painter, map, points[points.size() - 2], points.back(), right, false,
                          imageSize);
        }
        // The preview gets no point markers.
        if (highlighted)
            return;
        for (int i = 0; i < static_cast<int>(points.size()); ++i) {
            const QPoint p = map(points[i]);
            // The point a click would delete gets a crossed box in place of its blue marker.
            if (i == hovered) {
                painter.setPen(QPen(DARK_RED, 2));
                const QRect square(p - QPoint(10, 10), QSize(20, 20));
                painter.drawRect(square);
                painter.drawLine(square.topLeft(), square.bottomRight());
                painter.drawLine(square.topRight(), square.bottomLeft());
                continue;
            }
            painter.setPen(QPen(BLUE, 2));
            painter.drawRect(QRect(p - QPoint(1, 1), p + QPoint(1, 1)));
            if (!editing)
                continue;
            // Four corner brackets, 10 pixels out from the point; each arm runs 5 pixels back
            // towards it, so for sx = 1 from x + 10 to x + 5.
            painter.setPen(QPen(BLUE, 1));
            for (const int sx : {-1, 1})
                for (const int sy : {-1, 1}) {
                    const QPoint corner = p + QPoint(sx * 10, sy * 10);
                    painter.drawLine(corner, corner - QPoint(sx * 5, 0));
                    painter.drawLine(corner, corner - QPoint(0, sy * 5));
                }
        }
    };

    // Only lines of the current layer are drawn.
    CTextLineIterator lines(layout, view.GetToolState().m_CurrentLayer, true);
    while (lines.HasNext()) {
        auto* line = dynamic_cast<CTextLine*>(lines.Next());
        if (!line || line->IsTemporary() || !line->GetBaseline())
            continue;
        std::vector<QPoint> points;
        for (CRegionPoint* p = line->GetBaseline()->GetHeadPoint(); p; p = p->GetNextPoint())
            points.emplace_back(p->GetX(), p->GetY());
        // The index counts within one baseline, so it is passed on only for the line it belongs
        // to; the others get -1.
        const bool isHoveredLine = m_HoveredIndex >= 0 && CRegionIdentifier(line) == m_HoveredLine
                                   && m_HoveredLine.m_Type == CRegion::TYPE_TEXT_LINE;
        drawBaseline(line, points, false, isHoveredLine ? m_HoveredIndex : -1);
    }
    // While a point is hovered a click deletes, so no point to add is shown.
    if (editing && m_PreviewPoint && m_HoveredIndex < 0) {
        // If the target line is gone, the cross-hair is still drawn, without the previewed
        // baseline.
        if (auto* target = dynamic_cast<CTextLine*>(layout->FindRegion(m_TargetLine)))
            drawBaseline(target, m_PreviewBaseline, true, -1);
        const QPoint c = map(*m_PreviewPoint);
        painter.setPen(QPen(BLUE, 1));
        painter.drawLine(c.x() - 7, c.y(), c.x() + 8, c.y());
        painter.drawLine(c.x(), c.y() - 3, c.x(), c.y() + 4);
        painter.setPen(QPen(PALE, 1));
        for (const int sx : {-1, 1})
            for (const int sy : {-1, 1})
                painter.drawPoint(c + QPoint(sx, sy));
        // The order matters: the blue strokes, 3 wide, go over the pale ones, 5 wide, and leave a
        // pale rim.
        for (const auto& [pen, width] : {std::pair{PALE, 5}, std::pair{BLUE, 3}}) {
            painter.setPen(QPen(pen, width));
            painter.drawLine(c.x() - 17, c.y(), c.x() - 10, c.y());
            painter.drawLine(c.x() + 10, c.y(), c.x() + 17, c.y());
            painter.drawLine(c.x(), c.y() - 17, c.x(), c.y() - 10);
            painter.drawLine(c.x(), c.y() + 10, c.x(), c.y() + 17);
        }
    }
    painter.restore();
}

} // namespace Ostrel
