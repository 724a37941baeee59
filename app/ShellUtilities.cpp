/*
 * Turns a time value into local-time text and an object type number into a display level; the two
 * functions share no state and do not use each other.
 */
#include "app/ShellUtilities.h"

#include "document/DisplayMode.h"

#include <ctime>

namespace Ostrel {

CUniString FormatTimestamp(std::int64_t time)
{
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm local{};
    // Casting back catches a value that does not fit time_t; localtime_r returns null when the
    // year is out of range.
    if (static_cast<std::int64_t>(value) != time || !localtime_r(&value, &local))
        return CUniString();
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, "%d-%m-%Y_%H-%M-%S", &local);
    if (length == 0)
        return CUniString();
    return CUniString(std::string(text, length));
}

const CDisplayMode& GetDisplayModeForObjectType(int type)
{
    switch (type) {
    case 1:
        return CDisplayMode::REGIONS;
    case 2:
        return CDisplayMode::TEXTLINES;
    case 3:
        return CDisplayMode::WORDS;
    case 4:
        return CDisplayMode::GLYPHS;
    case 7:
        return CDisplayMode::BORDER;
    case 8:
        return CDisplayMode::PRINTSPACE;
    default:
        return CDisplayMode::DEFAULT;
    }
}

} // namespace Ostrel
