#pragma once
// Shared pieces of the layout tests: objects made with an id, with a rectangle as outline or
// with the empty outline they are made with, and the name of an object for messages.

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <gtest/gtest.h>

#include <string>

namespace Ostrel::PageBuilder {

inline void SetRectangle(CRegion* object, int left, int top, int right, int bottom)
{
    auto* outline = new CRegionPointList();
    outline->AddPoint(left, top);
    outline->AddPoint(right, top);
    outline->AddPoint(right, bottom);
    outline->AddPoint(left, bottom);
    object->SetCoords(outline);
}

inline CLayoutRegion* AddRegion(CDocumentLayout* layout, const char* id, int left, int top,
                                int right, int bottom, int type = CLayoutRegion::TYPE_TEXT)
{
    auto* region = new CLayoutRegion(layout, CUniString(id), false);
    if (type != CLayoutRegion::TYPE_TEXT)
        region->SetType(type, true);
    SetRectangle(region, left, top, right, bottom);
    layout->AddRegion(region);
    return region;
}

// A region as AddRegion (applyDefaults false) makes it, then given the type (its region info
// replaced) and the id.
inline CLayoutRegion* AddRegion(CDocumentLayout* layout, const char* id,
                                int type = CLayoutRegion::TYPE_TEXT)
{
    layout->AddRegion(false);
    CLayoutRegion* region = layout->GetRegion(layout->GetRegionCount() - 1);
    EXPECT_TRUE(region->SetType(type, true));
    region->SetId(CUniString(id), true);
    return region;
}

// A region nested in parent, as the reader makes a table's cell: its id registered in the
// parent's layout.
inline CLayoutRegion* AddNestedRegion(CLayoutRegion* parent, const char* id, int left, int top,
                                      int right, int bottom, int type = CLayoutRegion::TYPE_TEXT)
{
    auto* region = new CLayoutRegion(parent->GetDocumentLayout(), false);
    region->SetId(CUniString(id), true);
    if (type != CLayoutRegion::TYPE_TEXT)
        region->SetType(type, true);
    SetRectangle(region, left, top, right, bottom);
    parent->AddRegion(region);
    return region;
}

inline CTextLine* AddLine(CLayoutRegion* region, const char* id)
{
    CTextLine* line = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo())->AddTextLine();
    line->SetId(CUniString(id), true);
    return line;
}

inline CTextLine* AddLine(CLayoutRegion* region, const char* id, int left, int top, int right,
                          int bottom)
{
    CTextLine* line = AddLine(region, id);
    SetRectangle(line, left, top, right, bottom);
    return line;
}

inline CWord* AddWord(CTextLine* line, const char* id)
{
    CWord* word = line->AddWord();
    word->SetId(CUniString(id), true);
    return word;
}

inline CWord* AddWord(CTextLine* line, const char* id, int left, int top, int right, int bottom)
{
    CWord* word = AddWord(line, id);
    SetRectangle(word, left, top, right, bottom);
    return word;
}

inline CGlyph* AddGlyph(CWord* word, const char* id)
{
    CGlyph* glyph = word->AddGlyph();
    glyph->SetId(CUniString(id), true);
    return glyph;
}

inline CGlyph* AddGlyph(CWord* word, const char* id, int left, int top, int right, int bottom)
{
    CGlyph* glyph = AddGlyph(word, id);
    SetRectangle(glyph, left, top, right, bottom);
    return glyph;
}

// The object's id, a temporary one by its stem ("tempReg", "tempLine", "tempWord"); "null" for
// none.
inline std::string Name(const CRegion* object)
{
    if (object == nullptr)
        return "null";
    std::string id = object->GetId().toStdString();
    if (object->IsTemporary())
        id.resize(id.size() - CUniString(CRegion::TEMP_ID_SUFFIX).size());
    return id;
}

} // namespace Ostrel::PageBuilder
