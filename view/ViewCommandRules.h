#pragma once
// The enabling and check rules of the view's commands as plain functions of a small state
// record, so that the update pass and the tests evaluate them without a window. The view fills
// the record from itself and its document; the program adds which tool windows are visible.

#include "document/DisplayMode.h"

#include <span>

namespace Ostrel {

class CQuilloraDoc;
class CQuilloraView;

struct CViewCommandState
{
    // A document window is active; its document has finished loading and the view is ready.
    bool document = false;
    bool ready = false;
    // The document runs an algorithm.
    bool running = false;
    const CDisplayMode* level = &CDisplayMode::DEFAULT;
    int tool = 0;
    bool preserveComponents = false;
    bool canZoomIn = false;
    bool canZoomOut = false;

    // Images and connected components.
    bool colourImage = false;
    bool bilevelImage = false;
    bool showColourImage = true;
    // The pencil or eraser holds a working copy of the black-and-white image.
    bool workingCopy = false;
    bool components = false;
    int pickedComponents = 0;

    // The layout and what it holds (temporary objects do not count).
    bool layout = false;
    int layoutRegions = 0;
    bool textRegion = false;
    bool textLines = false;
    bool words = false;
    bool glyphs = false;
    // The border has an outline of more than two points.
    bool borderOutline = false;

    // The selection at the current level and its kinds.
    int selected = 0;
    // The one selected region (region level) is a text region.
    bool selectedTextRegion = false;
    // Among the selected objects: a text region with a text line, a text line with a word, a
    // word with a glyph.
    bool selectedRegionWithLine = false;
    bool selectedLineWithWord = false;
    bool selectedWordWithGlyph = false;
    bool borderSelected = false;
    bool printSpaceSelected = false;
    // The edit tool's hovered outline point, and whether any outline point is selected.
    bool hoveredPoint = false;
    bool selectedPoints = false;

    // Display switches of the view.
    bool componentBoxes = false;
    bool highlightChildren = false;
    bool highlightParents = false;
    bool typeLabels = true;
    bool idLabels = false;
    bool textOverlay = false;
    bool baselinesShown = false;

    // Visible tool windows; the reading-order window shows either the reading order or the
    // layers.
    bool propertiesWindow = false;
    bool textWindow = false;
    bool readingOrderWindow = false;
    bool readingOrderShown = true;
    bool regionsWindow = false;
};

// The record as far as the view's interface and the document tell it: everything but the
// view's own switches, held points and the tool windows.
CViewCommandState MakeCommandState(CQuilloraView& view, const CQuilloraDoc& document);

// A tool command: the tool mode it selects, where it acts and where it shows as current.
struct CToolCommand
{
    int id;
    int mode;
    // The command does nothing at another level (null: at any level).
    const CDisplayMode* actsAt;
    // The command shows its mode as current only at this level (null: at any level).
    const CDisplayMode* currentAt;
    // The split tools: 0 none, 1 sever the components on the split line, 2 preserve them.
    int split;
};

// The tool command of the id, or null.
const CToolCommand* FindToolCommand(int id);

// The display level a level command (F3 to F9) selects, or null for another id.
const CDisplayMode* GetCommandLevel(int id);

// The ids of the view's commands.
std::span<const int> GetViewCommandIds();
bool IsViewCommandId(int id);

bool IsViewCommandEnabled(const CViewCommandState& state, int id);
bool IsViewCommandChecked(const CViewCommandState& state, int id);

} // namespace Ostrel
