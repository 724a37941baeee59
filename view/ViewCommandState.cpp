#include "view/ViewCommandRules.h"

#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <memory>

namespace Ostrel {

namespace {

// Whether a text region's lines, their words or their glyphs include one that is not temporary;
// set flags stay set, and the walk ends once all three are.
void FindObjectsBelow(CLayoutRegion* region, CViewCommandState& state)
{
    const CTextRegionInfo* info = TextRegionInfoOf(region);
    for (int l = 0; info && l < info->GetTextLineCount(); ++l) {
        const CTextLine* line = info->GetTextLine(l);
        state.textLines = state.textLines || !line->IsTemporary();
        for (int w = 0; w < line->GetWordCount(); ++w) {
            const CWord* word = line->GetWord(w);
            state.words = state.words || !word->IsTemporary();
            for (int g = 0; !state.glyphs && g < word->GetGlyphCount(); ++g)
                state.glyphs = !word->GetGlyph(g)->IsTemporary();
            if (state.textLines && state.words && state.glyphs)
                return;
        }
    }
}

// The page's regions with the regions nested in them, each after the region that holds it.
void CountRegions(CLayoutRegion* region, CViewCommandState& state)
{
    if (!region->IsTemporary()) {
        ++state.layoutRegions;
        state.textRegion = state.textRegion || region->GetType() == CLayoutRegion::TYPE_TEXT;
    }
    if (!state.textLines || !state.words || !state.glyphs)
        FindObjectsBelow(region, state);
    for (int i = 0; i < region->GetRegionCount(); ++i)
        CountRegions(region->GetRegion(i), state);
}

// Whether a text region holds a text line, a text line a word, or a word a glyph.
bool HasChild(const CRegion* object)
{
    if (const auto* region = dynamic_cast<const CLayoutRegion*>(object)) {
        const auto* info = dynamic_cast<const CTextRegionInfo*>(region->GetRegionInfo());
        return region->GetType() == CLayoutRegion::TYPE_TEXT && info
               && info->GetTextLineCount() > 0;
    }
    if (const auto* line = dynamic_cast<const CTextLine*>(object))
        return line->GetWordCount() > 0;
    if (const auto* word = dynamic_cast<const CWord*>(object))
        return word->GetGlyphCount() > 0;
    return false;
}

} // namespace

CViewCommandState MakeCommandState(CQuilloraView& view, const CQuilloraDoc& document)
{
    CViewCommandState state;
    state.document = true;
    state.ready = view.IsReady();
    state.running = document.IsAlgorithmRunning();
    state.level = &view.GetDisplayMode();
    state.tool = view.GetToolMode();
    state.canZoomIn = view.CanZoomIn();
    state.canZoomOut = view.CanZoomOut();
    state.colourImage = document.GetColourImage() != nullptr;
    state.bilevelImage = document.GetBiLevelImage() != nullptr;
    state.showColourImage = view.IsShowingColourImage();
    state.workingCopy = document.HasEditImage();
    state.components = document.HasConnectedComponents();
    state.pickedComponents = static_cast<int>(view.GetSelectedComponents().size());
    // During a run the worker may be changing the layout: the state is read from the copy the
    // view paints.
    CDocumentLayout* layout = document.GetPaintLayout();
    if (!layout)
        return state;
    state.layout = true;
    // One walk for the regions and the levels below them: a walk for each level went through
    // every region of a page without lines three times on every command update.
    for (int i = 0; i < layout->GetRegionCount(); ++i)
        CountRegions(layout->GetRegion(i), state);
    state.borderOutline = layout->GetBorder() && layout->GetBorder()->GetNoPoints() > 2;
    // The selection's objects are looked up in the live layout, which the worker may be
    // changing; the commands that use them wait for the take-over anyway.
    if (state.running)
        return state;
    const int level = state.level->GetObjectType();
    const auto selected = view.GetSelectedRegions();
    if (!selected)
        return state;
    for (CRegion* object : *selected) {
        const int type = object->GetTypeId();
        if (type == level && level != 0)
            ++state.selected;
        if (!HasChild(object))
            continue;
        state.selectedRegionWithLine |= type == CRegion::TYPE_LAYOUT_REGION;
        state.selectedLineWithWord |= type == CRegion::TYPE_TEXT_LINE;
        state.selectedWordWithGlyph |= type == CRegion::TYPE_WORD;
    }
    if (state.selected == 1 && level == CRegion::TYPE_LAYOUT_REGION)
        for (CRegion* object : *selected)
            if (const auto* region = dynamic_cast<const CLayoutRegion*>(object))
                state.selectedTextRegion = region->GetType() == CLayoutRegion::TYPE_TEXT;
    return state;
}

} // namespace Ostrel
