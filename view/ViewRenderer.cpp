#include "view/ViewRenderer.h"

#include "app/QuilloraDoc.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "imaging/gui/ImageDrawing.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "platform/CriticalSection.h"
#include "view/DocumentView.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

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

template <typename Visit>
void ForEachObject(CDocumentLayout* layout, int objectType, Visit&& visit)
{
    for (int r = 0; r < layout->GetRegionCount(); ++r) {
        CLayoutRegion* region = layout->GetRegion(r);
        if (objectType == REGION) {
            visit(region);
            continue;
        }
        auto* text = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
        if (!text)
            continue;
        for (int l = 0; l < text->GetTextLineCount(); ++l) {
            CTextLine* line = text->GetTextLine(l);
            if (objectType == LINE) {
                visit(line);
                continue;
            }
            for (int w = 0; w < line->GetWordCount(); ++w) {
                CWord* word = line->GetWord(w);
                if (objectType == WORD) {
                    visit(word);
                    continue;
                }
                for (int g = 0; g < word->GetGlyphCount(); ++g)
                    visit(word->GetGlyph(g));
            }
        }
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

QColor CViewRenderer::GetOutlineColour(const CRegion* object)
{
    switch (object->GetTypeId()) {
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
    case REGION:
        return RegionTypeColour(static_cast<const CLayoutRegion*>(object)->GetType());
    default:
        return LIGHT_GREY;
    }
}

QPoint CViewRenderer::MapPoint(int x, int y) const
{
    return {static_cast<int>((x + 0.5) * m_ZoomFactor) + m_View.GetMarginX() - m_OffsetX,
            static_cast<int>((y + 0.5) * m_ZoomFactor) + m_View.GetMarginY() - m_OffsetY};
}

void CViewRenderer::Draw(QPainter& painter)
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
    m_Visible = QRect(scroll.x(), scroll.y(), client.width(), client.height());
    m_LevelType = m_View.GetDisplayMode().GetObjectType();
    DrawImage(painter, client);
    for (const LevelOrder& level : LEVEL_ORDERS)
        if (level.mode == &m_View.GetDisplayMode())
            for (int objectType : level.order)
                DrawLevel(painter, objectType);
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
        if (zoom > 100 && scroll > margin)
            return static_cast<int>(start * z + margin - scroll + 0.5);
        return static_cast<int>(std::max(scroll, margin) - scroll + 0.5);
    };
    DrawOpenCvImage(image, &painter, destination(sx, mx, srcX), destination(sy, my, srcY),
                    static_cast<int>(srcWidth * z + 0.5), static_cast<int>(srcHeight * z + 0.5),
                    srcX, srcY, srcWidth, srcHeight, zoom);
}

bool CViewRenderer::GetStyle(int objectType, QColor& colour, int& width,
                             const QColor& ownColour) const
{
    const int style = m_View.GetOutlineStyle(m_LevelType, objectType);
    switch (style) {
    case STYLE_COLOUR_THICK:
    case STYLE_COLOUR_THIN:
        colour = ownColour;
        break;
    case STYLE_GREY:
        colour = LIGHT_GREY;
        break;
    case STYLE_BLACK:
        colour = DARK_GREY;
        break;
    default:
        return false;
    }
    width = style == STYLE_COLOUR_THICK && m_View.GetToolMode() != 14 ? 2 : 1;
    return true;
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
    ForEachObject(layout, objectType, [&](CRegion* object) { DrawObject(object); });
    FlushLevel(painter);
}

void CViewRenderer::FlushLevel(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    for (auto& [key, lines] : m_Lines) {
        if (lines.empty())
            continue;
        // A wide line is drawn as parallel one-pixel passes: the fast path of the raster engine,
        // and on the same pixels as a square-capped wide pen for the axis-parallel outlines.
        painter.setPen(QPen(QColor::fromRgb(key.first), 0));
        for (int pass = 0; pass < key.second; ++pass) {
            painter.save();
            painter.translate(-pass, -pass);
            painter.drawLines(lines.data(), static_cast<int>(lines.size()));
            painter.restore();
        }
        lines.clear();
    }
    for (const auto& [object, colour] : m_Labels)
        DrawLabel(painter, object, colour);
    m_Labels.clear();
}

void CViewRenderer::DrawBorderOrPrintSpace(QPainter& painter, CPointList* outline, int objectType)
{
    if (!outline || outline->GetNoPoints() == 0)
        return;
    QColor colour;
    int width = 1;
    const QColor own = objectType == BORDER ? QColor(255, 99, 71) : QColor(0, 100, 0);
    if (GetStyle(objectType, colour, width, own))
        DrawOutline(colour, width, outline);
    FlushLevel(painter);
}

void CViewRenderer::DrawObject(CRegion* object)
{
    CPointList* outline = object->GetCoords();
    if (!outline || outline->GetNoPoints() == 0)
        return;
    const int objectType = object->GetTypeId();
    QColor colour;
    int width = 1;
    QColor own = GetOutlineColour(object);
    // Unselected regions at their own level are paler, so that the selection stands out.
    if (objectType == REGION && m_LevelType == REGION)
        own = QColor(static_cast<int>((own.red() + 128) / 1.5),
                     static_cast<int>((own.green() + 128) / 1.5),
                     static_cast<int>((own.blue() + 128) / 1.5));
    if (!GetStyle(objectType, colour, width, own))
        return;
    DrawOutline(colour, width, outline);
    const bool labelled =
        (m_LevelType == REGION && objectType == REGION
         && (m_View.IsShowTypeLabels() || m_View.IsShowIdLabels()))
        || (m_LevelType == objectType && objectType != REGION && m_View.IsShowIdLabels());
    if (labelled)
        m_Labels.emplace_back(object, colour);
}

void CViewRenderer::DrawOutline(const QColor& colour, int width, CPointList* outline)
{
    std::optional<std::lock_guard<CCriticalSection>> guard;
    if (outline->IsSynchronized() && outline->GetCriticalSection())
        guard.emplace(*outline->GetCriticalSection());
    const double z = m_ZoomFactor;
    const QRect box(QPoint(static_cast<int>(outline->GetBBX1() * z + m_View.GetMarginX()),
                           static_cast<int>(outline->GetBBY1() * z + m_View.GetMarginY())),
                    QPoint(static_cast<int>((outline->GetBBX2() + 1) * z + m_View.GetMarginX()),
                           static_cast<int>((outline->GetBBY2() + 1) * z + m_View.GetMarginY())));
    if (!box.intersects(m_Visible.adjusted(-width, -width, width, width)))
        return;
    std::vector<QLine>& lines = m_Lines[{colour.rgb(), width}];
    CRegionPoint* head = outline->GetHeadPoint();
    const QPoint first = MapPoint(head->GetX(), head->GetY());
    QPoint previous = first;
    bool drawn = false;
    for (CRegionPoint* point = head->GetNextPoint(); point; point = point->GetNextPoint()) {
        const QPoint mapped = MapPoint(point->GetX(), point->GetY());
        if (mapped != previous) {
            lines.emplace_back(previous, mapped);
            previous = mapped;
            drawn = true;
        }
    }
    // Closed back to the first point; a single screen point is drawn as a one-pixel line.
    if (previous != first || !drawn)
        lines.emplace_back(previous, first);
}

void CViewRenderer::DrawLabel(QPainter& painter, CRegion* object, const QColor& colour)
{
    QString text;
    if (object->GetTypeId() == REGION && m_View.IsShowTypeLabels())
        text = static_cast<CLayoutRegion*>(object)->GetTypeName();
    if (m_View.IsShowIdLabels())
        text += (text.isEmpty() ? QString() : QStringLiteral(" - ")) + object->GetId();
    if (text.isEmpty())
        return;
    CPointList* outline = object->GetCoords();
    const QRect inbound = outline->GetInboundRect();
    const double z = m_ZoomFactor;
    const int mx = m_View.GetMarginX();
    const int my = m_View.GetMarginY();
    const int left = static_cast<int>(inbound.left() * z + mx) - m_OffsetX;
    const int top = static_cast<int>(inbound.top() * z + my) - m_OffsetY;
    const int bottom = static_cast<int>(inbound.bottom() * z + my) - m_OffsetY;
    if (bottom - top <= 12)
        return;
    const QFontMetrics metrics(m_LabelFont);
    const QRect measured = metrics.boundingRect(text);
    if (static_cast<int>((outline->GetBBX2() - inbound.left()) * z) <= (measured.width() + 1) / 2)
        return;
    const QRect band(left, top, measured.width() + 2, 12);
    painter.fillRect(band, QColor(std::max(0, colour.red() - 75), std::max(0, colour.green() - 75),
                                  std::max(0, colour.blue() - 75), 200));
    painter.setFont(m_LabelFont);
    painter.setPen(Qt::white);
    painter.drawText(QRect(left, top, 10000, 12),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
}

} // namespace Ostrel
