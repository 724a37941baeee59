/*
 * Keeps the borrowed outlines that an algorithm run works on. Hold switches each outline to
 * synchronised mode as it adds it, and SetCoords switches the mode off again when it lets them go.
 */
#include "imaging/OutlineAlgorithm.h"

#include "geometry/RegionPointList.h"

namespace Ostrel {

COutlineAlgorithm::COutlineAlgorithm(CConnectedComponents* components,
                                     const std::vector<CRegionPointList*>& outlines)
    : m_Components(components)
{
    Hold(outlines);
}

void COutlineAlgorithm::SetCoords(CRegionPointList* outline)
{
    // Switching off comes before Hold, so an outline passed in again while held ends up
    // synchronised.
    for (CRegionPointList* held : m_Outlines)
        held->SetSynchronized(false);
    m_Outlines.clear();
    Hold({outline});
}

void COutlineAlgorithm::HoldLookedUpOutlines()
{
    if (m_Outlines.empty() && m_Lookup)
        Hold(m_Lookup());
}

void COutlineAlgorithm::Hold(const std::vector<CRegionPointList*>& outlines)
{
    for (CRegionPointList* outline : outlines) {
        if (outline == nullptr)
            continue;
        outline->SetSynchronized(true);
        m_Outlines.push_back(outline);
    }
}

bool COutlineAlgorithm::RunOverOutlines(const std::function<bool(CRegionPointList*)>& generate)
{
    bool result = false;
    // A failed outline does not stop the ones after it.
    for (CRegionPointList* outline : m_Outlines)
        result = generate(outline);
    return m_Outlines.size() >= 2 ? true : result;
}

} // namespace Ostrel
