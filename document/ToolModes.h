#pragma once
// The tool modes of the document view: what the mouse does. The numbers are shared with the
// document's tool-change handler and the parameter bar.

namespace Ostrel {

enum ToolMode : int {
    TOOL_MODE_SELECT = 0,
    TOOL_MODE_EDIT = 1,
    TOOL_MODE_SELECT_COMPONENT = 2,
    TOOL_MODE_COMPONENTRECTANGLE = 3,
    TOOL_MODE_COMPONENTPOLYGON = 4,
    TOOL_MODE_MANUALISOTHETIC = 5,
    TOOL_MODE_MANUALPOLYGON = 6,
    TOOL_MODE_MANUALRECTANGLE = 7,
    TOOL_MODE_SPLIT_REGION = 8,
    TOOL_MODE_TEXTREGIONPOLYGON = 9,
    TOOL_MODE_TEXTREGIONRECTANGLE = 10,
    TOOL_MODE_ADDINITIALTEXTLINE = 11,
    TOOL_MODE_SPLITTEXTLINE = 12,
    TOOL_MODE_DETECTTEXTLINES = 13,
    TOOL_MODE_BASELINE = 14,
    TOOL_MODE_ADDINITIALWORD = 15,
    TOOL_MODE_SPLITWORD = 16,
    TOOL_MODE_DETECTWORDS = 17,
    TOOL_MODE_ADDINITIALGLYPH = 18,
    TOOL_MODE_SPLITGLYPH = 19,
    TOOL_MODE_MARK_BOUNDS_POLYGON = 20,
    TOOL_MODE_MARK_BOUNDS_RECT = 21,
    TOOL_MODE_ZOOM = 22,
    TOOL_MODE_THRESHOLD_BINARIZATION = 23,
    TOOL_MODE_SAUVOLA_BINARIZATION = 24,
    TOOL_MODE_PEPPER_NOISE_FILTER = 25,
    TOOL_MODE_HAND = 26,
    TOOL_MODE_TESSERACT = 27,
    TOOL_MODE_PENCIL = 28,
    TOOL_MODE_ERASER = 29,
};

// The name the activity log writes for a mode: its constant's name, or "Unknown ToolMode" for
// the modes that never had a log name.
const char* GetToolModeLogName(int mode);

// Whether a change to this mode discards the outline being drawn.
bool ToolModeClearsTemporaryPoints(int mode);

// Whether a change of display level keeps this mode (select, edit and hand).
bool ToolModeSurvivesLevelChange(int mode);

} // namespace Ostrel
