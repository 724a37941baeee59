// CViewRenderer: the reading-order graph over the region level, with its labels.

#include "view/ViewRenderer.h"

#include "document/QuilloraDoc.h"
#include "layout/DocumentLayout.h"
#include "layout/ReadingOrder.h"
#include "view/CoverMask.h"
#include "view/DocumentView.h"
#include "view/ReadingOrderPositions.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Ostrel {

namespace {

const QColor DOT_RED(139, 0, 0);
constexpr double HEAD_LENGTH = 15.0;
constexpr double HEAD_ANGLE = 0.78;
// How far past its ends a line of the graph, its head or a dot on it can reach in pixels: the
// head's length, the widest dot's half, the pen's half and the smoothing's pixel, rounded up.
constexpr int GRAPH_REACH = 24;

CReadingOrderGroup* AsGroup(CReadingOrderElement* element)
{
    return element->GetType() == CReadingOrderElement::TYPE_GROUP
               ? static_cast<CReadingOrderGroup*>(element)
               : nullptr;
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
    return CReadingOrderPositions(layout).GetEntryPoint(element);
}

std::optional<QPoint> CViewRenderer::GetElementExitPoint(CDocumentLayout* layout,
                                                         CReadingOrderElement* element)
{
    return CReadingOrderPositions(layout).GetExitPoint(element);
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
    int index = -1;
    if (parent && parent->IsSorted())
        for (int i = 0; i < parent->GetSize() && index < 0; ++i)
            if (parent->GetElement(i) == element)
                index = i;
    return ReadingOrderLabel(element, index, parent ? MemberLabelPrefix(parent) : QString());
}

QString CViewRenderer::MemberLabelPrefix(CReadingOrderGroup* group)
{
    return (group->GetParentGroup() ? QStringLiteral("Grp ") + GroupName(group)
                                    : QStringLiteral("Base grp ") + group->GetCaption())
           + QStringLiteral(" - ");
}

QString CViewRenderer::ReadingOrderLabel(CReadingOrderElement* element, int index,
                                         const QString& prefix)
{
    CReadingOrderGroup* parent = element->GetParentGroup();
    CReadingOrderGroup* group = AsGroup(element);
    if (group && group->IsSorted())
        return {};
    if (group && !parent)
        return group->GetCaption().isEmpty() ? QStringLiteral("Base grp")
                                             : QStringLiteral("Base grp ") + group->GetCaption();
    // Made for every label of every paint: appended in place, the number without a string of
    // its own.
    const QString own = group ? GroupName(group) : QString(element->GetId());
    QString label;
    label.reserve(prefix.size() + own.size() + 20);
    label += prefix;
    if (parent && parent->IsSorted() && index >= 0) {
        char digits[16];
        const char* end = std::to_chars(digits, digits + sizeof digits, index + 1).ptr;
        label += QLatin1Char('[');
        label += QLatin1StringView(digits, end - digits);
        label += QLatin1StringView("]: ");
    }
    label += group ? QLatin1StringView("Grp ") : QLatin1StringView("Rgn ");
    label += own;
    return label;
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
    CReadingOrderPositions positions(layout);
    QRect visible = m_View.viewport()->rect();
    if (painter.hasClipping())
        visible &= painter.clipBoundingRect().toAlignedRect();
    // A page of thousands of regions shows a few of its lines at a time: the others cost as
    // much to draw as to see.
    const QRect reach = visible.adjusted(-GRAPH_REACH, -GRAPH_REACH, GRAPH_REACH, GRAPH_REACH);
    DrawReadingOrderGroup(painter, positions, root, 0, reach);
    if (m_View.IsShowReadingOrderLabels()) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(15);
        painter.setFont(font);
        painter.setBackground(Qt::white);
        // Dropped between paints only: this paint's labels point into it.
        if (m_LabelTexts.size() > 50000)
            m_LabelTexts.clear();
        std::vector<ReadingOrderLabelDraw> labels;
        CollectReadingOrderLabels(positions, root, -1, 0, QString(), painter.font(),
                                  painter.fontMetrics().height(), visible, labels);
        DrawReadingOrderLabels(painter, labels, visible);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void CViewRenderer::DrawReadingOrderGroup(QPainter& painter, CReadingOrderPositions& positions,
                                          CReadingOrderElement* element, int depth,
                                          const QRect& reach)
{
    // Whether the line from a to b (or the dot at a, with b = a) may show.
    const auto reaches = [&reach](QPoint a, QPoint b) {
        return std::max(a.x(), b.x()) >= reach.left() && std::min(a.x(), b.x()) <= reach.right()
               && std::max(a.y(), b.y()) >= reach.top() && std::min(a.y(), b.y()) <= reach.bottom();
    };
    CReadingOrderGroup* group = AsGroup(element);
    if (!group) {
        if (std::optional<QPoint> entry = positions.GetEntryPoint(element)) {
            const QPoint at = MapGraphPoint(*entry);
            if (reaches(at, at))
                Dot(painter, at, DOT_RED, 8);
        }
        return;
    }
    for (int i = 0; i < group->GetSize(); ++i)
        DrawReadingOrderGroup(painter, positions, group->GetElement(i), depth + 1, reach);
    const QColor colour = GetReadingOrderColour(depth);
    if (group->IsSorted()) {
        std::optional<QPoint> previousExit;
        for (int i = 0; i < group->GetSize(); ++i) {
            CReadingOrderElement* child = group->GetElement(i);
            const std::optional<QPoint> entry = positions.GetEntryPoint(child);
            if (!entry)
                continue;
            const QPoint target = MapGraphPoint(*entry);
            if (previousExit) {
                const QPoint start = MapGraphPoint(*previousExit);
                if (reaches(start, target)) {
                    painter.setPen(QPen(colour, 3));
                    painter.setBrush(colour);
                    DrawArrow(painter, start, target, HEAD_LENGTH, HEAD_ANGLE);
                    painter.setBrush(Qt::NoBrush);
                    Dot(painter, target, DOT_RED, 8);
                }
            }
            previousExit = positions.GetExitPoint(child);
        }
        return;
    }
    const std::optional<QPoint> centre = positions.GetExitPoint(group);
    if (!centre)
        return;
    const QPoint from = MapGraphPoint(*centre);
    painter.setPen(QPen(colour, 3));
    for (int i = 0; i < group->GetSize(); ++i)
        if (std::optional<QPoint> entry = positions.GetEntryPoint(group->GetElement(i))) {
            const QPoint to = MapGraphPoint(*entry);
            if (reaches(from, to))
                painter.drawLine(from, to);
        }
    if (reaches(from, from)) {
        Dot(painter, from, DOT_RED, 10);
        Dot(painter, from, Qt::white, 7);
    }
}

void CViewRenderer::CollectReadingOrderLabels(CReadingOrderPositions& positions,
                                              CReadingOrderElement* element, int index, int depth,
                                              const QString& prefix, const QFont& font,
                                              int lineHeight, const QRect& visible,
                                              std::vector<ReadingOrderLabelDraw>& labels)
{
    CReadingOrderGroup* group = AsGroup(element);
    if (group) {
        const QString memberPrefix = MemberLabelPrefix(group);
        for (int i = 0; i < group->GetSize(); ++i)
            CollectReadingOrderLabels(positions, group->GetElement(i), i, depth + 1, memberPrefix,
                                      font, lineHeight, visible, labels);
    }
    const std::optional<QPoint> entry = positions.GetEntryPoint(element);
    if (!entry)
        return;
    // The text starts 20 pixels left of and above its point; a label wholly outside the
    // visible part is neither made nor measured.
    const QPoint corner = MapGraphPoint(*entry) - QPoint(20, 20);
    // A region's label is one line; a group's caption may hold several.
    if (corner.x() > visible.right() || corner.y() > visible.bottom()
        || (!group && corner.y() + lineHeight < visible.top()))
        return;
    const QString label = ReadingOrderLabel(element, index, prefix);
    if (label.isEmpty())
        return;
    const QColor colour = GetReadingOrderColour(depth - 1);
    if (label.contains(QLatin1Char('\n'))) {
        labels.push_back({corner, colour, nullptr, label});
        return;
    }
    const LabelLayout& line = LabelText(font, label);
    if (QRect(corner, line.size).intersects(visible))
        labels.push_back({corner, colour, &line, QString()});
}

void CViewRenderer::DrawReadingOrderLabels(QPainter& painter,
                                           const std::vector<ReadingOrderLabelDraw>& labels,
                                           const QRect& visible)
{
    // On a page of many regions the labels lie over each other, and a later one's opaque box
    // hides what it covers of the earlier ones: of each one-line label only the bounding
    // rectangle of what later boxes leave of it is filled, its box grown sideways by what a
    // glyph's ink may reach past its advance (the line's height holds every glyph's ascent and
    // descent), and only the glyphs that reach into that rectangle are drawn; nothing where
    // nothing is left. What a label draws beyond that rectangle lies under later boxes, whose
    // fills come after it, so no clip is needed: a clip of its own for each of thousands of
    // labels cost more than all their glyphs.
    constexpr int INK_REACH = 4;
    std::vector<QRect> shown(labels.size());
    CCoverMask covered(visible);
    for (std::size_t i = labels.size(); i-- > 0;) {
        const ReadingOrderLabelDraw& label = labels[i];
        if (!label.line) {
            shown[i] = visible;
            continue;
        }
        const QRect box(label.corner, label.line->size);
        shown[i] = covered.Uncovered(box.adjusted(-INK_REACH, 0, INK_REACH, 0));
        covered.Cover(box);
    }
    const QBrush background = painter.background();
    // The boxes are filled here: the glyphs go on them without a background of their own, for a
    // glyph run drawn with one lands away from its place when the view sits at an offset in its
    // window's backing store (that is, on every real display).
    painter.setBackgroundMode(Qt::TransparentMode);
    // The labels of a page mostly share one colour: the pen is set when it changes.
    std::optional<QColor> pen;
    std::vector<quint32> someIndexes;
    std::vector<QPointF> somePositions;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const ReadingOrderLabelDraw& label = labels[i];
        if (shown[i].isEmpty())
            continue;
        if (pen != label.colour) {
            painter.setPen(label.colour);
            pen = label.colour;
        }
        if (!label.line) {
            painter.setBackgroundMode(Qt::OpaqueMode);
            DrawTextAt(painter, label.lines, label.corner.x() + 20, label.corner.y() + 20);
            painter.setBackgroundMode(Qt::TransparentMode);
            continue;
        }
        const QRect box(label.corner, label.line->size);
        painter.fillRect(box & shown[i], background);
        if (shown[i].contains(box)) {
            for (const QGlyphRun& run : label.line->glyphs)
                painter.drawGlyphRun(label.corner, run);
            continue;
        }
        // Only the glyphs that may reach into what is shown: one starts less than the line's
        // height left of its ink's right end, and at most the ink's reach right of its left end.
        const double from = shown[i].left() - label.corner.x() - box.height();
        const double to = shown[i].right() - label.corner.x() + INK_REACH;
        for (const QGlyphRun& run : label.line->glyphs) {
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            someIndexes.clear();
            somePositions.clear();
            for (qsizetype g = 0; g < indexes.size(); ++g) {
                if (positions[g].x() > from && positions[g].x() < to) {
                    someIndexes.push_back(indexes[g]);
                    somePositions.push_back(positions[g]);
                }
            }
            if (someIndexes.empty())
                continue;
            QGlyphRun some = run;
            some.setRawData(someIndexes.data(), somePositions.data(),
                            static_cast<int>(someIndexes.size()));
            painter.drawGlyphRun(label.corner, some);
        }
    }
}

const CViewRenderer::LabelLayout& CViewRenderer::LabelText(const QFont& font, const QString& label)
{
    if (const auto found = m_LabelTexts.find(label); found != m_LabelTexts.end())
        return found->second;
    // The box is the text's bounding rectangle with the line's leading, as a static text's.
    QTextLayout text(label, font);
    text.beginLayout();
    text.createLine().setLeadingIncluded(true);
    text.endLayout();
    LabelLayout layout;
    layout.size = text.boundingRect().size().toSize();
    layout.glyphs = text.glyphRuns();
    return m_LabelTexts.emplace(label, std::move(layout)).first->second;
}

} // namespace Ostrel
