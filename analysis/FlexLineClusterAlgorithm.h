#pragma once
// CFlexLineClusterAlgorithm: merges the lines of a map greedily by their match score until no
// pair scores above the segmenter's minimum merge threshold. Each pass scans the pairs (i, j),
// i < j, in order; the first pair above the immediate threshold is merged at once, otherwise the
// best-scoring pair (the first of equal scores). Lines found without any partner at the start of
// a pass are not looked at again.
//
// The scores of a pair only change when one of its lines does, so they are kept between passes
// and only the pairs of a merged line are scored again; pairs whose boxes rule a score out are
// never scored. The merges come out as a full scan of every pair in every pass would give them.
//
// The map is borrowed and used by this algorithm's thread alone while it runs.

#include "foundation/Algorithm.h"

#include <atomic>

namespace Ostrel {

class CFlexTextLineMap;
class CHybridTextLineSegmenter;

class CFlexLineClusterAlgorithm : public CAlgorithm
{
public:
    CFlexLineClusterAlgorithm(CFlexTextLineMap* map, CHybridTextLineSegmenter* segmenter)
        : m_Map(map), m_Segmenter(segmenter)
    {
    }

    // True once a run has begun its work (a thread that could not be created never does).
    bool HasStarted() const { return m_Started.load(); }

protected:
    void DoRun() override;

private:
    std::atomic<bool> m_Started{false};
    CFlexTextLineMap* m_Map;
    CHybridTextLineSegmenter* m_Segmenter;
};

} // namespace Ostrel
