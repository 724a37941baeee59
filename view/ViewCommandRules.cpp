/*
 * Answers, from a CViewCommandState record alone, whether a command id is enabled and whether it
 * shows as checked. Constant tables tie ids to tool modes and display levels, and a sorted list
 * says which ids belong to the view. The enabling query passes an id through that list, then the
 * tool rules, the level commands, its own switch, the image rules and last the edit rules; the
 * first group that knows the id decides. The check query consults the same tool and level tables
 * before its own switch. Nothing is kept between calls, so an answer is only as current as the
 * record passed in.
 */
#include "view/ViewCommandRules.h"

#include "document/ToolModes.h"

#include <algorithm>
#include <iterator>

namespace Ostrel {

namespace {

// Short names that keep the table below readable. They hold addresses of the shared CDisplayMode
// constants, because levels are compared by address throughout these rules.
constexpr const CDisplayMode* ANY = nullptr;
constexpr const CDisplayMode* REGIONS = &CDisplayMode::REGIONS;
constexpr const CDisplayMode* LINES = &CDisplayMode::TEXTLINES;
constexpr const CDisplayMode* WORDS = &CDisplayMode::WORDS;
constexpr const CDisplayMode* GLYPHS = &CDisplayMode::GLYPHS;
constexpr int SEVER = 1;
constexpr int PRESERVE = 2;

// Columns are id, mode, actsAt, currentAt and split. Several ids may share a mode: 32833 and 33113
// both select TOOL_MODE_MANUALPOLYGON and differ in the level at which they show as current. A new
// row also needs its id in VIEW_COMMANDS and a case in IsToolEnabled; without either, the command
// stays disabled.
constexpr CToolCommand TOOL_COMMANDS[] = {
    {32829, TOOL_MODE_SELECT, ANY, ANY, 0},
    {32830, TOOL_MODE_EDIT, ANY, ANY, 0},
    {33001, TOOL_MODE_SELECT_COMPONENT, ANY, ANY, 0},
    {32837, TOOL_MODE_COMPONENTRECTANGLE, REGIONS, ANY, 0},
    {33470, TOOL_MODE_COMPONENTRECTANGLE, ANY, ANY, 0},
    {32831, TOOL_MODE_COMPONENTPOLYGON, REGIONS, ANY, 0},
    {33471, TOOL_MODE_COMPONENTPOLYGON, ANY, ANY, 0},
    {32832, TOOL_MODE_MANUALISOTHETIC, ANY, ANY, 0},
    {33433, TOOL_MODE_MANUALISOTHETIC, ANY, LINES, 0},
    {33434, TOOL_MODE_MANUALISOTHETIC, ANY, WORDS, 0},
    {33435, TOOL_MODE_MANUALISOTHETIC, ANY, GLYPHS, 0},
    {32833, TOOL_MODE_MANUALPOLYGON, ANY, REGIONS, 0},
    {33113, TOOL_MODE_MANUALPOLYGON, ANY, LINES, 0},
    {33114, TOOL_MODE_MANUALPOLYGON, ANY, WORDS, 0},
    {33115, TOOL_MODE_MANUALPOLYGON, ANY, GLYPHS, 0},
    {32834, TOOL_MODE_MANUALRECTANGLE, ANY, ANY, 0},
    {33430, TOOL_MODE_MANUALRECTANGLE, ANY, LINES, 0},
    {33431, TOOL_MODE_MANUALRECTANGLE, ANY, WORDS, 0},
    {33432, TOOL_MODE_MANUALRECTANGLE, ANY, GLYPHS, 0},
    {33235, TOOL_MODE_SPLIT_REGION, ANY, ANY, 0},
    {32835, TOOL_MODE_TEXTREGIONPOLYGON, REGIONS, ANY, 0},
    {32836, TOOL_MODE_TEXTREGIONRECTANGLE, REGIONS, ANY, 0},
    {32824, TOOL_MODE_ADDINITIALTEXTLINE, ANY, ANY, 0},
    {32839, TOOL_MODE_SPLITTEXTLINE, ANY, ANY, SEVER},
    {32860, TOOL_MODE_SPLITTEXTLINE, ANY, ANY, PRESERVE},
    {33390, TOOL_MODE_DETECTTEXTLINES, ANY, ANY, 0},
    {32826, TOOL_MODE_ADDINITIALWORD, ANY, ANY, 0},
    {32840, TOOL_MODE_SPLITWORD, ANY, ANY, SEVER},
    {32861, TOOL_MODE_SPLITWORD, ANY, ANY, PRESERVE},
    {33391, TOOL_MODE_DETECTWORDS, ANY, ANY, 0},
    {33002, TOOL_MODE_ADDINITIALGLYPH, ANY, ANY, 0},
    {33003, TOOL_MODE_SPLITGLYPH, ANY, ANY, SEVER},
    {33116, TOOL_MODE_SPLITGLYPH, ANY, ANY, PRESERVE},
    {33425, TOOL_MODE_MARK_BOUNDS_POLYGON, ANY, ANY, 0},
    {33428, TOOL_MODE_MARK_BOUNDS_RECT, ANY, ANY, 0},
    {33240, TOOL_MODE_ZOOM, ANY, ANY, 0},
    {33330, TOOL_MODE_HAND, ANY, ANY, 0},
};

// Sorted.
constexpr int VIEW_COMMANDS[] = {
    1001,  1053,  32778, 32779, 32780, 32787, 32795, 32796, 32797, 32798, 32799, 32800, 32801,
    32802, 32803, 32804, 32806, 32807, 32808, 32809, 32811, 32815, 32816, 32824, 32826, 32829,
    32830, 32831, 32832, 32833, 32834, 32835, 32836, 32837, 32839, 32840, 32848, 32849, 32860,
    32861, 33000, 33001, 33002, 33003, 33004, 33100, 33101, 33113, 33114, 33115, 33116, 33120,
    33121, 33130, 33140, 33141, 33142, 33150, 33210, 33211, 33212, 33213, 33214, 33215, 33220,
    33230, 33231, 33235, 33236, 33237, 33238, 33239, 33240, 33264, 33265, 33272, 33273, 33274,
    33275, 33276, 33277, 33278, 33280, 33281, 33282, 33283, 33300, 33320, 33325, 33326, 33327,
    33330, 33360, 33376, 33385, 33390, 33391, 33425, 33428, 33430, 33431, 33432, 33433, 33434,
    33435, 33450, 33451, 33470, 33471, 33475, 33476, 33477, 33480, 57603, 57604, 59392,
};

struct LevelCommand
{
    int id;
    const CDisplayMode* level;
};
// An id listed here needs no case in the switches below: it is enabled whenever no algorithm runs
// and checked while its level is shown.
constexpr LevelCommand LEVEL_COMMANDS[] = {
    {33000, &CDisplayMode::IMAGE},      {32796, &CDisplayMode::BORDER},
    {32801, &CDisplayMode::PRINTSPACE}, {32797, &CDisplayMode::REGIONS},
    {32798, &CDisplayMode::TEXTLINES},  {32799, &CDisplayMode::WORDS},
    {32800, &CDisplayMode::GLYPHS},
};

// Compares addresses, not contents, so state.level must point at one of the CDisplayMode
// constants; a pointer to a copy of one would match no level.
bool At(const CViewCommandState& state, const CDisplayMode& level)
{
    return state.level == &level;
}

// Regions, text lines, words or glyphs.
bool AtObjectLevel(const CViewCommandState& state)
{
    return At(state, CDisplayMode::REGIONS) || At(state, CDisplayMode::TEXTLINES)
           || At(state, CDisplayMode::WORDS) || At(state, CDisplayMode::GLYPHS);
}

// The object levels without regions, for commands that apply to lines, words and glyphs but not to
// the regions that hold them.
bool AtTextLevel(const CViewCommandState& state)
{
    return At(state, CDisplayMode::TEXTLINES) || At(state, CDisplayMode::WORDS)
           || At(state, CDisplayMode::GLYPHS);
}

// Expects an id from TOOL_COMMANDS; another id gets false. The cases combine what a tool needs:
// components to work on, a level at which its result belongs, or existing objects to act upon.
bool IsToolEnabled(const CViewCommandState& s, int id)
{
    const bool idle = !s.running;
    switch (id) {
    case 32829:
        return idle;
    case 32830:
        return idle && !At(s, CDisplayMode::IMAGE) && !At(s, CDisplayMode::DEFAULT);
    case 33001:
        return idle && s.components;
    case 32837:
    case 32831:
    case 32835:
    case 32836:
        return idle && s.ready && s.components;
    case 33470:
    case 33471:
        return idle && s.components;
    case 32832:
    case 32833:
        return idle && s.ready && At(s, CDisplayMode::REGIONS);
    case 32834:
        return idle && s.ready;
    case 33113:
    case 33430:
    case 33433:
        return idle && s.ready && At(s, CDisplayMode::TEXTLINES);
    case 33114:
    case 33431:
    case 33434:
        return s.ready && At(s, CDisplayMode::WORDS);
    case 33115:
    case 33432:
    case 33435:
        return s.ready && At(s, CDisplayMode::GLYPHS);
    case 32824:
        return s.ready && s.textRegion;
    case 32826:
        return s.ready && s.textLines;
    case 33002:
        return s.ready && s.words;
    case 32839:
    case 32860:
        // A split asks for the objects to cut and for the kind one level above them. Here that
        // means text lines and a text region; the word split below asks for words and text lines,
        // the glyph split for glyphs and words.
        return s.ready && idle && s.components && s.textRegion && s.textLines;
    case 32840:
    case 32861:
        return s.ready && idle && s.components && s.textLines && s.words;
    case 33003:
    case 33116:
        return s.ready && idle && s.components && s.words && s.glyphs;
    case 33235:
        return idle && s.ready && s.layoutRegions > 0;
    case 33425:
    case 33428:
        return idle;
    case 33240:
        return s.ready;
    case 33330:
        return s.ready && idle;
    case 33390:
        // Detection needs the black-and-white image and at least one region to search, and it is
        // offered only at the level of the objects it creates. Word detection below also needs
        // text lines.
        return idle && s.bilevelImage && s.ready && At(s, CDisplayMode::TEXTLINES)
               && s.layoutRegions > 0;
    case 33391:
        return idle && s.bilevelImage && s.ready && At(s, CDisplayMode::WORDS)
               && s.layoutRegions > 0 && s.textLines;
    default:
        return false;
    }
}

bool IsDeleteEnabled(const CViewCommandState& s)
{
    // The edit tool works on outline points, so this test comes before the level tests. With three
    // regions selected but no point hovered or selected, the command is disabled in that tool.
    if (s.tool == TOOL_MODE_EDIT)
        return s.hoveredPoint || s.selectedPoints;
    if (AtObjectLevel(s))
        return (s.layout && s.selected > 0) || s.hoveredPoint;
    if (At(s, CDisplayMode::BORDER))
        return s.borderSelected || s.hoveredPoint;
    if (At(s, CDisplayMode::PRINTSPACE))
        return s.printSpaceSelected || s.hoveredPoint;
    return true;
}

// The last group asked, so its default also answers for view commands that no earlier group knows:
// they are disabled.
bool IsEditEnabled(const CViewCommandState& s, int id)
{
    const bool idle = !s.running;
    const bool editable = idle && s.ready;
    // The count belongs to the current level, so pairing this with a level test means that objects
    // of that very kind are selected.
    const bool selected = s.layout && s.selected > 0;
    switch (id) {
    case 32795:
        return IsDeleteEnabled(s);
    case 33100:
    case 33101:
        return s.ready && s.layoutRegions > 0;
    case 33140:
        return editable && AtTextLevel(s) && selected;
    case 33141:
    case 33142:
        return editable && AtObjectLevel(s) && selected;
    case 33210:
        return editable && At(s, CDisplayMode::TEXTLINES) && selected;
    case 33212:
        return editable && At(s, CDisplayMode::WORDS) && selected;
    case 33213:
        return editable && At(s, CDisplayMode::GLYPHS) && selected;
    case 33211:
        return editable && s.layout && s.selectedRegionWithLine;
    case 33214:
        return editable && s.layout && s.selectedLineWithWord;
    case 33215:
        return editable && s.layout && s.selectedWordWithGlyph;
    case 32787:
    case 33264:
        // Glyphs are the lowest object level, so this pair of commands is offered at the levels
        // above it only.
        return editable && !At(s, CDisplayMode::GLYPHS) && selected;
    case 33236:
        return editable && s.layout && s.selected >= 2;
    case 33237:
        return editable && At(s, CDisplayMode::TEXTLINES) && s.selected >= 2;
    case 33238:
        return editable && At(s, CDisplayMode::WORDS) && s.selected >= 2;
    case 33239:
        return editable && At(s, CDisplayMode::GLYPHS) && s.selected >= 2;
    case 32848:
    case 32849:
    case 33004:
    case 33150:
        // All four change the layout, so a run disables them as it does every other edit.
        return s.pickedComponents > 0 && s.components && idle;
    case 32811:
    case 33265:
        return editable;
    default:
        return false;
    }
}

// The image commands change or replace the images the loader is still filling before the view
// is ready, so they wait for it.
bool IsImageEnabled(const CViewCommandState& s, int id)
{
    if (s.running || !s.ready)
        return false;
    switch (id) {
    case 33272:
    case 33273:
        return true;
    case 33274:
    case 33282:
    case 33283:
        return s.bilevelImage;
    case 33275:
    case 33276:
    case 33277:
    case 33278:
        return s.colourImage;
    case 33280:
        return s.components;
    case 33281:
        return s.bilevelImage && s.pickedComponents > 0;
    case 33480:
        return s.bilevelImage && s.borderOutline;
    default:
        return false;
    }
}

} // namespace

// Returns a pointer into the constant table, which stays valid for the whole program and is not
// the caller's to delete. The first row with the id wins, so ids must be unique in the table.
const CToolCommand* FindToolCommand(int id)
{
    for (const CToolCommand& command : TOOL_COMMANDS)
        if (command.id == id)
            return &command;
    return nullptr;
}

const CDisplayMode* GetCommandLevel(int id)
{
    for (const LevelCommand& command : LEVEL_COMMANDS)
        if (command.id == id)
            return command.level;
    return nullptr;
}

// The span views the constant array without copying it, so it stays valid for the whole program;
// the ids come in ascending order.
std::span<const int> GetViewCommandIds()
{
    return VIEW_COMMANDS;
}

// The binary search relies on the ascending order of VIEW_COMMANDS. An id inserted out of place
// may not be found, and IsViewCommandEnabled would then refuse it.
bool IsViewCommandId(int id)
{
    return std::binary_search(std::begin(VIEW_COMMANDS), std::end(VIEW_COMMANDS), id);
}

bool IsViewCommandEnabled(const CViewCommandState& s, int id)
{
    // Quick Open and the tool bar switch belong to the frame as much as to a document.
    if (id == 1053 || id == 59392)
        return true;
    // Ids outside the list stop here, even if a later switch has a case for them.
    if (!s.document || !IsViewCommandId(id))
        return false;
    // Tool ids are settled entirely by IsToolEnabled, so a case for one in the switch below would
    // never be reached.
    if (FindToolCommand(id))
        return IsToolEnabled(s, id);
    if (GetCommandLevel(id))
        return !s.running;
    const bool idle = !s.running;
    switch (id) {
    case 32779:
        return s.canZoomIn;
    case 32815:
        return s.canZoomOut;
    case 32816:
    case 32778:
    case 33327:
    case 33360:
    case 1001:
        return true;
    case 33230:
    case 33231:
    case 33477:
    case 32806:
    case 32807:
    case 32808:
    case 33320:
        return s.ready;
    case 33376:
    // Selecting all walks the layout, which a run's worker owns until the take-over.
    case 33130:
        return idle;
    case 32802:
        // Neither image can be chosen while the pencil or eraser holds a working copy, so the
        // displayed image is not switched in the middle of a drawing.
        return s.colourImage && !s.workingCopy;
    case 32803:
        return s.bilevelImage && !s.workingCopy;
    case 33300:
        return true;
    case 33120:
    case 33121:
        return s.ready && s.layout && s.selected == 1;
    case 32804:
        return idle && s.components;
    case 32809:
        return At(s, CDisplayMode::REGIONS) || At(s, CDisplayMode::TEXTLINES)
               || At(s, CDisplayMode::WORDS);
    case 33220:
        return AtTextLevel(s);
    case 33325:
        return At(s, CDisplayMode::REGIONS);
    case 33326:
        return AtObjectLevel(s);
    case 32780:
    case 33450:
    case 57603:
    case 57604:
        return s.ready && idle;
    case 33385:
        return s.layout && idle && s.ready;
    case 33451:
        // Exactly one object must be selected, and at region level it must be a text region. One
        // selected word passes because the level is not REGIONS; one selected region of another
        // kind fails on both halves of the last condition.
        return s.ready && idle && AtObjectLevel(s) && s.selected == 1
               && (!At(s, CDisplayMode::REGIONS) || s.selectedTextRegion);
    case 33475:
        return idle && s.ready && s.layout && s.textLines;
    case 33476:
        return idle && s.ready && At(s, CDisplayMode::TEXTLINES) && s.selected > 0;
    default:
        break;
    }
    // The image commands fill this id range apart from 33480, which is named separately. A new
    // image command outside the range would reach the edit rules and be disabled there.
    if ((id >= 33272 && id <= 33283) || id == 33480)
        return IsImageEnabled(s, id);
    return IsEditEnabled(s, id);
}

// Independent of the enabling rules: a command can show as checked while it is disabled, for
// example the current level's command during a run.
bool IsViewCommandChecked(const CViewCommandState& s, int id)
{
    if (!s.document)
        return false;
    if (const CToolCommand* command = FindToolCommand(id)) {
        if (s.tool != command->mode)
            return false;
        // Separates commands that share a mode. With the manual polygon tool at text line level,
        // 33113 is checked while 32833, bound to regions, is not.
        if (command->currentAt && s.level != command->currentAt)
            return false;
        // The two commands of a split tool share its mode and differ only in the component option.
        // With preserveComponents true, 32860 (PRESERVE) compares true with true and is checked,
        // while 32839 (SEVER) compares true with false and is not.
        if (command->split != 0)
            return s.preserveComponents == (command->split == PRESERVE);
        return true;
    }
    if (const CDisplayMode* level = GetCommandLevel(id))
        return s.level == level;
    // showColourImage is only a wish, as there may be no colour image. With the switch on and only
    // a black-and-white image present, colourShown is false and 32803 is checked; with neither
    // image, neither command is.
    const bool colourShown = s.showColourImage && s.colourImage;
    switch (id) {
    case 33376:
        return At(s, CDisplayMode::BORDER) || At(s, CDisplayMode::PRINTSPACE);
    case 32802:
        return colourShown;
    case 32803:
        return !colourShown && s.bilevelImage;
    case 32804:
        return s.componentBoxes;
    case 32809:
        return s.highlightChildren;
    case 33220:
        return s.highlightParents;
    case 33325:
        return s.typeLabels;
    case 33326:
        return s.idLabels;
    case 33327:
        // Covers both label switches, so it stays checked until the type labels and the identifier
        // labels are both off.
        return s.typeLabels || s.idLabels;
    case 33360:
        return s.textOverlay;
    case 33475:
        return s.tool == TOOL_MODE_BASELINE;
    case 33477:
        return s.baselinesShown;
    case 33450:
        return s.tool == TOOL_MODE_TESSERACT;
    case 33276:
        return s.tool == TOOL_MODE_THRESHOLD_BINARIZATION;
    case 33278:
        return s.tool == TOOL_MODE_SAUVOLA_BINARIZATION;
    case 33280:
        return s.tool == TOOL_MODE_PEPPER_NOISE_FILTER;
    case 33282:
        return s.tool == TOOL_MODE_PENCIL;
    case 33283:
        return s.tool == TOOL_MODE_ERASER;
    case 33100:
        return s.propertiesWindow;
    case 33101:
        return s.textWindow;
    case 32806:
        // 32806 and 32808 share one window, so at most one of them is checked, and neither is
        // while the window is hidden.
        return s.readingOrderWindow && s.readingOrderShown;
    case 32808:
        return s.readingOrderWindow && !s.readingOrderShown;
    case 32807:
        return s.regionsWindow;
    default:
        return false;
    }
}

} // namespace Ostrel
