// Flexible text lines: their sampled profile, the match score and distance, merging, and the
// clustering, which must merge in the order a full scan of every pair in every pass gives. The
// scores skip segments out of reach and must come out as walks over every segment give them.

#include "analysis/FlexLineClusterAlgorithm.h"
#include "analysis/FlexTextLine.h"
#include "analysis/FlexTextLineMap.h"
#include "analysis/HybridTextLineSegmenter.h"
#include "imaging/ConnectedComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

namespace Ostrel {
namespace {

// Rectangular components, one run a row, owned here.
class CBoxes
{
public:
    CConnectedComponent* Add(int x1, int y1, int x2, int y2)
    {
        auto component = std::make_unique<CConnectedComponent>();
        for (int y = y1; y <= y2; ++y) {
            auto run = std::make_unique<CRun>();
            run->Create(y, x1, x2);
            component->AddRun(run.get(), true);
            m_Runs.push_back(std::move(run));
        }
        m_Components.push_back(std::move(component));
        return m_Components.back().get();
    }

private:
    std::vector<std::unique_ptr<CRun>> m_Runs;
    std::vector<std::unique_ptr<CConnectedComponent>> m_Components;
};

// Keeps the segmenters quiet while it lives.
struct CQuiet
{
    CQuiet() { CSegmenter::IS_DEBUG = false; }
    ~CQuiet() { CSegmenter::IS_DEBUG = true; }
};

class FlexTextLineTest : public ::testing::Test
{
protected:
    // A line of the given boxes (x1, y1, x2, y2), region width 10, height 20.
    SmartPtr<CFlexTextLine> Line(std::initializer_list<std::array<int, 4>> boxes)
    {
        SmartPtr<CFlexTextLine> line(new CFlexTextLine(10.0, 20.0, &segmenter));
        for (const auto& b : boxes)
            line->AddComponent(this->boxes.Add(b[0], b[1], b[2], b[3]), true);
        return line;
    }

    CQuiet quiet;
    CHybridTextLineSegmenter segmenter;
    CBoxes boxes;
};

TEST_F(FlexTextLineTest, ComponentsFillOneSegmentPerSampleColumn)
{
    SmartPtr<CFlexTextLine> narrow = Line({{7, 3, 7, 9}});
    ASSERT_EQ(narrow->GetSegments().size(), 1u);
    EXPECT_EQ(narrow->GetSegments().begin()->first, 6);

    // Both lie in column 12, the second also reaches columns 18 and 24.
    SmartPtr<CFlexTextLine> line = Line({{12, 10, 14, 20}, {13, 30, 25, 35}});
    ASSERT_EQ(line->GetSegments().size(), 3u);
    const CLineSegment& shared = line->GetSegments().at(12);
    EXPECT_EQ(shared.GetStart(), 10);
    EXPECT_EQ(shared.GetEnd(), 35);
    EXPECT_EQ(shared.GetLength(), 26);
    EXPECT_EQ(line->GetSegments().at(24).GetStart(), 30);
    EXPECT_EQ(line->GetLeft(), 12);
    EXPECT_EQ(line->GetRight(), 25);
    EXPECT_EQ(line->GetTop(), 10);
    EXPECT_EQ(line->GetBottom(), 35);
    EXPECT_EQ(line->GetArea(), (26 + 6 + 6) * 6);
    EXPECT_DOUBLE_EQ(line->GetAverageSegmentHeight(), 38.0 / 3);
}

TEST_F(FlexTextLineTest, MeansCountOnlyComponentsLargerThanThreePixels)
{
    // A 1 x 3 speck does not count; a 2 x 2 dot does.
    SmartPtr<CFlexTextLine> line = Line({{0, 0, 0, 2}, {10, 0, 11, 1}, {20, 0, 23, 9}});
    EXPECT_DOUBLE_EQ(line->GetAverageComponentHeight(), (2 + 10) / 2.0);
    EXPECT_DOUBLE_EQ(line->GetAverageComponentWidth(), (2 + 4) / 2.0);
    EXPECT_DOUBLE_EQ(line->GetAverageComponentArea(), (4 + 40) / 2.0);
    EXPECT_DOUBLE_EQ(Line({{0, 0, 0, 2}})->GetAverageComponentHeight(), 0.0);
}

TEST_F(FlexTextLineTest, SegmentScores)
{
    const double w = 10.0;
    const double k = segmenter.GetParamXDistanceScoreCoeff();
    SmartPtr<CFlexTextLine> line = Line({{0, 0, 5, 9}});
    const CLineSegment a(0, 9, true);
    EXPECT_DOUBLE_EQ(line->CalculateMatchScore(6, a, 6, a), 1.0);
    // Half of each overlaps the other.
    EXPECT_DOUBLE_EQ(line->CalculateMatchScore(6, a, 6, CLineSegment(5, 14, true)), 0.5);
    // Identical segments of length n score 0 from W + (2n + W) K columns apart.
    const int far = int(w + (2 * 10 + w) * k);
    EXPECT_DOUBLE_EQ(line->CalculateMatchScore(0, a, far, a), 0.0);
    EXPECT_GT(line->CalculateMatchScore(0, a, far - 1, a), 0.0);
    EXPECT_DOUBLE_EQ(line->CalculateMatchScore(0, a, 0, CLineSegment(10, 19, true)), 0.0);
}

TEST_F(FlexTextLineTest, LinesWhoseRowsDoNotMeetScoreZero)
{
    SmartPtr<CFlexTextLine> wide = Line({{0, 0, 30, 9}});
    SmartPtr<CFlexTextLine> below = Line({{36, 10, 60, 19}});
    SmartPtr<CFlexTextLine> smallAbove = Line({{20, 0, 21, 9}});
    SmartPtr<CFlexTextLine> smallBelow = Line({{12, 10, 13, 19}});
    EXPECT_EQ(wide->CalculateMatchScore(below), 0.0);
    EXPECT_EQ(smallBelow->CalculateMatchScore(smallAbove), 0.0);
    EXPECT_TRUE(smallBelow->CannotMatch(*smallAbove._UnsafeGetConventionalPointer()));
    EXPECT_TRUE(wide->CannotMatch(*below._UnsafeGetConventionalPointer()));

    // The first segment pair scoring above the immediate threshold decides.
    SmartPtr<CFlexTextLine> next = Line({{36, 0, 60, 9}});
    EXPECT_NEAR(wide->CalculateMatchScore(next), 1.0 - 26.0 / 75.0, 1e-12);
    EXPECT_FALSE(wide->CannotMatch(*next._UnsafeGetConventionalPointer()));
    // Far to the right on the same rows: only the facing segments are compared.
    SmartPtr<CFlexTextLine> distant = Line({{400, 0, 420, 9}});
    EXPECT_EQ(wide->CalculateMatchScore(distant), 0.0);
    EXPECT_TRUE(wide->CannotMatch(*distant._UnsafeGetConventionalPointer()));
}

TEST_F(FlexTextLineTest, SegmentDistances)
{
    SmartPtr<CFlexTextLine> line = Line({{0, 0, 5, 9}});
    const double x = segmenter.GetParamLineSegmentXDistInfluence();
    struct Case
    {
        CLineSegment a;
        CLineSegment b;
        double vertical;
    };
    const Case cases[] = {
        {CLineSegment(0, 20, true), CLineSegment(5, 10, true), 0}, // contained
        {CLineSegment(0, 9, true), CLineSegment(5, 24, true), 5},  // 5 rows shared of min 10
        {CLineSegment(0, 9, true), CLineSegment(13, 16, true), 9}, // 4 apart, min 4, plus 1
        {CLineSegment(13, 16, true), CLineSegment(0, 9, true), 9}, // the upper one comes first
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(line->CalculateMinDist(0, c.a, 0, c.b), c.vertical);
        EXPECT_DOUBLE_EQ(line->CalculateMinDist(0, c.a, 13, c.b), c.vertical + int(13 * x));
    }
    SmartPtr<CFlexTextLine> other = Line({{0, 12, 5, 15}, {30, 0, 35, 9}});
    // Rows 12 ... 15 below in the same column beat the same rows 30 columns away.
    EXPECT_DOUBLE_EQ(line->CalculateMinDist(other), 8.0);
}

TEST_F(FlexTextLineTest, MergingFillsTheGapOnlyOverSharedRows)
{
    struct Case
    {
        int rightTop;
        int rightBottom;
        bool filled;
        int start;
        int end;
    };
    const Case cases[] = {{5, 25, true, 5, 19}, {20, 30, false, 0, 0}};
    for (const Case& c : cases) {
        SmartPtr<CFlexTextLine> left = Line({{0, 0, 10, 19}});
        SmartPtr<CFlexTextLine> right = Line({{40, c.rightTop, 50, c.rightBottom}});
        left->MergeWith(right);
        EXPECT_EQ(left->GetComponentCount(), 2);
        EXPECT_EQ(right->GetComponentCount(), 1);
        EXPECT_EQ(left->GetRight(), 50);
        EXPECT_EQ(left->GetBottom(), c.rightBottom);
        // Columns 0, 6 from the left, 36 ... 48 from the right; the gap is 12 ... 30.
        for (int column = 12; column <= 30; column += 6) {
            auto found = left->GetSegments().find(column);
            ASSERT_EQ(found != left->GetSegments().end(), c.filled) << column;
            if (c.filled) {
                EXPECT_EQ(found->second.GetStart(), c.start);
                EXPECT_EQ(found->second.GetEnd(), c.end);
            }
        }
    }
    // Overlapping lines unite their segments column by column.
    SmartPtr<CFlexTextLine> a = Line({{0, 0, 10, 9}});
    a->MergeWith(Line({{5, 20, 20, 29}}));
    EXPECT_EQ(a->GetSegments().at(6).GetStart(), 0);
    EXPECT_EQ(a->GetSegments().at(6).GetEnd(), 29);
    EXPECT_EQ(a->GetSegments().at(18).GetStart(), 20);
}

TEST_F(FlexTextLineTest, MergeLinesKeepsTheSmallerIndex)
{
    CFlexTextLineMap map(10.0, 20.0);
    for (int i = 0; i < 6; ++i)
        map.AddLine(Line({{i * 100, 0, i * 100 + 10, 9}}));
    SmartPtr<CFlexTextLine> third = map.GetLine(3);
    EXPECT_EQ(map.MergeLines(5, 2), 2);
    ASSERT_EQ(map.GetLineCount(), 5);
    EXPECT_EQ(map.GetLine(2)->GetRight(), 510);
    EXPECT_EQ(map.GetLine(3), third);
}

// The clustering as a full scan of every pair in every pass.
void NaiveCluster(CFlexTextLineMap& map, const CHybridTextLineSegmenter& segmenter)
{
    const double immediate = segmenter.GetParamImmediateMergeThreshold();
    const double minimum = segmenter.GetParamMinMergeThreshold();
    const int n = map.GetLineCount();
    int start = 0;
    int merges = 0;
    while (n > 0) {
        double best = 0.0;
        int pi = -1;
        int pj = -1;
        bool done = false;
        for (int i = start; i < map.GetLineCount() && !done; ++i) {
            for (int j = i + 1; j < map.GetLineCount(); ++j) {
                const double s = map.GetLine(i)->CalculateMatchScore(map.GetLine(j));
                if (s > best) {
                    if (s > minimum) {
                        pi = i;
                        pj = j;
                        if (s > immediate) {
                            done = true;
                            break;
                        }
                    }
                    best = s;
                }
            }
            if (!done && best < minimum)
                start = i + 1;
        }
        if (pi < 0)
            return;
        map.MergeLines(pi, pj);
        if (++merges >= n)
            return;
    }
}

// Rows of letter-like boxes with dots, accents, specks and a few tall ones; pictured, beside a
// patch of blotches of every size, which merge into lines many times taller than the text.
std::vector<std::array<int, 4>> RandomPage(unsigned seed, bool pictured)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> die(0, 99);
    std::vector<std::array<int, 4>> boxes;
    for (int row = 0; row < 6; ++row) {
        int x = die(random) % 20;
        const int base = 40 + row * (30 + die(random) % 12);
        for (int k = 0; k < 25; ++k) {
            const int width = 4 + die(random) % 9;
            const int height = 8 + die(random) % 14;
            const int kind = die(random);
            if (kind < 8)
                boxes.push_back({x, base - height - 6, x + 2, base - height - 4});
            else if (kind < 12)
                boxes.push_back({x, base - 40, x + width, base});
            else
                boxes.push_back({x, base - height, x + width, base + (kind < 25 ? 5 : 0)});
            x += width + 2 + die(random) % (kind < 20 ? 25 : 6);
        }
    }
    // Far enough right of the rows that only lines grown tall reach them.
    for (int k = 0; pictured && k < 250; ++k) {
        const int x = 800 + die(random) * 3;
        const int y = die(random) * 3;
        boxes.push_back({x, y, x + die(random) % 30, y + (die(random) % 4 == 0 ? 100 : 12)});
    }
    std::shuffle(boxes.begin(), boxes.end(), random);
    return boxes;
}

TEST_F(FlexTextLineTest, ClusteringMergesAsAFullScanWould)
{
    struct Thresholds
    {
        double immediate;
        double minimum;
        double distanceCoeff;
    };
    // A merged line's row is worked out again from the columns the merge changed; a heavy
    // distance coefficient puts lines far from those columns, and lines facing from afar, in
    // reach of each other.
    const Thresholds settings[] = {
        {0.4, 0.35, 2.5}, {0.3, 0.35, 2.5}, {0.9, 0.2, 2.5}, {0.6, 0.0, 2.5}, {0.4, 0.35, 8.0}};
    for (const Thresholds& t : settings) {
        segmenter.SetParamImmediateMergeThreshold(t.immediate);
        segmenter.SetParamMinMergeThreshold(t.minimum);
        segmenter.SetParamXDistanceScoreCoeff(t.distanceCoeff);
        for (unsigned seed = 1; seed <= 8; ++seed) {
            const bool pictured = seed > 5;
            CFlexTextLineMap fast(6.0, 14.0);
            CFlexTextLineMap naive(6.0, 14.0);
            for (const auto& b : RandomPage(seed, pictured)) {
                CConnectedComponent* c = boxes.Add(b[0], b[1], b[2], b[3]);
                for (CFlexTextLineMap* map : {&fast, &naive}) {
                    SmartPtr<CFlexTextLine> line(new CFlexTextLine(6.0, 14.0, &segmenter));
                    line->AddComponent(c, true);
                    map->AddLine(line);
                }
            }
            CFlexLineClusterAlgorithm clustering(&fast, &segmenter);
            clustering.Run();
            NaiveCluster(naive, segmenter);
            ASSERT_EQ(fast.GetLineCount(), naive.GetLineCount()) << seed;
            EXPECT_LT(fast.GetLineCount(), pictured ? 120 : 60) << seed;
            for (int i = 0; i < fast.GetLineCount(); ++i) {
                SmartPtr<CFlexTextLine> a = fast.GetLine(i);
                SmartPtr<CFlexTextLine> b = naive.GetLine(i);
                ASSERT_EQ(a->GetComponentCount(), b->GetComponentCount()) << seed << " " << i;
                for (int k = 0; k < a->GetComponentCount(); ++k)
                    EXPECT_EQ(a->GetComponent(k), b->GetComponent(k));
                EXPECT_EQ(a->GetSegments().size(), b->GetSegments().size());
            }
        }
    }
}

// The best score of a segment against line b, walking b's segments without skipping any.
double WalkedScore(const CFlexTextLine& b, int column, const CLineSegment& s, double immediate)
{
    const auto& segments = b.GetSegments();
    double best = 0.0;
    bool visited = false;
    const auto visit = [&](int c, const CLineSegment& t) {
        const double score = b.CalculateMatchScore(column, s, c, t);
        if (!visited || score > best)
            best = score;
        visited = true;
        return score > immediate;
    };
    const int middle = ((b.GetLeft() + b.GetRight()) / 12) * 6;
    if (segments.size() > 10 && column > b.GetRight()) {
        int left = (CFlexTextLine::Column(b.GetRight()) - middle) / 6 + 1;
        for (auto it = segments.find(middle); it != segments.end() && left > 0; ++it, --left)
            if (visit(it->first, it->second))
                break;
    } else if (segments.size() > 10 && column < b.GetLeft()) {
        int k = 0;
        for (auto it = segments.begin(); it != segments.end(); ++it)
            if (visit(it->first, it->second) || b.GetLeft() + 6 * ++k > middle)
                break;
    } else if (column > (b.GetLeft() + b.GetRight()) / 2) {
        for (auto it = segments.rbegin(); it != segments.rend(); ++it)
            if (visit(it->first, it->second))
                break;
    } else {
        for (auto it = segments.begin(); it != segments.end(); ++it)
            if (visit(it->first, it->second))
                break;
    }
    return visited ? best : 0.0;
}

// The score of line b against line a, walking every segment.
double WalkedScore(const CFlexTextLine& a, const CFlexTextLine& b, double immediate)
{
    const int h = 3 * std::max(a.GetHeight(), b.GetHeight());
    if ((a.GetSegments().size() >= 3 || b.GetSegments().size() >= 3)
        && (a.GetBottom() < b.GetTop() || b.GetBottom() < a.GetTop()))
        return 0.0;
    const auto facing = [&](int columnA, int columnB, double& score) {
        auto mine = a.GetSegments().find(columnA);
        auto theirs = b.GetSegments().find(columnB);
        if (mine == a.GetSegments().end() || theirs == b.GetSegments().end())
            return false;
        score = a.CalculateMatchScore(mine->first, mine->second, theirs->first, theirs->second);
        return true;
    };
    double score = 0.0;
    if (a.GetRight() < b.GetLeft() - h
        && facing(CFlexTextLine::Column(a.GetRight()), CFlexTextLine::Column(b.GetLeft()), score))
        return score;
    if (!(a.GetRight() < b.GetLeft() - h) && b.GetRight() < a.GetLeft() - h
        && facing(CFlexTextLine::Column(a.GetLeft()), CFlexTextLine::Column(b.GetRight()), score))
        return score;
    double best = 0.0;
    const auto visit = [&](const auto& entry) {
        const double s = WalkedScore(b, entry.first, entry.second, immediate);
        best = std::max(best, s);
        return s > immediate;
    };
    if (b.GetLeft() < a.GetLeft() && a.GetLeft() < b.GetRight()) {
        for (auto it = a.GetSegments().rbegin(); it != a.GetSegments().rend(); ++it)
            if (visit(*it))
                break;
    } else {
        for (const auto& entry : a.GetSegments())
            if (visit(entry))
                break;
    }
    return best;
}

// The least distance between any segment of the one line and any of the other.
double PairedMinDist(const CFlexTextLine& a, const CFlexTextLine& b)
{
    double best = 9999999.9;
    for (const auto& mine : a.GetSegments()) {
        double nearest = 999999.9;
        for (const auto& theirs : b.GetSegments())
            nearest = std::min(
                nearest, b.CalculateMinDist(mine.first, mine.second, theirs.first, theirs.second));
        best = std::min(best, nearest);
    }
    return best;
}

TEST_F(FlexTextLineTest, ScoresAndDistancesPassOverOnlySegmentsOutOfReach)
{
    // Lines of letters, words and merged runs of words at many distances and heights, under
    // thresholds that end the walks early, late and never, and column weights of the distance
    // from none to heavy.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> die(0, 999);
    const std::pair<double, double> settings[] = {{0.4, 0.75}, {0.0, 0.0}, {0.95, 3.0}, {2.0, 0.1}};
    for (const auto& [immediate, influence] : settings) {
        segmenter.SetParamImmediateMergeThreshold(immediate);
        segmenter.SetParamLineSegmentXDistInfluence(influence);
        std::vector<SmartPtr<CFlexTextLine>> lines;
        for (int i = 0; i < 60; ++i) {
            SmartPtr<CFlexTextLine> line(new CFlexTextLine(8.0, 20.0, &segmenter));
            const int words = 1 + die(random) % 6;
            int x = die(random) % 900;
            const int base = 30 + die(random) % 60;
            for (int w = 0; w < words; ++w) {
                for (int letters = 1 + die(random) % 8; letters > 0; --letters) {
                    const int height = 6 + die(random) % 25;
                    line->AddComponent(boxes.Add(x, base - height, x + 3 + die(random) % 9, base),
                                       true);
                    x += 8 + die(random) % 6;
                }
                x += 10 + die(random) % (w % 3 == 2 ? 400 : 30);
            }
            lines.push_back(line);
        }
        // Merged lines hold filled gaps as well.
        for (int i = 0; i + 1 < 20; i += 2)
            lines[std::size_t(i)]->MergeWith(lines[std::size_t(i + 1)]);
        for (const auto& a : lines)
            for (const auto& b : lines)
                ASSERT_DOUBLE_EQ(a->CalculateMatchScore(b),
                                 WalkedScore(*a._UnsafeGetConventionalPointer(),
                                             *b._UnsafeGetConventionalPointer(), immediate))
                    << immediate;
        // The distances of a third of the lines, merged ones among them: the paired walk is slow.
        for (std::size_t i = 0; i < lines.size() / 3; ++i)
            for (const auto& b : lines)
                ASSERT_DOUBLE_EQ(lines[i]->CalculateMinDist(b),
                                 PairedMinDist(*lines[i]._UnsafeGetConventionalPointer(),
                                               *b._UnsafeGetConventionalPointer()))
                    << influence;
    }
}

TEST_F(FlexTextLineTest, ClusteringJoinsAWordAndEndsAtOnceForOneLine)
{
    CFlexTextLineMap single(10.0, 20.0);
    single.AddLine(Line({{0, 0, 10, 19}}));
    CFlexLineClusterAlgorithm one(&single, &segmenter);
    one.Run();
    EXPECT_EQ(single.GetLineCount(), 1);

    CFlexTextLineMap map(10.0, 20.0);
    for (int i = 0; i < 8; ++i) {
        map.AddLine(Line({{i * 14, 0, i * 14 + 10, 19}}));
        map.AddLine(Line({{i * 14, 60, i * 14 + 10, 79}}));
    }
    CFlexLineClusterAlgorithm clustering(&map, &segmenter);
    clustering.Run();
    ASSERT_EQ(map.GetLineCount(), 2);
    EXPECT_EQ(map.GetLine(0)->GetComponentCount(), 8);
    EXPECT_EQ(map.GetLine(0)->GetBottom(), 19);
    EXPECT_EQ(map.GetLine(1)->GetTop(), 60);
}

} // namespace
} // namespace Ostrel
