/*
 * Walks a layout's tree of regions, lines, words and glyphs and flattens it into lists.
 * CollectLayoutObjects gives one list per level, each built from the one above it. CollectOutlines
 * gives a single list in a fixed order, nulls included, and CopyOutlineMarks relies on that order
 * to pair the outlines of an object with those of its copy by index alone.
 */
#include "layoutfiles/LayoutObjects.h"

#include "geometry/PointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

namespace Ostrel {

namespace {

// The parent goes in before its children: a region A holding B and C, with D inside B, gives A, B,
// D, C.
void CollectRegions(CLayoutRegion* region, std::vector<CLayoutRegion*>& regions)
{
    regions.push_back(region);
    for (int i = 0; i < region->GetRegionCount(); ++i)
        CollectRegions(region->GetRegion(i), regions);
}

// The outline of the object, then those below it: nested regions, lines (each followed by its
// baseline), words and glyphs, depth first.
void CollectObjectOutlines(CRegion* object, std::vector<CPointList*>& outlines)
{
    outlines.push_back(object->GetCoords());
    // The type id decides the static casts below. Types without a case, such as glyphs, add their
    // own outline and end the descent.
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION: {
        auto* region = static_cast<CLayoutRegion*>(object);
        for (int i = 0; i < region->GetRegionCount(); ++i)
            CollectObjectOutlines(region->GetRegion(i), outlines);
        // Null for a region without text information, which then adds no lines; the loop condition
        // tests it on each round.
        CTextRegionInfo* info = TextRegionInfoOf(region);
        for (int i = 0; info && i < info->GetTextLineCount(); ++i)
            CollectObjectOutlines(info->GetTextLine(i), outlines);
        break;
    }
    case CRegion::TYPE_TEXT_LINE: {
        auto* line = static_cast<CTextLine*>(object);
        // Added even when null: the entry keeps its place, so that the lists of an original and
        // its copy stay aligned.
        outlines.push_back(line->GetBaseline());
        for (int i = 0; i < line->GetWordCount(); ++i)
            CollectObjectOutlines(line->GetWord(i), outlines);
        break;
    }
    case CRegion::TYPE_WORD: {
        auto* word = static_cast<CWord*>(object);
        for (int i = 0; i < word->GetGlyphCount(); ++i)
            CollectObjectOutlines(word->GetGlyph(i), outlines);
        break;
    }
    default:
        break;
    }
}

void CopyMarks(const std::vector<CPointList*>& source, const std::vector<CPointList*>& target)
{
    // Lists of different length mean different trees, where equal indexes no longer name the same
    // object.
    if (source.size() != target.size())
        return;
    // A mark is dropped only when the original is unmodified and both outlines have equally many
    // points. An outline of 4 points paired with one of 5 keeps its mark.
    for (std::size_t i = 0; i < source.size(); ++i)
        if (source[i] && target[i] && !source[i]->IsModified()
            && source[i]->GetNoPoints() == target[i]->GetNoPoints())
            target[i]->ResetModified();
}

} // namespace

LayoutObjects CollectLayoutObjects(CDocumentLayout* layout)
{
    LayoutObjects objects;
    for (int i = 0; i < layout->GetRegionCount(); ++i)
        CollectRegions(layout->GetRegion(i), objects.regions);
    // Nested regions are in the list already, so their lines are found without another descent.
    for (CLayoutRegion* region : objects.regions) {
        if (region->GetType() != CLayoutRegion::TYPE_TEXT)
            continue;
        auto* info = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
        for (int i = 0; info && i < info->GetTextLineCount(); ++i)
            objects.lines.push_back(info->GetTextLine(i));
    }
    for (CTextLine* line : objects.lines) {
        for (int i = 0; i < line->GetWordCount(); ++i)
            objects.words.push_back(line->GetWord(i));
    }
    for (CWord* word : objects.words) {
        for (int i = 0; i < word->GetGlyphCount(); ++i)
            objects.glyphs.push_back(word->GetGlyph(i));
    }
    return objects;
}

std::vector<CPointList*> CollectOutlines(CDocumentLayout* layout)
{
    // These two stay at the front even when null, so the outlines of the regions start at index 2.
    std::vector<CPointList*> outlines = {layout->GetBorder(), layout->GetPrintSpace()};
    for (int i = 0; i < layout->GetRegionCount(); ++i)
        CollectObjectOutlines(layout->GetRegion(i), outlines);
    return outlines;
}

void CopyOutlineMarks(CDocumentLayout* from, CDocumentLayout* to)
{
    CopyMarks(CollectOutlines(from), CollectOutlines(to));
}

void CopyOutlineMarks(CRegion* from, CRegion* to)
{
    std::vector<CPointList*> source;
    std::vector<CPointList*> target;
    CollectObjectOutlines(from, source);
    CollectObjectOutlines(to, target);
    CopyMarks(source, target);
}

} // namespace Ostrel
