// CViewRenderer: the reading-order graph over the region level, with its labels.

#include "view/ViewRenderer.h"

#include "document/QuilloraDoc.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "view/DocumentView.h"

#include <QPainter>

#include <cmath>

namespace Ostrel {

namespace {

const QColor DOT_RED(139, 0, 0);
constexpr double HEAD_LENGTH = 15.0;
constexpr double HEAD_ANGLE = 0.78;

CReadingOrderGroup* AsGroup(CReadingOrderElement* element)
{
    return element->GetType() == CReadingOrderElement::TYPE_GROUP
               ? static_cast<CReadingOrderGroup*>(element)
               : nullptr;
}

std::optional<QPoint> GroupPoint(CDocumentLayout* layout, CReadingOrderGroup* group, bool exit)
{
    if (group->GetSize() == 0)
        return std::nullopt;
    const auto position = [&](CReadingOrderElement* element) {
        return exit ? CViewRenderer::GetElementExitPoint(layout, element)
                    : CViewRenderer::GetElementEntryPoint(layout, element);
    };
    if (group->IsSorted()) {
        for (int i = 0; i < group->GetSize(); ++i) {
            const int index = exit ? group->GetSize() - 1 - i : i;
            if (std::optional<QPoint> point = position(group->GetElement(index)))
                return point;
        }
        return std::nullopt;
    }
    long long sumX = 0;
    long long sumY = 0;
    int count = 0;
    for (int i = 0; i < group->GetSize(); ++i)
        if (std::optional<QPoint> point = position(group->GetElement(i))) {
            sumX += point->x();
            sumY += point->y();
            ++count;
        }
    if (count == 0 || (sumX == 0 && sumY == 0))
        return std::nullopt;
    return QPoint(static_cast<int>(sumX / count), static_cast<int>(sumY / count));
}

std::optional<QPoint> ElementPoint(CDocumentLayout* layout, CReadingOrderElement* element,
                                   bool exit)
{
    if (CReadingOrderGroup* group = AsGroup(element))
        return GroupPoint(layout, group, exit);
    CRegion* region = layout->GetRegionById(element->GetId());
    // A table cell is referenced like any region but lies inside its table.
    if (!region)
        region = layout->FindRegionOrNested(CRegion::TYPE_LAYOUT_REGION, element->GetId());
    CPointList* outline = region ? region->GetCoords() : nullptr;
    if (!outline || outline->GetNoPoints() == 0)
        return QPoint(0, 0);
    return QPoint(outline->GetCenterX(), outline->GetCenterY());
}

void Dot(QPainter& painter, QPoint at, const QColor& colour, int width)
{
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawPoint(at);
}

QString GroupName(CReadingOrderGroup* group)
{
    return group->GetCaption().isEmpty() ? QString(group->GetId()) : QString(group->GetCaption());
}

} // namespace

std::optional<QPoint> CViewRenderer::GetElementEntryPoint(CDocumentLayout* layout,
                                                          CReadingOrderElement* element)
{
    return ElementPoint(layout, element, false);
}

std::optional<QPoint> CViewRenderer::GetElementExitPoint(CDocumentLayout* layout,
                                                         CReadingOrderElement* element)
{
    return ElementPoint(layout, element, true);
}

QColor CViewRenderer::GetReadingOrderColour(int depth)
{
    switch (((depth % 3) + 3) % 3) {
    case 0:
        return {220, 20, 60};
    case 1:
        return {148, 0, 211};
    default:
        return {0, 0, 139};
    }
}

QString CViewRenderer::GetReadingOrderLabel(CReadingOrderElement* element)
{
    CReadingOrderGroup* parent = element->GetParentGroup();
    CReadingOrderGroup* group = AsGroup(element);
    if (group && group->IsSorted())
        return {};
    QString prefix;
    if (parent) {
        prefix = parent->GetParentGroup() ? QStringLiteral("Grp ") + GroupName(parent)
                                          : QStringLiteral("Base grp ") + parent->GetCaption();
        prefix += QStringLiteral(" - ");
        if (parent->IsSorted())
            for (int i = 0; i < parent->GetSize(); ++i)
                if (parent->GetElement(i) == element)
                    prefix += QStringLiteral("[%1]: ").arg(i + 1);
    }
    if (!group)
        return prefix + QStringLiteral("Rgn ") + element->GetId();
    if (!parent)
        return group->GetCaption().isEmpty() ? QStringLiteral("Base grp")
                                             : QStringLiteral("Base grp ") + group->GetCaption();
    return prefix + QStringLiteral("Grp ") + GroupName(group);
}

bool CViewRenderer::DrawArrow(QPainter& painter, QPointF start, QPointF target, double headLength,
                              double headAngle)
{
    const QPointF d = target - start;
    const double length = std::hypot(d.x(), d.y());
    // Two elements at one place (missing regions all stand at (0, 0)) have no direction.
    if (!(length >= 1.0))
        return false;
    const QPointF base = target - d * (headLength / (length * std::tan(headAngle)));
    const QPointF wing = QPointF(-d.y(), d.x()) * (headLength / (2.0 * length));
    painter.drawLine(start, target);
    const QPointF head[] = {target, base + wing, base - wing};
    painter.drawPolygon(head, 3);
    return true;
}

void CViewRenderer::DrawReadingOrder(QPainter& painter)
{
    CDocumentLayout* layout = m_View.GetDocument()->GetPaintLayout();
    CReadingOrder* order = layout ? layout->GetReadingOrder() : nullptr;
    CReadingOrderGroup* root = order ? order->GetRoot() : nullptr;
    if (!root || root->GetSize() == 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    DrawReadingOrderGroup(painter, root, 0);
    if (m_View.IsShowReadingOrderLabels()) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(15);
        painter.setFont(font);
        painter.setBackground(Qt::white);
        painter.setBackgroundMode(Qt::OpaqueMode);
        DrawReadingOrderLabels(painter, root);
        painter.setBackgroundMode(Qt::TransparentMode);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void CViewRenderer::DrawReadingOrderGroup(QPainter& painter, CReadingOrderElement* element,
                                          int depth)
{
    CDocumentLayout* layout = m_View.GetDocument()->GetPaintLayout();
    CReadingOrderGroup* group = AsGroup(element);
    if (!group) {
        if (std::optional<QPoint> entry = GetElementEntryPoint(layout, element))
            Dot(painter, MapGraphPoint(*entry), DOT_RED, 8);
        return;
    }
    for (int i = 0; i < group->GetSize(); ++i)
        DrawReadingOrderGroup(painter, group->GetElement(i), depth + 1);
    const QColor colour = GetReadingOrderColour(depth);
    if (group->IsSorted()) {
        std::optional<QPoint> previousExit;
        for (int i = 0; i < group->GetSize(); ++i) {
            CReadingOrderElement* child = group->GetElement(i);
            const std::optional<QPoint> entry = GetElementEntryPoint(layout, child);
            if (!entry)
                continue;
            const QPoint target = MapGraphPoint(*entry);
            if (previousExit) {
                painter.setPen(QPen(colour, 3));
                painter.setBrush(colour);
                DrawArrow(painter, MapGraphPoint(*previousExit), target, HEAD_LENGTH, HEAD_ANGLE);
                painter.setBrush(Qt::NoBrush);
                Dot(painter, target, DOT_RED, 8);
            }
            previousExit = GetElementExitPoint(layout, child);
        }
        return;
    }
    const std::optional<QPoint> centre = GetElementExitPoint(layout, group);
    if (!centre)
        return;
    const QPoint from = MapGraphPoint(*centre);
    painter.setPen(QPen(colour, 3));
    for (int i = 0; i < group->GetSize(); ++i)
        if (std::optional<QPoint> entry = GetElementEntryPoint(layout, group->GetElement(i)))
            painter.drawLine(from, MapGraphPoint(*entry));
    Dot(painter, from, DOT_RED, 10);
    Dot(painter, from, Qt::white, 7);
}

void CViewRenderer::DrawReadingOrderLabels(QPainter& painter, CReadingOrderElement* element)
{
    CDocumentLayout* layout = m_View.GetDocument()->GetPaintLayout();
    CReadingOrderGroup* group = AsGroup(element);
    if (group)
        for (int i = 0; i < group->GetSize(); ++i)
            DrawReadingOrderLabels(painter, group->GetElement(i));
    const QString label = GetReadingOrderLabel(element);
    if (label.isEmpty())
        return;
    const std::optional<QPoint> entry = GetElementEntryPoint(layout, element);
    if (!entry)
        return;
    int depth = 0;
    for (CReadingOrderGroup* parent = element->GetParentGroup(); parent;
         parent = parent->GetParentGroup())
        ++depth;
    painter.setPen(GetReadingOrderColour(depth - 1));
    const QPoint at = MapGraphPoint(*entry);
    DrawTextAt(painter, label, at.x(), at.y());
}

} // namespace Ostrel
