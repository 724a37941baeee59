#include "layoutfiles/LayoutObjects.h"

#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

namespace Ostrel {

namespace {

void CollectRegions(CLayoutRegion* region, std::vector<CLayoutRegion*>& regions)
{
    regions.push_back(region);
    for (int i = 0; i < region->GetRegionCount(); ++i)
        CollectRegions(region->GetRegion(i), regions);
}

} // namespace

LayoutObjects CollectLayoutObjects(CDocumentLayout* layout)
{
    LayoutObjects objects;
    for (int i = 0; i < layout->GetRegionCount(); ++i)
        CollectRegions(layout->GetRegion(i), objects.regions);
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

} // namespace Ostrel
