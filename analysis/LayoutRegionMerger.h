#pragma once
// CLayoutRegionMerger: one outline around several layout regions, computed by the text region
// merger's outline calculation as an algorithm that a dialog can run on a thread of its own and
// watch. The run succeeds only when every region was joined; an outline of the largest part
// alone is kept but the run fails.
//
// The regions belong to the layout; the merger owns the vector that lists them, and the merged
// outline until a caller takes it over with GetMergedOutline.

#include "foundation/Algorithm.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CRegion;
class CRegionPointList;

class CLayoutRegionMerger : public CAlgorithm
{
public:
    CLayoutRegionMerger(CDocumentLayout* layout, std::unique_ptr<std::vector<CRegion*>> regions);
    ~CLayoutRegionMerger() override;

    // The merged outline of the last run, handed over to the caller; null when the run produced
    // none or it was taken already. Read only after the run has ended.
    std::unique_ptr<CRegionPointList> GetMergedOutline();

protected:
    void DoRun() override;

private:
    std::unique_ptr<std::vector<CRegion*>> m_Regions;
    std::unique_ptr<CRegionPointList> m_MergedOutline;
};

} // namespace Ostrel
