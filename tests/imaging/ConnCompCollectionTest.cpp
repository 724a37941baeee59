#include "imaging/ConnCompCollection.h"

#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/Histogram.h"
#include "imaging/OpenCvImage.h"

#include "imaging/RowImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace Ostrel;
using RowImages::Image;
using RowImages::Runs;
using RowImages::RunTuple;

namespace {

std::set<std::vector<RunTuple>> SortedComponents(const CConnCompCollection& collection)
{
    std::set<std::vector<RunTuple>> result;
    for (int i = 0; i < collection.GetSize(); ++i) {
        std::vector<RunTuple> runs = Runs(collection.GetComponent(i));
        std::sort(runs.begin(), runs.end());
        result.insert(runs);
    }
    return result;
}

std::unique_ptr<CConnCompCollection> Label(const std::vector<std::string>& rows,
                                           bool fourConnected = true, bool colour = true)
{
    auto collection = std::make_unique<CConnCompCollection>();
    EXPECT_TRUE(collection->ExtractComponentsFromImage(Image(rows).get(), fourConnected, colour));
    return collection;
}

// A component of one run per given box row, each run the box's full width.
CConnectedComponent* Box(int x1, int y1, int x2, int y2)
{
    auto* c = new CConnectedComponent;
    for (int y = y1; y <= y2; ++y) {
        auto* run = new CRun;
        run->Create(y, x1, x2);
        c->AddRun(run, true);
    }
    return c;
}

} // namespace

TEST(ConnCompCollectionTest, LabellingEdgeCases)
{
    struct Case
    {
        std::vector<std::string> rows;
        bool fourConnected;
        bool colour;
        std::set<std::vector<RunTuple>> expected;
    };
    const std::vector<Case> cases = {
        // One pixel wide: at most the run at column 0 a row.
        {{"#", ".", "#"}, true, true, {{{0, 0, 0}}, {{2, 0, 0}}}},
        // A run reaching the last column ends there; a white last pixel ends it one earlier.
        {{".###", "##.."}, true, true, {{{0, 1, 3}, {1, 0, 1}}}},
        {{"###.", "...."}, true, true, {{{0, 0, 2}}}},
        // Two runs of the row above joined by one run below become one component.
        {{"#.#", "###"}, true, true, {{{0, 0, 0}, {0, 2, 2}, {1, 0, 2}}}},
        // Corner contact: two components four-connected, one eight-connected.
        {{"#.", ".#"}, true, true, {{{0, 0, 0}}, {{1, 1, 1}}}},
        {{"#.", ".#"}, false, true, {{{0, 0, 0}, {1, 1, 1}}}},
        // White runs.
        {{"#.", ".#"}, true, false, {{{0, 1, 1}}, {{1, 0, 0}}}},
    };
    for (const Case& c : cases) {
        const auto collection = Label(c.rows, c.fourConnected, c.colour);
        EXPECT_EQ(SortedComponents(*collection), c.expected) << c.rows[0];
    }

    // The merge removes the absorbed component: one left, dimensions grown to x2 and y2.
    const auto merged = Label({"#.#", "###"});
    EXPECT_EQ(merged->GetSize(), 1);
    EXPECT_EQ(merged->GetWidth(), 2);
    EXPECT_EQ(merged->GetHeight(), 1);
}

TEST(ConnCompCollectionTest, LabellingAgreesWithTheComponentSet)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> rows(23, std::string(31, '.'));
        for (std::string& row : rows)
            for (char& pixel : row)
                pixel = random() % 5 < 2 ? '#' : '.';
        for (const bool fourConnected : {true, false}) {
            const auto image = Image(rows);
            CConnectedComponents set;
            ASSERT_TRUE(set.CreateFromImage(image.get(), fourConnected, true, 0, nullptr, nullptr));
            std::set<std::vector<RunTuple>> expected;
            for (int i = 0; i < set.GetCcCount(); ++i) {
                std::vector<RunTuple> runs = Runs(set.GetCC(i));
                std::sort(runs.begin(), runs.end());
                expected.insert(runs);
            }
            EXPECT_EQ(SortedComponents(*Label(rows, fourConnected)), expected);
        }
    }
}

TEST(ConnCompCollectionTest, NearestNeighboursWithinTheDiagonal)
{
    CConnCompCollection collection;
    CConnectedComponent* a = Box(0, 0, 0, 0);
    CConnectedComponent* b = Box(10, 0, 10, 0);
    CConnectedComponent* c = Box(20, 0, 20, 0);
    collection.AddComponent(a);
    collection.AddComponent(b);
    collection.AddComponent(c);
    collection.AddComponent(static_cast<CConnectedComponent*>(nullptr));
    EXPECT_EQ(collection.GetSize(), 3);

    ASSERT_TRUE(collection.FindNearestNeighbours(3));
    // b: a and c are equally far; list order decides. Fewer than k: null.
    EXPECT_EQ(b->GetNeighbour(0), a);
    EXPECT_EQ(b->GetNeighbour(1), c);
    EXPECT_EQ(b->GetNeighbour(2), nullptr);
    EXPECT_EQ(a->GetNeighbour(0), b);
    EXPECT_EQ(a->GetNeighbour(1), c);

    // With dimensions 10 x 0 the start distance is 11: c lies 20 from a, so it is nobody's
    // neighbour from a's side.
    collection.SetDimensions(10, 0);
    ASSERT_TRUE(collection.FindNearestNeighbours(2));
    EXPECT_EQ(a->GetNeighbour(0), b);
    EXPECT_EQ(a->GetNeighbour(1), nullptr);
}

TEST(ConnCompCollectionTest, AveragesAndExtremes)
{
    CConnCompCollection empty;
    EXPECT_TRUE(std::isnan(empty.GetAverageArea()));
    EXPECT_DOUBLE_EQ(empty.GetAverageHeight(3), 1.0);
    EXPECT_EQ(empty.GetMinX(), 0);
    EXPECT_EQ(empty.GetMaxX(), 0);

    CConnCompCollection collection;
    collection.AddComponent(Box(5, 2, 7, 2)); // 3 x 1, area 3
    collection.AddComponent(Box(1, 4, 4, 7)); // 4 x 4, area 16
    EXPECT_DOUBLE_EQ(collection.GetAverageArea(), 9.5);
    EXPECT_DOUBLE_EQ(collection.GetAverageHeight(), 2.5);
    EXPECT_DOUBLE_EQ(collection.GetAverageWidth(0), 3.5);
    EXPECT_DOUBLE_EQ(collection.GetAverageHeight(3), 4.0);
    EXPECT_DOUBLE_EQ(collection.GetAverageWidth(16), 1.0);
    EXPECT_EQ(collection.GetMinX(), 1);
    EXPECT_EQ(collection.GetMinY(), 2);
    EXPECT_EQ(collection.GetMaxX(), 7);
    EXPECT_EQ(collection.GetMaxY(), 7);
    EXPECT_EQ(collection.GetWidth(), 7);
    EXPECT_EQ(collection.GetHeight(), 7);

    collection.SortComponentsByX();
    EXPECT_EQ(collection.GetComponent(0)->GetX1(), 1);
    collection.SortComponents([](const CConnectedComponent* l, const CConnectedComponent* r) {
        return l->GetY1() < r->GetY1();
    });
    EXPECT_EQ(collection.GetComponent(0)->GetX1(), 5);
    EXPECT_EQ(collection.GetComponent(2), nullptr);
    EXPECT_EQ(collection.GetComponent(-1), nullptr);
}

TEST(ConnCompCollectionTest, Histograms)
{
    CConnCompCollection collection;
    collection.AddComponent(Box(0, 0, 2, 2));   // centre (1, 1), area 9, height 3
    collection.AddComponent(Box(10, 0, 12, 2)); // centre (11, 1): 10 to the right
    collection.AddComponent(Box(0, 20, 0, 21)); // centre (0, 20): below, height 2
    ASSERT_TRUE(collection.FindNearestNeighbours(1));

    std::unique_ptr<CHistogram> sizes(collection.CreateComponentSizeNNHistogram());
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->GetNoBins(), 4);
    EXPECT_EQ(sizes->GetValue(3), 2);
    EXPECT_EQ(sizes->GetValue(1), 1);
    std::unique_ptr<CHistogram> heights(collection.CreateComponentHeightNNHistogram());
    EXPECT_EQ(heights->GetValue(3), 2);
    EXPECT_EQ(heights->GetValue(2), 1);

    EXPECT_EQ(collection.CreateNNAngleHist(0), nullptr);
    EXPECT_EQ(collection.CreateNNAngleHist(181), nullptr);
    std::unique_ptr<CHistogram> angles(collection.CreateNNAngleHist(10));
    ASSERT_NE(angles, nullptr);
    EXPECT_EQ(angles->GetNoBins(), 18);
    // Neighbours: a -> b to the right (0 degrees, bin 0), b -> a to the left (180, kept as 180
    // and beyond the last bin), c -> a nearly up (87 degrees, bin 8).
    EXPECT_EQ(angles->GetValue(0), 1);
    EXPECT_EQ(angles->GetValue(8), 1);
    int counted = 0;
    for (int i = 0; i < angles->GetNoBins(); ++i)
        counted += angles->GetValue(i);
    EXPECT_EQ(counted, 2);

    // Between lines around 0 degrees: a -> b at distance 10 (b -> a folds to 90, c -> a stays
    // 87).
    std::unique_ptr<CHistogram> between(collection.CreateBetweenLineNNDistHistogram(0, 1));
    ASSERT_NE(between, nullptr);
    EXPECT_EQ(between->GetNoBins(), 11);
    EXPECT_EQ(between->GetValue(10), 1);
    // Within lines at angle 0 with tolerance 1: up to 1, or 90 to 91: a -> b and b -> a.
    std::unique_ptr<CHistogram> within(collection.CreateWithinLineNNDistHistogram(0, 1));
    EXPECT_EQ(within->GetValue(10), 2);
    EXPECT_EQ(within->GetNoBins(), 11);
}

TEST(ConnCompCollectionTest, SubsetsAreOwnedClones)
{
    CConnCompCollection collection;
    collection.AddComponent(Box(2, 2, 4, 4));
    collection.AddComponent(Box(8, 2, 12, 2));
    CRegionPointList square;
    square.AddPoint(0, 0);
    square.AddPoint(10, 0);
    square.AddPoint(10, 10);
    square.AddPoint(0, 10);

    std::unique_ptr<CConnCompCollection> inside(collection.CreateSubSet(&square, 1, true));
    ASSERT_EQ(inside->GetSize(), 1);
    EXPECT_TRUE(inside->IsOwner());
    EXPECT_NE(inside->GetComponent(0), collection.GetComponent(0));
    EXPECT_EQ(Runs(inside->GetComponent(0)), Runs(collection.GetComponent(0)));
    EXPECT_EQ(inside->GetWidth(), 4);

    std::unique_ptr<CConnCompCollection> touching(collection.CreateSubSet(&square, 1, false));
    EXPECT_EQ(touching->GetSize(), 2);
    std::unique_ptr<CConnCompCollection> large(collection.CreateSubSet(&square, 10, false));
    EXPECT_EQ(large->GetSize(), 0);

    // On a shape: the second component shifted by (-8, -2) covers (0, 0) ... (4, 0).
    std::unique_ptr<CConnectedComponent> shape(Box(0, 0, 4, 0));
    std::unique_ptr<CConnCompCollection> onShape(collection.CreateSubSet(shape.get(), 8, 2));
    ASSERT_EQ(onShape->GetSize(), 1);
    EXPECT_EQ(onShape->GetComponent(0)->GetX1(), 8);
    delete shape->GetRun(0);
}

TEST(ConnCompCollectionTest, CopiesNeverOwnTheComponents)
{
    auto* original = new CConnCompCollection;
    original->AddComponent(Box(0, 0, 1, 1));
    CConnCompCollection copy(*original);
    CConnCompCollection assigned;
    assigned.AddComponent(Box(5, 5, 5, 5)); // freed by the assignment
    assigned = *original;
    EXPECT_FALSE(copy.IsOwner());
    EXPECT_FALSE(assigned.IsOwner());
    EXPECT_EQ(copy.GetComponent(0), original->GetComponent(0));
    EXPECT_EQ(assigned.GetWidth(), 1);
    // The original frees the component once; the copies leave it alone (the sanitizer build
    // reports a second free).
    delete original;
}

TEST(ConnCompCollectionTest, DeleteAndDraw)
{
    CConnCompCollection collection(false);
    CConnectedComponent* kept = Box(1, 1, 3, 1);
    collection.AddComponent(kept);
    CConnectedComponent* dropped = Box(0, 0, 0, 0);
    std::unique_ptr<CRun> droppedRun(dropped->GetRun(0)); // not freed with its component
    collection.AddComponent(dropped);
    collection.DeleteComponent(1);
    collection.DeleteComponent(static_cast<CConnectedComponent*>(nullptr));
    ASSERT_EQ(collection.GetSize(), 1);

    const auto image = Image({".....", ".....", "....."});
    CConnCompCollection::DrawComponent(kept, image.get());
    CConnCompCollection::DrawComponent(kept, image.get(), 1, 1);
    CConnCompCollection check;
    ASSERT_TRUE(check.ExtractComponentsFromImage(image.get(), true, true));
    EXPECT_EQ(SortedComponents(check), (std::set<std::vector<RunTuple>>{{{1, 1, 3}, {2, 2, 4}}}));

    // DeleteAll frees whatever the owner flag says.
    collection.DeleteAll();
    EXPECT_EQ(collection.GetSize(), 0);
}
