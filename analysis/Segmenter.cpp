/*
 * Holds what segmenters share: a parameter map that is made on demand or handed in, removals that
 * clear a layout level by level, and a run that calls the virtual Segment and then reports
 * success. Handing in a map applies it at once through ApplyParametersFromMap, and ReadValue turns
 * a parameter of another type into the field's own.
 */
#include "analysis/Segmenter.h"

#include "foundation/ParameterMap.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"

#include <climits>
#include <cmath>

namespace Ostrel {

bool CSegmenter::IS_DEBUG = true;

CSegmenter::~CSegmenter()
{
    if (m_ParameterMap != nullptr) {
        m_ParameterMap->DeleteAll();
        delete m_ParameterMap;
    }
}

CParameterMap* CSegmenter::GetParameterMap()
{
    // AddDefaultParameters is virtual, so the map is filled after construction: called from this
    // class's constructor, it would not reach a derived override.
    if (m_ParameterMap == nullptr) {
        m_ParameterMap = new CParameterMap();
        AddDefaultParameters(*m_ParameterMap);
    }
    return m_ParameterMap;
}

void CSegmenter::SetParameterMap(CParameterMap* map)
{
    // The map already held may be handed in again to reapply it, so it must not be deleted then.
    // Null drops the present map, and the next GetParameterMap builds the defaults anew.
    if (m_ParameterMap != nullptr && m_ParameterMap != map) {
        m_ParameterMap->DeleteAll();
        delete m_ParameterMap;
    }
    m_ParameterMap = map;
    ApplyParametersFromMap();
}

std::vector<CTextRegionInfo*> CSegmenter::GetTextRegionInfos() const
{
    std::vector<CTextRegionInfo*> infos;
    if (m_Layout.IsNull())
        return infos;
    for (int r = 0; r < m_Layout->GetRegionCount(); ++r) {
        CLayoutRegion* region = m_Layout->GetRegion(r);
        if (region->GetType() != CLayoutRegion::TYPE_TEXT)
            continue;
        if (auto* info = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo()))
            infos.push_back(info);
    }
    return infos;
}

void CSegmenter::RemoveAllTextLines()
{
    for (CTextRegionInfo* info : GetTextRegionInfos()) {
        // Last to first, so that a deletion does not shift the lines still to be visited.
        for (int i = info->GetTextLineCount() - 1; i >= 0; --i)
            info->DeleteTextLine(i, false);
    }
}

void CSegmenter::RemoveAllWords()
{
    for (CTextRegionInfo* info : GetTextRegionInfos()) {
        for (int l = 0; l < info->GetTextLineCount(); ++l) {
            CTextLine* line = info->GetTextLine(l);
            for (int i = line->GetWordCount() - 1; i >= 0; --i)
                line->DeleteWord(i, false);
        }
    }
}

void CSegmenter::RemoveAllRegions()
{
    if (m_Layout.IsNull())
        return;
    while (m_Layout->GetRegionCount() > 0)
        m_Layout->DeleteRegion(0, false);
}

// Null or a parameter of none of the four types leaves the field as it was.
void CSegmenter::ReadValue(const CParameter* parameter, double& field)
{
    if (auto* number = dynamic_cast<const CDoubleParameter*>(parameter))
        field = number->GetValue();
    else if (auto* whole = dynamic_cast<const CIntParameter*>(parameter))
        field = whole->GetValue();
    else if (auto* flag = dynamic_cast<const CBoolParameter*>(parameter))
        field = flag->GetValue() ? 1.0 : 0.0;
    else if (auto* text = dynamic_cast<const CStringParameter*>(parameter))
        field = text->GetValue().ToDouble();
}

void CSegmenter::ReadValue(const CParameter* parameter, int& field)
{
    if (auto* whole = dynamic_cast<const CIntParameter*>(parameter)) {
        field = whole->GetValue();
    } else if (auto* text = dynamic_cast<const CStringParameter*>(parameter)) {
        field = text->GetValue().ToInt();
    } else {
        // Doubles and bools go through the other overload: 2.9 becomes 2, -2.9 becomes -2 and 1e12
        // becomes INT_MAX. A parameter it cannot read leaves 0.0 here, so the field becomes 0.
        double value = 0.0;
        ReadValue(parameter, value);
        // Truncated like a cast, saturating where a cast would overflow.
        if (std::isnan(value))
            field = 0;
        else if (value <= double(INT_MIN))
            field = INT_MIN;
        else if (value >= double(INT_MAX))
            field = INT_MAX;
        else
            field = int(value);
    }
}

void CSegmenter::DoRun()
{
    Segment();
    SetSuccess(true);
}

} // namespace Ostrel
