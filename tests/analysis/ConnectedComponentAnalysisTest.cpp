/*
 * Labels small images and checks the number of components found, first with the default minimum
 * area and then with a larger one. It also fixes how the two kinds of failure differ in what they
 * hand out. Each collection obtained belongs to the caller, so the tests put it into a unique_ptr
 * at once.
 */
#include "analysis/ConnectedComponentAnalysis.h"

#include "analysis/ToolTestSupport.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/RowImages.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ostrel;

namespace {

TEST(ConnectedComponentAnalysisTest, LabelsTheImageWithThePassedMinimumArea)
{
    // Three components with areas 2, 2 and 1. A minimum of 2 drops the single pixel and keeps the
    // other two, so an area equal to the minimum is enough.
    auto image = RowImages::Image({"#..##", "#....", "..#..", "....."});
    CConnectedComponentAnalysis analysis(image.get());
    analysis.Run();
    EXPECT_TRUE(analysis.IsSuccess());
    std::unique_ptr<CConnectedComponents> all(analysis.GetConnectedComponents());
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->GetCcCount(), 3);

    analysis.SetMinComponentArea(2);
    // The same object runs again and must hand out a new collection, as the first one is still
    // owned by `all`.
    analysis.Run();
    std::unique_ptr<CConnectedComponents> large(analysis.GetConnectedComponents());
    EXPECT_EQ(large->GetCcCount(), 2);
}

TEST(ConnectedComponentAnalysisTest, WithoutAnImageOrWhenStoppedItFails)
{
    CConnectedComponentAnalysis withoutImage(nullptr);
    withoutImage.Run();
    EXPECT_FALSE(withoutImage.IsSuccess());
    EXPECT_EQ(withoutImage.GetConnectedComponents(), nullptr);

    auto image = RowImages::Image({"#..##"});
    ToolTestSupport::CStoppedRun<CConnectedComponentAnalysis> stopped(image.get());
    stopped.RunStopped();
    EXPECT_FALSE(stopped.IsSuccess());
    // A stopped run hands out an empty collection, not null as without an image, and the caller
    // still has to free it.
    std::unique_ptr<CConnectedComponents> components(stopped.GetConnectedComponents());
    ASSERT_NE(components, nullptr);
    EXPECT_EQ(components->GetCcCount(), 0);
}

} // namespace
