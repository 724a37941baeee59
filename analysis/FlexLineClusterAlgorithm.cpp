#include "analysis/FlexLineClusterAlgorithm.h"

#include "analysis/FlexTextLineMap.h"
#include "analysis/HybridTextLineSegmenter.h"
#include "analysis/Segmenter.h"

#include <algorithm>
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
    m_Started = true;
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

    std::vector<int> keys(static_cast<std::size_t>(n));
    std::vector<CRow> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        keys[std::size_t(i)] = i;

    const auto scoreRow = [&](int i) {
        CRow& row = rows[std::size_t(i)];
        row.partners.clear();
        const SmartPtr<CFlexTextLine>& line = m_Map->GetLine(i);
        for (int j = i + 1; j < m_Map->GetLineCount(); ++j) {
            const SmartPtr<CFlexTextLine>& other = m_Map->GetLine(j);
            if (line->CannotMatch(*other._UnsafeGetConventionalPointer()))
                continue;
            const double score = line->CalculateMatchScore(other);
            if (score > 0.0)
                row.partners.push_back(CPartner{keys[std::size_t(j)], score});
        }
        row.Summarise(ending);
    };
    for (int i = 0; i < n; ++i)
        scoreRow(i);

    const auto indexOf = [&](int key) {
        return int(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
    };

    int start = 0;
    int merges = 0;
    for (;;) {
        if (m_Segmenter->HasStopSignal())
            return;
        double best = 0.0;
        int pairI = -1;
        int pairKey = -1;
        const int count = m_Map->GetLineCount();
        for (int i = start; i < count; ++i) {
            const CRow& row = rows[std::size_t(i)];
            if (row.firstEnding >= 0) {
                pairI = i;
                pairKey = row.firstEnding;
                break;
            }
            if (row.best > best) {
                if (row.best > minimum) {
                    pairI = i;
                    pairKey = row.bestKey;
                }
                best = row.best;
            }
            if (best < minimum)
                start = i + 1;
        }
        if (pairI < 0)
            break;

        const int pairJ = indexOf(pairKey);
        const int keyI = keys[std::size_t(pairI)];
        m_Map->MergeLines(pairI, pairJ);
        keys.erase(keys.begin() + pairJ);
        rows.erase(rows.begin() + pairJ);
        ++merges;
        CSegmenter::Debug(".");
        if (merges >= n)
            break;

        // Only the scores against the merged line change, and the removed line's go.
        const SmartPtr<CFlexTextLine>& merged = m_Map->GetLine(pairI);
        for (int i = start; i < pairI; ++i) {
            CRow& row = rows[std::size_t(i)];
            row.Remove(pairKey);
            const SmartPtr<CFlexTextLine>& line = m_Map->GetLine(i);
            const double score = line->CannotMatch(*merged._UnsafeGetConventionalPointer())
                                     ? 0.0
                                     : line->CalculateMatchScore(merged);
            row.Set(keyI, score);
            row.Summarise(ending);
        }
        for (int i = std::max(start, pairI + 1); i < pairJ; ++i) {
            CRow& row = rows[std::size_t(i)];
            const std::size_t before = row.partners.size();
            row.Remove(pairKey);
            if (row.partners.size() != before)
                row.Summarise(ending);
        }
        if (pairI >= start)
            scoreRow(pairI);
    }
    CSegmenter::Debug("\n");
    SetSuccess(true);
}

} // namespace Ostrel
