#include "analysis/LayoutRegionMerger.h"

#include "analysis/TextRegionMerger.h"
#include "geometry/RegionPointList.h"

namespace Ostrel {

// The layout is not needed: the regions name everything the merge works on.
CLayoutRegionMerger::CLayoutRegionMerger(CDocumentLayout* /*layout*/,
                                         std::unique_ptr<std::vector<CRegion*>> regions)
    : m_Regions(std::move(regions))
{
}

CLayoutRegionMerger::~CLayoutRegionMerger() = default;

std::unique_ptr<CRegionPointList> CLayoutRegionMerger::GetMergedOutline()
{
    return std::move(m_MergedOutline);
}

void CLayoutRegionMerger::DoRun()
{
    int errorCode = CTextRegionMerger::ERRORCODE_NO_ERROR;
    m_MergedOutline.reset();
    if (m_Regions)
        m_MergedOutline = CTextRegionMerger::CalculateOutline(*m_Regions, 100, 100, nullptr,
                                                              nullptr, errorCode, this, this);
    else
        errorCode = CTextRegionMerger::ERRORCODE_INVALID_INPUT_DATA;
    SetSuccess(m_MergedOutline && errorCode == CTextRegionMerger::ERRORCODE_NO_ERROR);
}

} // namespace Ostrel
