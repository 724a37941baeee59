// The enabling and check rules of every view command over a set of document states, as a
// matrix: one row per command, one column per state ('x' enabled or checked, '.' not).

#include "document/ToolModes.h"
#include "view/ViewCommandRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Ostrel::CDisplayMode;
using Ostrel::CViewCommandState;

// A ready page at the level with both images, components, a text region with lines, words and
// glyphs, nothing selected, the select tool.
CViewCommandState Page(const CDisplayMode& level)
{
    CViewCommandState s;
    s.document = s.ready = true;
    s.level = &level;
    s.canZoomIn = s.canZoomOut = true;
    s.colourImage = s.bilevelImage = s.components = true;
    s.layout = s.textRegion = s.textLines = s.words = s.glyphs = s.borderOutline = true;
    s.layoutRegions = 3;
    return s;
}

// The columns of the matrices.
std::vector<CViewCommandState> States()
{
    std::vector<CViewCommandState> states;
    // 0 no document.
    states.emplace_back();
    // 1 loading: a document whose view is not ready yet.
    CViewCommandState loading;
    loading.document = true;
    states.push_back(loading);
    // 2 the image level.
    states.push_back(Page(CDisplayMode::IMAGE));
    // 3 one text region with a text line selected; the text window and the reading order show.
    CViewCommandState region = Page(CDisplayMode::REGIONS);
    region.selected = 1;
    region.selectedTextRegion = region.selectedRegionWithLine = true;
    region.textWindow = region.readingOrderWindow = true;
    states.push_back(region);
    // 4 one image region selected; the properties window and the layers side show.
    CViewCommandState image = Page(CDisplayMode::REGIONS);
    image.selected = 1;
    image.propertiesWindow = image.readingOrderWindow = true;
    image.readingOrderShown = false;
    states.push_back(image);
    // 5 the word level with two text lines selected (no word is).
    CViewCommandState lines = Page(CDisplayMode::WORDS);
    lines.selectedLineWithWord = true;
    states.push_back(lines);
    // 6 two words with glyphs selected; the regions window shows; the hand tool.
    CViewCommandState words = Page(CDisplayMode::WORDS);
    words.selected = 2;
    words.selectedWordWithGlyph = true;
    words.regionsWindow = true;
    words.tool = Ostrel::TOOL_MODE_HAND;
    states.push_back(words);
    // 7 one text line selected at the text-line level with only the black-and-white image shown.
    CViewCommandState bilevel = Page(CDisplayMode::TEXTLINES);
    bilevel.colourImage = false;
    bilevel.selected = 1;
    states.push_back(bilevel);
    // 8 the pencil with a working copy, colour only image not shown.
    CViewCommandState pencil = Page(CDisplayMode::IMAGE);
    pencil.tool = Ostrel::TOOL_MODE_PENCIL;
    pencil.workingCopy = true;
    pencil.showColourImage = false;
    states.push_back(pencil);
    // 9 picked components at the glyph level, no zooming in further, labels off.
    CViewCommandState picked = Page(CDisplayMode::GLYPHS);
    picked.pickedComponents = 3;
    picked.canZoomIn = false;
    picked.typeLabels = false;
    picked.idLabels = false;
    states.push_back(picked);
    // 10 an algorithm runs with one region selected.
    CViewCommandState running = region;
    running.running = true;
    states.push_back(running);
    // 11 the border level, the border selected, the edit tool on no point.
    CViewCommandState border = Page(CDisplayMode::BORDER);
    border.borderSelected = true;
    border.tool = Ostrel::TOOL_MODE_EDIT;
    states.push_back(border);
    // 12 a page without components or a layout; the text-line level in the split-line tool.
    CViewCommandState bare = Page(CDisplayMode::TEXTLINES);
    bare.components = bare.layout = bare.textRegion = bare.textLines = bare.words = false;
    bare.glyphs = bare.borderOutline = false;
    bare.layoutRegions = 0;
    bare.tool = Ostrel::TOOL_MODE_SPLITTEXTLINE;
    bare.preserveComponents = true;
    states.push_back(bare);
    return states;
}

struct Row
{
    int id;
    const char* cells;
};

// Columns as States() makes them: 0 no document, 1 loading, 2 image level, 3 a text region,
// 4 an image region, 5 two text lines at the word level, 6 two words, 7 a text line with only
// the black-and-white image, 8 the pencil's working copy, 9 picked components, 10 a run,
// 11 the border, 12 no layout or components. Among them: "Merge words" (33238) is off in 5;
// "Run OCR on selected object" (33451) is off for the image region (4) and on for the text line
// (7); both image displays (32802, 32803) are off in 8; Delete (32795) is on at the image level.
constexpr Row ENABLED[] = {
    {1001, ".xxxxxxxxxxxx"},  {1053, "xxxxxxxxxxxxx"},  {32778, ".xxxxxxxxxxxx"},
    {32779, "..xxxxxxx.xxx"}, {32780, "..xxxxxxxx.xx"}, {32787, "...xx.xx....."},
    {32795, ".xxxx.xxx.x.."}, {32796, ".xxxxxxxxx.xx"}, {32797, ".xxxxxxxxx.xx"},
    {32798, ".xxxxxxxxx.xx"}, {32799, ".xxxxxxxxx.xx"}, {32800, ".xxxxxxxxx.xx"},
    {32801, ".xxxxxxxxx.xx"}, {32802, "..xxxxx..xxxx"}, {32803, "..xxxxxx.xxxx"},
    {32804, "..xxxxxxxx.x."}, {32806, "..xxxxxxxxxxx"}, {32807, "..xxxxxxxxxxx"},
    {32808, "..xxxxxxxxxxx"}, {32809, "...xxxxx..x.x"}, {32811, "..xxxxxxxx.xx"},
    {32815, "..xxxxxxxxxxx"}, {32816, ".xxxxxxxxxxxx"}, {32824, "..xxxxxxxxxx."},
    {32826, "..xxxxxxxxxx."}, {32829, ".xxxxxxxxx.xx"}, {32830, "...xxxxx.x.xx"},
    {32831, "..xxxxxxxx.x."}, {32832, "...xx........"}, {32833, "...xx........"},
    {32834, "..xxxxxxxx.xx"}, {32835, "..xxxxxxxx.x."}, {32836, "..xxxxxxxx.x."},
    {32837, "..xxxxxxxx.x."}, {32839, "..xxxxxxxx.x."}, {32840, "..xxxxxxxx.x."},
    {32848, ".........x..."}, {32849, ".........x..."}, {32860, "..xxxxxxxx.x."},
    {32861, "..xxxxxxxx.x."}, {33000, ".xxxxxxxxx.xx"}, {33001, "..xxxxxxxx.x."},
    {33002, "..xxxxxxxxxx."}, {33003, "..xxxxxxxx.x."}, {33004, ".........x..."},
    {33100, "..xxxxxxxxxx."}, {33101, "..xxxxxxxxxx."}, {33113, ".......x....x"},
    {33114, ".....xx......"}, {33115, ".........x..."}, {33116, "..xxxxxxxx.x."},
    {33120, "...xx..x..x.."}, {33121, "...xx..x..x.."}, {33130, ".xxxxxxxxx.xx"},
    {33140, "......xx....."}, {33141, "...xx.xx....."}, {33142, "...xx.xx....."},
    {33150, ".........x..."}, {33210, ".......x....."}, {33211, "...x........."},
    {33212, "......x......"}, {33213, "............."}, {33214, ".....x......."},
    {33215, "......x......"}, {33220, ".....xxx.x..x"}, {33230, "..xxxxxxxxxxx"},
    {33231, "..xxxxxxxxxxx"}, {33235, "..xxxxxxxx.x."}, {33236, "......x......"},
    {33237, "............."}, {33238, "......x......"}, {33239, "............."},
    {33240, "..xxxxxxxxxxx"}, {33264, "...xx.xx....."}, {33265, "..xxxxxxxx.xx"},
    {33272, "..xxxxxxxx.xx"}, {33273, "..xxxxxxxx.xx"}, {33274, "..xxxxxxxx.xx"},
    {33275, "..xxxxx.xx.xx"}, {33276, "..xxxxx.xx.xx"}, {33277, "..xxxxx.xx.xx"},
    {33278, "..xxxxx.xx.xx"}, {33280, "..xxxxxxxx.x."}, {33281, ".........x..."},
    {33282, "..xxxxxxxx.xx"}, {33283, "..xxxxxxxx.xx"}, {33300, ".xxxxxxxxxxxx"},
    {33320, "..xxxxxxxxxxx"}, {33325, "...xx.....x.."}, {33326, "...xxxxx.xx.x"},
    {33327, ".xxxxxxxxxxxx"}, {33330, "..xxxxxxxx.xx"}, {33360, ".xxxxxxxxxxxx"},
    {33376, ".xxxxxxxxx.xx"}, {33385, "..xxxxxxxx.x."}, {33390, ".......x....."},
    {33391, ".....xx......"}, {33425, ".xxxxxxxxx.xx"}, {33428, ".xxxxxxxxx.xx"},
    {33430, ".......x....x"}, {33431, ".....xx......"}, {33432, ".........x..."},
    {33433, ".......x....x"}, {33434, ".....xx......"}, {33435, ".........x..."},
    {33450, "..xxxxxxxx.xx"}, {33451, "...x...x....."}, {33470, "..xxxxxxxx.x."},
    {33471, "..xxxxxxxx.x."}, {33475, "..xxxxxxxx.x."}, {33476, ".......x....."},
    {33477, "..xxxxxxxxxxx"}, {33480, "..xxxxxxxx.x."}, {57603, "..xxxxxxxx.xx"},
    {57604, "..xxxxxxxx.xx"}, {59392, "xxxxxxxxxxxxx"},
};

// The commands with a check mark or radio mark somewhere in the states.
constexpr Row CHECKED[] = {
    {32796, "...........x."}, {32797, "...xx.....x.."}, {32798, ".......x....x"},
    {32799, ".....xx......"}, {32800, ".........x..."}, {32802, "..xxxxx..xxxx"},
    {32803, ".......xx...."}, {32806, "...x......x.."}, {32807, "......x......"},
    {32808, "....x........"}, {32829, ".xxxxx.x.xx.."}, {32830, "...........x."},
    {32860, "............x"}, {33000, "..x.....x...."}, {33100, "....x........"},
    {33101, "...x......x.."}, {33282, "........x...."}, {33325, ".xxxxxxxx.xxx"},
    {33327, ".xxxxxxxx.xxx"}, {33330, "......x......"}, {33376, "...........x."},
};

std::string Column(const std::vector<CViewCommandState>& states, int id, bool checked)
{
    std::string cells;
    for (const CViewCommandState& state : states)
        cells += (checked ? IsViewCommandChecked(state, id) : IsViewCommandEnabled(state, id))
                     ? 'x'
                     : '.';
    return cells;
}

TEST(ViewCommandRules, EveryCommandOverTheStates)
{
    const std::vector<CViewCommandState> states = States();
    std::set<int> covered;
    for (const Row& row : ENABLED) {
        EXPECT_EQ(Column(states, row.id, false), row.cells) << "enabled " << row.id;
        covered.insert(row.id);
    }
    for (const Row& row : CHECKED)
        EXPECT_EQ(Column(states, row.id, true), row.cells) << "checked " << row.id;
    // Every command of the view is in the matrix, and nothing else.
    EXPECT_EQ(covered.size(), Ostrel::GetViewCommandIds().size());
    for (int id : Ostrel::GetViewCommandIds())
        EXPECT_TRUE(covered.contains(id)) << id;
    EXPECT_EQ(Ostrel::GetViewCommandIds().size(), 116u);
    // Nothing is checked without a document.
    for (int id : Ostrel::GetViewCommandIds())
        EXPECT_FALSE(IsViewCommandChecked(states.front(), id)) << id;
}

} // namespace
