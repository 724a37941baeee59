#pragma once
// CComponentOutlineGeneratorAlgorithm: runs the component outline generator on the outlines of
// the selected layout objects, each outline enclosing the components that lie in it. The
// components are borrowed; the outlines are those of the objects themselves.

#include "imaging/OutlineAlgorithm.h"

namespace Ostrel {

class CComponentOutlineGeneratorAlgorithm : public COutlineAlgorithm
{
public:
    static constexpr int PARAM_SMEAR_START = 4021;
    static constexpr int PARAM_SMEAR_INC = 4022;
    static constexpr int PARAM_INCLUDE_ALL_PIXELS = 4023;

    // The caller passes the outlines of the objects to work on.
    CComponentOutlineGeneratorAlgorithm(CConnectedComponents* components,
                                        const std::vector<CRegionPointList*>& outlines);

    CUniString GetLogMessage() override;
    // Two or more outlines, or one of at least 100 points.
    bool IsPerformanceRisk() const;
    // The algorithm's own last error, ERROR_NONE after construction and after every run.
    int GetLastError() const { return m_LastError; }

protected:
    void DoRun() override;

private:
    int m_LastError;
};

} // namespace Ostrel
