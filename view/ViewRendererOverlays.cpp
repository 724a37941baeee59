// CViewRenderer: what is drawn over the layout levels: selection and hover state, selection
// boxes, the edit tool's point markers, component boxes, rubber bands, picked components, the
// split line, region ids, the text overlay and the message bar.

#include "view/ViewRenderer.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/Run.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/LevelText.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "platform/gui/FontCache.h"
#include "view/ClientCoordinates.h"
#include "view/DocumentView.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace Ostrel {

namespace {

const QColor DARK_RED(139, 0, 0);
const QColor DARK_BLUE(0, 0, 139);
const QColor BOX_BLUE(0, 0, 170);

// The size is raised to at least 1 because Qt takes no pixel size of zero or less. Measuring in
// FitFont and painting in DrawTextBox both build their font here; if one of them used another
// font, fitted texts would no longer match their boxes.
QFont OverlayFont(int pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setFamilies(CFontCache::WithTextFallbacks(font.family()));
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

// Two triangles left of the overlay box, pointing up and down: the box shows the line that the
// text window edits.
void DrawCurrentLineMark(QPainter& painter, const QRect& box)
{
    // Pen width and triangle size follow the box height. For a height of 40 the pen is 2 wide and
    // the inset 20 - 4 = 16, so each triangle is 32 wide and 16 high, with its right edge 6 pixels
    // left of the box.
    const int height = box.height();
    const int width = height > 50 ? 3 : height > 20 ? 2 : 1;
    int inset = height / 2 - 2 * width;
    inset -= inset % 2;
    const int right = box.left() - 3 * width;
    const int left = right - 2 * inset;
    const int middle = (left + right) / 2;
    const int top = box.top() + 1;
    const int bottom = box.top() + height - 1;
    painter.setPen(QPen(QColor(50, 100, 170, 220), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(
        QPolygon({QPoint(left, top + inset), QPoint(right, top + inset), QPoint(middle, top)}));
    painter.drawPolygon(QPolygon(
        {QPoint(left, bottom - inset), QPoint(right, bottom - inset), QPoint(middle, bottom)}));
}

} // namespace

// Relies on m_TextWindowVisible, which CollectParents sets for the paint, so it must run after
// that. Without a host the line is empty too.
CUniString CViewRenderer::GetTextWindowLine() const
{
    CEditorHost* host = m_View.GetHost();
    return m_TextWindowVisible && host ? host->GetTextDialogCurrentLine() : CUniString();
}

// Text lines, words and glyphs have a selection colour of their own; other types keep the colour
// they have when unselected.
QColor CViewRenderer::GetSelectedOutlineColour(const CRegion* object)
{
    switch (object->GetTypeId()) {
    case CRegion::TYPE_TEXT_LINE:
        return {0, 255, 0};
    case CRegion::TYPE_WORD:
        return {255, 0, 0};
    case CRegion::TYPE_GLYPH:
        return {32, 178, 170};
    default:
        return GetOutlineColour(object);
    }
}

// The half pixel puts the point at the middle of its zoomed page pixel: at zoom 4, x = 10 maps to
// 42 and not to 40. Margin and scroll offset are whole pixels, added after rounding, so scrolling
// shifts a shape without changing it.
QPoint CViewRenderer::MapPoint(int x, int y) const
{
    return {ClientCoordinate((x + 0.5) * m_ZoomFactor) + m_View.GetMarginX() - m_OffsetX,
            ClientCoordinate((y + 0.5) * m_ZoomFactor) + m_View.GetMarginY() - m_OffsetY};
}

// Builds the rounded client polygon and the unrounded zoomed one in a single pass, and uses the
// second only when a point lies beyond the client bound. The outline must not be null; one without
// points gives an empty polygon.
QPolygon CViewRenderer::MapPolygon(const CPointList* outline) const
{
    QPolygon polygon;
    QPolygonF zoomed;
    bool within = true;
    for (const CRegionPoint* point = outline->GetHeadPoint(); point;
         point = point->GetNextPoint()) {
        polygon << MapPoint(point->GetX(), point->GetY());
        zoomed << QPointF((point->GetX() + 0.5) * m_ZoomFactor,
                          (point->GetY() + 0.5) * m_ZoomFactor);
        within = within && IsWithinClientBound(zoomed.back());
    }
    // The usual case keeps one polygon point for each outline point, in the same order. The
    // clipped polygon below can have more or fewer points, so its indices must not be matched with
    // the outline's.
    if (within)
        return polygon;
    // Cut to the bound, so that the edges on screen keep their direction.
    const double bound = CLIENT_COORDINATE_BOUND;
    polygon.clear();
    // Clipping works on zoomed page coordinates, before margin and offset. It must use the
    // unrounded points: limiting the coordinates one by one would move a far corner and tilt the
    // edges leading to it.
    for (const QPointF& point : zoomed.intersected(QRectF(-bound, -bound, 2 * bound, 2 * bound)))
        polygon << QPoint(ClientCoordinate(point.x()) + m_View.GetMarginX() - m_OffsetX,
                          ClientCoordinate(point.y()) + m_View.GetMarginY() - m_OffsetY);
    return polygon;
}

bool CViewRenderer::IsSelectedAtLevel(const CRegion* object) const
{
    // Most paints select nothing at the level: no identifier is made for them.
    if (object->GetTypeId() != m_LevelType
        || m_View.GetSelectionHandler().GetSet(m_LevelType).empty())
        return false;
    return m_View.GetSelectionHandler().IsSelected(object);
}

// Has to run before the levels are drawn: GetSpecialFill, HasSpecialFills and GetTextWindowLine
// read what it sets. The window state is stored and the old parents dropped before the early
// return, so that both are right even when parents are not highlighted.
void CViewRenderer::CollectParents()
{
    CEditorHost* host = m_View.GetHost();
    m_TextWindowVisible = host && host->IsTextDialogVisible();
    m_Parents.clear();
    if (!m_View.IsHighlightParents())
        return;
    for (CRegion* object : GetSelectedObjects())
        if (object->GetParent())
            m_Parents.insert(object->GetParent());
}

std::vector<CRegion*> CViewRenderer::GetSelectedObjects() const
{
    return m_View.GetSelectionHandler().FindSelected(m_View.GetDocument()->GetPaintLayout(),
                                                     m_LevelType);
}

// Mirrors the conditions of GetSpecialFill without looking at an object. It may answer true when
// no object ends up filled, for instance when the selection is on another level, but must not
// answer false when one would be. A new fill there needs its condition here.
bool CViewRenderer::HasSpecialFills() const
{
    const CViewToolState& state = m_View.GetToolState();
    return !state.m_HighlightedObject.IsNull() || !m_Parents.empty()
           || (m_TextWindowVisible && m_View.GetSelectionHandler().GetSelectionCount() > 0)
           || !state.m_HoveredObject.IsNull();
}

// The first match wins, from the strongest state to the weakest: highlighted, parent of the
// selection, selected while the text window shows, hovered. An object that is both a parent and
// hovered gets alpha 40, not 20.
std::optional<QColor> CViewRenderer::GetSpecialFill(const CRegion* object) const
{
    const CViewToolState& state = m_View.GetToolState();
    // Made only when something is hovered or highlighted: a paint asks for every object, and
    // even an empty identifier is costly to set up.
    const auto same = [object](const CRegionIdentifier& other) {
        if (other.IsNull())
            return false;
        // The identifier takes a non-const pointer, hence the cast. The type is compared besides
        // the identifier's own equality, so objects of different types do not match.
        const CRegionIdentifier identifier(const_cast<CRegion*>(object));
        return other == identifier && other.m_Type == identifier.m_Type;
    };
    if (same(state.m_HighlightedObject))
        return QColor(255, 128, 0, 128);
    if (m_Parents.count(object))
        return QColor(50, 70, 255, 40);
    if (m_TextWindowVisible && IsSelectedAtLevel(object))
        return QColor(50, 70, 255, 40);
    if (same(state.m_HoveredObject))
        return QColor(50, 70, 255, 20);
    return std::nullopt;
}

// Leaves out the half pixel of MapPoint, so at zoom 4 a document x of 10 lands on 40. Mixing the
// two mappings for one shape would put its parts up to half a zoomed pixel apart.
QPoint CViewRenderer::MapGraphPoint(QPoint document) const
{
    return {ClientCoordinate(document.x() * m_ZoomFactor) + m_View.GetMarginX() - m_OffsetX,
            ClientCoordinate(document.y() * m_ZoomFactor) + m_View.GetMarginY() - m_OffsetY};
}

// The margin is added before truncation, which matters for coordinates just left of or above the
// page: with zoom 0.5 and margin 8, x = -1 gives 7.5 and so 7, while truncating first would give
// 8. Both corners belong to the box, so its width is right - left + 1.
QRect CViewRenderer::MapBox(int x1, int y1, int x2, int y2) const
{
    const double z = m_ZoomFactor;
    const int mx = m_View.GetMarginX();
    const int my = m_View.GetMarginY();
    return {QPoint(ClientCoordinate(x1 * z + mx) - m_OffsetX,
                   ClientCoordinate(y1 * z + my) - m_OffsetY),
            QPoint(ClientCoordinate(x2 * z + mx) - m_OffsetX,
                   ClientCoordinate(y2 * z + my) - m_OffsetY)};
}

// A point that no longer resolves is placed far outside the client area instead of being
// dereferenced. DrawEditPoints tests Resolve first, so this is a second guard.
QPoint CViewRenderer::MapHeldPoint(const CHeldPoint& held) const
{
    CRegionPoint* point = held.Resolve(m_View.GetDocument()->GetPaintLayout());
    return point ? MapPoint(point->GetX(), point->GetY()) : QPoint(-1000, -1000);
}

// Later calls paint over earlier ones, which is why the message bar comes last. The region id and
// selection outline lists must have been filled earlier in the same paint, from the layout being
// painted.
void CViewRenderer::DrawOverlays(QPainter& painter)
{
    CEditorHost* host = m_View.GetHost();
    // Display modes are compared by address, so this holds for the one REGIONS object and not for
    // a copy of it.
    if (&m_View.GetDisplayMode() == &CDisplayMode::REGIONS && host
        && host->IsReadingOrderTabShown())
        DrawReadingOrder(painter);
    for (CRegion* region : m_RegionIdLabels)
        DrawRegionIdLabel(painter, region);
    for (CPointList* outline : m_SelectionOutlines)
        DrawSelectionBox(painter, outline);
    DrawEditPoints(painter);
    if (m_View.IsShowComponentBoxes())
        DrawComponentBoxes(painter);
    if (m_View.IsShowTextOverlay()) {
        // The range test relies on the numeric order of the type constants, with words lying
        // between text lines and glyphs.
        if (m_LevelType == CRegion::TYPE_LAYOUT_REGION)
            DrawRegionTextOverlay(painter);
        else if (m_LevelType >= CRegion::TYPE_TEXT_LINE && m_LevelType <= CRegion::TYPE_GLYPH)
            DrawTextOverlay(painter);
    }
    DrawRubberBand(painter);
    DrawSelectedComponents(painter);
    DrawSplitLine(painter);
    DrawMessageBar(painter);
}

// The box surrounds the outline's bounding box, one client pixel further out on each side. Edit
// mode shows a plain grey box; the other tools get a blue one with corner handles.
void CViewRenderer::DrawSelectionBox(QPainter& painter, CPointList* outline)
{
    const QRect box = QRect(MapPoint(outline->GetBBX1(), outline->GetBBY1()),
                            MapPoint(outline->GetBBX2(), outline->GetBBY2()))
                          .adjusted(-1, -1, 1, 1);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    const bool edit = m_View.GetToolMode() == TOOL_MODE_EDIT;
    // With an opaque background the gaps of the dotted line are filled white, which keeps it
    // visible on dark image parts. In edit mode the image shows through the gaps.
    painter.setBackgroundMode(edit ? Qt::TransparentMode : Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    painter.setPen(QPen(edit ? QColor(119, 119, 119) : BOX_BLUE, 0, Qt::DotLine));
    painter.drawRect(box);
    // Must be undone before the next overlay, or its text and dotted lines would get a white
    // background as well.
    painter.setBackgroundMode(Qt::TransparentMode);
    if (edit)
        return;
    // Each handle is a square of 3 by 3 pixels centred on its corner.
    for (const QPoint& corner :
         {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        painter.fillRect(QRect(corner - QPoint(1, 1), QSize(3, 3)), BOX_BLUE);
}

// A filled square with four corner brackets around it. The square runs from p - r to p + r - 1, so
// it is 8 pixels wide when large and 6 when small, whatever the zoom.
void CViewRenderer::DrawPointMarker(QPainter& painter, QPoint p, const QColor& pen,
                                    const QColor& fill, bool large)
{
    const int r = large ? 4 : 3;
    painter.fillRect(QRect(QPoint(p.x() - r, p.y() - r), QPoint(p.x() + r - 1, p.y() + r - 1)),
                     fill);
    const auto brackets = [&](int distance, const QColor& colour) {
        painter.setPen(QPen(colour, 0));
        for (const int sx : {-1, 1})
            for (const int sy : {-1, 1}) {
                // The signs pick one of the four corners, and both strokes run from it 3 pixels
                // back towards the point. At distance 9 the right-hand brackets reach from p.x + 9
                // to p.x + 6.
                const QPoint corner(p.x() + sx * distance, p.y() + sy * distance);
                painter.drawLine(corner, corner - QPoint(sx * 3, 0));
                painter.drawLine(corner, corner - QPoint(0, sy * 3));
            }
    };
    const int distance = large ? 11 : 9;
    brackets(distance, pen);
    // Large markers get a second set of brackets in the fill colour, one pixel inside the first.
    if (large)
        brackets(distance - 1, fill);
}

// Two overlapping bars, 14 by 6 and 6 by 14 pixels, form a plus sign around the point.
void CViewRenderer::DrawInsertPointMarker(QPainter& painter, QPoint p)
{
    const QColor colour(136, 0, 0);
    painter.fillRect(QRect(QPoint(p.x() - 7, p.y() - 3), QPoint(p.x() + 6, p.y() + 2)), colour);
    painter.fillRect(QRect(QPoint(p.x() - 3, p.y() - 7), QPoint(p.x() + 2, p.y() + 6)), colour);
}

void CViewRenderer::DrawEditPoints(QPainter& painter)
{
    const CViewToolState& state = m_View.GetToolState();
    CDocumentLayout* layout = m_View.GetDocument()->GetPaintLayout();
    // Held points name an object and an index; one that no longer resolves is not drawn.
    const CHeldPoint& shown =
        state.m_HoveredPoint.IsSet() ? state.m_HoveredPoint : state.m_GrabbedPoint;
    if (shown.IsSet() && shown.Resolve(layout))
        DrawPointMarker(painter, MapHeldPoint(shown), BOX_BLUE, QColor(0, 136, 255), false);
    else if (m_View.GetToolMode() == TOOL_MODE_EDIT && state.m_InsertPoint.IsSet()
             && state.m_InsertPoint.Resolve(layout))
        DrawInsertPointMarker(painter,
                              MapPoint(state.m_InsertPosition.x(), state.m_InsertPosition.y()));
    // Hovering one selected point turns the markers of the whole selection orange instead of red,
    // which shows that they belong together.
    const bool hoveredIsSelected = state.m_HoveredPoint.IsSet()
                                   && std::find(state.m_SelectedPoints.begin(),
                                                state.m_SelectedPoints.end(), state.m_HoveredPoint)
                                          != state.m_SelectedPoints.end();
    for (const CHeldPoint& point : state.m_SelectedPoints)
        if (point.Resolve(layout))
            DrawPointMarker(painter, MapHeldPoint(point),
                            hoveredIsSelected ? QColor(255, 69, 0) : QColor(136, 0, 0),
                            hoveredIsSelected ? QColor(255, 165, 0) : QColor(255, 0, 0), true);
}

void CViewRenderer::DrawComponentBoxes(QPainter& painter)
{
    CQuilloraDoc* document = m_View.GetDocument();
    if (!document->HasConnectedComponents())
        return;
    CConnectedComponents* components = document->GetConnectedComponents();
    // MapBox yields client coordinates, so the visible part is taken with its corner at (0, 0).
    // Using m_Visible itself would cull the wrong boxes once the view is scrolled.
    const QRect client(0, 0, m_Visible.width(), m_Visible.height());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 128, 255), 0));
    for (int i = 0; i < components->GetCcCount(); ++i) {
        const CConnectedComponent* component = components->GetCC(i);
        // Grown by one page pixel on each side so that the line runs around the component and not
        // over it. A component at the page edge therefore gives coordinates of -1.
        const QRect box = MapBox(component->GetX1() - 1, component->GetY1() - 1,
                                 component->GetX2() + 1, component->GetY2() + 1);
        if (box.intersects(client))
            painter.drawRect(box);
    }
}

void CViewRenderer::DrawRubberBand(QPainter& painter)
{
    const CViewToolState& state = m_View.GetToolState();
    // Held until the function returns, because the temporary points and the end point are read
    // several times and have to belong to the same state.
    std::lock_guard<CCriticalSection> guard(state.m_Lock);
    const int mode = m_View.GetToolMode();
    painter.setBrush(Qt::NoBrush);
    painter.setBackground(Qt::white);
    painter.setBackgroundMode(Qt::OpaqueMode);
    // The tool modes fall into two groups: the first spans a rectangle from one point, the second
    // strings points into a line. A mode in neither group draws nothing, so a new drawing tool has
    // to be added here.
    switch (mode) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 7:
    case 10:
    case 21:
    case 22:
        // The rectangle needs exactly one fixed point and a moving end point. It is normalized
        // because the end point may lie left of or above the start.
        if (state.m_TemporaryPoints.size() == 1 && state.m_RubberEndPoint) {
            painter.setPen(QPen(DARK_RED, 0, Qt::DotLine));
            const QPoint a = state.m_TemporaryPoints.front();
            painter.drawRect(QRect(MapPoint(a.x(), a.y()), MapPoint(state.m_RubberEndPoint->x(),
                                                                    state.m_RubberEndPoint->y()))
                                 .normalized());
        }
        break;
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 12:
    case 16:
    case 19:
    case 20: {
        QPolygon line;
        for (const QPoint& point : state.m_TemporaryPoints)
            line << MapPoint(point.x(), point.y());
        painter.setPen(QPen(DARK_RED, 0, Qt::DotLine));
        painter.drawPolyline(line);
        // The segment still being placed is blue, the fixed ones red. The test for an empty line
        // guards back(), which needs at least one point.
        if (state.m_RubberEndPoint && !line.isEmpty()) {
            painter.setPen(QPen(DARK_BLUE, 0, Qt::DotLine));
            painter.drawLine(line.back(),
                             MapPoint(state.m_RubberEndPoint->x(), state.m_RubberEndPoint->y()));
        }
        break;
    }
    default:
        break;
    }
    painter.setBackgroundMode(Qt::TransparentMode);
}

// Paints the picked components run by run, so their exact pixels turn red and not their boxes. Run
// ends are inclusive: at zoom 2 a run from 10 to 14 becomes (14 - 10 + 1) * 2 = 10 pixels wide and
// 2 high. Below zoom 1 the height stays at 1, or the rows would vanish.
void CViewRenderer::DrawSelectedComponents(QPainter& painter)
{
    const double z = m_ZoomFactor;
    const int mx = m_View.GetMarginX();
    const int my = m_View.GetMarginY();
    for (CConnectedComponent* component : m_View.GetToolState().m_SelectedComponents)
        for (int i = 0; i < component->GetRunCount(); ++i) {
            const CRun* run = component->GetRun(i);
            painter.fillRect(QRect(static_cast<int>(run->GetX1() * z + mx) - m_OffsetX,
                                   static_cast<int>(run->GetY() * z + my) - m_OffsetY,
                                   static_cast<int>((run->GetX2() - run->GetX1() + 1) * z),
                                   static_cast<int>(std::max(z, 1.0))),
                             QColor(255, 0, 0));
        }
}

void CViewRenderer::DrawSplitLine(QPainter& painter)
{
    const QLine line = m_View.GetToolState().m_SplitLine;
    // A QLine is null when both its ends coincide, so this covers an unset line as well as one
    // without length.
    if (line.isNull())
        return;
    painter.setBackground(Qt::white);
    painter.setBackgroundMode(Qt::OpaqueMode);
    // The line style tells the user the current setting: dotted when components are preserved,
    // solid when not.
    painter.setPen(QPen(DARK_RED, 0,
                        m_View.GetToolState().m_PreserveComponents ? Qt::DotLine : Qt::SolidLine));
    painter.drawLine(MapPoint(line.x1(), line.y1()), MapPoint(line.x2(), line.y2()));
    painter.setBackgroundMode(Qt::TransparentMode);
}

// The text starts 20 pixels left of and above the given point, so it is not centred on it. The
// rectangle only anchors the text, since clipping is off and longer texts run past it.
void CViewRenderer::DrawTextAt(QPainter& painter, const QString& text, int x, int y)
{
    painter.drawText(QRect(QPoint(x - 20, y - 20), QPoint(x + 100, y + 20)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

void CViewRenderer::DrawRegionIdLabel(QPainter& painter, CRegion* region)
{
    CPointList* outline = region->GetCoords();
    painter.setFont(OverlayFont(15));
    painter.setPen(Qt::black);
    painter.setBackground(Qt::white);
    painter.setBackgroundMode(Qt::OpaqueMode);
    // Adds in 64 bits because the sum of two large coordinates can overflow an int: 2000000000
    // twice makes 4000000000, while the half fits again.
    const auto middle = [](std::int64_t a, std::int64_t b) {
        return static_cast<int>((a + b) / 2);
    };
    const QPoint centre = MapGraphPoint(QPoint(middle(outline->GetBBX1(), outline->GetBBX2()),
                                               middle(outline->GetBBY1(), outline->GetBBY2())));
    DrawTextAt(painter, region->GetId(), centre.x(), centre.y());
    painter.setBackgroundMode(Qt::TransparentMode);
}

// Only the width is tested; the height counts solely as the upper limit of the size. A text of
// several lines can therefore end up taller than the box. If even size 1 is too wide, 1 is
// returned.
int CViewRenderer::FitFont(const QString& text, const QSize& box, bool byLongestLine)
{
    const auto key = std::make_tuple(text, box.width(), box.height(), byLongestLine);
    if (const auto found = m_FitCache.find(key); found != m_FitCache.end())
        return found->second;
    QString measured = text;
    if (byLongestLine) {
        // The widest line decides, whatever the font size.
        const QFontMetrics reference(OverlayFont(100));
        // Starts below zero so that the first line is taken even when its width is 0. Otherwise
        // the whole text, line breaks included, would be measured.
        int widest = -1;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (const int width = reference.horizontalAdvance(line); width > widest) {
                widest = width;
                measured = line;
            }
    }
    const auto fits = [&](int size) {
        return QFontMetrics(OverlayFont(size)).horizontalAdvance(measured) <= box.width();
    };
    // Text width grows with the size: the largest fitting size is found by bisection.
    int low = 1;
    int high = std::max(1, box.height());
    // The answer stays between low and high. Rounding the middle up makes low advance when two
    // sizes are left; rounding down would loop forever. With height 20 and 7 as the largest
    // fitting size, the tries are 11, 6, 8 and 7.
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    // The box size is part of the key, so each zoom step adds new entries. Emptying the whole
    // cache bounds it at little cost, as the sizes can be computed again.
    if (m_FitCache.size() > 4096)
        m_FitCache.clear();
    m_FitCache.emplace(key, low);
    return low;
}

// The box must have been measured with the same pixel size, since the text is neither wrapped to
// it by request nor clipped. The brush is reset at the end so that outlines drawn later are not
// filled.
void CViewRenderer::DrawTextBox(QPainter& painter, const QString& text, const QRect& box,
                                int pixelSize)
{
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(225, 235, 245, 220));
    painter.drawRect(box);
    painter.setFont(OverlayFont(pixelSize));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    painter.setBrush(Qt::NoBrush);
}

void CViewRenderer::DrawTextOverlay(QPainter& painter)
{
    if (!m_View.GetDocument()->GetPaintLayout())
        return;
    // The objects come either from the selection or, without one, from the text line under the
    // mouse, broken down to the current level. Both then go through the same drawing loop.
    std::vector<CRegion*> objects = GetSelectedObjects();
    // Selected objects show the line that the text window edits, while it shows.
    const bool selected = !objects.empty();
    const QString windowLine = selected ? QString(GetTextWindowLine()) : QString();
    if (!selected) {
        // Without a selection the overlay follows the text line under the mouse.
        const QPoint mouse = m_View.GetToolState().m_MouseDocPosition;
        CTextLine* line = nullptr;
        auto* region = static_cast<CLayoutRegion*>(m_View.GetMouseHandler().FindObjectOfPoint(
            CRegion::TYPE_LAYOUT_REGION, mouse, nullptr));
        // Regions that hold no text fail the cast and leave line null. The search stops at the
        // first line whose outline contains the mouse position.
        if (auto* text = region ? dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo()) : nullptr)
            for (int i = 0; i < text->GetTextLineCount() && !line; ++i)
                if (CTextLine* candidate = text->GetTextLine(i);
                    candidate->GetCoords()
                    && candidate->GetCoords()->IsPointInside(mouse.x(), mouse.y(), false))
                    line = candidate;
        if (!line)
            return;
        if (m_LevelType == CRegion::TYPE_TEXT_LINE)
            objects.push_back(line);
        for (int w = 0; m_LevelType != CRegion::TYPE_TEXT_LINE && w < line->GetWordCount(); ++w) {
            CWord* word = line->GetWord(w);
            if (m_LevelType == CRegion::TYPE_WORD)
                objects.push_back(word);
            else
                for (int g = 0; g < word->GetGlyphCount(); ++g)
                    objects.push_back(word->GetGlyph(g));
        }
    }
    for (CRegion* object : objects) {
        // While the text window shows, each selected object displays the window's line and not its
        // own stored text, so unsaved typing is visible on the page.
        const QString text =
            m_TextWindowVisible && selected ? windowLine : QString(LevelTextUnicodeOf(object));
        CPointList* outline = object->GetCoords();
        if (text.isEmpty() || !outline || outline->GetNoPoints() == 0)
            continue;
        const QRect zoomed =
            MapBox(outline->GetBBX1(), outline->GetBBY1(), outline->GetBBX2(), outline->GetBBY2());
        const QSize box(zoomed.width(), zoomed.height());
        const int size = FitFont(text, box, false);
        const QRect measured = QFontMetrics(OverlayFont(size)).boundingRect(text);
        // Centred over the object and sitting directly on its top edge: for an object at left 100
        // and 60 wide, a text 40 wide starts at 110.
        const QRect placed(zoomed.left() + (zoomed.width() - measured.width()) / 2,
                           zoomed.top() - measured.height(), measured.width(), measured.height());
        DrawTextBox(painter, text, placed, size);
    }
}

void CViewRenderer::DrawRegionTextOverlay(QPainter& painter)
{
    if (!m_View.GetDocument()->GetPaintLayout())
        return;
    const CViewToolState& state = m_View.GetToolState();
    CRegion* region = nullptr;
    const std::vector<CRegion*> selected = GetSelectedObjects();
    // With none or several objects selected, the region under the mouse is used instead.
    if (selected.size() == 1)
        region = selected.front();
    else
        region = m_View.GetMouseHandler().FindObjectOfPoint(
            CRegion::TYPE_LAYOUT_REGION, state.m_MouseDocPosition, state.m_CurrentLayer);
    // The static cast requires a layout region. That holds because DrawOverlays calls this at the
    // layout region level only, and the search asks for that type.
    auto* info =
        region
            ? dynamic_cast<CTextRegionInfo*>(static_cast<CLayoutRegion*>(region)->GetRegionInfo())
            : nullptr;
    if (!info)
        return;
    QString text = info->GetTextUnicode();
    if (text.isEmpty())
        return;
    // The window's line replaces the region's text only for a single selection. An empty line then
    // hides the overlay, even though the region itself has text.
    const bool marked = m_TextWindowVisible && selected.size() == 1;
    if (marked) {
        text = GetTextWindowLine();
        if (text.isEmpty())
            return;
    }
    CPointList* outline = region->GetCoords();
    const QRect zoomed =
        MapBox(outline->GetBBX1(), outline->GetBBY1(), outline->GetBBX2(), outline->GetBBY2());
    const int size = FitFont(text, zoomed.size(), true);
    // The very large rectangle keeps the measurement from being limited by space; line breaks in
    // the text still count.
    const QRect measured =
        QFontMetrics(OverlayFont(size)).boundingRect(QRect(0, 0, 100000, 100000), 0, text);
    const QPoint mouse = MapGraphPoint(state.m_MouseDocPosition);
    // The region's box only decides the font size. The text box itself follows the mouse, 10
    // pixels to the right and 20 below, so the pointer does not cover it.
    const QRect box(mouse + QPoint(10, 20), measured.size());
    DrawTextBox(painter, text, box, size);
    if (marked)
        DrawCurrentLineMark(painter, box);
}

void CViewRenderer::DrawMessageBar(QPainter& painter)
{
    const QString& message = m_View.GetMessage();
    if (message.isEmpty() || m_View.GetScrollRepaintCountdown() >= 2)
        return;
    double fade = 1.0;
    const int ticks = m_View.GetMessageTicks();
    const int duration = m_View.GetMessageDuration();
    // After its duration the message fades out over 20 ticks. With a duration of 50, tick 60 gives
    // (50 - 60 + 20) / 20 = 0.5 and a bar alpha of 100; from tick 70 on the maximum keeps the
    // alpha at 0 instead of negative.
    if (ticks > duration)
        fade = std::max(0.0, (duration - ticks + 20) / 20.0);
    QColor fill = m_View.GetMessageFlag() ? QColor(255, 80, 80) : QColor(255, 255, 150);
    fill.setAlpha(static_cast<int>(200 * fade));
    painter.fillRect(QRect(0, 0, 2000, 30), fill);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(12);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, static_cast<int>(230 * fade)));
    painter.drawText(QRect(7, 5, 2000, 30), Qt::AlignLeft | Qt::AlignTop, message);
}

} // namespace Ostrel
