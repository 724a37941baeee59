#pragma once
// The bridge's one switch for progress and diagnostic prints: every such print goes to the
// standard output stream, and only while DebugOutputEnabled is set ("-debug" or the self-tests).

namespace Ostrel {

extern bool DebugOutputEnabled;

// printf to the standard output stream when DebugOutputEnabled is set; nothing otherwise.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Ostrel
