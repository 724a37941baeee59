// Handing rows over to be finished beside their decoding: every row finished once, none before
// it is handed over, with and without a helper thread, and a hand-over left before its end.

#include "imaging/RowHandOver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

using namespace Ostrel;

TEST(RowHandOver, EveryRowIsFinishedOnceAfterItIsHandedOver)
{
    for (const bool helper : {false, true})
        for (const std::uint32_t rows : {1u, 17u, 1001u}) {
            std::vector<std::atomic<int>> finished(rows);
            std::atomic<std::uint32_t> handedOver{0};
            std::atomic<bool> early{false};
            CRowHandOver handOver(
                rows,
                [&](std::uint32_t first, std::uint32_t end) {
                    if (end > handedOver.load())
                        early = true;
                    for (std::uint32_t row = first; row < end; ++row)
                        ++finished[row];
                },
                helper);
            // Steps of uneven sizes, the last one ending the page.
            for (std::uint32_t end = 0; end < rows;) {
                end = std::min(rows, end + 1 + end % 23);
                handedOver = end;
                handOver.HandOver(end);
            }
            handOver.Complete();
            EXPECT_FALSE(early) << rows << " rows, helper " << helper;
            for (std::uint32_t row = 0; row < rows; ++row)
                EXPECT_EQ(finished[row].load(), 1) << "row " << row << " of " << rows;
        }
}

TEST(RowHandOver, AHandOverLeftBeforeItsEndStopsItsHelper)
{
    std::atomic<std::uint32_t> finished{0};
    {
        CRowHandOver handOver(
            100, [&](std::uint32_t first, std::uint32_t end) { finished += end - first; }, true);
        handOver.HandOver(40);
    }
    EXPECT_LE(finished.load(), 40u);
}
