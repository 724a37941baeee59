#include "analysis/NonTextComponents.h"

#include "analysis/CellIndex.h"
#include "analysis/DarkBorder.h"
#include "analysis/TextJudge.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace Ostrel {

namespace {

// The median of the values, which it reorders; 0 for none.
double Median(std::vector<int>& values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

int Longer(const CConnectedComponent& c)
{
    return std::max(c.GetWidth(), c.GetHeight());
}

int Find(std::vector<int>& parent, int i)
{
    while (parent[std::size_t(i)] != i) {
        parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        i = parent[std::size_t(i)];
    }
    return i;
}

// Marks the pieces of edges: components narrower than the text height (or taller than the tall
// limit and four times as tall as wide) stacked into a chain taller than the chain limit and four
// times as tall as wide, a scan's edge or a gutter broken into pieces, whose pieces are mostly no
// small text nor pieces of writing (by their heights); and, beside such an edge in the outer
// eighth of the region, everything between it and the region's side and what lies in its columns.
// Measured by the text height of large text, small text stacked in a column (entry numbers) chains
// like an edge's pieces, but an edge is slivers and blobs, while such a column is pieces of a size
// side by side.
void MarkEdges(const CConnectedComponents& components, const CTextMeasures& measures,
               const CTextJudge& judge, double chainLimit, double tallLimit, int left, int right,
               std::vector<bool>& nonText)
{
    const int narrow = int(measures.textHeight);
    const int linkGap = int(measures.textHeight / 2);
    std::vector<int> pieces;
    for (int i = 0; i < components.GetCcCount(); ++i) {
        const CConnectedComponent* c = components.GetCC(i);
        if (c->GetWidth() < narrow || IsTallSliver(*c, tallLimit))
            pieces.push_back(i);
    }
    // Pieces side by side within a stroke or two, as a scanner's edge wavers, link as well as
    // pieces one above the other. Each piece lies in the columns of its widened box, so that
    // pieces that may link share one.
    const int sideGap = std::max(int(2 * measures.strokeWidth), 1);
    const int column = std::max(narrow, 1);
    std::unordered_map<int, std::vector<int>> columns;
    for (int i : pieces) {
        const CConnectedComponent* c = components.GetCC(i);
        for (int k = std::max(c->GetX1() - sideGap, 0) / column;
             k <= (c->GetX2() + sideGap) / column; ++k)
            columns[k].push_back(i);
    }
    std::vector<int> parent(std::size_t(components.GetCcCount()));
    std::iota(parent.begin(), parent.end(), 0);
    for (auto& [key, members] : columns) {
        std::sort(members.begin(), members.end(), [&](int a, int b) {
            return components.GetCC(a)->GetY1() < components.GetCC(b)->GetY1();
        });
        // Each piece links to the pieces above it within the gaps, which the sweep keeps in a
        // short list of open pieces.
        std::vector<int> open;
        for (int i : members) {
            const CConnectedComponent* c = components.GetCC(i);
            std::erase_if(
                open, [&](int j) { return components.GetCC(j)->GetY2() + linkGap < c->GetY1(); });
            for (int j : open) {
                const CConnectedComponent* o = components.GetCC(j);
                if (o->GetX1() <= c->GetX2() + sideGap && c->GetX1() <= o->GetX2() + sideGap)
                    parent[std::size_t(Find(parent, i))] = Find(parent, j);
            }
            open.push_back(i);
        }
    }
    struct CSpan
    {
        int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
        // The heights of the pieces, and of those that are small text or pieces of writing.
        long long pieces = 0, smallText = 0;
    };
    std::unordered_map<int, CSpan> chains;
    for (int i : pieces) {
        const CConnectedComponent* c = components.GetCC(i);
        auto [it, made] = chains.try_emplace(Find(parent, i));
        CSpan& s = it->second;
        s.pieces += c->GetHeight();
        s.smallText += judge.IsSmallText(*c) || judge.IsPairedStroke(*c) ? c->GetHeight() : 0;
        if (made)
            s = CSpan{c->GetX1(), c->GetY1(), c->GetX2(), c->GetY2(), s.pieces, s.smallText};
        else
            s = CSpan{std::min(s.x1, c->GetX1()),
                      std::min(s.y1, c->GetY1()),
                      std::max(s.x2, c->GetX2()),
                      std::max(s.y2, c->GetY2()),
                      s.pieces,
                      s.smallText};
    }
    // The edges, and beside an edge near the region's side everything on the side's part: the
    // scanner's margin or the facing page.
    const int outer = (right - left + 1) / 8;
    std::vector<CSpan> edges;
    for (int i : pieces) {
        const CSpan& s = chains[Find(parent, i)];
        const int height = s.y2 - s.y1 + 1;
        if (height > chainLimit && 4 * (s.x2 - s.x1 + 1) < height && 2 * s.smallText < s.pieces) {
            nonText[std::size_t(i)] = true;
            if (Find(parent, i) == i)
                edges.push_back(s);
        }
    }
    for (const CSpan& edge : edges) {
        const int middle = edge.x1 + (edge.x2 - edge.x1) / 2;
        const bool leftSide = edge.x2 < left + outer;
        const bool rightSide = edge.x1 > right - outer;
        if (!leftSide && !rightSide)
            continue;
        // The edge runs on above and below its chain, broken into pieces too short to chain: what
        // lies in its columns goes too, small marks of a size side by side as well, as no text
        // stands on the page's edge.
        for (int i = 0; i < components.GetCcCount(); ++i) {
            const CConnectedComponent* c = components.GetCC(i);
            const int centre = (c->GetX1() + c->GetX2()) / 2;
            const bool inColumns =
                (leftSide && centre <= edge.x2) || (rightSide && centre >= edge.x1);
            if ((leftSide && c->GetX2() < middle) || (rightSide && c->GetX1() > middle)
                || inColumns)
                nonText[std::size_t(i)] = true;
        }
    }
}

} // namespace

bool IsTallSliver(const CConnectedComponent& component, double tallLimit)
{
    return component.GetHeight() > tallLimit && 4 * component.GetWidth() < component.GetHeight();
}

CTextMeasures MeasureText(const CConnectedComponents& components, double tallLimit)
{
    std::vector<int> runs;
    for (int i = 0; i < components.GetCcCount(); ++i) {
        const CConnectedComponent* c = components.GetCC(i);
        if (c->GetHeight() > tallLimit)
            continue;
        for (int k = 0; k < c->GetRunCount(); ++k)
            runs.push_back(c->GetRun(k)->GetX2() - c->GetRun(k)->GetX1() + 1);
    }
    CTextMeasures measures;
    if (runs.empty())
        return measures;
    measures.strokeWidth = Median(runs);
    // The height of the component that holds the median black pixel: the text holds most of
    // the ink, the specks and fragments around it, however many, little.
    std::vector<std::pair<int, long long>> heights;
    long long ink = 0;
    for (int i = 0; i < components.GetCcCount(); ++i) {
        const CConnectedComponent* c = components.GetCC(i);
        if (c->GetHeight() > tallLimit)
            continue;
        long long pixels = 0;
        for (int k = 0; k < c->GetRunCount(); ++k)
            pixels += c->GetRun(k)->GetX2() - c->GetRun(k)->GetX1() + 1;
        heights.emplace_back(c->GetHeight(), pixels);
        ink += pixels;
    }
    std::sort(heights.begin(), heights.end());
    long long below = 0;
    for (const auto& [height, pixels] : heights) {
        below += pixels;
        if (2 * below >= ink) {
            measures.textHeight = std::max(height, 1);
            break;
        }
    }
    return measures;
}

int RemoveNonTextComponents(CConnectedComponents& components, const CTextMeasures& measures,
                            double tallHeights, double tallLimit, const CSides& sides)
{
    const int count = components.GetCcCount();
    if (count == 0)
        return 0;
    const CTextJudge judge(components, measures);
    std::vector<bool> nonText(std::size_t(count), false);
    MarkEdges(components, measures, judge, tallHeights * measures.textHeight, tallLimit, sides.left,
              sides.right, nonText);

    // A dark corner or a piece of a dark edge: a solid blob of text size at a side.
    const int near = std::max(int(2 * measures.strokeWidth), 1);
    for (int i = 0; i < count; ++i) {
        const CConnectedComponent* c = components.GetCC(i);
        const bool atSide = c->GetX1() <= sides.left + near || c->GetY1() <= sides.top + near
                            || c->GetX2() >= sides.right - near
                            || c->GetY2() >= sides.bottom - near;
        if (atSide && Longer(*c) >= measures.textHeight && IsBlob(*c, measures.strokeWidth)
            && !HasWhiteInside(*c))
            nonText[std::size_t(i)] = true;
    }

    // The dark border is found among the edges' pieces too: they are part of its ink, and a
    // border that a binariser broke into scattered blobs is otherwise left as clumps of blobs too
    // wide to be pieces of an edge, each a line. Not among the specks and an edge's tall slivers:
    // counted, the noise of a margin beside a border moves its inner edge onto the text, and an
    // edge beside the text makes a border whose inside takes the text's letters.
    std::vector<bool> leftOut(std::size_t(count), false);
    for (int i = 0; i < count; ++i)
        leftOut[std::size_t(i)] = IsTallSliver(*components.GetCC(i), tallLimit);

    // Specks: smaller than half a letter, farther than a text height from any component of text
    // size, as dots, accents and punctuation lie beside their letters, and no small text; smaller
    // than a stroke (no dot of the text is) and not touching text.
    const int small = int(measures.textHeight / 2);
    const int reach = int(measures.textHeight);
    CCellIndex text(reach);
    for (int i = 0; i < count; ++i) {
        const CConnectedComponent* c = components.GetCC(i);
        if (!nonText[std::size_t(i)] && Longer(*c) >= small)
            text.Add(c);
    }
    for (int i = 0; i < count; ++i) {
        const CConnectedComponent* c = components.GetCC(i);
        if (nonText[std::size_t(i)] || Longer(*c) >= small)
            continue;
        const bool speck =
            Longer(*c) < measures.strokeWidth
                ? !text.AnyWithin(*c, 0)
                : !text.AnyWithin(*c, reach) && !judge.IsSmallText(*c) && !judge.IsPairedStroke(*c);
        nonText[std::size_t(i)] = speck;
        leftOut[std::size_t(i)] = leftOut[std::size_t(i)] || speck;
    }

    MarkDarkBorder(components, measures, judge, sides, leftOut, nonText);

    int removed = 0;
    for (int i = count - 1; i >= 0; --i) {
        if (nonText[std::size_t(i)]) {
            components.DeleteCC(i);
            ++removed;
        }
    }
    return removed;
}

} // namespace Ostrel
