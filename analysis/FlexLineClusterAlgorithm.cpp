#include "analysis/FlexLineClusterAlgorithm.h"

#include "analysis/ColumnGaps.h"
#include "analysis/FlexTextLineGrid.h"
#include "analysis/FlexTextLineMap.h"
#include "analysis/HybridTextLineSegmenter.h"
#include "analysis/Segmenter.h"
#include "analysis/SmallTextLines.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

namespace Ostrel {

namespace {

// The score of a pair before and after the column gaps and small text are asked about it.
struct CScore
{
    double raw;
    double score;
};

// A score of row line i against a later line, that line named by its key: its index at the
// start of the run, kept while the raw score is above 0. Keys keep the lines' order, since
// merges only remove lines. A score too low to matter to any pass (not above the immediate
// threshold and below the minimum) may hold an upper bound of it instead.
struct CPartner
{
    int key;
    double score;
    double raw;
};

// The scored partners of one line, by key, and what a pass needs of them: the first partner
// scoring above the pass-ending threshold, and the best score with its first partner. A row is
// scored in key order only up to its first partner above that threshold, as a pass merges that
// pair before it looks at any best score: the partners are known for the keys up to scored, and
// the rest is scored when that partner is gone.
struct CRow
{
    std::vector<CPartner> partners;
    int scored = INT_MAX;
    int firstEnding = -1;
    double best = 0.0;
    int bestKey = -1;

    void Summarise(double ending)
    {
        firstEnding = -1;
        best = 0.0;
        bestKey = -1;
        for (const CPartner& p : partners) {
            if (firstEnding < 0 && p.score > ending)
                firstEnding = p.key;
            if (p.score > best) {
                best = p.score;
                bestKey = p.key;
            }
        }
    }

    // True when the partners past scored are to be scored: the known ones hold no ending.
    bool Unfinished() const { return scored != INT_MAX && firstEnding < 0; }

    void Remove(int key)
    {
        if (key > scored)
            return;
        auto it = std::lower_bound(partners.begin(), partners.end(), key,
                                   [](const CPartner& p, int k) { return p.key < k; });
        if (it != partners.end() && it->key == key)
            partners.erase(it);
    }

    // Inserts or replaces the partner; a raw score of 0 or less removes it.
    void Set(int key, CScore s)
    {
        if (key > scored)
            return;
        auto it = std::lower_bound(partners.begin(), partners.end(), key,
                                   [](const CPartner& p, int k) { return p.key < k; });
        const bool present = it != partners.end() && it->key == key;
        if (!(s.raw > 0.0)) {
            if (present)
                partners.erase(it);
        } else if (present) {
            *it = CPartner{key, s.score, s.raw};
        } else {
            partners.insert(it, CPartner{key, s.score, s.raw});
        }
    }
};

} // namespace

void CFlexLineClusterAlgorithm::DoRun()
{
    const double immediate = m_Segmenter->GetParamImmediateMergeThreshold();
    const double minimum = m_Segmenter->GetParamMinMergeThreshold();
    const int n = m_Map->GetLineCount();
    if (n == 0) {
        SetSuccess(true);
        return;
    }
    // A pass ends at the first pair that beats the best so far and both thresholds. The best so
    // far never exceeds max(0, both thresholds) before that, so the first pair above that value
    // ends it.
    const double ending = std::max({0.0, immediate, minimum});

    // The lines by key (their index at the start); merged-away lines are dead. The map gets the
    // living ones back in key order at the end, which is the order merging leaves them in.
    std::vector<SmartPtr<CFlexTextLine>> lines;
    std::vector<const CFlexTextLine*> boxes;
    for (int i = 0; i < n; ++i) {
        lines.push_back(m_Map->GetLine(i));
        boxes.push_back(lines.back()._UnsafeGetConventionalPointer());
    }
    std::vector<bool> alive(std::size_t(n), true);
    const auto giveBack = [&] {
        while (m_Map->GetLineCount() > 0)
            m_Map->RemoveLine(m_Map->GetLineCount() - 1);
        for (int k = 0; k < n; ++k)
            if (alive[std::size_t(k)])
                m_Map->AddLine(lines[std::size_t(k)]);
    };
    const auto line = [&](int key) -> CFlexTextLine& {
        return *lines[std::size_t(key)]._UnsafeGetConventionalPointer();
    };

    // Lines can only score against lines whose rows they share and that lie within reach of
    // the score's distance term; the grid finds those from the boxes.
    CFlexTextLineGrid grid(boxes);
    double width = 0.0;
    double coefficient = 0.0;
    bool bounded = true;
    for (const CFlexTextLine* l : boxes) {
        bounded = bounded && l->HasBoundedReach();
        width = std::max(width, l->GetAverageComponentWidthOfRegion());
        coefficient = std::max(coefficient, l->GetXDistanceScoreCoeff());
    }
    // The reach grows with the heights of both lines. The grid is searched as far as a line of
    // up to TALL_HEIGHTS mean component heights reaches, and the few taller lines (a picture's
    // or a stain's pieces merged) are looked at one by one: searched as far as the tallest line
    // reaches, every line beside a picture would have most of the region in reach.
    constexpr double TALL_HEIGHTS = 4.0;
    const int tall =
        int(std::clamp(TALL_HEIGHTS * m_Map->GetAverageComponentHeightOfRegion(), 1.0, 1.0e6));
    std::vector<int> tallLines;
    std::vector<bool> listedTall(std::size_t(n), false);
    const auto noteHeight = [&](int key) {
        if (line(key).GetHeight() > tall && !listedTall[std::size_t(key)]) {
            listedTall[std::size_t(key)] = true;
            tallLines.push_back(key);
        }
    };
    for (int k = 0; k < n; ++k)
        noteHeight(k);
    std::vector<int> found;
    // The living lines that may score with the key's line, once each, in no particular order.
    const auto candidates = [&](int key) {
        found.clear();
        const CFlexTextLine& l = line(key);
        const double reach = width + (l.GetHeight() + tall + width) * coefficient;
        const int margin = bounded && reach < 1.0e9
                               ? int(reach) + 2 * CFlexTextLine::DIST_LINE_SEGMENTS
                               : 2000000000;
        const auto clamp = [](long long v) {
            return int(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2));
        };
        const int left = clamp(static_cast<long long>(l.GetLeft()) - margin);
        const int right = clamp(static_cast<long long>(l.GetRight()) + margin);
        grid.Find(left, l.GetTop(), right, l.GetBottom(), found);
        for (int k : tallLines) {
            const CFlexTextLine& t = line(k);
            const bool rows = t.GetTop() <= l.GetBottom() && l.GetTop() <= t.GetBottom();
            // Those whose boxes meet the searched rectangle the grid has found.
            if (rows && (t.GetRight() < left || t.GetLeft() > right))
                found.push_back(k);
        }
    };
    const auto score = [&](int a, int b) {
        const CFlexTextLine& first = line(a);
        const CFlexTextLine& second = line(b);
        if (first.CannotMatch(second))
            return CScore{0.0, 0.0};
        // Most pairs in reach score 0 anyway, and that score needs no look for a gap between
        // them, which reads the page's columns.
        const double s = first.CalculateMatchScore(lines[std::size_t(b)]);
        if (s == 0.0 || (m_Gaps != nullptr && m_Gaps->Separate(first, second))
            || (m_SmallText != nullptr && m_SmallText->Separate(first, second)))
            return CScore{s, 0.0};
        return CScore{s, s};
    };

    std::vector<CRow> rows(static_cast<std::size_t>(n));
    // The rows with a partner above the ending threshold, smallest key first; an entry is
    // checked when it comes up, as a row may have lost that partner since.
    std::priority_queue<int, std::vector<int>, std::greater<int>> endingRows;
    const auto summarise = [&](int key) {
        CRow& row = rows[std::size_t(key)];
        row.Summarise(ending);
        if (row.firstEnding >= 0)
            endingRows.push(key);
    };
    // Scores the row's partners past the keys it knows, up to the first above the ending
    // threshold. A line among many in reach (a picture's pieces) would otherwise score all of
    // them after each of its merges, though the pass only takes that first one.
    // Lists the row's partners among the given lines, taken in key order from a heap (the walk
    // mostly ends long before the last), up to the first above the ending threshold.
    const auto listPartners = [&](int key, std::vector<int>& others, const auto& scoreOf) {
        CRow& row = rows[std::size_t(key)];
        std::make_heap(others.begin(), others.end(), std::greater<int>());
        while (!others.empty()) {
            std::pop_heap(others.begin(), others.end(), std::greater<int>());
            const int other = others.back();
            others.pop_back();
            const CScore s = scoreOf(other);
            if (s.raw > 0.0)
                row.partners.push_back(CPartner{other, s.score, s.raw});
            if (s.score > ending) {
                row.scored = other;
                break;
            }
        }
        summarise(key);
    };
    const auto scoreRest = [&](int key) {
        CRow& row = rows[std::size_t(key)];
        const int from = std::max(row.scored == INT_MAX ? key : row.scored, key);
        row.scored = INT_MAX;
        candidates(key);
        std::erase_if(found, [&](int other) { return other <= from; });
        listPartners(key, found, [&](int other) { return score(key, other); });
    };
    const auto scoreRow = [&](int key) {
        CRow& row = rows[std::size_t(key)];
        row.partners.clear();
        row.scored = INT_MAX;
        scoreRest(key);
    };

    // A merged line's segments change only in the columns the other line brought (and the gap
    // bridged between them); its scores against the lines its row already knew are worked out
    // from those columns alone where that settles them. A line among a picture's pieces grows
    // by one small piece a merge, and would otherwise score again all those up to the next
    // piece it takes.
    //
    // Where the line was not facing the other from afar, a score not above the walk's stopping
    // threshold is the best segment score of the walk over all the line's segments, so the
    // unchanged segments score no more than the row held. With the changed columns scoring no
    // more than that threshold either, the larger of the two bounds the new score; when that
    // bound cannot matter to a pass, it stands in for the score.
    // With more changed columns than this, the row is scored anew.
    constexpr int CHANGED_COLUMNS = 16;
    struct CBefore
    {
        int left;
        int right;
        int height;
    };
    // A pass tells such a score from 0 nowhere: it neither ends the pass nor makes a best pair,
    // and the best so far stays below the minimum with it or without it.
    const auto negligible = [&](double bound) { return bound <= immediate && bound < minimum; };
    // The living lines that may score with a merged line, once each: the candidates found for
    // it after its merge.
    std::vector<int> neighbours;
    // Stamps by key of the lines in reach of a merge's changed columns, and of those listed by
    // the merged line's row before: equal to the merge's stamp when so.
    std::vector<unsigned> nearStamps(std::size_t(n), 0);
    std::vector<unsigned> listedStamps(std::size_t(n), 0);
    unsigned stamp = 0;
    std::vector<int> near;
    const auto rescoreMerged = [&](int key, const CRow& previous, CBefore before, int low,
                                   int high) {
        const CFlexTextLine& merged = line(key);
        const double walkEnd = merged.GetImmediateMergeThreshold();
        const auto first = merged.GetSegments().lower_bound(low);
        const auto last = merged.GetSegments().upper_bound(high);
        if (!bounded || !(walkEnd >= 0.0) || first == last || last - first > CHANGED_COLUMNS) {
            scoreRow(key);
            return;
        }
        // The lines the changed columns can score against at all: within their rows and the
        // reach of their longest segment.
        int top = INT_MAX;
        int bottom = INT_MIN;
        int longest = 0;
        for (auto it = first; it != last; ++it) {
            top = std::min(top, it->second.GetStart());
            bottom = std::max(bottom, it->second.GetEnd());
            longest = std::max(longest, it->second.GetLength());
        }
        const double reach = width + (longest + tall + width) * coefficient;
        if (!(reach < 1.0e9)) {
            scoreRow(key);
            return;
        }
        const int margin = int(reach) + 2 * CFlexTextLine::DIST_LINE_SEGMENTS;
        near.clear();
        grid.Find(low - margin, top, high + margin, bottom, near);
        for (int k : tallLines)
            if (line(k).GetTop() <= bottom && top <= line(k).GetBottom())
                near.push_back(k);
        if (++stamp == 0) {
            std::fill(nearStamps.begin(), nearStamps.end(), 0);
            std::fill(listedStamps.begin(), listedStamps.end(), 0);
            stamp = 1;
        }
        for (int k : near)
            nearStamps[std::size_t(k)] = stamp;
        for (const CPartner& p : previous.partners)
            listedStamps[std::size_t(p.key)] = stamp;
        const auto facedBefore = [&](const CFlexTextLine& b) {
            const int h = 3 * std::max(before.height, b.GetHeight());
            return before.right < b.GetLeft() - h || b.GetRight() < before.left - h;
        };
        const auto rescore = [&](int other, double was) {
            const CFlexTextLine& b = line(other);
            const bool faced = facedBefore(b);
            // Out of the changed columns' reach, the score is the row's.
            if (nearStamps[std::size_t(other)] != stamp && !faced && was <= walkEnd
                && negligible(was))
                return CScore{was, was};
            if (merged.CannotMatch(b))
                return CScore{0.0, 0.0};
            if (faced || was > walkEnd)
                return score(key, other);
            double changed = 0.0;
            for (auto it = first; it != last; ++it)
                changed = std::max(changed, b.CalculateMatchScore(it->first, it->second));
            const double bound = std::max(was, changed);
            if (bound == 0.0)
                return CScore{0.0, 0.0};
            if (changed > walkEnd || !negligible(bound))
                return score(key, other);
            return CScore{bound, bound};
        };
        CRow& row = rows[std::size_t(key)];
        row.partners.clear();
        row.scored = INT_MAX;
        // The lines past those the row knew; of those it knew, the ones it listed, those in
        // the changed columns' reach and those it faced from afar: the others scored 0, and
        // still do.
        std::erase_if(neighbours, [&](int other) {
            return other <= key
                   || (other <= previous.scored && nearStamps[std::size_t(other)] != stamp
                       && listedStamps[std::size_t(other)] != stamp && !facedBefore(line(other)));
        });
        // The keys come in rising order: the row's earlier list is walked along with them.
        auto known = previous.partners.begin();
        listPartners(key, neighbours, [&](int other) {
            if (other > previous.scored)
                return score(key, other);
            while (known != previous.partners.end() && known->key < other)
                ++known;
            const bool listed = known != previous.partners.end() && known->key == other;
            return rescore(other, listed ? known->raw : 0.0);
        });
    };
    for (int k = 0; k < n; ++k) {
        if (m_Segmenter->HasStopSignal()) {
            giveBack();
            return;
        }
        scoreRow(k);
    }

    int start = 0;
    int merges = 0;
    std::vector<int> unfinished;
    for (;;) {
        if (m_Segmenter->HasStopSignal()) {
            giveBack();
            return;
        }
        while (!endingRows.empty()
               && (endingRows.top() < start || !alive[std::size_t(endingRows.top())]
                   || rows[std::size_t(endingRows.top())].firstEnding < 0))
            endingRows.pop();
        const int firstEndingRow = endingRows.empty() ? -1 : endingRows.top();
        double best = 0.0;
        int pairI = -1;
        int pairJ = -1;
        for (int k = start; k < n; ++k) {
            if (!alive[std::size_t(k)]) {
                if (k == start)
                    ++start;
                continue;
            }
            const CRow& row = rows[std::size_t(k)];
            if (row.firstEnding >= 0) {
                pairI = k;
                pairJ = row.firstEnding;
                break;
            }
            if (row.best > best) {
                if (row.best > minimum) {
                    pairI = k;
                    pairJ = row.bestKey;
                }
                best = row.best;
            }
            if (best < minimum)
                start = k + 1;
            else if (firstEndingRow > k)
                // No row up to that one ends the pass, and start stays: its row is the pair.
                k = firstEndingRow - 1;
        }
        if (pairI < 0)
            break;

        const CFlexTextLine& kept = line(pairI);
        const CFlexTextLine& taken = line(pairJ);
        const CBefore before{kept.GetLeft(), kept.GetRight(), kept.GetHeight()};
        // The columns whose segments the merge may change.
        int low = CFlexTextLine::Column(taken.GetLeft());
        int high = CFlexTextLine::Column(taken.GetRight());
        if (kept.GetRight() < taken.GetLeft())
            low = std::min(low, CFlexTextLine::Column(kept.GetRight())
                                    + CFlexTextLine::DIST_LINE_SEGMENTS);
        if (taken.GetRight() < kept.GetLeft())
            high = std::max(high, CFlexTextLine::Column(kept.GetLeft())
                                      - CFlexTextLine::DIST_LINE_SEGMENTS);
        const CRow previous = std::move(rows[std::size_t(pairI)]);
        rows[std::size_t(pairI)] = CRow();
        grid.Remove(pairI);
        grid.Remove(pairJ);
        line(pairI).MergeWith(lines[std::size_t(pairJ)]);
        alive[std::size_t(pairJ)] = false;
        // The tall lines are all alive whenever candidates are looked for.
        if (listedTall[std::size_t(pairJ)])
            std::erase(tallLines, pairJ);
        rows[std::size_t(pairJ)] = CRow();
        grid.Insert(pairI, line(pairI));
        noteHeight(pairI);
        ++merges;
        CSegmenter::Debug(".");
        if (merges >= n)
            break;

        // Only the scores against the merged line change, and the removed line's go. Every line
        // that listed either of the two lies within reach of the merged line's box.
        candidates(pairI);
        neighbours = found;
        unfinished.clear();
        for (int k : found) {
            if (k < start || k == pairI)
                continue;
            CRow& row = rows[std::size_t(k)];
            if (k < pairI) {
                row.Remove(pairJ);
                // A row scored only up to a partner before the merged line keeps no score of
                // it: the lines beside a picture's tall line mostly are.
                if (pairI <= row.scored)
                    row.Set(pairI, score(k, pairI));
                summarise(k);
            } else if (k < pairJ) {
                const std::size_t before = row.partners.size();
                row.Remove(pairJ);
                if (row.partners.size() != before)
                    summarise(k);
            }
            if (row.Unfinished())
                unfinished.push_back(k);
        }
        for (int k : unfinished)
            scoreRest(k);
        if (pairI >= start)
            rescoreMerged(pairI, previous, before, low, high);
    }
    giveBack();
    CSegmenter::Debug("\n");
    SetSuccess(true);
}

} // namespace Ostrel
