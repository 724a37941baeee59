/*
 * Builds, copies and tears down the text data of a layout region and manages its list of text
 * lines. The constructor enters this object's parameters into the attributes map that belongs to
 * the region, and the destructor takes the same ones out. The line functions leave the list work
 * to ChildList, and those that are given a line to delete or take out first turn it into an index.
 * Clone runs the constructor without defaults and then fills the new object with values and lines.
 */
#include "layout/TextRegionInfo.h"

#include "geometry/RegionPointList.h"
#include "layout/ChildList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"

#include <utility>

namespace Ostrel {

namespace {

// The ids of the text content's parameters.
constexpr int UNICODE_ID = 1018;
constexpr int CONFIDENCE_ID = 1019;

} // namespace

CTextRegionInfo::CTextRegionInfo(CDocumentLayout* layout, CRegion* region, bool applyDefaults)
    : CRegionInfo(region), CTextContent(UNICODE_ID, CONFIDENCE_ID), m_Layout(layout)
{
    m_TextPlain.SetReadOnly(true);
    m_TextUnicode.SetReadOnly(true);
    TextConfidenceParameter().SetReadOnly(true);
    TextConfidenceParameter().SetVisible(false);

    // The map belongs to the region, not to this object, and may still hold the rows of a previous
    // region info, so it is emptied before the new rows go in.
    CParameterMap* attributes = region->GetParameters();
    attributes->Reset();
    ForEachAttribute([attributes](CParameter& parameter) { attributes->Add(&parameter); });
    attributes->Add(&TextConfidenceParameter());
    attributes->SetName("TextRegionType");
    region->InitParameterDescriptions(true);
    region->InitParameterSortIndexes();

    CParameterMap* style = GetTextStyleParameters();
    ForEachTextStyle([style](CParameter& parameter) { style->Add(&parameter); });

    // Comes after the rows are in the map, because the values go to the parameters found there.
    // The text style and unmapped rows are not in this map and keep their table defaults.
    CParameterMap* defaults = CDocumentLayoutContext::GetDefaultValues();
    if (applyDefaults && defaults != nullptr)
        attributes->CopyValues(defaults);
}

CTextRegionInfo* TextRegionInfoOf(CRegion* object)
{
    if (object == nullptr || object->GetTypeId() != CRegion::TYPE_LAYOUT_REGION)
        return nullptr;
    // The cast is not checked at run time, so the type id test above has to come first.
    auto* region = static_cast<CLayoutRegion*>(object);
    if (region->GetType() != CLayoutRegion::TYPE_TEXT)
        return nullptr;
    return dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
}

bool IsRightToLeftRegion(CRegion* object)
{
    // An unset reading direction counts as not right to left, and so does a null object or one
    // that is no text region.
    const CTextRegionInfo* info = TextRegionInfoOf(object);
    return info != nullptr && info->IsReadingDirectionSet()
           && info->GetReadingDirection() == QStringLiteral("right-to-left");
}

CTextRegionInfo::~CTextRegionInfo()
{
    // The region must still exist here. The parameters are members of this object, so the map must
    // not keep their addresses once it is gone.
    m_TextLines.clear();
    CParameterMap* attributes = GetRegion()->GetParameters();
    ForEachAttribute(
        [attributes](CParameter& parameter) { attributes->Remove(&parameter, false); });
    attributes->Remove(&TextConfidenceParameter(), false);
}

CTextLine* CTextRegionInfo::AddTextLine()
{
    auto* line = new CTextLine(m_Layout, static_cast<CLayoutRegion*>(GetRegion()), false);
    AddTextLine(line);
    return line;
}

void CTextRegionInfo::AddTextLine(CTextLine* line, int index)
{
    ChildList::Add(m_TextLines, line, GetRegion(), m_Layout, index);
}

CTextLine* CTextRegionInfo::CreateInitialTextLine()
{
    CTextLine* line = AddTextLine();
    if (GetRegion()->GetCoords() != nullptr)
        line->GetCoords()->CopyPoints(GetRegion()->GetCoords());
    return line;
}

void CTextRegionInfo::DeleteTextLine(int index, bool keepChildren)
{
    // The words have to leave before the deletion, which would take them along with the line.
    CTextLine* line = GetTextLine(index);
    if (line != nullptr && keepChildren)
        MoveWordsToTempLine(line);
    ChildList::Delete(m_TextLines, index, m_Layout);
}

void CTextRegionInfo::DeleteTextLine(CRegion* line, bool keepChildren)
{
    // A line that is not in the list gives an index outside it, which changes nothing.
    DeleteTextLine(ChildList::IndexOf(m_TextLines, line), keepChildren);
}

void CTextRegionInfo::RemoveTextLine(int index)
{
    ChildList::Remove(m_TextLines, index);
}

void CTextRegionInfo::RemoveTextLine(CTextLine* line)
{
    RemoveTextLine(ChildList::IndexOf(m_TextLines, line));
}

CTextLine* CTextRegionInfo::GetTextLine(int index) const
{
    return ChildList::At(m_TextLines, index);
}

bool CTextRegionInfo::IsEmpty() const
{
    return ChildList::IsEmpty(m_TextLines);
}

CTextRegionInfo* CTextRegionInfo::Clone(CRegion* newOwner, bool withLines)
{
    // The layout is taken from the new owner and not from m_Layout, so a copy can go into another
    // document.
    auto* owner = static_cast<CLayoutRegion*>(newOwner);
    CDocumentLayout* layout = owner->GetDocumentLayout();
    // A copy that runs out of memory half-way is freed, its lines with it.
    std::unique_ptr<CTextRegionInfo> copy(new CTextRegionInfo(layout, newOwner, false));
    auto copyValue = [](CParameter& from, CParameter& to) { from.CopyTo(&to); };
    ForEachAttribute(*copy, copyValue);
    ForEachTextStyle(*copy, copyValue);
    ForEachUnmapped(*copy, copyValue);
    CopyTextContentTo(copy.get());
    if (withLines) {
        // Walked in list order and appended, so a line keeps its index in the copy.
        for (const std::unique_ptr<CTextLine>& line : m_TextLines) {
            CTextLine* lineCopy = line->Clone(layout, owner);
            copy->AddTextLine(lineCopy);
            if (lineCopy->IsTemporary())
                layout->SetTempTextLine(lineCopy);
        }
    }
    return copy.release();
}

} // namespace Ostrel
