/*
 * Offers the bounding-box shrinking of outlines as an algorithm with adjustable parameters. The
 * constructor registers two white-space factors, an iteration count and a tucking switch; a run
 * reads them back once and applies the same values to each outline it is handed. The shrinking
 * itself is done by the static generator, which changes the outlines in place.
 */
#include "imaging/BoundingBoxOutlineGeneratorAlgorithm.h"

#include "foundation/Parameter.h"
#include "geometry/RegionPointList.h"
#include "imaging/BoundingBoxOutlineGenerator.h"

namespace Ostrel {

namespace {

const char* const DEPTH_DESCRIPTION = "Low values = shrink deeper; high values = shrink less";

} // namespace

CBoundingBoxOutlineGeneratorAlgorithm::CBoundingBoxOutlineGeneratorAlgorithm(
    CConnectedComponents* components, const std::vector<CRegionPointList*>& outlines)
    : COutlineAlgorithm(components, outlines)
{
    // The order of these four additions matters: DoRun fetches the parameters by position, 0 to 3,
    // not by their PARAM_ ids.
    AddParameter(
        new CDoubleParameter(PARAM_HORIZONTAL, "Horizontal", DEPTH_DESCRIPTION, 2, 0.1, 5));
    AddParameter(new CDoubleParameter(PARAM_VERTICAL, "Vertical", DEPTH_DESCRIPTION, 1.5, 0.1, 5));
    AddParameter(new CIntParameter(PARAM_ITERATIONS, "Iterations",
                                   "Iterations of horizontal and vertical shrinking.", 1, 1, 5));
    auto* tucking = new CBoolParameter(PARAM_TUCKING, "Tucking",
                                       "Tucks the outline in, after the shrinking process.", true);
    // Kept at its default: the parameter bar does not show it.
    tucking->SetVisible(false);
    AddParameter(tucking);
}

CUniString CBoundingBoxOutlineGeneratorAlgorithm::GetLogMessage()
{
    CUniString message("BoundingBoxOutlineGenerator ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

bool CBoundingBoxOutlineGeneratorAlgorithm::IsPerformanceRisk() const
{
    return m_Outlines.size() >= 2
           || (m_Outlines.size() == 1 && m_Outlines[0]->GetNoPoints() >= 200);
}

void CBoundingBoxOutlineGeneratorAlgorithm::DoRun()
{
    // The casts are unchecked, so each must name the type the constructor added at that position.
    const double horizontal = static_cast<CDoubleParameter*>(GetParameter(0))->GetValue();
    const double vertical = static_cast<CDoubleParameter*>(GetParameter(1))->GetValue();
    const int iterations = static_cast<CIntParameter*>(GetParameter(2))->GetValue();
    const bool tucking = static_cast<CBoolParameter*>(GetParameter(3))->GetValue();
    SetSuccess(RunOverOutlines([&](CRegionPointList* outline) {
        // This object is passed twice, as the monitor that receives progress and as the algorithm
        // whose stop is watched.
        return CBoundingBoxOutlineGenerator::Generate(m_Components, outline, this, horizontal,
                                                      vertical, iterations, tucking, this);
    }));
}

} // namespace Ostrel
