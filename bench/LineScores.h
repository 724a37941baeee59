#pragma once
// How well the line boxes found on a page agree with other line boxes: the engine's, or the
// page's ground truth. Boxes hold inclusive pixel coordinates.

#include "bench/LinePages.h"

#include <algorithm>
#include <vector>

namespace LinePages {

inline double Area(const CBox& b)
{
    return double(b.x2 - b.x1 + 1) * double(b.y2 - b.y1 + 1);
}

inline double Intersection(const CBox& a, const CBox& b)
{
    const double w = std::min(a.x2, b.x2) - std::max(a.x1, b.x1) + 1;
    const double h = std::min(a.y2, b.y2) - std::max(a.y1, b.y1) + 1;
    return w <= 0 || h <= 0 ? 0.0 : w * h;
}

inline double IntersectionOverUnion(const CBox& a, const CBox& b)
{
    const double common = Intersection(a, b);
    return common == 0.0 ? 0.0 : common / (Area(a) + Area(b) - common);
}

// Lines of one list matched one to one with lines of the other at IoU >= 0.5, the best free
// line of ours for each of theirs in turn.
inline int Matched(const std::vector<CBox>& ours, const std::vector<CBox>& theirs)
{
    std::vector<bool> taken(ours.size(), false);
    int matched = 0;
    for (const CBox& t : theirs) {
        double best = 0.5;
        int winner = -1;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const double iou = IntersectionOverUnion(ours[i], t);
            if (!taken[i] && iou >= best) {
                best = iou;
                winner = int(i);
            }
        }
        if (winner >= 0) {
            taken[std::size_t(winner)] = true;
            ++matched;
        }
    }
    return matched;
}

// The found lines lying on a line of the truth: at least half of the found box within the box of
// one line of the truth. A piece of a line counts, as it lies on one; marks beside the text do
// not.
inline int OnTruth(const std::vector<CBox>& found, const std::vector<CBox>& truth)
{
    return int(std::count_if(found.begin(), found.end(), [&](const CBox& f) {
        return std::any_of(truth.begin(), truth.end(),
                           [&](const CBox& t) { return Intersection(f, t) >= 0.5 * Area(f); });
    }));
}

} // namespace LinePages
