/*
 * Checks a filter that either erases small specks from a black-and-white image and labels what is
 * left, or selects small components of a given collection and leaves the pixels alone. Both ways
 * start from the same specks, set options before the run and then compare pixels, components or
 * selection. Erasing judges eight-connected pieces, while the relabelling and the document's
 * collection are four-connected, so the diagonal pair counts once or twice.
 */
#include "analysis/PepperNoiseFilter.h"

#include "analysis/ToolTestSupport.h"
#include "foundation/Parameter.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/RowImages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using ToolTestSupport::Rows;

namespace {

// A single pixel, two side by side, three in a row and two touching diagonally.
const std::vector<std::string> kSpecks = {
    "#..##..###..#...",
    ".............#..",
    "................",
};

// A non-fatal check, because GoogleTest's ASSERT macros need a function returning void; the
// collection is handed back even if labelling fails.
std::unique_ptr<CConnectedComponents> FourConnected(const COpenCvImage* image)
{
    auto components = std::make_unique<CConnectedComponents>();
    EXPECT_TRUE(components->CreateFromImage(image, true, true, 0, nullptr, nullptr));
    return components;
}

// The parameters are reached by position and cast unchecked: 0 must be the integer threshold and 1
// the select-only flag.
void SetOptions(CPepperNoiseFilter& filter, int threshold, bool selectOnly)
{
    static_cast<CIntParameter*>(filter.GetParameter(0))->SetValue(threshold);
    static_cast<CBoolParameter*>(filter.GetParameter(1))->SetValue(selectOnly);
}

TEST(PepperNoiseFilterTest, RemovesEightConnectedSpecksBelowTheThresholdAndRelabels)
{
    auto image = RowImages::Image(kSpecks);
    CPepperNoiseFilter filter(image.get(), nullptr);
    SetOptions(filter, 3, false);
    filter.Run();

    ASSERT_TRUE(filter.IsSuccess());
    EXPECT_EQ(filter.GetProgress(), 100);
    // The result is the very image passed in, changed in place, so the test's own pointer remains
    // its owner.
    EXPECT_EQ(filter.GetResultImage(), image.get());
    EXPECT_EQ(Rows(*image), (std::vector<std::string>{
                                ".......###..#...",
                                ".............#..",
                                "................",
                            }));
    // The diagonal pair survives as one box of area 4, but is labelled again four-connected.
    std::unique_ptr<CConnectedComponents> components(filter.GetConnectedComponents());
    ASSERT_NE(components, nullptr);
    EXPECT_EQ(components->GetCcCount(), 3);
}

// The row of three and the diagonal pair outlast the filter; labelled four-connected, the pair
// becomes two components of area 1, under the minimum of 2, so the row starting at x 7 remains.
TEST(PepperNoiseFilterTest, TheRelabellingKeepsThePassedMinimumArea)
{
    auto image = RowImages::Image(kSpecks);
    CPepperNoiseFilter filter(image.get(), nullptr);
    filter.SetMinComponentArea(2);
    filter.Run();

    std::unique_ptr<CConnectedComponents> components(filter.GetConnectedComponents());
    ASSERT_EQ(components->GetCcCount(), 1);
    EXPECT_EQ(components->GetCC(0)->GetX1(), 7);
}

TEST(PepperNoiseFilterTest, SelectOnlyPicksTheDocumentsSmallComponentsAndChangesNoPixel)
{
    auto image = RowImages::Image(kSpecks);
    auto documentComponents = FourConnected(image.get());
    CPepperNoiseFilter filter(image.get(), documentComponents.get());
    SetOptions(filter, 3, true);
    filter.Run();

    EXPECT_TRUE(filter.IsSuccess());
    EXPECT_EQ(Rows(*image), kSpecks);
    EXPECT_EQ(filter.GetConnectedComponents(), nullptr);
    // Everything but the row of three, the diagonal pair as two components of area 1.
    std::vector<int> selectedX;
    // The selected pointers belong to the document's collection, so they are not freed here.
    for (const CConnectedComponent* component : filter.GetSelectedComponents()) {
        EXPECT_GE(documentComponents->GetIndex(component), 0);
        selectedX.push_back(component->GetX1());
    }
    EXPECT_EQ(selectedX, (std::vector<int>{0, 3, 12, 13}));

    // A second run selects afresh instead of adding to the first selection.
    filter.Run();
    EXPECT_EQ(filter.GetSelectedComponents().size(), 4u);

    // No component has an area below 1, and an empty selection still counts as success.
    SetOptions(filter, 1, true);
    filter.Run();
    EXPECT_TRUE(filter.IsSuccess());
    EXPECT_TRUE(filter.GetSelectedComponents().empty());
}

TEST(PepperNoiseFilterTest, SelectOnlyWithoutDocumentComponentsFails)
{
    auto image = RowImages::Image(kSpecks);
    CPepperNoiseFilter filter(image.get(), nullptr);
    SetOptions(filter, 3, true);
    filter.Run();

    EXPECT_FALSE(filter.IsSuccess());
    EXPECT_EQ(filter.GetProgress(), 10);
    EXPECT_EQ(Rows(*image), kSpecks);
}

TEST(PepperNoiseFilterTest, AStoppedRelabellingReportsFailureWithAnEmptyCollection)
{
    auto image = RowImages::Image(kSpecks);
    ToolTestSupport::CStoppedRun<CPepperNoiseFilter> filter(image.get(), nullptr);
    filter.RunStopped();

    EXPECT_FALSE(filter.IsSuccess());
    // Select-only gives null here; a stopped relabelling gives an empty collection that the caller
    // must free.
    std::unique_ptr<CConnectedComponents> components(filter.GetConnectedComponents());
    ASSERT_NE(components, nullptr);
    EXPECT_EQ(components->GetCcCount(), 0);
}

} // namespace
