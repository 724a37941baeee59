#include "analysis/DarkBorder.h"

#include "analysis/NonTextComponents.h"
#include "analysis/TextJudge.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/Run.h"

#include <algorithm>
#include <vector>

namespace Ostrel {

namespace {

// A cell is dense when at least this share of it is black: written or printed text, even bold,
// leaves more than half of the box of its letters white.
constexpr double DENSE_SHARE = 0.5;
// ... and when it holds this many times the black of a typical cell with ink.
constexpr double DENSE_TIMES_TEXT = 2.0;
// A cell is dense too when at least this share of it is black in runs of BLOB_STROKES strokes or
// longer, as blobs are solid where text is drawn with strokes: a border that a binariser breaks
// into scattered blobs leaves many of its cells lighter than DENSE_SHARE.
constexpr double LONG_RUN_SHARE = 0.1;
// A border starts in the outer part of the region at its side: this part of its width or height.
constexpr int OUTER_PART = 16;
// A border is longer than this many text heights.
constexpr double BORDER_HEIGHTS = 10.0;
// Dense cells this many cells apart or closer join into one band: a border broken into scattered
// blobs leaves lighter cells here and there.
constexpr int JOIN_REACH = 2;
// A border reaches at most this part of the region's width (height) in from its side.
constexpr int MOST_DEPTH_PARTS = 3;
// Components within this many text heights inside a border's inner edge go with it, unless they
// are small text: the text height is the large text's, and small text such as entry numbers may
// stand that close to a border.
constexpr int EDGE_MARGIN = 1;

// The black of a region in square cells of a text height.
class CInkGrid
{
public:
    CInkGrid(const CConnectedComponents& components, const std::vector<bool>& leftOut,
             double strokeWidth, int cell, int left, int top, int right, int bottom)
        : m_Cell(cell),
          m_Left(left),
          m_Top(top),
          m_Right(right),
          m_Bottom(bottom),
          m_Columns((right - left) / cell + 1),
          m_Rows((bottom - top) / cell + 1),
          m_Ink(std::size_t(m_Columns) * std::size_t(m_Rows), 0),
          m_LongRunInk(m_Ink.size(), 0)
    {
        const double longRun = BLOB_STROKES * strokeWidth;
        for (int i = 0; i < components.GetCcCount(); ++i) {
            const CConnectedComponent* c = components.GetCC(i);
            if (leftOut[std::size_t(i)])
                continue;
            for (int k = 0; k < c->GetRunCount(); ++k) {
                const CRun& run = *c->GetRun(k);
                const bool longOne = run.GetX2() - run.GetX1() + 1 >= longRun;
                ForEachPiece(run, [&](int index, int length) {
                    m_Ink[index] += length;
                    if (longOne)
                        m_LongRunInk[index] += length;
                });
            }
        }
    }

    // The column and row of a pixel within the region.
    int Column(int x) const { return std::clamp((x - m_Left) / m_Cell, 0, m_Columns - 1); }
    int Row(int y) const { return std::clamp((y - m_Top) / m_Cell, 0, m_Rows - 1); }
    int Columns() const { return m_Columns; }
    int Rows() const { return m_Rows; }
    std::size_t Index(int column, int row) const
    {
        return std::size_t(row) * std::size_t(m_Columns) + std::size_t(column);
    }

    // The black share of a cell, of its part within the region for the cells at its sides.
    double Share(int column, int row) const
    {
        return double(m_Ink[Index(column, row)]) / Area(column, row);
    }
    // The share of black in long runs.
    double LongRunShare(int column, int row) const
    {
        return double(m_LongRunInk[Index(column, row)]) / Area(column, row);
    }

    // Calls f(cell index, pixels) for each cell's part of the run within the region.
    template <typename F>
    void ForEachPiece(const CRun& run, F f) const
    {
        if (run.GetY() < m_Top || run.GetY() > m_Bottom)
            return;
        const int row = (run.GetY() - m_Top) / m_Cell;
        for (int x = std::max(run.GetX1(), m_Left); x <= std::min(run.GetX2(), m_Right);) {
            const int column = (x - m_Left) / m_Cell;
            const int end = std::min({m_Left + (column + 1) * m_Cell - 1, run.GetX2(), m_Right});
            f(Index(column, row), end - x + 1);
            x = end + 1;
        }
    }

private:
    double Area(int column, int row) const
    {
        const int w =
            std::min(m_Left + (column + 1) * m_Cell - 1, m_Right) - (m_Left + column * m_Cell) + 1;
        const int h =
            std::min(m_Top + (row + 1) * m_Cell - 1, m_Bottom) - (m_Top + row * m_Cell) + 1;
        return double(w) * double(h);
    }

    int m_Cell, m_Left, m_Top, m_Right, m_Bottom;
    int m_Columns, m_Rows;
    std::vector<long long> m_Ink;
    std::vector<long long> m_LongRunInk;
};

// The median of the values, which it reorders.
int MedianOf(std::vector<int>& values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// A dark border along one side of the region: the cells from its inner edge to the side, within
// the rows (for the left and right sides) or columns (top and bottom) it spans.
struct CBorder
{
    enum class Side { Left, Top, Right, Bottom } side = Side::Left;
    int edge = 0;         // the inner edge's column or row
    int from = 0, to = 0; // the rows or columns spanned
};

// How far inside the border's inner edge the cell lies, in cells, negative beyond it; along: the
// cell lies within the rows (columns) the border spans.
int CellsInside(const CBorder& b, int column, int row, bool& along)
{
    switch (b.side) {
    case CBorder::Side::Left:
        along = row >= b.from && row <= b.to;
        return column - b.edge;
    case CBorder::Side::Right:
        along = row >= b.from && row <= b.to;
        return b.edge - column;
    case CBorder::Side::Top:
        along = column >= b.from && column <= b.to;
        return row - b.edge;
    case CBorder::Side::Bottom:
        along = column >= b.from && column <= b.to;
        return b.edge - row;
    }
    return 0;
}

// True when the border is none: it reaches across more than a part of the region (its inside
// would be the page itself, as when a dark frame around the page joins the text's darker cells
// into one band), or the text-sized pieces of writing beyond its inner edge and in its margin are
// most of the region's.
bool TakesThePage(const CBorder& b, const CInkGrid& grid, const CConnectedComponents& components,
                  const CTextMeasures& measures, const std::vector<bool>& leftOut)
{
    const bool vertical = b.side == CBorder::Side::Left || b.side == CBorder::Side::Right;
    const int depth = vertical ? grid.Columns() : grid.Rows();
    const bool low = b.side == CBorder::Side::Left || b.side == CBorder::Side::Top;
    if (MOST_DEPTH_PARTS * ((low ? b.edge : depth - 1 - b.edge) + 1) > depth)
        return true;
    int all = 0, taken = 0;
    for (int i = 0; i < components.GetCcCount(); ++i) {
        const CConnectedComponent* c = components.GetCC(i);
        if (leftOut[std::size_t(i)] || 2 * c->GetHeight() < measures.textHeight
            || c->GetHeight() > 2 * measures.textHeight || IsBlob(*c, measures.strokeWidth))
            continue;
        ++all;
        bool along = false;
        const int inside = CellsInside(b, grid.Column((c->GetX1() + c->GetX2()) / 2),
                                       grid.Row((c->GetY1() + c->GetY2()) / 2), along);
        taken += along && inside <= EDGE_MARGIN ? 1 : 0;
    }
    return 2 * taken > all;
}

// The dark borders: dense cells joined side by side, corner to corner or across a lighter cell
// into a band longer than a border along a side, reaching that side's outer part. Its inner edge is
// the median of the innermost cell of each row (or column) it spans, so that the band's ragged
// inside and its spurs into the page do not move it.
std::vector<CBorder> FindBorders(const CInkGrid& grid)
{
    std::vector<double> shares;
    for (int row = 0; row < grid.Rows(); ++row)
        for (int column = 0; column < grid.Columns(); ++column)
            if (const double share = grid.Share(column, row); share > 0.0)
                shares.push_back(share);
    std::vector<CBorder> borders;
    if (shares.empty())
        return borders;
    const auto middle = shares.begin() + std::ptrdiff_t(shares.size() / 2);
    std::nth_element(shares.begin(), middle, shares.end());
    const double least = std::max(DENSE_SHARE, DENSE_TIMES_TEXT * *middle);
    const auto dense = [&](int column, int row) {
        return grid.Share(column, row) >= least || grid.LongRunShare(column, row) >= LONG_RUN_SHARE;
    };

    std::vector<bool> seen(std::size_t(grid.Columns()) * std::size_t(grid.Rows()), false);
    const int outerColumns = std::max(grid.Columns() / OUTER_PART, 1);
    const int outerRows = std::max(grid.Rows() / OUTER_PART, 1);
    for (int row = 0; row < grid.Rows(); ++row) {
        for (int column = 0; column < grid.Columns(); ++column) {
            if (seen[grid.Index(column, row)] || !dense(column, row))
                continue;
            std::vector<std::pair<int, int>> band{{column, row}};
            seen[grid.Index(column, row)] = true;
            for (std::size_t k = 0; k < band.size(); ++k) {
                const auto [cx, cy] = band[k];
                for (int ny = std::max(cy - JOIN_REACH, 0);
                     ny <= std::min(cy + JOIN_REACH, grid.Rows() - 1); ++ny)
                    for (int nx = std::max(cx - JOIN_REACH, 0);
                         nx <= std::min(cx + JOIN_REACH, grid.Columns() - 1); ++nx)
                        if (!seen[grid.Index(nx, ny)] && dense(nx, ny)) {
                            seen[grid.Index(nx, ny)] = true;
                            band.emplace_back(nx, ny);
                        }
            }
            if (double(band.size()) <= BORDER_HEIGHTS)
                continue; // too few cells to be long enough along any side
            const auto side = [&](CBorder::Side which) {
                const bool vertical = which == CBorder::Side::Left || which == CBorder::Side::Right;
                const int lines = vertical ? grid.Rows() : grid.Columns();
                const int depth = vertical ? grid.Columns() : grid.Rows();
                const int outer = vertical ? outerColumns : outerRows;
                const bool low = which == CBorder::Side::Left || which == CBorder::Side::Top;
                std::vector<std::vector<int>> depths(static_cast<std::size_t>(lines));
                for (const auto& [cx, cy] : band) {
                    const int across = vertical ? cx : cy;
                    depths[std::size_t(vertical ? cy : cx)].push_back(low ? across
                                                                          : depth - 1 - across);
                }
                // In each row (column) whose dense cells start in the outer part, the innermost
                // of the cells joined to the outermost one, gaps of a cell allowed: a band
                // around the whole region is a border at each side, not one across it.
                std::vector<int> edges;
                int from = lines, to = -1;
                for (int i = 0; i < lines; ++i) {
                    std::vector<int>& d = depths[std::size_t(i)];
                    if (d.empty())
                        continue;
                    std::sort(d.begin(), d.end());
                    if (d.front() >= outer)
                        continue;
                    int in = d.front();
                    for (const int next : d)
                        if (next <= in + 2)
                            in = next;
                    edges.push_back(in);
                    from = std::min(from, i);
                    to = std::max(to, i);
                }
                if (edges.empty() || double(edges.size()) <= BORDER_HEIGHTS)
                    return;
                const int edge = MedianOf(edges);
                borders.push_back(CBorder{which, low ? edge : depth - 1 - edge, from, to});
            };
            side(CBorder::Side::Left);
            side(CBorder::Side::Top);
            side(CBorder::Side::Right);
            side(CBorder::Side::Bottom);
        }
    }
    return borders;
}

} // namespace

void MarkDarkBorder(const CConnectedComponents& components, const CTextMeasures& measures,
                    const CTextJudge& judge, const CSides& sides, const std::vector<bool>& leftOut,
                    std::vector<bool>& inBorder)
{
    const int left = sides.left;
    const int top = sides.top;
    const int right = sides.right;
    const int bottom = sides.bottom;
    if (components.GetCcCount() == 0 || right < left || bottom < top)
        return;
    const int cell = std::max(int(measures.textHeight), 4);
    const CInkGrid grid(components, leftOut, measures.strokeWidth, cell, left, top, right, bottom);
    std::vector<CBorder> borders = FindBorders(grid);
    std::erase_if(borders, [&](const CBorder& b) {
        return TakesThePage(b, grid, components, measures, leftOut);
    });
    if (borders.empty())
        return;
    // A border broken by a lighter patch shorter than a border is one border: the gap between two
    // pieces along the same side goes too, up to the shallower piece's inner edge.
    const std::size_t pieces = borders.size();
    for (std::size_t i = 0; i < pieces; ++i) {
        for (std::size_t j = 0; j < pieces; ++j) {
            const CBorder& a = borders[i];
            const CBorder& b = borders[j];
            if (a.side != b.side || b.from <= a.to || double(b.from - a.to - 1) >= BORDER_HEIGHTS)
                continue;
            const bool low = a.side == CBorder::Side::Left || a.side == CBorder::Side::Top;
            const int edge = low ? std::min(a.edge, b.edge) : std::max(a.edge, b.edge);
            borders.push_back(CBorder{a.side, edge, a.to + 1, b.from - 1});
        }
    }
    // The cells beyond a border's inner edge, and within a text height inside it: the dark
    // border's ragged inside and the shadow along the page's edge.
    enum EPlace : unsigned char { PAGE, MARGIN, BEYOND };
    std::vector<EPlace> place(std::size_t(grid.Columns()) * std::size_t(grid.Rows()), PAGE);
    for (int row = 0; row < grid.Rows(); ++row) {
        for (int column = 0; column < grid.Columns(); ++column) {
            EPlace& p = place[grid.Index(column, row)];
            for (const CBorder& b : borders) {
                bool along = false;
                const int inside = CellsInside(b, column, row, along);
                if (along && inside <= 0)
                    p = BEYOND;
                else if (along && inside <= EDGE_MARGIN && p == PAGE)
                    p = MARGIN;
            }
        }
    }
    // A component goes when most of its black lies beyond the inner edge, or in the margin
    // inside it and it is no text.
    for (int i = 0; i < components.GetCcCount(); ++i) {
        const CConnectedComponent* c = components.GetCC(i);
        long long beyond = 0, margin = 0, all = 0;
        for (int k = 0; k < c->GetRunCount(); ++k)
            grid.ForEachPiece(*c->GetRun(k), [&](std::size_t index, int length) {
                all += length;
                beyond += place[index] == BEYOND ? length : 0;
                margin += place[index] == MARGIN ? length : 0;
            });
        if (2 * beyond > all || (2 * (beyond + margin) > all && !judge.IsSmallText(*c)))
            inBorder[std::size_t(i)] = true;
    }
}

} // namespace Ostrel
