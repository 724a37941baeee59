#pragma once
// Two small utilities of the shell: the time stamp of temporary file names and the display level
// of an object type.

#include "foundation/UniString.h"

#include <cstdint>

namespace Ostrel {

class CDisplayMode;

// The local time of a time value (seconds since 1 January 1970) as "%d-%m-%Y_%H-%M-%S"; empty
// when it has no local-time form.
CUniString FormatTimestamp(std::int64_t time);

// The display level of an object type: 1 regions, 2 text lines, 3 words, 4 glyphs, 7 border,
// 8 print space; any other type gives the default level.
const CDisplayMode& GetDisplayModeForObjectType(int type);

} // namespace Ostrel
