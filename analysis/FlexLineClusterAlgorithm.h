#pragma once
// CFlexLineClusterAlgorithm: merges the lines of a map greedily by their match score until no
// pair scores above the segmenter's minimum merge threshold. Each pass scans the pairs (i, j),
// i < j, in order; the first pair above the immediate threshold is merged at once, otherwise the
// best-scoring pair (the first of equal scores). Lines found without any partner at the start of
// a pass are not looked at again.
//
// The scores of a pair only change when one of its lines does, so they are kept between passes
// and only the pairs of a merged line are scored again. A grid of the line boxes finds the lines
// that a line may score with at all (shared rows, within reach of the distance term), so a merge
// costs what its neighbourhood holds, not what the page holds. A line's partners are scored in
// order only up to the first that ends a pass, the rest when that one is gone, so that a line
// among a picture's many pieces does not score them all after each of its merges; and its
// scores against the lines it knew are worked out from the columns its merge changed, where
// those settle them. The merges come out as a full scan of every pair in every pass would give
// them.
//
// Given column gaps, lines on either side of a gap score 0 against each other; given the small
// text of the map's components, so do small text and larger text set apart.
//
// The map is borrowed and used by this algorithm's thread alone while it runs.

#include "foundation/Algorithm.h"

namespace Ostrel {

class CColumnGaps;
class CFlexTextLineMap;
class CHybridTextLineSegmenter;
class CSmallTextLines;

class CFlexLineClusterAlgorithm : public CAlgorithm
{
public:
    CFlexLineClusterAlgorithm(CFlexTextLineMap* map, CHybridTextLineSegmenter* segmenter)
        : m_Map(map), m_Segmenter(segmenter)
    {
    }

    // Borrowed; read only.
    void SetColumnGaps(const CColumnGaps* gaps) { m_Gaps = gaps; }
    // Borrowed; read only.
    void SetSmallTextLines(const CSmallTextLines* smallText) { m_SmallText = smallText; }

protected:
    void DoRun() override;

private:
    CFlexTextLineMap* m_Map;
    CHybridTextLineSegmenter* m_Segmenter;
    const CColumnGaps* m_Gaps = nullptr;
    const CSmallTextLines* m_SmallText = nullptr;
};

} // namespace Ostrel
