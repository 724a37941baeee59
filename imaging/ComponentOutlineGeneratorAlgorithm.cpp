/*
 * Offers the component outline generator as an algorithm with adjustable parameters. The
 * constructor registers two smearing values and a switch, DoRun reads them back and applies a
 * generator to each outline that RunOverOutlines hands it, and the outcome becomes the success
 * state.
 */
#include "imaging/ComponentOutlineGeneratorAlgorithm.h"

#include "foundation/Parameter.h"
#include "geometry/RegionPointList.h"
#include "imaging/ComponentOutlineGenerator.h"

#include <string>

namespace Ostrel {

namespace {

const char* const SMEAR_DESCRIPTION =
    "The algorithm tries to connect all selected components by smearing with increasing "
    "threshold.";

} // namespace

CComponentOutlineGeneratorAlgorithm::CComponentOutlineGeneratorAlgorithm(
    CConnectedComponents* components, const std::vector<CRegionPointList*>& outlines)
    : COutlineAlgorithm(components, outlines), m_LastError(CComponentOutlineGenerator::ERROR_NONE)
{
    const std::string start =
        std::string("Start value for smearing threshold. ") + SMEAR_DESCRIPTION;
    const std::string increment =
        std::string("Increment for smearing threshold. ") + SMEAR_DESCRIPTION;
    // DoRun fetches the parameters by position and casts them without a check, so their order and
    // types here must match its indices 0, 1 and 2.
    AddParameter(new CIntParameter(PARAM_SMEAR_START, "SmearStart", start.c_str(), 100, 5, 200));
    AddParameter(new CIntParameter(PARAM_SMEAR_INC, "SmearInc", increment.c_str(), 100, 5, 200));
    AddParameter(new CBoolParameter(PARAM_INCLUDE_ALL_PIXELS, "IncludeAllPixels",
                                    "Include all black pixels even if they belong to a component "
                                    "that is partly outside the specified 'shrinking area'.",
                                    false));
}

CUniString CComponentOutlineGeneratorAlgorithm::GetLogMessage()
{
    CUniString message("ComponentOutlineGenerator ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

bool CComponentOutlineGeneratorAlgorithm::IsPerformanceRisk() const
{
    // The size is tested first, so the first outline is read only when there is one.
    return m_Outlines.size() >= 2
           || (m_Outlines.size() == 1 && m_Outlines[0]->GetNoPoints() >= 100);
}

void CComponentOutlineGeneratorAlgorithm::DoRun()
{
    m_LastError = CComponentOutlineGenerator::ERROR_NONE;
    const int smearStart = static_cast<CIntParameter*>(GetParameter(0))->GetValue();
    const int smearIncrement = static_cast<CIntParameter*>(GetParameter(1))->GetValue();
    const bool includeAllPixels = static_cast<CBoolParameter*>(GetParameter(2))->GetValue();
    // The switch is inverted: including all pixels means that one run end inside the outline is
    // enough to select a component. The algorithm passes itself twice, as progress monitor and as
    // stop signal, and each outline gets a fresh generator.
    SetSuccess(RunOverOutlines([&](CRegionPointList* outline) {
        CComponentOutlineGenerator generator;
        return generator.GenerateSubset(m_Components, outline, this, smearStart, smearIncrement,
                                        !includeAllPixels, this);
    }));
}

} // namespace Ostrel
