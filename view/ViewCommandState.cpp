#include "view/ViewCommandRules.h"

#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <memory>

namespace Ostrel {

namespace {

// The number of objects of a level that are not temporary, counting up to limit.
int CountObjects(CDocumentLayout* layout, int level, int limit)
{
    std::unique_ptr<CRegionIterator> iterator(
        CRegionIterator::GetRegionIterator(layout, level, -1, nullptr, true));
    int count = 0;
    while (iterator && iterator->HasNext() && count < limit)
        if (CRegion* object = iterator->Next(); object && !object->IsTemporary())
            ++count;
    return count;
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
    CLayoutRegionIterator regions(layout, -1, nullptr, true);
    while (CRegion* object = regions.Next()) {
        if (object->IsTemporary())
            continue;
        ++state.layoutRegions;
        state.textRegion =
            state.textRegion
            || static_cast<CLayoutRegion*>(object)->GetType() == CLayoutRegion::TYPE_TEXT;
    }
    state.textLines = CountObjects(layout, CRegion::TYPE_TEXT_LINE, 1) > 0;
    state.words = CountObjects(layout, CRegion::TYPE_WORD, 1) > 0;
    state.glyphs = CountObjects(layout, CRegion::TYPE_GLYPH, 1) > 0;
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
