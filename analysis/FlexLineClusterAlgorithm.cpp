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
#include <vector>

namespace Ostrel {

namespace {

// A positive score of row line i against a later line, that line named by its key: its index
// at the start of the run. Keys keep the lines' order, since merges only remove lines.
struct CPartner
{
    int key;
    double score;
};

// The scored partners of one line, by key, and what a pass needs of them: the first partner
// scoring above the pass-ending threshold, and the best score with its first partner.
struct CRow
{
    std::vector<CPartner> partners;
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

    void Remove(int key)
    {
        auto it = std::lower_bound(partners.begin(), partners.end(), key,
                                   [](const CPartner& p, int k) { return p.key < k; });
        if (it != partners.end() && it->key == key)
            partners.erase(it);
    }

    // Inserts or replaces the partner; a score of 0 or less removes it.
    void Set(int key, double score)
    {
        auto it = std::lower_bound(partners.begin(), partners.end(), key,
                                   [](const CPartner& p, int k) { return p.key < k; });
        const bool present = it != partners.end() && it->key == key;
        if (!(score > 0.0)) {
            if (present)
                partners.erase(it);
        } else if (present) {
            it->score = score;
        } else {
            partners.insert(it, CPartner{key, score});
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
    int tallest = 0;
    for (const CFlexTextLine* l : boxes) {
        bounded = bounded && l->HasBoundedReach();
        width = std::max(width, l->GetAverageComponentWidthOfRegion());
        coefficient = std::max(coefficient, l->GetXDistanceScoreCoeff());
        tallest = std::max(tallest, l->GetHeight());
    }
    std::vector<int> found;
    // The living lines that may score with the key's line, in key order.
    const auto candidates = [&](int key) {
        found.clear();
        const CFlexTextLine& l = line(key);
        const double reach = width + (l.GetHeight() + tallest + width) * coefficient;
        const int margin = bounded && reach < 1.0e9
                               ? int(reach) + 2 * CFlexTextLine::DIST_LINE_SEGMENTS
                               : 2000000000;
        const auto clamp = [](long long v) {
            return int(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2));
        };
        grid.Find(clamp(static_cast<long long>(l.GetLeft()) - margin), l.GetTop(),
                  clamp(static_cast<long long>(l.GetRight()) + margin), l.GetBottom(), found);
        std::sort(found.begin(), found.end());
    };
    const auto score = [&](int a, int b) {
        const CFlexTextLine& first = line(a);
        const CFlexTextLine& second = line(b);
        if (first.CannotMatch(second) || (m_Gaps != nullptr && m_Gaps->Separate(first, second))
            || (m_SmallText != nullptr && m_SmallText->Separate(first, second)))
            return 0.0;
        return first.CalculateMatchScore(lines[std::size_t(b)]);
    };

    std::vector<CRow> rows(static_cast<std::size_t>(n));
    const auto scoreRow = [&](int key) {
        CRow& row = rows[std::size_t(key)];
        row.partners.clear();
        candidates(key);
        for (int other : found) {
            if (other <= key)
                continue;
            const double s = score(key, other);
            if (s > 0.0)
                row.partners.push_back(CPartner{other, s});
        }
        row.Summarise(ending);
    };
    for (int k = 0; k < n; ++k)
        scoreRow(k);

    int start = 0;
    int merges = 0;
    for (;;) {
        if (m_Segmenter->HasStopSignal()) {
            giveBack();
            return;
        }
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
        }
        if (pairI < 0)
            break;

        grid.Remove(pairI);
        grid.Remove(pairJ);
        line(pairI).MergeWith(lines[std::size_t(pairJ)]);
        alive[std::size_t(pairJ)] = false;
        rows[std::size_t(pairJ)] = CRow();
        grid.Insert(pairI, line(pairI));
        tallest = std::max(tallest, line(pairI).GetHeight());
        ++merges;
        CSegmenter::Debug(".");
        if (merges >= n)
            break;

        // Only the scores against the merged line change, and the removed line's go. Every line
        // that listed either of the two lies within reach of the merged line's box.
        candidates(pairI);
        for (int k : found) {
            if (k < start || k == pairI)
                continue;
            CRow& row = rows[std::size_t(k)];
            if (k < pairI) {
                row.Remove(pairJ);
                row.Set(pairI, score(k, pairI));
                row.Summarise(ending);
            } else if (k < pairJ) {
                const std::size_t before = row.partners.size();
                row.Remove(pairJ);
                if (row.partners.size() != before)
                    row.Summarise(ending);
            }
        }
        if (pairI >= start)
            scoreRow(pairI);
    }
    giveBack();
    CSegmenter::Debug("\n");
    SetSuccess(true);
}

} // namespace Ostrel
