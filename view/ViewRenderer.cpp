#include "view/ViewRenderer.h"

#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "imaging/gui/ImageDrawing.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/RegionInfo.h"
#include "layout/TextRegionInfo.h"
#include "view/BaselineTool.h"
#include "view/ClientCoordinates.h"
#include "view/DocumentView.h"
#include "view/LayoutSpatialIndex.h"
#include "view/ZoomedOutlineCache.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Ostrel {

namespace {

const QColor LIGHT_GREY(192, 192, 192);
const QColor DARK_GREY(64, 64, 64);
const QColor MARGIN_GREY(85, 85, 85);

// Objects in the order the levels are drawn, the current level last.
struct LevelOrder
{
    const CDisplayMode* mode;
    int order[6];
};
constexpr int GLYPH = CRegion::TYPE_GLYPH;
constexpr int WORD = CRegion::TYPE_WORD;
constexpr int LINE = CRegion::TYPE_TEXT_LINE;
constexpr int REGION = CRegion::TYPE_LAYOUT_REGION;
constexpr int BORDER = CRegion::TYPE_BORDER;
constexpr int PRINTSPACE = CRegion::TYPE_PRINTSPACE;
const LevelOrder LEVEL_ORDERS[] = {
    {&CDisplayMode::BORDER, {GLYPH, WORD, LINE, REGION, PRINTSPACE, BORDER}},
    {&CDisplayMode::PRINTSPACE, {GLYPH, WORD, LINE, REGION, BORDER, PRINTSPACE}},
    {&CDisplayMode::REGIONS, {GLYPH, WORD, LINE, PRINTSPACE, BORDER, REGION}},
    {&CDisplayMode::TEXTLINES, {GLYPH, WORD, PRINTSPACE, BORDER, REGION, LINE}},
    {&CDisplayMode::WORDS, {GLYPH, REGION, LINE, PRINTSPACE, BORDER, WORD}},
    {&CDisplayMode::GLYPHS, {LINE, REGION, PRINTSPACE, BORDER, WORD, GLYPH}},
};

// The object type whose selected objects a type's objects are children of; 0 for none.
int ParentType(int objectType)
{
    switch (objectType) {
    case LINE:
        return REGION;
    case WORD:
        return LINE;
    case GLYPH:
        return WORD;
    default:
        return 0;
    }
}

QColor RegionTypeColour(int type)
{
    switch (type) {
    case 1:
        return {0, 0, 255};
    case 2:
        return {0, 206, 209};
    case 4:
        return {0, 128, 0};
    case 8:
        return {184, 184, 11};
    case 16:
        return {128, 0, 128};
    case 32:
        return {255, 0, 255};
    case 64:
        return {139, 69, 19};
    case 128:
        return {0, 191, 255};
    case 512:
        return {255, 0, 0};
    case 2048:
        return {255, 140, 0};
    case 4096:
        return {148, 0, 211};
    case 8192:
        return {70, 130, 180};
    default:
        return LIGHT_GREY;
    }
}

} // namespace

CViewRenderer::CViewRenderer(CDocumentView& view)
    : m_View(view), m_LabelFont(QStringLiteral("Liberation Sans"))
{
    m_LabelFont.setPointSize(10);
}

void CViewRenderer::SetDefaultOutlineStyles(int table[9][9])
{
    const int types[] = {REGION, LINE, WORD, GLYPH, BORDER, PRINTSPACE};
    for (int row : types)
        for (int column : types)
            table[row][column] = row == column ? STYLE_COLOUR_THICK : STYLE_GREY;
    table[LINE][REGION] = STYLE_BLACK;
}

QColor CViewRenderer::TypeColour(int objectType)
{
    switch (objectType) {
    case BORDER:
        return {255, 99, 71};
    case PRINTSPACE:
        return {0, 100, 0};
    case LINE:
        return {50, 205, 50};
    case WORD:
        return {178, 34, 34};
    case GLYPH:
        return {46, 139, 87};
    default:
        return LIGHT_GREY;
    }
}

void CViewRenderer::Draw(QPainter& painter, const QRect& dirty)
{
    CQuilloraDoc* document = m_View.GetDocument();
    const QRect client = m_View.viewport()->rect();
    if (!document)
        return;
    m_ZoomFactor = m_View.GetZoom() / 100.0;
    if (!document->IsLoaded()) {
        painter.fillRect(client, Qt::white);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(15);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString text =
            document->IsCloseRequested()
                ? QStringLiteral("Loading canceled")
                : QStringLiteral("Loading")
                      + QString((QDateTime::currentMSecsSinceEpoch() / 250) % 5, QLatin1Char('.'));
        painter.drawText(QRect(10, 10, 290, 40), Qt::AlignLeft | Qt::AlignTop, text);
        return;
    }
    const QPoint scroll = m_View.GetScrollPosition();
    m_OffsetX = scroll.x();
    m_OffsetY = scroll.y();
    m_Visible = dirty.intersected(client).translated(scroll);
    m_LevelType = m_View.GetDisplayMode().GetObjectType();
    m_Generation = m_View.GetLayoutIndex().GetGeneration();
    m_Outlines.Prepare(m_ZoomFactor, m_View.GetMarginX(), m_View.GetMarginY(), m_Generation);
    // The frame's bands are those of the scrolled area's rows, as the levels' bands are.
    m_Frame.Begin(painter, -m_OffsetY);
    DrawImage(painter, client);
    CollectParents();
    m_SelectionOutlines.clear();
    m_RegionIdLabels.clear();
    for (const LevelOrder& level : LEVEL_ORDERS)
        if (level.mode == &m_View.GetDisplayMode()) {
            CullKeptLevels(level.order);
            for (int objectType : level.order)
                DrawLevel(painter, objectType);
        }
    m_Frame.Flush();
    if (&m_View.GetDisplayMode() == &CDisplayMode::TEXTLINES)
        m_View.GetMouseHandler().GetBaselineTool().Draw(painter);
    DrawOverlays(painter);
}

QColor CViewRenderer::GetOutlineColour(const CRegion* object)
{
    return object->GetTypeId() == REGION
               ? RegionTypeColour(static_cast<const CLayoutRegion*>(object)->GetType())
               : TypeColour(object->GetTypeId());
}

void CViewRenderer::DrawImage(QPainter& painter, const QRect& client)
{
    CQuilloraDoc* document = m_View.GetDocument();
    COpenCvImage* image = nullptr;
    COpenCvImage* bilevel = document->GetPaintBiLevelImage();
    if (document->HasEditImage())
        image = document->GetEditImage();
    else if (bilevel && document->GetColourImage())
        image = m_View.IsShowingColourImage() ? document->GetColourImage() : bilevel;
    else
        image = document->GetColourImage() ? document->GetColourImage() : bilevel;
    const int width = image ? image->GetWidth() : 0;
    const int height = image ? image->GetHeight() : 0;
    const double z = m_ZoomFactor;
    const int mx = m_View.GetMarginX();
    const int my = m_View.GetMarginY();
    const int sx = m_OffsetX;
    const int sy = m_OffsetY;
    const int cw = client.width();
    const int ch = client.height();
    const double right = mx + width * z;
    const double bottom = my + height * z;
    if (sx < mx)
        painter.fillRect(QRect(0, 0, mx - sx + 3, ch), MARGIN_GREY);
    if (sy < my)
        painter.fillRect(QRect(0, 0, cw, my - sy + 4), MARGIN_GREY);
    if (right < sx + cw) {
        const int left = static_cast<int>(right - 4 - sx);
        painter.fillRect(QRect(left, 0, cw - left, ch), MARGIN_GREY);
    }
    if (bottom < sy + ch) {
        const int top = static_cast<int>(bottom - 4 - sy);
        painter.fillRect(QRect(0, top, cw, ch - top), MARGIN_GREY);
    }
    if (!image || width == 0 || height == 0)
        return;
    const int zoom = m_View.GetZoom();
    // The visible part in whole image pixels; one more at the far edge so that a partly visible
    // pixel is drawn too.
    const auto source = [zoom](int scroll, int margin, double edge, int clientSize, int size,
                               int& start, int& count) {
        start = static_cast<int>((std::max(scroll, margin) - margin) * 100.0 / zoom);
        count =
            static_cast<int>((std::min(edge, double(scroll + clientSize)) - margin) * 100.0 / zoom)
            - start + 1;
        if (edge > scroll + clientSize)
            ++count;
        start = std::clamp(start, 0, size - 1);
        count = std::clamp(count, 0, size - start);
    };
    int srcX, srcWidth, srcY, srcHeight;
    source(sx, mx, right, cw, width, srcX, srcWidth);
    source(sy, my, bottom, ch, height, srcY, srcHeight);
    if (srcWidth <= 0 || srcHeight <= 0)
        return;
    const auto destination = [zoom, z](int scroll, int margin, int start) {
        // The first pixel drawn starts left of or above the client area: its place is negative,
        // and a cast would round it toward zero, moving the image off the page's outlines.
        if (zoom > 100 && scroll > margin)
            return static_cast<int>(std::floor(start * z + margin - scroll + 0.5));
        return static_cast<int>(std::max(scroll, margin) - scroll + 0.5);
    };
    const QRect target(destination(sx, mx, srcX), destination(sy, my, srcY),
                       static_cast<int>(srcWidth * z + 0.5), static_cast<int>(srcHeight * z + 0.5));
    const QRect sourceRect(srcX, srcY, srcWidth, srcHeight);
    const cv::Mat pixels = image->GetMat();
    if (pixels.depth() == CV_8U
        && m_Frame.AddImage(image->GetBitmapBits(), image->GetBitmapBytesPerLine(),
                            pixels.channels(), target, sourceRect))
        return;
    DrawOpenCvImage(image, &painter, target.x(), target.y(), target.width(), target.height(), srcX,
                    srcY, srcWidth, srcHeight, zoom);
}

bool CViewRenderer::GetStyle(int objectType, QColor& colour, int& width,
                             const QColor& ownColour) const
{
    const int style = m_View.GetOutlineStyle(m_LevelType, objectType);
    const bool noLineShown = style == STYLE_NO_LINE && IsShownDespiteNoLine(objectType);
    if (style == STYLE_NO_LINE && !noLineShown)
        return false;
    // The baseline tool keeps the page clear of what it does not work on.
    if (m_View.GetToolMode() == TOOL_MODE_BASELINE && !noLineShown
        && (objectType == REGION || objectType == WORD || objectType == GLYPH))
        return false;
    switch (style) {
    case STYLE_COLOUR_THICK:
    case STYLE_COLOUR_THIN:
        colour = ownColour;
        break;
    case STYLE_BLACK:
        // While children stand out, the border and the print space step back to grey.
        colour = m_View.IsHighlightChildren() && (objectType == BORDER || objectType == PRINTSPACE)
                     ? LIGHT_GREY
                     : DARK_GREY;
        break;
    default:
        // Grey, "No Line" shown for a highlight, and any code the style lists do not offer (-1
        // from an unselected list).
        colour = LIGHT_GREY;
        break;
    }
    width = style == STYLE_COLOUR_THICK && m_View.GetToolMode() != TOOL_MODE_BASELINE ? 2 : 1;
    return true;
}

bool CViewRenderer::IsShownDespiteNoLine(int objectType) const
{
    const bool children = m_View.IsHighlightChildren();
    const bool parents = m_View.IsHighlightParents();
    switch (objectType) {
    case LINE:
        return (children && m_LevelType == REGION) || (parents && m_LevelType == WORD);
    case WORD:
        return (children && m_LevelType == LINE) || (parents && m_LevelType == GLYPH);
    case GLYPH:
        return children && m_LevelType == WORD;
    case REGION:
        return parents && !children && m_LevelType == LINE;
    default:
        return false;
    }
}

void CViewRenderer::DrawLevel(QPainter& painter, int objectType)
{
    CDocumentLayout* layout = m_View.GetDocument()->GetPaintLayout();
    if (!layout)
        return;
    if (objectType == BORDER || objectType == PRINTSPACE) {
        DrawBorderOrPrintSpace(painter,
                               objectType == BORDER ? layout->GetBorder() : layout->GetPrintSpace(),
                               objectType);
        return;
    }
    // Every object of a level but a layout region has the colour of its type; a hidden level
    // draws nothing, fills included.
    QColor colour;
    int width = 1;
    if (!GetStyle(objectType, colour, width, OwnColour(objectType, 0)))
        return;
    if (IsAlike(objectType) && DrawAlikeLevel(painter, objectType, colour, width))
        return;
    const bool labelled =
        objectType == m_LevelType
        && (m_View.IsShowIdLabels() || (objectType == REGION && m_View.IsShowTypeLabels()));
    // Only objects with outline points are found, and the loop reads an object itself only
    // where it must: a level holds thousands, spread over memory.
    const bool anySelected =
        objectType == m_LevelType && m_View.GetSelectionHandler().GetSelectionCount() > 0;
    // Children of the selected objects of the current level stand out in their selected colour.
    const bool childrenHighlighted = m_View.IsHighlightChildren()
                                     && ParentType(objectType) == m_LevelType
                                     && m_View.GetSelectionHandler().GetSelectionCount() > 0;
    const bool specialFills = HasSpecialFills();
    const QRgb levelColour = colour.rgb();
    m_View.GetLayoutIndex().FindPositions(objectType, PageRectUnder(m_Visible), m_Positions,
                                          &m_Objects);
    for (std::size_t i = 0; i < m_Positions.size(); ++i) {
        const int position = m_Positions[i];
        CRegion* object = m_Objects[i];
        if (!object || m_Outlines.IsTemporary(objectType, position, object))
            continue;
        const bool selected = anySelected && IsSelectedAtLevel(object);
        const bool highlightedChild =
            childrenHighlighted && object->GetParent() && IsSelectedAtLevel(object->GetParent());
        std::optional<QColor> fill;
        if (specialFills)
            fill = GetSpecialFill(object);
        if (!fill && highlightedChild) {
            fill = GetSelectedOutlineColour(object);
            fill->setAlpha(128);
        }
        if (fill)
            m_Fills.emplace_back(MapPolygon(object->GetCoords()), *fill);
        if (selected)
            m_SelectionOutlines.push_back(object->GetCoords());
        QColor objectColour = highlightedChild ? GetSelectedOutlineColour(object) : colour;
        int objectWidth = width;
        if (selected) {
            if (!GetStyle(objectType, objectColour, objectWidth, GetSelectedOutlineColour(object)))
                continue;
            ++objectWidth;
        } else if (objectType == REGION
                   && !GetStyle(
                       objectType, objectColour, objectWidth,
                       OwnColour(objectType, static_cast<CLayoutRegion*>(object)->GetType()))) {
            continue;
        }
        if (objectType == REGION && m_View.IsShowRegionIds())
            m_RegionIdLabels.push_back(object);
        // Most objects have the level's colour; its value is read once.
        const bool ownColour = selected || highlightedChild || objectType == REGION;
        AddStrokes(ownColour ? objectColour.rgb() : levelColour, objectWidth,
                   m_Outlines.Get(objectType, position, object, objectWidth));
        if (labelled)
            m_Labels.push_back({object, objectColour, selected});
    }
    FlushLevel(painter);
}

bool CViewRenderer::IsAlike(int objectType) const
{
    const bool selection = m_View.GetSelectionHandler().GetSelectionCount() > 0;
    const bool labelled =
        objectType == m_LevelType
        && (m_View.IsShowIdLabels() || (objectType == REGION && m_View.IsShowTypeLabels()));
    // Regions in a colour style each have their type's colour.
    const int style = m_View.GetOutlineStyle(m_LevelType, objectType);
    return !(selection && objectType == m_LevelType)
           && !(selection && m_View.IsHighlightChildren() && ParentType(objectType) == m_LevelType)
           && !HasSpecialFills() && !labelled
           && (objectType != REGION
               || (style != STYLE_COLOUR_THICK && style != STYLE_COLOUR_THIN
                   && !m_View.IsShowRegionIds()));
}

void CViewRenderer::CullKeptLevels(const int (&order)[6])
{
    std::fill(std::begin(m_Culled), std::end(m_Culled), false);
    m_Mapped = false;
    if (!m_Frame.IsActive() || !m_View.GetDocument()->GetPaintLayout())
        return;
    // Only levels whose bands hold this paint already are sure to be drawn from them; one that
    // falls back on the painter still draws every pixel its bands hold.
    CLevelBands* kept[std::size(m_LevelBands)];
    std::size_t count = 0;
    for (int objectType : order) {
        if (objectType == BORDER || objectType == PRINTSPACE)
            continue;
        QColor colour;
        int width = 1;
        if (!GetStyle(objectType, colour, width, OwnColour(objectType, 0)) || !IsAlike(objectType))
            continue;
        CLevelBands& bands = m_LevelBands[objectType - 1];
        if (!bands.Holds(BandsKey(colour, width), m_Visible))
            continue;
        kept[count++] = &bands;
        m_Culled[objectType - 1] = true;
    }
    if (!CLevelBands::Cull(std::span(kept, count))) {
        std::fill(std::begin(m_Culled), std::end(m_Culled), false);
        return;
    }
    // Only a processor with the vector rows writes the map: the map is not made for others.
    m_Mapped = count > 0 && HasVectorRows() && m_OutlineMap.Update(std::span(kept, count))
               && m_Frame.AddOutlineMap(m_OutlineMap, -QPoint(m_OffsetX, m_OffsetY));
}

CLevelBands::Key CViewRenderer::BandsKey(const QColor& colour, int width) const
{
    return {m_ZoomFactor, m_View.GetMarginX(), m_View.GetMarginY(),
            m_Generation, colour.rgb(),        width};
}

bool CViewRenderer::DrawAlikeLevel(QPainter& painter, int objectType, const QColor& colour,
                                   int width)
{
    if (!m_Frame.IsActive())
        return false;
    CLevelBands& bands = m_LevelBands[objectType - 1];
    const CLevelBands::Key key = BandsKey(colour, width);
    // Every paint is noted, those the bands hold too: a jump back to where the bands were made
    // two paints ago is a jump all the same.
    const bool follows = bands.Follows(key, m_Visible);
    if (!bands.Holds(key, m_Visible)) {
        // A paint elsewhere than the last one (a jump, another zoom, an edit) finds only the
        // visible objects, as the next paint may be elsewhere again; bands pay once paints stay.
        if (!follows)
            return false;
        // The whole window and a quarter of it above and below, a sixteenth to the sides:
        // scrolling and repaints of parts find their outlines here for a while, and a paint
        // that finds them anew does not take much longer than one that finds the window's.
        const QSize client = m_View.viewport()->size();
        const QRect area = QRect(QPoint(m_OffsetX, m_OffsetY), client)
                               .adjusted(-client.width() / 16, -client.height() / 4,
                                         client.width() / 16, client.height() / 4)
                               .united(m_Visible);
        bands.Reset(key, area);
        m_View.GetLayoutIndex().FindPositions(objectType, PageRectUnder(area), m_Positions,
                                              &m_Objects);
        for (std::size_t i = 0; i < m_Positions.size(); ++i) {
            CRegion* object = m_Objects[i];
            if (object && !m_Outlines.IsTemporary(objectType, m_Positions[i], object))
                bands.Add(m_Outlines.Get(objectType, m_Positions[i], object, width));
        }
        bands.Finish();
    }
    // The levels drawn over this one overwrite what its culled rectangles leave out.
    const CBandedFrame::BinnedRects& rects =
        m_Culled[objectType - 1] ? bands.GetCulledRects() : bands.GetRects();
    if (!m_Frame.AddBinnedRects(rects, -QPoint(m_OffsetX, m_OffsetY), colour,
                                m_Mapped && m_Culled[objectType - 1]))
        return false;
    if (!bands.GetLines().empty())
        AddStrokes(colour.rgb(), width, {{}, bands.GetLines()});
    FlushLevel(painter);
    return true;
}

QRect CViewRenderer::PageRectUnder(const QRect& scrolled) const
{
    const QRect widened = scrolled.adjusted(-2, -2, 2, 2);
    const double z = m_ZoomFactor;
    return {QPoint(static_cast<int>(std::floor((widened.left() - m_View.GetMarginX()) / z)) - 1,
                   static_cast<int>(std::floor((widened.top() - m_View.GetMarginY()) / z)) - 1),
            QPoint(static_cast<int>(std::ceil((widened.right() - m_View.GetMarginX()) / z)) + 1,
                   static_cast<int>(std::ceil((widened.bottom() - m_View.GetMarginY()) / z)) + 1)};
}

void CViewRenderer::FlushLevel(QPainter& painter)
{
    // What the painter draws goes over the image and the rectangles added so far.
    if (!m_Fills.empty())
        m_Frame.Flush();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    for (const auto& [polygon, colour] : m_Fills) {
        painter.setBrush(colour);
        painter.drawPolygon(polygon, Qt::OddEvenFill);
    }
    m_Fills.clear();
    painter.setBrush(Qt::NoBrush);
    m_CurrentStrokes = nullptr;
    // The strokes are in the scrolled area; the client shows it from the scroll position on.
    const QPoint scroll(m_OffsetX, m_OffsetY);
    for (auto& [key, strokes] : m_Strokes) {
        const QColor colour = QColor::fromRgb(key.first);
        for (const RectRun& run : strokes.runs) {
            const std::span<const QRect> rects =
                run.cached ? m_Outlines.GetRects(run.first, run.count)
                           : std::span<const QRect>(strokes.rects).subspan(run.first, run.count);
            if (m_Frame.AddRects(rects, -scroll, colour))
                continue;
            m_Frame.Flush();
            painter.save();
            painter.translate(-scroll);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawRects(rects.data(), static_cast<int>(rects.size()));
            painter.restore();
        }
        strokes.runs.clear();
        strokes.rects.clear();
        if (strokes.lines.empty())
            continue;
        m_Frame.Flush();
        // A wide slanted line is drawn as parallel one-pixel passes, like the rectangles of the
        // axis-parallel ones: the fast path of the raster engine.
        painter.setPen(QPen(colour, 0));
        for (int pass = 0; pass < key.second; ++pass) {
            painter.save();
            painter.translate(-scroll - QPoint(pass, pass));
            painter.drawLines(strokes.lines.data(), static_cast<int>(strokes.lines.size()));
            painter.restore();
        }
        strokes.lines.clear();
    }
    if (!m_Labels.empty())
        m_Frame.Flush();
    for (const Label& label : m_Labels)
        DrawLabel(painter, label.object, label.colour, label.selected);
    m_Labels.clear();
}

void CViewRenderer::DrawBorderOrPrintSpace(QPainter& painter, CPointList* outline, int objectType)
{
    if (!outline || outline->GetNoPoints() == 0)
        return;
    QColor colour;
    int width = 1;
    if (!GetStyle(objectType, colour, width, OwnColour(objectType, 0)))
        return;
    std::vector<QRect> rects;
    std::vector<QLine> lines;
    CZoomedOutlineCache::MapOutline(outline, m_ZoomFactor, m_View.GetMarginX(), m_View.GetMarginY(),
                                    width, rects, lines);
    AddStrokes(colour.rgb(), width, {rects, lines});
    FlushLevel(painter);
}

QColor CViewRenderer::OwnColour(int objectType, int regionType) const
{
    const QColor own = objectType == REGION ? RegionTypeColour(regionType) : TypeColour(objectType);
    // Unselected regions at their own level are paler, so that the selection stands out, unless
    // the children of the selection are to.
    if (objectType == REGION && m_LevelType == REGION && !m_View.IsHighlightChildren())
        return QColor(static_cast<int>((own.red() + 128) / 1.5),
                      static_cast<int>((own.green() + 128) / 1.5),
                      static_cast<int>((own.blue() + 128) / 1.5));
    return own;
}

void CViewRenderer::AddStrokes(QRgb colour, int width, const CZoomedOutlineCache::Strokes& strokes)
{
    const std::pair<QRgb, int> key{colour, width};
    if (!m_CurrentStrokes || m_CurrentKey != key) {
        m_CurrentStrokes = &m_Strokes[key];
        m_CurrentKey = key;
    }
    if (!strokes.rects.empty()) {
        // The cache's rectangles are kept by place: outlines mapped one after the other lie
        // one after the other there, so a level's are mostly a single run.
        const bool cached = strokes.rectIndex >= 0;
        const int count = static_cast<int>(strokes.rects.size());
        int first = strokes.rectIndex;
        if (!cached) {
            first = static_cast<int>(m_CurrentStrokes->rects.size());
            m_CurrentStrokes->rects.insert(m_CurrentStrokes->rects.end(), strokes.rects.begin(),
                                           strokes.rects.end());
        }
        std::vector<RectRun>& runs = m_CurrentStrokes->runs;
        if (!runs.empty() && runs.back().cached == cached
            && runs.back().first + runs.back().count == first)
            runs.back().count += count;
        else
            runs.push_back({first, count, cached});
    }
    if (!strokes.lines.empty())
        m_CurrentStrokes->lines.insert(m_CurrentStrokes->lines.end(), strokes.lines.begin(),
                                       strokes.lines.end());
}

QString CViewRenderer::GetTypeLabel(const CLayoutRegion* region)
{
    QString subtype;
    const CRegionInfo* info = region->GetRegionInfo();
    if (const auto* text = dynamic_cast<const CTextRegionInfo*>(info);
        text && text->IsTextTypeSet())
        subtype = text->GetTextType();
    else if (const auto* graphic = dynamic_cast<const CGraphicRegionInfo*>(info);
             graphic && graphic->IsTypeSet())
        subtype = graphic->GetType();
    else if (const auto* chart = dynamic_cast<const CChartRegionInfo*>(info);
             chart && chart->IsTypeSet())
        subtype = chart->GetType();
    return subtype.isEmpty() ? QString(region->GetTypeName()) : subtype;
}

void CViewRenderer::DrawLabel(QPainter& painter, CRegion* object, const QColor& colour,
                              bool selected)
{
    QString text;
    if (object->GetTypeId() == REGION && m_View.IsShowTypeLabels())
        text = GetTypeLabel(static_cast<CLayoutRegion*>(object));
    if (m_View.IsShowIdLabels())
        text += (text.isEmpty() ? QString() : QStringLiteral(" - ")) + object->GetId();
    if (text.isEmpty())
        return;
    CPointList* outline = object->GetCoords();
    // The label's box in page pixels: the inbound rectangle, or for a selected object the box
    // above it that ends four screen pixels above its top.
    // Sums of page coordinates can leave the int range.
    std::int64_t boxLeft = 0;
    std::int64_t boxTop = 0;
    std::int64_t boxBottom = 0;
    if (selected) {
        boxLeft = outline->GetBBX1();
        boxTop = outline->GetBBY1() - (outline->GetBBX2() - boxLeft) - 1;
        boxBottom = outline->GetBBY1() - 400 / std::max(1, m_View.GetZoom());
    } else {
        const QRect inbound = outline->GetInboundRect();
        boxLeft = inbound.left();
        boxTop = inbound.top();
        boxBottom = inbound.bottom();
    }
    const double z = m_ZoomFactor;
    const int mx = m_View.GetMarginX();
    const int my = m_View.GetMarginY();
    const int left = ClientCoordinate(boxLeft * z + mx) - m_OffsetX;
    const int top = ClientCoordinate(boxTop * z + my) - m_OffsetY;
    const int bottom = ClientCoordinate(boxBottom * z + my) - m_OffsetY;
    if (bottom - top <= 12)
        return;
    const QFontMetrics metrics(m_LabelFont);
    const QRect measured = metrics.boundingRect(text);
    if (ClientCoordinate((outline->GetBBX2() - boxLeft) * z) <= (measured.width() + 1) / 2)
        return;
    // Placement 1 uses the box's top band, placement 3 its bottom band.
    const QRect band(left, selected ? bottom - 12 : top, measured.width() + 2, 12);
    painter.fillRect(band, QColor(std::max(0, colour.red() - 75), std::max(0, colour.green() - 75),
                                  std::max(0, colour.blue() - 75), 200));
    painter.setFont(m_LabelFont);
    painter.setPen(Qt::white);
    painter.drawText(QRect(left, band.top(), 10000, 12),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
}

} // namespace Ostrel
