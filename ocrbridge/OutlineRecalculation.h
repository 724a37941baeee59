#pragma once
// Fits the outlines of recognised text objects to their children: the engine's boxes of lines
// and regions become outlines around the words or lines they hold.

namespace Ostrel {

class CDocumentLayout;

// Walks the text regions in layout order (at level 3 the temporary region too, at levels 1 and 2
// only the others) and gives, children first, each word its glyphs' outline (level 3), each
// line its words' outline (levels 2 and 3) and each region its lines' outline. Temporary
// objects and objects without children keep their outlines, and so does an object whose
// outline cannot be calculated.
void RecalculateOutlines(CDocumentLayout* layout, int level);

} // namespace Ostrel
