#pragma once
// The size the engine's image library reads from a PNM header, for which it allocates the page
// before it reads a pixel. It ends a comment only at a line feed, where the header check
// (imaging/ImageFileHeader.h) and the editor's image library end one at a carriage return too: a
// comment with a lone carriage return can hide from the check the size this library takes.

#include <string>

namespace Ostrel {

// Why the PNM file at the UTF-8 path is not handed to the engine's image library: it would read
// another size from the header than the check read, or none. Empty when it reads the same size,
// and for a file of another format or one that the editor's own PNM reader reads
// (imaging/ScaledPnmReader.h).
std::string EnginePnmSizeRefusal(const std::string& path);

} // namespace Ostrel
