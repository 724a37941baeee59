#include "layout/TextRegionInfo.h"

#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/RegionPointList.h"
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
    m_TextConfidence.SetReadOnly(true);
    m_TextConfidence.SetVisible(false);

    CParameterMap* attributes = region->GetParameters();
    attributes->Reset();
    ForEachAttribute([attributes](CParameter& parameter) { attributes->Add(&parameter); });
    attributes->Add(&m_TextConfidence);
    attributes->SetName("TextRegionType");
    region->InitParameterDescriptions(true);
    region->InitParameterSortIndexes();

    ForEachTextStyle([this](CParameter& parameter) { m_TextStyle.Add(&parameter); });

    CParameterMap* defaults = CDocumentLayoutContext::GetDefaultValues();
    if (applyDefaults && defaults != nullptr)
        attributes->CopyValues(defaults);
}

CTextRegionInfo::~CTextRegionInfo()
{
    m_TextLines.clear();
    CParameterMap* attributes = GetRegion()->GetParameters();
    ForEachAttribute(
        [attributes](CParameter& parameter) { attributes->Remove(&parameter, false); });
    attributes->Remove(&m_TextConfidence, false);
}

CTextLine* CTextRegionInfo::AddTextLine()
{
    auto* line = new CTextLine(m_Layout, static_cast<CLayoutRegion*>(GetRegion()), false);
    AddTextLine(line);
    return line;
}

void CTextRegionInfo::AddTextLine(CTextLine* line)
{
    if (line == nullptr)
        return;
    m_TextLines.emplace_back(line);
    line->SetParent(GetRegion());
    m_Layout->NotifyAddedRegion(line);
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
    if (index < 0 || index >= GetTextLineCount())
        return;
    if (keepChildren)
        MoveWordsToTempLine(m_TextLines[static_cast<std::size_t>(index)].get());
    m_Layout->NotifyRemoveRegion(m_TextLines[static_cast<std::size_t>(index)].get());
    // Out of the list before it goes, so that no listener of the line finds it there.
    std::unique_ptr<CTextLine> line = std::move(m_TextLines[static_cast<std::size_t>(index)]);
    m_TextLines.erase(m_TextLines.begin() + index);
}

void CTextRegionInfo::DeleteTextLine(CRegion* line, bool keepChildren)
{
    DeleteTextLine(IndexOf(line), keepChildren);
}

void CTextRegionInfo::RemoveTextLine(int index)
{
    if (index < 0 || index >= GetTextLineCount())
        return;
    // The caller owns the line from now on.
    static_cast<void>(m_TextLines[static_cast<std::size_t>(index)].release());
    m_TextLines.erase(m_TextLines.begin() + index);
}

void CTextRegionInfo::RemoveTextLine(CTextLine* line)
{
    RemoveTextLine(IndexOf(line));
}

CTextLine* CTextRegionInfo::GetTextLine(int index) const
{
    if (index < 0 || index >= GetTextLineCount())
        return nullptr;
    return m_TextLines[static_cast<std::size_t>(index)].get();
}

bool CTextRegionInfo::IsEmpty() const
{
    if (m_TextLines.empty())
        return true;
    if (m_TextLines.size() == 1 && m_TextLines.front()->IsTemporary())
        return m_TextLines.front()->IsEmpty();
    return false;
}

int CTextRegionInfo::IndexOf(const CRegion* line) const
{
    for (std::size_t i = 0; i < m_TextLines.size(); ++i) {
        if (m_TextLines[i].get() == line)
            return static_cast<int>(i);
    }
    return -1;
}

CTextRegionInfo* CTextRegionInfo::Clone(CRegion* newOwner, bool withLines)
{
    auto* owner = static_cast<CLayoutRegion*>(newOwner);
    CDocumentLayout* layout = owner->GetDocumentLayout();
    auto* copy = new CTextRegionInfo(layout, newOwner, false);
    auto copyValue = [](CParameter& from, CParameter& to) { from.CopyTo(&to); };
    ForEachAttribute(*copy, copyValue);
    ForEachTextStyle(*copy, copyValue);
    CopyTextContentTo(copy);
    if (withLines) {
        for (const std::unique_ptr<CTextLine>& line : m_TextLines) {
            CTextLine* lineCopy = line->Clone(layout, owner);
            copy->AddTextLine(lineCopy);
            if (lineCopy->IsTemporary())
                layout->SetTempTextLine(lineCopy);
        }
    }
    return copy;
}

} // namespace Ostrel
