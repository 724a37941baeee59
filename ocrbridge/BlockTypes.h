#pragma once
// What the engine's block types become in the layout: the region type, the text type of text
// regions and the name the self-tests print.

#include "foundation/UniString.h"

namespace Ostrel {

// The layout region type of an engine block type; unknown (1024) for every type without one,
// the caption type (8) included: callers treat 8 as text themselves (IsTextBlock).
int MapBlockTypeToRegionType(int blockType);
// "paragraph", "heading" or "caption" for the text block types; empty for the others.
CUniString MapBlockTypeToTextType(int blockType);
// A caption block or a block whose region type is text.
bool IsTextBlock(int blockType);
// A table block: a table region whose text the engine recognises like a text block's.
bool IsTableBlock(int blockType);
// The engine's name of the block type ("PT_FLOWING_TEXT", ...); "???" for one without a name.
const char* PolyBlockTypeName(int blockType);

} // namespace Ostrel
