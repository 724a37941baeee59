#pragma once
// The text levels as the region editing algorithms walk them: a text region's children are its
// text lines, a line's its words, a word's its glyphs; each of them has a text content.

#include "foundation/UniString.h"

#include <vector>

namespace Ostrel {

class CRegion;
class CTextContent;

namespace TextHierarchy {

// The children in their parent's order; empty for a glyph, a region of another type or null.
std::vector<CRegion*> ChildrenOf(CRegion* object);
// The text content of a text region, line, word or glyph; null for anything else.
CTextContent* TextContentOf(CRegion* object);
// The text assembled from the children (Unicode only, not the object's own text, not from its
// parent, nothing partial); messages (may be null) says why it is empty.
CUniString TextFromChildren(CRegion* object, CUniString* messages);

} // namespace TextHierarchy

} // namespace Ostrel
