#pragma once
// Every object of a layout that has an outline, level by level, for the passes over all
// outlines. The pointers are borrowed: the layout must not change while they are in use.

#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CGlyph;
class CLayoutRegion;
class CPointList;
class CRegion;
class CTextLine;
class CWord;

struct LayoutObjects
{
    // The layout regions in stored order, each followed by its nested regions, depth first.
    std::vector<CLayoutRegion*> regions;
    // The lines of the text regions among them, the words of those lines and the glyphs of
    // those words, each level in the order of the one above.
    std::vector<CTextLine*> lines;
    std::vector<CWord*> words;
    std::vector<CGlyph*> glyphs;
};

LayoutObjects CollectLayoutObjects(CDocumentLayout* layout);

// Every outline of the layout: border, print space, then of each of the page's regions its own
// outline and those below it (nested regions, lines each followed by its baseline, words and
// glyphs), depth first; null where an object has none. A copy of the layout gives them in the
// same order.
std::vector<CPointList*> CollectOutlines(CDocumentLayout* layout);

// A copy made by CDocumentLayout::Clone or CopyFrom marks every outline as changed
// (CPointList::IsModified), and a save simplifies changed outlines: each outline of to whose
// counterpart in from is unchanged (as read or saved) loses the mark again. to must be such a copy
// of from, or from of to; layouts of another shape are left as they are.
void CopyOutlineMarks(CDocumentLayout* from, CDocumentLayout* to);
// The same for an object and its copy (the Clone of a region, line, word or glyph), its outlines
// and those of every object below it.
void CopyOutlineMarks(CRegion* from, CRegion* to);

} // namespace Ostrel
