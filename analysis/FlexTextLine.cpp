/*
 * Keeps a text line as a list of connected components, a bounding box and a map of row ranges, one
 * segment per column D wide, and measures how well two such lines fit together. Adding a component
 * or merging a line grows all three and drops the cached averages. Scores and distances are built
 * in layers: segment against segment, segment against line, line against line, each layer taking
 * the best of the one below. Cheaper tests on boxes and heights bound those results, so callers
 * can pass by pairs that must score 0, and they have to stay in step with the segment formula.
 */
#include "analysis/FlexTextLine.h"

#include "analysis/HybridTextLineSegmenter.h"
#include "imaging/ConnectedComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace Ostrel {

namespace {

// Segment keys are multiples of D, so a coordinate goes through Column before it is looked up in a
// segment map.
constexpr int D = CFlexTextLine::DIST_LINE_SEGMENTS;

// Rows shared by two segments.
int Overlap(const CLineSegment& a, const CLineSegment& b)
{
    // Both end rows count, hence the + 1: rows 10 to 19 and 15 to 29 share 19 - 15 + 1 = 5. Ranges
    // apart come out at 0 or below and are held at 0.
    return std::max(0, std::min(a.GetEnd(), b.GetEnd()) - std::max(a.GetStart(), b.GetStart()) + 1);
}

} // namespace

// The settings are copied, so a later change of the segmenter's parameters does not reach lines
// already made. A null segmenter is accepted and leaves the three settings untouched here.
CFlexTextLine::CFlexTextLine(double avgWidth, double avgHeight, CHybridTextLineSegmenter* segmenter)
    : m_AvgWidth(avgWidth), m_AvgHeight(avgHeight)
{
    if (segmenter != nullptr) {
        m_ImmediateMergeThreshold = segmenter->GetParamImmediateMergeThreshold();
        m_XDistanceScoreCoeff = segmenter->GetParamXDistanceScoreCoeff();
        m_LineSegmentXDistInfluence = segmenter->GetParamLineSegmentXDistInfluence();
    }
}

// With plain division -1 would land in column 0 together with 1; here it gives -D, and -D itself
// also gives -D.
int CFlexTextLine::Column(int x)
{
    // Floor division, so that a coordinate left of the page still falls into its own column.
    return (x >= 0 ? x / D : -((-x + D - 1) / D)) * D;
}

void CFlexTextLine::ResetCaches()
{
    // A negative value marks an average as not worked out yet; 0 is a valid result and stays
    // cached.
    m_AvgComponentHeight = -1.0;
    m_AvgSegmentHeight = -1.0;
    m_AvgComponentWidth = -1.0;
    m_AvgComponentArea = -1.0;
}

// With update false only the list grows: box, segments and cached averages stay as they were.
void CFlexTextLine::AddComponent(CConnectedComponent* component, bool update)
{
    m_Components.push_back(component);
    if (!update)
        return;
    ResetCaches();
    const int x1 = component->GetX1();
    const int x2 = component->GetX2();
    const int y1 = component->GetY1();
    const int y2 = component->GetY2();
    // The first component sets the box outright; later ones can only widen it.
    if (m_Components.size() == 1) {
        m_X1 = x1;
        m_X2 = x2;
        m_Y1 = y1;
        m_Y2 = y2;
    } else {
        m_X1 = std::min(m_X1, x1);
        m_X2 = std::max(m_X2, x2);
        m_Y1 = std::min(m_Y1, y1);
        m_Y2 = std::max(m_Y2, y2);
    }
    m_Segments.Widen(Column(x1), Column(x2), D, y1, y2);
}

// Takes the component off the list only; the box, the segments and the cached averages keep what
// it contributed. The index must be valid.
void CFlexTextLine::RemoveComponent(int i)
{
    m_Components.erase(m_Components.begin() + i);
}

// Fills the cache on first use and returns it until ResetCaches. Components of area 3 or less are
// left out, so heights 10 and 20 beside a speck average 15; if none is larger, the average is 0.
double CFlexTextLine::AverageOfComponents(double& cache,
                                          double (*measure)(const CConnectedComponent&)) const
{
    if (cache < 0.0) {
        double sum = 0.0;
        int count = 0;
        for (const CConnectedComponent* c : m_Components) {
            if (c->GetArea() > 3) {
                sum += measure(*c);
                ++count;
            }
        }
        cache = count > 0 ? sum / count : 0.0;
    }
    return cache;
}

double CFlexTextLine::GetAverageComponentHeight()
{
    return AverageOfComponents(m_AvgComponentHeight,
                               [](const CConnectedComponent& c) { return double(c.GetHeight()); });
}

double CFlexTextLine::GetAverageComponentWidth()
{
    return AverageOfComponents(m_AvgComponentWidth,
                               [](const CConnectedComponent& c) { return double(c.GetWidth()); });
}

double CFlexTextLine::GetAverageComponentArea()
{
    return AverageOfComponents(m_AvgComponentArea,
                               [](const CConnectedComponent& c) { return double(c.GetArea()); });
}

// Each column weighs the same, however many components it holds.
double CFlexTextLine::GetAverageSegmentHeight()
{
    if (m_AvgSegmentHeight < 0.0) {
        double sum = 0.0;
        for (const auto& entry : m_Segments)
            sum += entry.second.GetLength();
        m_AvgSegmentHeight = m_Segments.empty() ? 0.0 : sum / double(m_Segments.size());
    }
    return m_AvgSegmentHeight;
}

// Each segment counts as D wide, so this is the area of the column strips and not the ink of the
// components.
int CFlexTextLine::GetArea() const
{
    int sum = 0;
    for (const auto& entry : m_Segments)
        sum += entry.second.GetLength();
    return sum * D;
}

// Tallest first; components of equal height keep their order, as the sort is stable.
void CFlexTextLine::SortComponentsByHeight()
{
    std::stable_sort(m_Components.begin(), m_Components.end(),
                     [](const CConnectedComponent* a, const CConnectedComponent* b) {
                         return a->GetHeight() > b->GetHeight();
                     });
}

// The mean of the shares of each segment's rows that the other covers, scaled down with the column
// distance beyond the average width. Lengths 20 and 10 sharing 10 rows give (0.5 + 1) / 2 = 0.75;
// with average width 10 and coefficient 0.5 the tolerance is (30 + 10) * 0.5 = 20, so columns 20
// apart use half of it and score 0.375.
double CFlexTextLine::CalculateMatchScore(int columnA, const CLineSegment& a, int columnB,
                                          const CLineSegment& b) const
{
    const int overlap = Overlap(a, b);
    const double f = a.GetLength() < 1 ? 0.0 : double(overlap) / a.GetLength();
    const double h = b.GetLength() < 1 ? 0.0 : double(overlap) / b.GetLength();
    const double t = (a.GetLength() + b.GetLength() + m_AvgWidth) * m_XDistanceScoreCoeff;
    double x = std::abs(columnA - columnB) - m_AvgWidth;
    if (x <= 0.0)
        x = 0.0;
    // No horizontal distance costs nothing; any distance against no tolerance costs all.
    const double ratio = x == 0.0 ? 0.0 : (t == 0.0 ? 1.0 : x / t);
    return (f + h) * 0.5 * (1.0 - std::min(ratio, 1.0));
}

// With both values finite and not negative, the distance term brings a score to 0 at a finite
// distance. Window relies on this, as does the clustering when it limits its searches.
bool CFlexTextLine::HasBoundedReach() const
{
    return std::isfinite(m_AvgWidth) && m_AvgWidth >= 0.0 && std::isfinite(m_XDistanceScoreCoeff)
           && m_XDistanceScoreCoeff >= 0.0;
}

// Gives the columns outside which a segment scores 0 against the columns from..to; lengths must be
// at least the sum of the two segment lengths compared. On false, low and high are not set and the
// caller has to look at everything.
bool CFlexTextLine::Window(int from, int to, int lengths, int& low, int& high) const
{
    // A score of 0 ends no walk when the threshold is not negative, so the segments out of
    // reach, which all score 0, can be passed by.
    if (!HasBoundedReach() || !(m_ImmediateMergeThreshold >= 0.0))
        return false;
    // The distance at which the pair score reaches 0: average width 10, coefficient 0.5 and
    // lengths 30 give 10 + 40 * 0.5 = 30. The extra column unit on each side below makes up for
    // the truncation.
    const double reach = m_AvgWidth + (lengths + m_AvgWidth) * m_XDistanceScoreCoeff;
    // Keeps the conversion to int in range, and turns away NaN as well.
    if (!(reach < 1.0e9))
        return false;
    low = from - int(reach) - 1;
    high = to + int(reach) + 1;
    return true;
}

// Scores one foreign segment against this line, with this line's width, coefficient and threshold.
// The walk stops at the first score above the immediate threshold, so the result is the best seen
// up to there and depends on the walk's direction.
double CFlexTextLine::CalculateMatchScore(int column, const CLineSegment& segment) const
{
    double best = 0.0;
    bool visited = false;
    const auto visit = [&](const SegmentMap::value_type& entry) {
        const double score = CalculateMatchScore(column, segment, entry.first, entry.second);
        if (!visited || score > best)
            best = score;
        visited = true;
        return score > m_ImmediateMergeThreshold;
    };
    // The segments of this line that can score against the column; the others score 0. No
    // segment is taller than its line.
    int low = 0;
    int high = 0;
    SegmentMap::const_iterator first = m_Segments.begin();
    SegmentMap::const_iterator last = m_Segments.end();
    if (Window(column, column, segment.GetLength() + GetHeight(), low, high)) {
        first = m_Segments.lower_bound(low);
        last = m_Segments.upper_bound(high);
    }
    if (m_Segments.size() > 10 && (column < m_X1 || column > m_X2)) {
        // Only the half of the line nearer to the column is compared.
        const int middle = ((m_X1 + m_X2) / 12) * D;
        if (column > m_X2) {
            // Every segment lies within the box's columns, so the walk from the middle segment
            // to the right edge is the walk to the last segment.
            auto it = m_Segments.find(middle);
            // Skips ahead to the window's first segment when that lies past the middle; the
            // segments passed over score 0.
            if (it != m_Segments.end() && (first == m_Segments.end() || first->first > middle))
                it = first;
            for (; it != m_Segments.end() && it != last; ++it) {
                if (visit(*it))
                    break;
            }
        } else {
            // The stopping rule counts the segments visited from the line's left end, so the walk
            // begins there. It ends once the left edge plus k column widths passes the middle.
            int k = 0;
            for (auto it = m_Segments.begin(); it != last; ++it) {
                ++k;
                if (visit(*it) || m_X1 + D * k > middle)
                    break;
            }
        }
    } else if (column > (m_X1 + m_X2) / 2) {
        // A column right of the centre is compared from the right end, so the nearer end comes
        // first for a column beyond the line.
        for (auto it = std::make_reverse_iterator(last); it != std::make_reverse_iterator(first);
             ++it) {
            if (visit(*it))
                break;
        }
    } else {
        for (auto it = first; it != last; ++it) {
            if (visit(*it))
                break;
        }
    }
    return visited ? best : 0.0;
}

// The result can differ when the lines are swapped: the facing-ends shortcut uses this line's
// width and coefficient, the full walk those of the other line. The clustering calls it on the
// line with the smaller key.
double CFlexTextLine::CalculateMatchScore(const SmartPtr<CFlexTextLine>& otherLine) const
{
    const CFlexTextLine& b = *otherLine.operator->();
    const int heightA = GetHeight();
    const int heightB = b.GetHeight();
    const int h = 3 * std::max(heightA, heightB);
    const bool rowsApart = m_Y2 < b.m_Y1 || b.m_Y2 < m_Y1;
    if ((m_Segments.size() >= 3 || b.m_Segments.size() >= 3) && rowsApart)
        return 0.0;
    // Lines more than three times the greater height apart are judged by their facing end segments
    // alone. With heights 20 and 30 the limit is 90: a right edge at 100 and a left edge at 191
    // take this way, a left edge at 190 does not. If either end column holds no segment, the full
    // walk below decides.
    if (m_X2 < b.m_X1 - h) {
        auto mine = m_Segments.find(Column(m_X2));
        auto theirs = b.m_Segments.find(Column(b.m_X1));
        if (mine != m_Segments.end() && theirs != b.m_Segments.end())
            return CalculateMatchScore(mine->first, mine->second, theirs->first, theirs->second);
    } else if (b.m_X2 < m_X1 - h) {
        auto mine = m_Segments.find(Column(m_X1));
        auto theirs = b.m_Segments.find(Column(b.m_X2));
        if (mine != m_Segments.end() && theirs != b.m_Segments.end())
            return CalculateMatchScore(mine->first, mine->second, theirs->first, theirs->second);
    }
    double best = 0.0;
    // A segment outside the other line's rows, or beyond the reach of its columns, scores 0
    // against all of it, which ends no walk when this threshold is not negative: the tall
    // segments of a picture's pieces are passed by without a search of the other's segments.
    const bool passOver = m_ImmediateMergeThreshold >= 0.0 && b.m_ImmediateMergeThreshold >= 0.0
                          && b.HasBoundedReach();
    const int otherLeft = Column(b.m_X1);
    const int otherRight = Column(b.m_X2);
    // Returns true to end the walk. A segment passed over returns false and leaves best alone,
    // just as a score of 0 would.
    const auto visit = [&](const SegmentMap::value_type& entry) {
        const CLineSegment& segment = entry.second;
        if (passOver) {
            if (segment.GetEnd() < b.m_Y1 || segment.GetStart() > b.m_Y2)
                return false;
            int low = 0;
            int high = 0;
            if (b.Window(entry.first, entry.first, segment.GetLength() + heightB, low, high)
                && (high < otherLeft || low > otherRight))
                return false;
        }
        const double score = b.CalculateMatchScore(entry.first, segment);
        if (score > best)
            best = score;
        return score > m_ImmediateMergeThreshold;
    };
    // Only this line's segments within reach of the other's columns can score; the other line's
    // scores of the rest are 0, which ends no walk here when this threshold is not negative.
    SegmentMap::const_iterator first = m_Segments.begin();
    SegmentMap::const_iterator last = m_Segments.end();
    int low = 0;
    int high = 0;
    // The two line heights together are at least the sum of the lengths of a segment from each, so
    // this one window holds for the whole walk.
    if (m_ImmediateMergeThreshold >= 0.0
        && b.Window(Column(b.m_X1), Column(b.m_X2), heightA + heightB, low, high)) {
        first = m_Segments.lower_bound(low);
        last = m_Segments.upper_bound(high);
    }
    // The direction matters because the first score above the threshold ends the walk: with
    // threshold 0.5 and scores 0.6 and 0.9 from left to right, walking forwards returns 0.6 and
    // backwards 0.9.
    if (b.m_X1 < m_X1 && m_X1 < b.m_X2) {
        for (auto it = std::make_reverse_iterator(last); it != std::make_reverse_iterator(first);
             ++it) {
            if (visit(*it))
                break;
        }
    } else {
        for (auto it = first; it != last; ++it) {
            if (visit(*it))
                break;
        }
    }
    return best;
}

// A distance, so smaller is closer. Rows 10 to 19 against 15 to 29 share 5 of the shorter length
// 10 and give 5; rows 10 to 19 against 25 to 34 give 6 + 10 + 1 = 17. An upper segment reaching
// the lower one's end gives 0. The column term is added with its fraction cut off.
double CFlexTextLine::CalculateMinDist(int columnA, const CLineSegment& a, int columnB,
                                       const CLineSegment& b) const
{
    const bool aUpper = a.GetStart() <= b.GetStart();
    const CLineSegment& upper = aUpper ? a : b;
    const CLineSegment& lower = aUpper ? b : a;
    const int m = std::min(a.GetLength(), b.GetLength());
    int vertical = 0;
    if (upper.GetEnd() >= lower.GetEnd())
        vertical = 0;
    else if (upper.GetEnd() >= lower.GetStart())
        vertical = m - (upper.GetEnd() - lower.GetStart() + 1);
    else
        vertical = (lower.GetStart() - upper.GetEnd()) + m + 1;
    return double(vertical) + std::trunc(std::abs(columnA - columnB) * m_LineSegmentXDistInfluence);
}

// Returns 999999.9 for a line without segments.
double CFlexTextLine::CalculateMinDist(int column, const CLineSegment& segment) const
{
    double best = 999999.9;
    const double x = m_LineSegmentXDistInfluence;
    // A negative or NaN influence gives no rising column term to stop on, so every segment is
    // compared.
    if (!(x >= 0.0)) {
        for (const auto& entry : m_Segments)
            best = std::min(best, CalculateMinDist(column, segment, entry.first, entry.second));
        return best;
    }
    // Outwards from the column, each way until the column term alone reaches the best distance:
    // it grows with the columns between, and the vertical term is never negative.
    auto right = m_Segments.lower_bound(column);
    auto left = right;
    bool rightOpen = true;
    bool leftOpen = true;
    // Both sides share best, so a close segment on one side also shortens the search on the other.
    // The bound is truncated like the term in the pair distance: with influence 0.5 and best 4, a
    // segment 8 away gives 4 and closes its side for good.
    while (rightOpen || leftOpen) {
        rightOpen = rightOpen && right != m_Segments.end()
                    && std::trunc((right->first - column) * x) < best;
        if (rightOpen) {
            best = std::min(best, CalculateMinDist(column, segment, right->first, right->second));
            ++right;
        }
        leftOpen = leftOpen && left != m_Segments.begin()
                   && std::trunc((column - std::prev(left)->first) * x) < best;
        if (leftOpen) {
            --left;
            best = std::min(best, CalculateMinDist(column, segment, left->first, left->second));
        }
    }
    return best;
}

// Uses the other line's influence, which MinDistLowerBound has to match. Without segments in this
// line the result is 9999999.9.
double CFlexTextLine::CalculateMinDist(const SmartPtr<CFlexTextLine>& otherLine) const
{
    const CFlexTextLine& b = *otherLine.operator->();
    double best = 9999999.9;
    for (const auto& entry : m_Segments)
        best = std::min(best, b.CalculateMinDist(entry.first, entry.second));
    return best;
}

// Measured between column starts: the same or overlapping columns give 0, neighbouring ones D.
int CFlexTextLine::ColumnGap(const CFlexTextLine& other) const
{
    const int left = Column(m_X1);
    const int right = Column(m_X2);
    const int otherLeft = Column(other.m_X1);
    const int otherRight = Column(other.m_X2);
    if (right < otherLeft)
        return otherLeft - right;
    if (otherRight < left)
        return left - otherRight;
    return 0;
}

bool CFlexTextLine::ColumnsTooFar(int gap, int heights) const
{
    // Segment scores are 0 once the distance term reaches 1; segments are no taller than their
    // lines, so the heights bound the tolerance.
    const double w = m_AvgWidth;
    const double k = m_XDistanceScoreCoeff;
    // Written so that NaN also answers false, which only means that the pair must be scored in
    // full.
    if (!(w >= 0.0) || !(k >= 0.0))
        return false;
    const double x = gap - w;
    // At x of 0 the pair score takes nothing off even without tolerance, hence the first test.
    // Width 10, coefficient 0.5 and heights 30 make a gap of 30 too far (20 >= 20) but not 29.
    return x > 0.0 && x >= (heights + w) * k;
}

// True means that the match score is 0; false promises nothing. Both lines must find the gap too
// far, since the score may use the settings of either.
bool CFlexTextLine::CannotMatch(const CFlexTextLine& other) const
{
    if (m_Y2 < other.m_Y1 || other.m_Y2 < m_Y1)
        return true;
    const int gap = ColumnGap(other);
    const int heights = GetHeight() + other.GetHeight();
    return ColumnsTooFar(gap, heights) && other.ColumnsTooFar(gap, heights);
}

// A bound for CalculateMinDist(other) called on this line, hence the other's influence. Without a
// usable influence it returns a value so low that it rules nothing out.
double CFlexTextLine::MinDistLowerBound(const CFlexTextLine& other) const
{
    // The vertical term is never negative; the column term grows with the gap.
    const double x = other.m_LineSegmentXDistInfluence;
    if (!(x >= 0.0))
        return -1.0e300;
    return std::trunc(ColumnGap(other) * x);
}

// Tests whether a corner of this line's box lies in the other's, edges included, so the answer can
// depend on which line is asked.
bool CFlexTextLine::DoBoundingBoxesOverlap(const SmartPtr<CFlexTextLine>& otherLine) const
{
    const CFlexTextLine& b = *otherLine.operator->();
    const auto inside = [&](int x, int y) {
        return x >= b.m_X1 && x <= b.m_X2 && y >= b.m_Y1 && y <= b.m_Y2;
    };
    return inside(m_X1, m_Y1) || inside(m_X2, m_Y1) || inside(m_X1, m_Y2) || inside(m_X2, m_Y2);
}

// Takes over the other line's components, box and segments and leaves that line unchanged. Columns
// lying empty between the two are filled with the rows their facing ends share, so the merged line
// stays connected there.
void CFlexTextLine::MergeWith(const SmartPtr<CFlexTextLine>& otherLine)
{
    const CFlexTextLine& b = *otherLine.operator->();
    m_Components.insert(m_Components.end(), b.m_Components.begin(), b.m_Components.end());
    ResetCaches();

    bool gap = false;
    int gapStart = 0;
    int gapEnd = 0;
    const CLineSegment* leftFacing = nullptr;
    const CLineSegment* rightFacing = nullptr;
    const auto segmentAt = [](const SegmentMap& map, int column) -> const CLineSegment* {
        auto found = map.find(column);
        return found == map.end() ? nullptr : &found->second;
    };
    // Facing segments are copied before the segments change.
    CLineSegment leftCopy(0, 0, false);
    CLineSegment rightCopy(0, 0, false);
    // The gap is worked out from the old boxes, so this must come before they are joined. If the
    // facing columns are c and c + 3D, the gap runs from c + D to c + 2D; for neighbouring columns
    // gapEnd falls below gapStart and there is no gap.
    if (m_X2 < b.m_X1) {
        gapStart = Column(m_X2) + D;
        gapEnd = Column(b.m_X1) - D;
        leftFacing = segmentAt(m_Segments, Column(m_X2));
        rightFacing = segmentAt(b.m_Segments, Column(b.m_X1));
        gap = gapEnd >= gapStart;
    } else if (b.m_X2 < m_X1) {
        gapStart = Column(b.m_X2) + D;
        gapEnd = Column(m_X1) - D;
        leftFacing = segmentAt(b.m_Segments, Column(b.m_X2));
        rightFacing = segmentAt(m_Segments, Column(m_X1));
        gap = gapEnd >= gapStart;
    }
    const bool bothFacing = leftFacing != nullptr && rightFacing != nullptr;
    // The facing pointers may lead into this line's own map, which the merges below change.
    if (bothFacing) {
        leftCopy = *leftFacing;
        rightCopy = *rightFacing;
    }

    m_X1 = std::min(m_X1, b.m_X1);
    m_X2 = std::max(m_X2, b.m_X2);
    m_Y1 = std::min(m_Y1, b.m_Y1);
    m_Y2 = std::max(m_Y2, b.m_Y2);

    if (!gap) {
        // Where both lines hold a column, the rows are joined to cover both, and the flag stays
        // set only if both had it.
        m_Segments.Merge(b.m_Segments, [](CLineSegment& s, const CLineSegment& t) {
            s.Set(std::min(s.GetStart(), t.GetStart()), std::max(s.GetEnd(), t.GetEnd()),
                  s.GetFlag() && t.GetFlag());
        });
        return;
    }
    // Across a gap the lines have no column in common, so nothing needs joining.
    const auto replace = [](CLineSegment& s, const CLineSegment& t) { s = t; };
    m_Segments.Merge(b.m_Segments, replace);
    // Facing rows 10 to 20 and 15 to 30 give bridge segments 15 to 20, flagged true. If the ends
    // share no row or one of them has no segment, the gap columns stay empty.
    if (bothFacing && Overlap(leftCopy, rightCopy) > 0) {
        const int start = std::max(leftCopy.GetStart(), rightCopy.GetStart());
        const int end = std::min(leftCopy.GetEnd(), rightCopy.GetEnd());
        SegmentMap bridge;
        for (int c = gapStart; c <= gapEnd; c += D)
            bridge.Append(c, CLineSegment(start, end, true));
        m_Segments.Merge(bridge, replace);
    }
}

} // namespace Ostrel
