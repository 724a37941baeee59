/*
 * Turns a layout into plain text in two separate steps: CollectRegions fills m_Regions, and
 * BuildText joins the texts of the regions it finds there. Collecting numbers the region ids of
 * the reading order, then walks down from the page's own regions and tests them against the text
 * types and the reading-order switch. A changed filter therefore shows only after the next
 * CollectRegions, while the level and the line-break switch act at the next BuildText. Between the
 * two steps a caller may reorder or thin out m_Regions through GetRegions, and BuildText follows
 * the list as it stands.
 */
#include "dialogs/document/TextCollector.h"

#include "foundation/Validator.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <algorithm>
#include <map>
#include <memory>

namespace Ostrel {

namespace {

// Used when no schema enumeration is found; the types are then listed in this order.
const char* const BUILT_IN_TYPES[] = {"paragraph",    "heading",
                                      "caption",      "header",
                                      "footer",       "page-number",
                                      "drop-capital", "credit",
                                      "floating",     "signature-mark",
                                      "catch-word",   "marginalia",
                                      "footnote",     "footnote-continued",
                                      "endnote",      "TOC-entry",
                                      "other"};

bool IsTextRegion(CRegion* object)
{
    auto* region = dynamic_cast<CLayoutRegion*>(object);
    return region && region->GetType() == CLayoutRegion::TYPE_TEXT;
}

// Each region id the reading order names, with its place in a depth-first walk of the groups.
void AddReadingPlaces(CReadingOrderGroup* group, std::map<CUniString, int>& places)
{
    // A null group ends the loop at once, which covers a missing root and an element that is no
    // group.
    for (int i = 0; group && i < group->GetSize(); ++i) {
        CReadingOrderElement* element = group->GetElement(i);
        // The map's size is the next free place, and emplace keeps the first place of an id. For
        // r5, a group of r2 and r7, then r5 again, the places are r5 = 0, r2 = 1 and r7 = 2.
        if (element->GetType() == CReadingOrderElement::TYPE_REGION_REF)
            places.emplace(element->GetId(), static_cast<int>(places.size()));
        else
            AddReadingPlaces(dynamic_cast<CReadingOrderGroup*>(element), places);
    }
}

// The regions nested in region in the order the page's own regions take: those the reading
// order names, in reading order, then the others by position (top, then left).
std::vector<CLayoutRegion*> NestedInOrder(const CLayoutRegion* region,
                                          const std::map<CUniString, int>& places)
{
    std::vector<std::pair<int, CLayoutRegion*>> named;
    std::vector<CRegion*> rest;
    for (int i = 0; i < region->GetRegionCount(); ++i) {
        CLayoutRegion* nested = region->GetRegion(i);
        const auto place = places.find(nested->GetId());
        if (place != places.end())
            named.emplace_back(place->second, nested);
        else
            rest.push_back(nested);
    }
    // Places differ from id to id, so the pointer in the pair decides only between regions that
    // share an id.
    std::sort(named.begin(), named.end());
    CRegion::SortByPosition(&rest, false, true);
    std::vector<CLayoutRegion*> ordered;
    for (const auto& [place, nested] : named)
        ordered.push_back(nested);
    for (CRegion* nested : rest)
        ordered.push_back(static_cast<CLayoutRegion*>(nested));
    return ordered;
}

} // namespace

CTextCollector::CTextCollector(CDocumentLayout* layout, CValidator* schemaValidator)
    : m_Layout(layout)
{
    auto* schema = dynamic_cast<CXmlValidator*>(schemaValidator);
    const CUniString typeName =
        schema ? schema->GetType(CUniString("TextRegionType"), CUniString("type")) : CUniString();
    // A validator of another kind, or none, leaves typeName empty, so schema is not null where it
    // is used here.
    std::map<CUniString, int>* values =
        typeName.isEmpty() ? nullptr : schema->GetSimpleTypeValuesByName(typeName);
    if (values) {
        // The map iterates by key, so these types come sorted by name and not in schema order.
        for (const auto& value : *values)
            m_TextTypes.push_back({value.first, true});
        return;
    }
    for (const char* name : BUILT_IN_TYPES)
        m_TextTypes.push_back({CUniString(name), true});
}

// A name missing from the list counts as not selected, so a region with such a type is left out.
bool CTextCollector::IsTypeSelected(const CUniString& name) const
{
    for (const CTextType& type : m_TextTypes)
        if (type.name == name)
            return type.selected;
    return false;
}

void CTextCollector::SetTypeSelected(const CUniString& name, bool selected)
{
    for (CTextType& type : m_TextTypes)
        if (type.name == name)
            type.selected = selected;
}

bool CTextCollector::PassesFilter(CLayoutRegion* region, bool inReadingOrder) const
{
    if (region->GetType() != CLayoutRegion::TYPE_TEXT)
        return false;
    CReadingOrder* order = m_Layout->GetReadingOrder();
    // The switch has an effect only when the reading order has at least one element; with an empty
    // or missing one, regions pass as if it were off.
    if (m_ReadingOrderOnly && order && order->GetRoot() && order->GetRoot()->GetSize() > 0
        && !inReadingOrder)
        return false;
    CTextRegionInfo* info = TextRegionInfoOf(region);
    // A region without a text type passes whatever types are selected.
    if (!info || !info->IsTextTypeSet())
        return true;
    return IsTypeSelected(info->GetTextType());
}

void CTextCollector::CollectRegions()
{
    // Clearing comes before the null check, so a missing layout gives an empty list; moves and
    // removals made through GetRegions are lost here.
    m_Regions.clear();
    if (!m_Layout)
        return;
    // A copy: the layout drops its order after a while.
    const std::vector<CRegion*> sorted = *m_Layout->SortRegions();
    // Filled even when the reading-order switch is off, because NestedInOrder sorts by these
    // places too.
    std::map<CUniString, int> places;
    if (CReadingOrder* order = m_Layout->GetReadingOrder())
        AddReadingPlaces(order->GetRoot(), places);
    // The page's own regions; CollectTree takes those nested in them.
    for (CRegion* object : sorted) {
        auto* region = dynamic_cast<CLayoutRegion*>(object);
        if (region && !region->IsTemporary())
            CollectTree(region, places, false);
    }
}

void CTextCollector::CollectTree(CLayoutRegion* region, const std::map<CUniString, int>& places,
                                 bool parentInReadingOrder)
{
    // A table that the reading order names is read with all its cells.
    const bool inReadingOrder = parentInReadingOrder || places.count(region->GetId()) > 0;
    // A region that fails is still searched: a table is no text region itself, yet its text cells
    // are collected.
    if (PassesFilter(region, inReadingOrder))
        m_Regions.push_back(region);
    for (CLayoutRegion* nested : NestedInOrder(region, places))
        CollectTree(nested, places, inReadingOrder);
}

CUniString CTextCollector::RegionText(CLayoutRegion* region, int level)
{
    CTextRegionInfo* info = TextRegionInfoOf(region);
    if (!info)
        return CUniString();
    if (level <= LEVEL_REGIONS)
        return info->GetTextUnicode();
    if (level == LEVEL_TEXT_LINES)
        return info->RetrieveText(true, false, nullptr, true);
    // The lower levels store each line's (and word's) assembled text before the next level up
    // reads it: done on a copy, so that the export leaves the document untouched.
    CDocumentLayout scratch;
    CLayoutRegion* copy = region->Clone(&scratch, true);
    scratch.AddRegion(copy);
    CTextRegionInfo* copyInfo = TextRegionInfoOf(copy);
    for (int l = 0; l < copyInfo->GetTextLineCount(); ++l) {
        CTextLine* line = copyInfo->GetTextLine(l);
        // Texts are built from the bottom up. At LEVEL_GLYPHS the words are filled from their
        // glyphs first, so that the line below reads the new word texts; at LEVEL_WORDS the words
        // keep their stored text.
        if (level == LEVEL_GLYPHS)
            for (int w = 0; w < line->GetWordCount(); ++w) {
                CWord* word = line->GetWord(w);
                word->SetTextUnicode(word->RetrieveText(true, false, true, false, nullptr, true));
            }
        line->SetTextUnicode(line->RetrieveText(true, false, true, false, nullptr, true));
    }
    return copyInfo->RetrieveText(true, false, nullptr, true);
}

CUniString CTextCollector::BuildText(int level) const
{
    CUniString text;
    for (CLayoutRegion* region : m_Regions) {
        // GetRegions hands out the list for changing, so the kind of region is checked again here.
        if (!IsTextRegion(region))
            continue;
        const CUniString regionText = RegionText(region, level);
        // Lines without text assemble to line breaks alone: such a region has no text either.
        if (QString(regionText).remove(QStringLiteral("\r\n")).isEmpty())
            continue;
        // The separator goes in front of a region's text once something precedes it, so the result
        // neither starts nor ends with an added one. Texts "A", "\r\n" and "B" with the extra
        // break give "A\r\n\r\nB".
        if (!text.isEmpty())
            text.Append(m_ExtraLineBreak ? "\r\n\r\n" : "\r\n");
        text.Append(regionText);
    }
    return text;
}

} // namespace Ostrel
