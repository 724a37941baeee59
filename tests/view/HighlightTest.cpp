// What highlighting children and parents changes in the drawing: the children of the selection in
// their selected colour and fill, every other non-colour style grey, levels of style "No Line"
// shown for a highlight, and what the baseline tool hides.

#include "ViewFixture.h"

#include "document/ToolModes.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "support/Screens.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Ostrel::CDisplayMode;
using Ostrel::CRegion;

// These type numbers serve twice in the cases below: as the second index of the outline style
// table and, for REGION, LINE and WORD, as its first index, since a level is numbered by the
// object type it shows.
constexpr int REGION = CRegion::TYPE_LAYOUT_REGION;
constexpr int LINE = CRegion::TYPE_TEXT_LINE;
constexpr int WORD = CRegion::TYPE_WORD;
constexpr int GLYPH = CRegion::TYPE_GLYPH;
constexpr int BORDER = CRegion::TYPE_BORDER;

// The greys stand for different things in the checks: GREY is what a non-colour style is drawn in
// while a highlight is on, DARK is what border style 3 and the region outlines show at text line
// level otherwise.
const QColor WHITE(255, 255, 255);
const QColor GREY(192, 192, 192);
const QColor DARK(64, 64, 64);
const QColor BLUE(0, 0, 255);

// A page point and the colour drawn there.
struct Pixel
{
    int x;
    int y;
    QColor colour;
};

// (level, object type, style) of the outline style table.
struct Style
{
    // First index of the table: the level the view is at, not the type of the object drawn.
    int level;
    int objectType;
    // Style 4 is the "No Line" of the case names; style 3 is given to the border to get a dark
    // outline that a highlight can turn grey.
    int style;
};

// One row of the table test: the state the view is put in, then the points to look at. Styles
// lists only the departures from the default table.
struct Case
{
    const char* name;
    const CDisplayMode* mode;
    const char* selected; // at the mode's level; null for none
    bool children;
    bool parents;
    bool baselineTool;
    std::vector<Style> styles;
    std::vector<Pixel> expected;
};

// Compares channel by channel with a tolerance of 2, which absorbs the rounding of blended
// colours. Green of alpha 128 over white gives 255 - 128 = 127 in red and blue, and 126 or 128
// would pass as well.
bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
           && std::abs(a.blue() - b.blue()) <= 2;
}

class HighlightTest : public ViewFixture
{
protected:
    // Two text regions, each with a line and a word, the first word with a glyph; a border.
    static QString Body()
    {
        // The eight boxes go in by one call of arg, in the order border, t1, l1, w1, g1, t2, l2,
        // w2. The check points of the cases lie on these edges, so a changed box means changed
        // points.
        return QStringLiteral(
                   "<Border>%1</Border>"
                   "<TextRegion id=\"t1\">%2<TextLine id=\"l1\">%3<Word id=\"w1\">%4"
                   "<Glyph id=\"g1\">%5</Glyph></Word></TextLine></TextRegion>"
                   "<TextRegion id=\"t2\">%6<TextLine id=\"l2\">%7<Word id=\"w2\">%8</Word>"
                   "</TextLine></TextRegion>")
            .arg(Box(5, 5, 395, 315), Box(20, 20, 380, 140), Box(40, 40, 360, 100),
                 Box(60, 50, 200, 90), Box(80, 60, 120, 80), Box(20, 180, 380, 300),
                 Box(40, 200, 360, 260), Box(60, 210, 200, 250));
    }

    // Brings the shared view wholly into the state of one case, whatever the case before left
    // behind: mode, tool, both highlight switches, style table and selection are all set again.
    void Apply(Ostrel::CDocumentView* view, const Case& c, const int (&defaults)[9][9])
    {
        view->SetDisplayMode(*c.mode);
        // Comes after the display mode, because the default tool is asked of the view in its new
        // mode.
        view->SetToolMode(c.baselineTool ? Ostrel::TOOL_MODE_BASELINE : view->GetDefaultToolMode(),
                          false);
        // The command flips the switch and does not set it, so it is sent only where the state
        // differs from the wanted one. Sent each time, it would undo a state that is already
        // right.
        if (view->IsHighlightChildren() != c.children)
            view->RunViewCommand(32809);
        if (view->IsHighlightParents() != c.parents)
            view->RunViewCommand(33220);
        // The whole 9 x 9 table, 81 numbers in a row, is put back first. Otherwise a "No Line" of
        // one case would still hide outlines in the next.
        std::copy(&defaults[0][0], &defaults[0][0] + 81, &view->GetOutlineStyles()[0][0]);
        for (const Style& style : c.styles)
            view->GetOutlineStyles()[style.level][style.objectType] = style.style;
        // Cleared even when the case selects nothing, since a null name must leave no selection at
        // the level. SelectOnly then looks the object up by its id.
        view->GetSelectionHandler().UnselectAll(c.mode->GetObjectType(), false);
        if (c.selected)
            view->GetSelectionHandler().SelectOnly(
                view->GetDocument()->GetDocumentLayout()->FindRegion(
                    c.mode->GetObjectType(), Ostrel::CUniString(c.selected)));
    }
};

} // namespace

TEST_F(HighlightTest, ChildrenAndParentsOfTheSelectionChangeWhatIsDrawn)
{
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("h"), 400, 320, Body());
    ASSERT_NE(view, nullptr);
    // The window is larger than the page of 400 x 320 and the zoom is 100 percent, so the page is
    // in view whole and a page pixel is one pixel of the grab.
    SetClientSize(view, 600, 500);
    view->OnZoom100();
    view->CenterImage();
    // Taken from the new view before a case has touched its styles; each Apply starts from this
    // copy.
    int defaults[9][9];
    std::copy(&view->GetOutlineStyles()[0][0], &view->GetOutlineStyles()[0][0] + 81,
              &defaults[0][0]);
    const QColor lineSelected(0, 255, 0);
    // The points are picked by edge: y 100 is the bottom of line l1, 260 of l2, 140 of region t1
    // and 300 of t2. (300, 70) is inside l1 but right of its word, so it shows the fill alone; (5,
    // 150) is on the border's left side.
    const Case cases[] = {
        {"region level: the lines of the selected region",
         &CDisplayMode::REGIONS,
         "t1",
         true,
         false,
         false,
         {},
         {{300, 100, lineSelected},
          {300, 70, QColor(127, 255, 127)}, // filled in the line colour, alpha 128
          {300, 260, GREY},
          {300, 300, BLUE}, // unselected regions keep their full colour
          {300, 140, BLUE}}},
        {"region level, no highlight",
         &CDisplayMode::REGIONS,
         "t1",
         false,
         false,
         false,
         {},
         {{300, 100, GREY}, {300, 70, WHITE}, {300, 300, QColor(85, 85, 255)}}},
        {"region level: lines of style No Line shown for the highlight",
         &CDisplayMode::REGIONS,
         "t1",
         true,
         false,
         false,
         {{REGION, LINE, 4}},
         {{300, 100, lineSelected}, {300, 260, GREY}}},
        {"region level: lines of style No Line hidden without it",
         &CDisplayMode::REGIONS,
         "t1",
         false,
         false,
         false,
         {{REGION, LINE, 4}},
         {{300, 100, WHITE}, {300, 260, WHITE}}},
        {"text line level: the words of the selected line; a black border turns grey",
         &CDisplayMode::TEXTLINES,
         "l1",
         true,
         false,
         false,
         {{LINE, BORDER, 3}},
         {{150, 50, QColor(255, 0, 0)}, {150, 210, GREY}, {5, 150, GREY}, {300, 140, DARK}}},
        {"text line level, no highlight",
         &CDisplayMode::TEXTLINES,
         "l1",
         false,
         false,
         false,
         {{LINE, BORDER, 3}},
         {{150, 50, GREY}, {5, 150, DARK}}},
        {"word level: glyphs of style No Line shown for the selected word",
         &CDisplayMode::WORDS,
         "w1",
         true,
         false,
         false,
         {{WORD, GLYPH, 4}},
         {{100, 60, QColor(32, 178, 170)}}},
        {"word level: glyphs of style No Line hidden without it",
         &CDisplayMode::WORDS,
         "w1",
         false,
         false,
         false,
         {{WORD, GLYPH, 4}},
         {{100, 60, WHITE}}},
        {"baseline tool: regions hidden, lines thin",
         &CDisplayMode::TEXTLINES,
         nullptr,
         false,
         false,
         true,
         {},
         {{300, 140, WHITE}, {300, 100, QColor(50, 205, 50)}, {300, 99, WHITE}}},
        {"baseline tool: regions of style No Line shown for highlighted parents",
         &CDisplayMode::TEXTLINES,
         "l1",
         false,
         true,
         true,
         {{LINE, REGION, 4}},
         {{300, 140, GREY}}},
        {"text line level: regions of style No Line stay hidden when children are highlighted too",
         &CDisplayMode::TEXTLINES,
         "l1",
         true,
         true,
         false,
         {{LINE, REGION, 4}},
         {{300, 140, WHITE}, {300, 300, WHITE}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(view, c, defaults);
        const QImage grab = Grab(view);
        for (const Pixel& pixel : c.expected) {
            // The page is centred in a larger window, so a page point has to be mapped to the
            // client area before its pixel is read.
            const QColor drawn = grab.pixelColor(view->PageToClient(QPoint(pixel.x, pixel.y)));
            EXPECT_TRUE(Near(drawn, pixel.colour))
                << "at (" << pixel.x << ", " << pixel.y << "): " << drawn.name().toStdString()
                << ", expected " << pixel.colour.name().toStdString();
        }
    }
    // The two pictures are made after the checks and chosen by index. A case put in before the
    // fifth would change which state is saved under the second name.
    Apply(view, cases[0], defaults);
    TestSupport::SaveGrab(view, QStringLiteral("Highlight_ChildrenAtRegionLevel"));
    Apply(view, cases[4], defaults);
    TestSupport::SaveGrab(view, QStringLiteral("Highlight_ChildrenAtTextLineLevel"));
}
