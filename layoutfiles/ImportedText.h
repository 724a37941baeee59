#pragma once
// The text of an imported object assembled from its children in the order the file lists them.
// That order is the reading order: for right-to-left or vertical text the positions, by which
// the layout's own text retrieval orders children, would turn it round or shuffle it. Children
// without text, or with blanks only, are passed over wherever they stand: one empty word in a
// file must not take the text of its line and region with it.

#include "foundation/UniString.h"

namespace Ostrel {

class CTextLine;
class CTextRegionInfo;
class CWord;

// The glyphs' texts, one after the other.
CUniString ImportedText(const CWord* word);
// The words' texts, separated by blanks.
CUniString ImportedText(const CTextLine* line);
// The lines' texts, separated by line breaks ("\r\n").
CUniString ImportedText(const CTextRegionInfo* info);

} // namespace Ostrel
