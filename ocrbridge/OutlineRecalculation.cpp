/*
 * Rebuilds outlines from the bottom up in one nested walk over regions, lines and words. Each loop
 * gathers its children in a vector and passes it to Recalculate only once the inner loop has
 * finished, so a parent is fitted to outlines already replaced, not to the engine's boxes.
 */
#include "ocrbridge/OutlineRecalculation.h"

#include "analysis/TextRegionMerger.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "ocrbridge/ResultConversion.h"

namespace Ostrel {

namespace {

constexpr int kSmearingStart = 100;
constexpr int kSmearingStep = 100;

void Recalculate(CRegion* object, const CTextRegionMerger::RegionVector& children)
{
    if (object->IsTemporary() || children.empty())
        return;
    int status = CTextRegionMerger::ERRORCODE_NO_ERROR;
    std::unique_ptr<CRegionPointList> outline = CTextRegionMerger::CalculateOutline(
        children, kSmearingStart, kSmearingStep, status, nullptr, nullptr);
    // A null outline leaves the old coordinates in place; otherwise release() hands the new one
    // over to the object.
    if (outline)
        object->SetCoords(outline.release());
}

} // namespace

void RecalculateOutlines(CDocumentLayout* layout, int level)
{
    for (int r = 0; r < layout->GetRegionCount(); ++r) {
        CLayoutRegion* region = layout->GetRegion(r);
        CTextRegionInfo* info = TextRegionInfoOf(region);
        // At glyph level a temporary region is still entered for the sake of its words and lines;
        // Recalculate then leaves the region's own outline alone.
        if (info == nullptr || (level < RECOGNITION_LEVEL_GLYPHS && region->IsTemporary()))
            continue;
        CTextRegionMerger::RegionVector lines;
        for (int l = 0; l < info->GetTextLineCount(); ++l) {
            CTextLine* line = info->GetTextLine(l);
            CTextRegionMerger::RegionVector words;
            for (int w = 0; w < line->GetWordCount(); ++w) {
                CWord* word = line->GetWord(w);
                if (level >= RECOGNITION_LEVEL_GLYPHS) {
                    CTextRegionMerger::RegionVector glyphs;
                    for (int g = 0; g < word->GetGlyphCount(); ++g)
                        glyphs.push_back(word->GetGlyph(g));
                    Recalculate(word, glyphs);
                }
                words.push_back(word);
            }
            // Below word level the line keeps its outline, and the region is fitted to that.
            if (level >= RECOGNITION_LEVEL_WORDS)
                Recalculate(line, words);
            lines.push_back(line);
        }
        Recalculate(region, lines);
    }
}

} // namespace Ostrel
