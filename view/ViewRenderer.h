#pragma once
// CViewRenderer: paints one document view: "Loading" until the document is loaded; then the
// grey margins, the visible part of the page image and the layout objects level by level, the
// view's current level last, each level in the style the view's outline style table gives it.
// GUI thread only; reads the view and its document, owns only drawing resources.

#include "geometry/RgbColour.h"
#include "view/ZoomedOutlineCache.h"

#include <QColor>
#include <QFont>
#include <QLine>
#include <QRect>

#include <map>
#include <span>
#include <utility>
#include <vector>

class QPainter;

namespace Ostrel {

class CDocumentView;
class CLayoutRegion;
class CPointList;
class CRegion;

class CViewRenderer
{
public:
    static constexpr int STYLE_COLOUR_THICK = 0;
    static constexpr int STYLE_COLOUR_THIN = 1;
    static constexpr int STYLE_GREY = 2;
    static constexpr int STYLE_BLACK = 3;
    static constexpr int STYLE_NO_LINE = 4;

    // view: borrowed, owns the renderer.
    explicit CViewRenderer(CDocumentView& view);

    // Paints the part dirty (client pixels) of the client area.
    void Draw(QPainter& painter, const QRect& dirty);

    // The type label of a region: the text, graphic or chart type when set, else its type name.
    static QString GetTypeLabel(const CLayoutRegion* region);

    // Writes the default styles into an existing nine-by-nine table.
    static void SetDefaultOutlineStyles(int table[9][9]);

private:
    void DrawImage(QPainter& painter, const QRect& client);
    void DrawLevel(QPainter& painter, int objectType);
    void DrawBorderOrPrintSpace(QPainter& painter, CPointList* outline, int objectType);
    // The colour of an object type (and region type) at the current level, before its style.
    QColor OwnColour(int objectType, int regionType) const;
    static QColor TypeColour(int objectType);
    // Adds the segments (zoomed page pixels) to the level's strokes.
    void AddStrokes(const QColor& colour, int width, std::span<const QLine> segments);
    void DrawLabel(QPainter& painter, CRegion* object, const QColor& colour);
    // Colour and width of an object type at the current level; false for "No Line".
    bool GetStyle(int objectType, QColor& colour, int& width, const QColor& ownColour) const;
    // Draws the outlines collected for the level, one call per colour and width, then its labels.
    void FlushLevel(QPainter& painter);

    CDocumentView& m_View;
    QFont m_LabelFont;
    // Of the current paint.
    double m_ZoomFactor = 1.0;
    int m_LevelType = 0;
    QRect m_Visible;
    int m_OffsetX = 0;
    int m_OffsetY = 0;
    // The outline segments of one colour and width: the axis-parallel ones as the rectangles
    // their wide lines cover, the others as lines.
    struct Strokes
    {
        std::vector<QRect> rects;
        std::vector<QLine> lines;
    };
    // The level being drawn: its outline segments by (colour, width) and its labels.
    std::map<std::pair<QRgb, int>, Strokes> m_Strokes;
    // The entry of m_Strokes last added to, while the level is collected.
    Strokes* m_CurrentStrokes = nullptr;
    std::pair<QRgb, int> m_CurrentKey;
    CZoomedOutlineCache m_Outlines;
    std::vector<std::pair<CRegion*, QColor>> m_Labels;
};

} // namespace Ostrel
