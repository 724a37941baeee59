#pragma once
// CBoundingBoxOutlineGeneratorAlgorithm: runs the bounding-box outline generator on the outlines
// of the selected layout objects. The components are borrowed; the outlines are those of the
// objects themselves.

#include "imaging/OutlineAlgorithm.h"

namespace Ostrel {

class CBoundingBoxOutlineGeneratorAlgorithm : public COutlineAlgorithm
{
public:
    static constexpr int PARAM_HORIZONTAL = 4011;
    static constexpr int PARAM_VERTICAL = 4012;
    static constexpr int PARAM_ITERATIONS = 4013;
    static constexpr int PARAM_TUCKING = 4014;

    // The caller passes the outlines of the objects to work on.
    CBoundingBoxOutlineGeneratorAlgorithm(CConnectedComponents* components,
                                          const std::vector<CRegionPointList*>& outlines);

    CUniString GetLogMessage() override;
    // Two or more outlines, or one of at least 200 points.
    bool IsPerformanceRisk() const;

protected:
    void DoRun() override;
};

} // namespace Ostrel
