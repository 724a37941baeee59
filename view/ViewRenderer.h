#pragma once
// CViewRenderer: paints one document view: "Loading" until the document is loaded; then the
// grey margins, the visible part of the page image and the layout objects level by level, the
// view's current level last, each level in the style the view's outline style table gives it.
// GUI thread only; reads the view and its document, owns only drawing resources.

#include "foundation/UniString.h"
#include "geometry/RgbColour.h"
#include "view/BandedFrame.h"
#include "view/LevelBands.h"
#include "view/OutlineMap.h"
#include "view/ZoomedOutlineCache.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QLine>
#include <QRect>

#include <QPolygon>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

class QPainter;

namespace Ostrel {

class CDocumentLayout;
class CDocumentView;
class CHeldPoint;
class CLayoutRegion;
class CPointList;
class CReadingOrderElement;
class CReadingOrderGroup;
class CReadingOrderPositions;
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
    // The outline colour of an object by its type (and region type).
    static QColor GetOutlineColour(const CRegion* object);
    // The outline colour of a selected object (and of a highlighted child).
    static QColor GetSelectedOutlineColour(const CRegion* object);

    // The reading-order graph: positions are document points, made on demand. A region
    // reference whose region is missing stands at (0, 0); an empty group has no position.
    static std::optional<QPoint> GetElementEntryPoint(CDocumentLayout* layout,
                                                      CReadingOrderElement* element);
    static std::optional<QPoint> GetElementExitPoint(CDocumentLayout* layout,
                                                     CReadingOrderElement* element);
    static QColor GetReadingOrderColour(int depth);
    // The label of an element: its prefix (parent group and index) and its own part; empty for
    // an ordered group.
    static QString GetReadingOrderLabel(CReadingOrderElement* element);
    // The arrow from start to target: the line and a filled head with the painter's pen and
    // brush. False, drawing nothing, for an arrow shorter than one pixel (its direction is
    // undefined).
    static bool DrawArrow(QPainter& painter, QPointF start, QPointF target, double headLength,
                          double headAngle);
    // The largest pixel size from the box height down at which the text (its longest line, when
    // byLongestLine) fits the box width; at least 1. Cached per text and box.
    int FitFont(const QString& text, const QSize& box, bool byLongestLine);

private:
    void DrawImage(QPainter& painter, const QRect& client);
    void DrawLevel(QPainter& painter, int objectType);
    // Draws a level whose every object has the colour and width given, without fills or labels,
    // from its bands, made anew when they do not hold the visible part; false where the frame
    // cannot take them and nothing was drawn.
    bool DrawAlikeLevel(QPainter& painter, int objectType, const QColor& colour, int width);
    // Whether every object of a shown level has the level's colour and width, without fills or
    // labels.
    bool IsAlike(int objectType) const;
    // Culls the levels of the order (as drawn) whose bands hold this paint, notes them, and
    // hands the frame their outline map where it can write it with the image.
    void CullKeptLevels(const int (&order)[6]);
    CLevelBands::Key BandsKey(const QColor& colour, int width) const;
    // The page pixels under a part of the scrolled area, widened by the thickest outline.
    QRect PageRectUnder(const QRect& scrolled) const;
    void DrawBorderOrPrintSpace(QPainter& painter, CPointList* outline, int objectType);
    // The colour of an object type (and region type) at the current level, before its style.
    QColor OwnColour(int objectType, int regionType) const;
    static QColor TypeColour(int objectType);
    // Adds an object's strokes (zoomed page pixels) to the level's.
    void AddStrokes(QRgb colour, int width, const CZoomedOutlineCache::Strokes& strokes);
    // An unselected object's label stands in the top band of the object; a selected object's in
    // a box above it, so that it hides nothing of the selected outline.
    void DrawLabel(QPainter& painter, CRegion* object, const QColor& colour, bool selected);
    // Colour and width of an object type at the current level; false where it is not drawn ("No
    // Line" without a highlight that shows it, and what the baseline tool hides).
    bool GetStyle(int objectType, QColor& colour, int& width, const QColor& ownColour) const;
    // Whether highlighting children or parents shows an object type of style "No Line".
    bool IsShownDespiteNoLine(int objectType) const;
    // Draws the outlines collected for the level, one call per colour and width, then its labels.
    void FlushLevel(QPainter& painter);
    // Selection, hover and highlight state of an object at the current paint (CollectParents
    // starts the paint's part of it).
    bool IsSelectedAtLevel(const CRegion* object) const;
    std::optional<QColor> GetSpecialFill(const CRegion* object) const;
    // False where GetSpecialFill gives no object a fill in this paint.
    bool HasSpecialFills() const;
    void CollectParents();
    // The selected objects of the level in the layout this paint draws: during a run the worker
    // owns the live layout, and the overlays read the copy the levels come from.
    std::vector<CRegion*> GetSelectedObjects() const;

    // Drawn over the levels.
    void DrawOverlays(QPainter& painter);
    void DrawReadingOrder(QPainter& painter);
    // The graph of the element and its members, leaving out the lines and dots that lie wholly
    // outside reach (the visible part grown by what a line's head, pen and dot add to it).
    void DrawReadingOrderGroup(QPainter& painter, CReadingOrderPositions& positions,
                               CReadingOrderElement* element, int depth, const QRect& reach);
    // A one-line reading-order label laid out: the opaque box behind it and its glyphs.
    struct LabelLayout
    {
        QSize size;
        QList<QGlyphRun> glyphs;
    };
    // A reading-order label to draw: one line of text over an opaque box, or a caption of
    // several lines.
    struct ReadingOrderLabelDraw
    {
        QPoint corner;
        QColor colour;
        // Kept in m_LabelTexts, which does not drop labels during a paint.
        const LabelLayout* line = nullptr;
        QString lines;
    };
    // The labels of the element and its members that reach into the visible part, in the order
    // they are drawn. index: the element's place in its ordered parent; depth: how many groups
    // hold it; prefix: what its parent's members' labels begin with.
    void CollectReadingOrderLabels(CReadingOrderPositions& positions, CReadingOrderElement* element,
                                   int index, int depth, const QString& prefix, const QFont& font,
                                   int lineHeight, const QRect& visible,
                                   std::vector<ReadingOrderLabelDraw>& labels);
    void DrawReadingOrderLabels(QPainter& painter, const std::vector<ReadingOrderLabelDraw>& labels,
                                const QRect& visible);
    // The label laid out in the labels' one font, kept between paints.
    const LabelLayout& LabelText(const QFont& font, const QString& label);
    // What the labels of a group's members begin with: the group's name and a dash.
    static QString MemberLabelPrefix(CReadingOrderGroup* group);
    // GetReadingOrderLabel with the element's place in its ordered parent known (-1: none) and
    // its parent's MemberLabelPrefix (empty without a parent).
    static QString ReadingOrderLabel(CReadingOrderElement* element, int index,
                                     const QString& prefix);
    void DrawSelectionBox(QPainter& painter, CPointList* outline);
    void DrawEditPoints(QPainter& painter);
    void DrawPointMarker(QPainter& painter, QPoint point, const QColor& pen, const QColor& fill,
                         bool large);
    void DrawInsertPointMarker(QPainter& painter, QPoint point);
    void DrawComponentBoxes(QPainter& painter);
    void DrawRubberBand(QPainter& painter);
    void DrawSelectedComponents(QPainter& painter);
    void DrawSplitLine(QPainter& painter);
    void DrawRegionIdLabel(QPainter& painter, CRegion* region);
    void DrawTextAt(QPainter& painter, const QString& text, int x, int y);
    void DrawTextOverlay(QPainter& painter);
    // The text window's current line while it shows, else empty.
    CUniString GetTextWindowLine() const;
    void DrawRegionTextOverlay(QPainter& painter);
    void DrawTextBox(QPainter& painter, const QString& text, const QRect& box, int pixelSize);
    void DrawMessageBar(QPainter& painter);
    // Client points: outline points and markers map with trunc((x + 0.5) z), graph points with
    // trunc(x z), boxes with trunc(x z + m).
    QPoint MapPoint(int x, int y) const;
    QPolygon MapPolygon(const CPointList* outline) const;
    QPoint MapGraphPoint(QPoint document) const;
    QRect MapBox(int x1, int y1, int x2, int y2) const;
    QPoint MapHeldPoint(const CHeldPoint& point) const;

    CDocumentView& m_View;
    QFont m_LabelFont;
    // Of the current paint.
    double m_ZoomFactor = 1.0;
    int m_LevelType = 0;
    QRect m_Visible;
    int m_OffsetX = 0;
    int m_OffsetY = 0;
    std::uint64_t m_Generation = 0;
    // The strokes of one colour and width, as CZoomedOutlineCache::Strokes: the rectangles as
    // runs, in the order added, of the outline cache's own (cached) or of rects (copied).
    struct RectRun
    {
        int first;
        int count;
        bool cached;
    };
    struct Strokes
    {
        std::vector<RectRun> runs;
        std::vector<QRect> rects;
        std::vector<QLine> lines;
    };
    // The level being drawn: its outline segments by (colour, width) and its labels.
    std::map<std::pair<QRgb, int>, Strokes> m_Strokes;
    // The entry of m_Strokes last added to, while the level is collected.
    Strokes* m_CurrentStrokes = nullptr;
    std::pair<QRgb, int> m_CurrentKey;
    CZoomedOutlineCache m_Outlines;
    // The image and the levels' rectangles, drawn together where the painter allows.
    CBandedFrame m_Frame;
    // Of the levels from layout regions to glyphs, at index type - 1.
    CLevelBands m_LevelBands[4];
    // Of the current paint: the levels whose culled rectangles are drawn.
    bool m_Culled[4] = {};
    // The culled levels' outlines by pixel, and whether the frame writes them in this paint.
    COutlineMap m_OutlineMap;
    bool m_Mapped = false;
    // The index positions of the level being drawn, and their objects.
    std::vector<int> m_Positions;
    std::vector<CRegion*> m_Objects;
    struct Label
    {
        CRegion* object;
        QColor colour;
        bool selected;
    };
    std::vector<Label> m_Labels;
    // The level's fills, drawn before its outlines.
    std::vector<std::pair<QPolygon, QColor>> m_Fills;
    // Of the current paint: the outlines of the selected objects, the parents of the selection
    // and the regions whose ids are drawn.
    std::vector<CPointList*> m_SelectionOutlines;
    std::set<const CRegion*> m_Parents;
    bool m_TextWindowVisible = false;
    std::vector<CRegion*> m_RegionIdLabels;
    // Fitted font sizes by text, box size and fitting rule.
    std::map<std::tuple<QString, int, int, bool>, int> m_FitCache;
    // Reading-order labels laid out in their one font, by text; node-based, so that a paint's
    // labels can point at them while more are added.
    std::unordered_map<QString, LabelLayout> m_LabelTexts;
};

} // namespace Ostrel
