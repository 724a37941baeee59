#pragma once
// The runs of a page found stripe by stripe of rows, shared by the labeller's scanning and its
// linking; not for use outside them.

#include "imaging/ConnectedComponents.h"

#include <utility>
#include <vector>

namespace Ostrel {

// The runs of a stripe of rows, and for each run the runs of the row above that it touches. The
// stripes of a page are found in parallel; linking then takes them in row order.
struct CConnectedComponents::CStripeRuns
{
    int firstRow = 0;
    // The runs of the stripe (first and last column), row after row; rowStart[r] is the first
    // run of its row r (one entry past the last row ends the last).
    std::vector<std::pair<int, int>> runs;
    std::vector<int> rowStart;
    // For each run: the first and one past the last touching run of the row above, as indices
    // into that row; equal when nothing touches or the row is the page's first.
    std::vector<std::pair<int, int>> touches;

    int RowCount() const { return int(rowStart.size()) - 1; }
    const std::pair<int, int>* Row(int y, int& count) const
    {
        const int r = y - firstRow;
        count = rowStart[std::size_t(r) + 1] - rowStart[std::size_t(r)];
        return runs.data() + rowStart[std::size_t(r)];
    }
};

} // namespace Ostrel
