#pragma once
// CFlexTextLine: a text line under construction, grown bottom-up from connected components. It
// keeps its components (borrowed from the set they were labelled into), their bounding box and a
// sampled vertical profile: one CLineSegment per sample column DIST_LINE_SEGMENTS pixels apart,
// the extent of the line's ink in that column. Lines are compared by a match score (how well one
// continues the other, 0 to 1) and a distance, both worked out column by column.
//
// A line is used by one thread at a time.

#include "analysis/LineSegmentColumns.h"
#include "foundation/SmartPtr.h"

#include <vector>

namespace Ostrel {

class CConnectedComponent;
class CHybridTextLineSegmenter;

class CFlexTextLine
{
public:
    static constexpr int DIST_LINE_SEGMENTS = 6;
    using SegmentMap = CLineSegmentColumns;

    // An empty line; the thresholds come from the segmenter when one is given (else 0).
    CFlexTextLine(double avgWidth, double avgHeight, CHybridTextLineSegmenter* segmenter);

    // The sample column of an x coordinate: x rounded down to a multiple of 6.
    static int Column(int x);

    // Appends the component; with update also grows the bounding box and the segments and
    // resets the cached means.
    void AddComponent(CConnectedComponent* component, bool update);
    // Takes the i-th component out of the list only; box, segments and caches stay.
    void RemoveComponent(int i);
    int GetComponentCount() const { return int(m_Components.size()); }
    CConnectedComponent* GetComponent(int i) const { return m_Components[std::size_t(i)]; }

    int GetLeft() const { return m_X1; }
    int GetRight() const { return m_X2; }
    int GetTop() const { return m_Y1; }
    int GetBottom() const { return m_Y2; }
    int GetHeight() const { return m_Y2 - m_Y1 + 1; }
    const SegmentMap& GetSegments() const { return m_Segments; }
    double GetAverageComponentWidthOfRegion() const { return m_AvgWidth; }
    double GetXDistanceScoreCoeff() const { return m_XDistanceScoreCoeff; }
    // The segment score above which a walk over this line's segments stops.
    double GetImmediateMergeThreshold() const { return m_ImmediateMergeThreshold; }
    // True when the distance term of the scores reaches 0 at some column distance: the width
    // and the coefficient are finite and not negative.
    bool HasBoundedReach() const;

    // Means over the components whose bounding-box area exceeds 3 (0 when none), cached.
    double GetAverageComponentHeight();
    double GetAverageComponentWidth();
    double GetAverageComponentArea();
    // Mean segment length, 0 without segments; cached.
    double GetAverageSegmentHeight();
    // Sum of the segment lengths times the column distance.
    int GetArea() const;
    // Stable, tallest first.
    void SortComponentsByHeight();

    // How well the other line continues this one.
    double CalculateMatchScore(const SmartPtr<CFlexTextLine>& other) const;
    // The best score of a segment of another line (at that column) against this line.
    double CalculateMatchScore(int column, const CLineSegment& segment) const;
    // The score of two segments with this line's width and distance coefficient.
    double CalculateMatchScore(int columnA, const CLineSegment& a, int columnB,
                               const CLineSegment& b) const;
    // The smallest distance between the lines' segments.
    double CalculateMinDist(const SmartPtr<CFlexTextLine>& other) const;
    double CalculateMinDist(int column, const CLineSegment& segment) const;
    double CalculateMinDist(int columnA, const CLineSegment& a, int columnB,
                            const CLineSegment& b) const;
    // True when the scores of this line against the other, and of the other against this one,
    // are 0 for certain: the boxes share no row, or the columns lie too far apart for the
    // distance term of either line. A quick test that lets the clustering skip most pairs.
    bool CannotMatch(const CFlexTextLine& other) const;
    // A lower bound of CalculateMinDist against the other line from the boxes alone.
    double MinDistLowerBound(const CFlexTextLine& other) const;

    // True when a corner of this line's box lies in the other's box, borders included.
    bool DoBoundingBoxesOverlap(const SmartPtr<CFlexTextLine>& other) const;
    // Takes the other line's components and profile over; the other line is left unchanged.
    void MergeWith(const SmartPtr<CFlexTextLine>& other);

private:
    // The cached mean of measure over the components larger than 3 pixels (0 without any),
    // computed when the cache is negative.
    double AverageOfComponents(double& cache, double (*measure)(const CConnectedComponent&)) const;
    void ResetCaches();
    // The columns low ... high outside which this line's segments, no longer than lengths
    // together with the segment compared, score 0 against the columns from ... to, when a walk
    // may pass them by; false when it may not.
    bool Window(int from, int to, int lengths, int& low, int& high) const;
    // The horizontal distance of the nearest sample columns of the two lines; 0 when their
    // column ranges meet.
    int ColumnGap(const CFlexTextLine& other) const;
    // True when this line's distance term alone zeroes every segment score at that column gap.
    bool ColumnsTooFar(int gap, int heights) const;

    std::vector<CConnectedComponent*> m_Components;
    int m_X1 = 0;
    int m_X2 = 0;
    int m_Y1 = 0;
    int m_Y2 = 0;
    SegmentMap m_Segments;
    double m_AvgWidth;
    double m_AvgHeight;
    double m_AvgComponentHeight = -1.0;
    double m_AvgSegmentHeight = -1.0;
    double m_AvgComponentWidth = -1.0;
    double m_AvgComponentArea = -1.0;
    double m_ImmediateMergeThreshold = 0.0;
    double m_XDistanceScoreCoeff = 0.0;
    double m_LineSegmentXDistInfluence = 0.0;
};

} // namespace Ostrel
