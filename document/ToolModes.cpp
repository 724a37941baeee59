/*
 * Answers from fixed tables and comparisons without any state; any int may be passed, and one
 * outside the enum gets the fallback name here and false from both tests.
 */
#include "document/ToolModes.h"

namespace Ostrel {

const char* GetToolModeLogName(int mode)
{
    // Indexed by the mode's number, so the order must follow the enum and a mode without a log
    // name keeps a nullptr slot. Without the slot for 14, mode 15 would log TOOL_MODE_SPLITWORD.
    static const char* const NAMES[] = {
        "TOOL_MODE_SELECT",
        "TOOL_MODE_EDIT",
        "TOOL_MODE_SELECT_COMPONENT",
        "TOOL_MODE_COMPONENTRECTANGLE",
        "TOOL_MODE_COMPONENTPOLYGON",
        "TOOL_MODE_MANUALISOTHETIC",
        "TOOL_MODE_MANUALPOLYGON",
        "TOOL_MODE_MANUALRECTANGLE",
        "TOOL_MODE_SPLIT_REGION",
        "TOOL_MODE_TEXTREGIONPOLYGON",
        "TOOL_MODE_TEXTREGIONRECTANGLE",
        "TOOL_MODE_ADDINITIALTEXTLINE",
        "TOOL_MODE_SPLITTEXTLINE",
        nullptr,
        nullptr,
        "TOOL_MODE_ADDINITIALWORD",
        "TOOL_MODE_SPLITWORD",
        nullptr,
        "TOOL_MODE_ADDINITIALGLYPH",
        "TOOL_MODE_SPLITGLYPH",
        "TOOL_MODE_MARK_BOUNDS_POLYGON",
        "TOOL_MODE_MARK_BOUNDS_RECT",
        "TOOL_MODE_ZOOM",
        "TOOL_MODE_THRESHOLD_BINARIZATION",
        "TOOL_MODE_SAUVOLA_BINARIZATION",
        "TOOL_MODE_PEPPER_NOISE_FILTER",
        nullptr,
        "TOOL_MODE_TESSERACT",
        nullptr,
        nullptr,
    };
    if (mode < 0 || mode >= static_cast<int>(sizeof(NAMES) / sizeof(NAMES[0])) || !NAMES[mode])
        return "Unknown ToolMode";
    return NAMES[mode];
}

bool ToolModeClearsTemporaryPoints(int mode)
{
    // These literals are ToolMode values and must change with the enum: 3 keeps the points, 4 to
    // 12 discard them.
    return mode == 0 || mode == 1 || (mode >= 4 && mode <= 12) || mode == 15 || mode == 16
           || (mode >= 18 && mode <= 22) || mode == 26;
}

bool ToolModeSurvivesLevelChange(int mode)
{
    return mode == TOOL_MODE_SELECT || mode == TOOL_MODE_EDIT || mode == TOOL_MODE_HAND;
}

} // namespace Ostrel
