/*
 * Formats through vprintf while the switch is set and flushes after each print, so that no text
 * waits in a buffer.
 */
#include "ocrbridge/DebugOutput.h"

#include "platform/StandardOutput.h"

#include <cstdarg>
#include <cstdio>

namespace Ostrel {

bool DebugOutputEnabled = false;

void DebugPrint(const char* format, ...)
{
    if (!DebugOutputEnabled)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    FlushStandardOutput();
}

} // namespace Ostrel
