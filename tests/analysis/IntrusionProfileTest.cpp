/*
 * Checks how walks inward from one side of an image become a depth for each row or column, how
 * lines of similar edge grey form sections, and how later steps merge, split, rate, smooth and
 * paint those sections. Tests of the walks build small images and read the result straight after
 * the profile's constructor. Tests of the later steps mostly fill a HandProfile with chosen
 * values, so that one step runs alone. Many inputs sit right on a limit, so a changed comparison
 * or rounding shows in the expected numbers.
 */
#include "analysis/IntrusionProfile.h"
#include "geometry/RegionMap.h"

#include "BorderScans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ostrel;
using BorderScans::GreyRows;
using BorderScans::HandProfile;
using BorderScans::Repeat;

namespace {

constexpr int NEW_DIFF = 10;
constexpr int STOP_DIFF = 15;
// The share of the image size along the walk that a depth may reach, cut to a whole number: 40
// pixels give 22, 10 pixels give 5.
constexpr double COEFF = 0.55;

// The depth the profile of one side records for the single row (left, right) or column (top,
// bottom) given.
int Depth(const std::vector<int>& line, int side)
{
    // Left and right walk along a row, so the line stays one row; top and bottom walk along a
    // column, so each value becomes a row one pixel wide.
    const bool alongRows =
        side == CIntrusionProfile::SIDE_LEFT || side == CIntrusionProfile::SIDE_RIGHT;
    std::vector<std::vector<int>> rows;
    if (alongRows)
        rows.push_back(line);
    else
        for (int value : line)
            rows.push_back({value});
    const auto image = GreyRows(rows);
    CIntrusionProfile profile(image.get(), NEW_DIFF, STOP_DIFF, COEFF, side);
    return profile.GetSections().at(0)->GetValues().at(0);
}

} // namespace

// The near sides record the last coordinate that still matched, the far sides the distance from
// the edge to the first pixel that did not. Ten differing pixels thus give 9 from the left, where
// index 10 fails, and 39 - 29 = 10 from the right. A walk that meets no such pixel records the
// maximum.
TEST(IntrusionProfile, DepthOfAWalkFromEachSide)
{
    // Width 40: the maximum intrusion is 22; the far-side walks stop at the coordinate 22.
    struct Case
    {
        std::string name;
        std::vector<int> line;
        int side;
        int depth;
    };
    const int L = CIntrusionProfile::SIDE_LEFT;
    const int R = CIntrusionProfile::SIDE_RIGHT;
    const int T = CIntrusionProfile::SIDE_TOP;
    const int B = CIntrusionProfile::SIDE_BOTTOM;
    // With an intrusion of 20, the left walk still reaches the change at 20 and records 19, while
    // from the right the change at 19 lies beyond coordinate 22, so the maximum is recorded. In
    // the last case 230 is just 10 from its neighbour but 20 from the mean, so index 3 ends the
    // walk and 2 is left.
    const std::vector<Case> cases = {
        {"left stops one short of the intrusion", Repeat(10, 200, Repeat(30, 100)), L, 9},
        {"right counts the whole intrusion", Repeat(30, 100, Repeat(10, 200)), R, 10},
        {"top like left", Repeat(10, 200, Repeat(30, 100)), T, 9},
        {"bottom like right", Repeat(30, 100, Repeat(10, 200)), B, 10},
        {"left stops at the first pixel", Repeat(1, 200, Repeat(39, 100)), L, 0},
        {"right stops at the first pixel", Repeat(39, 100, Repeat(1, 200)), R, 1},
        {"uniform left reaches the maximum", Repeat(40, 100), L, 22},
        {"uniform right reaches the maximum", Repeat(40, 100), R, 22},
        {"left sees an intrusion of 20", Repeat(20, 200, Repeat(20, 100)), L, 19},
        {"right stops at the coordinate 22 before it", Repeat(20, 100, Repeat(20, 200)), R, 22},
        {"difference 15 goes on", Repeat(10, 200, Repeat(30, 215)), L, 22},
        // 200, 210 (mean 205), 220 (mean 210), 230: 20 from the running mean.
        {"running mean",
         {200, 210, 220, 230, 240, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250,
          250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250},
         L,
         2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Depth(c.line, c.side), c.depth) << c.name;
}

TEST(IntrusionProfile, EdgeGreyFarFromTheSectionStartsANewOne)
{
    // Four rows of edge grey 100, then one of 110 or 111; rows are uniform, so each walk's mean
    // is the row's grey.
    for (int grey : {110, 111}) {
        const auto image = GreyRows(
            {Repeat(20, 100), Repeat(20, 100), Repeat(20, 100), Repeat(20, 100), Repeat(20, grey)});
        CIntrusionProfile profile(image.get(), NEW_DIFF, STOP_DIFF, COEFF,
                                  CIntrusionProfile::SIDE_LEFT);
        const auto& sections = profile.GetSections();
        if (grey == 110) {
            ASSERT_EQ(sections.size(), 1u);
            // (110 + 4 x 100) / 5
            EXPECT_EQ(sections[0]->GetGreyLevel(), 102);
            EXPECT_EQ(sections[0]->GetValueCount(), 5);
        } else {
            ASSERT_EQ(sections.size(), 2u);
            EXPECT_EQ(sections[1]->GetStart(), 4);
            EXPECT_EQ(sections[1]->GetGreyLevel(), 111);
        }
        EXPECT_EQ(profile.GetMaxIntrusion(), 11);
    }
}

// Three rows are fewer than the 8 asked for, so the middle section must go. Its grey is more than
// NEW_DIFF from both neighbours, which gives three sections to begin with.
TEST(IntrusionProfile, ShortSectionJoinsTheNeighbourOfNearerGrey)
{
    struct Case
    {
        int nextGrey;
        int survivorStart;
        int survivorGrey;
        int survivorCount;
    };
    // Between 100 and 130 the short 112 joins 100; between 100 and 124 (a tie at 12) it joins the
    // following section, its values going in front. The absorbing grey is weighted by the
    // combined count: (112 x 3 + 100 x 13) / 16 and (112 x 3 + 124 x 13) / 16.
    for (const Case& c : {Case{130, 0, 102, 13}, Case{124, 10, 121, 13}}) {
        std::vector<std::vector<int>> rows;
        for (int i = 0; i < 10; ++i)
            rows.push_back(Repeat(10, 100));
        // The walk ends where 112 drops to 50: index 2 fails, so the depth is 1. Uniform rows
        // reach the maximum of 5, so a depth tells which rows it came from.
        for (int i = 0; i < 3; ++i)
            rows.push_back(Repeat(2, 112, Repeat(8, 50)));
        for (int i = 0; i < 10; ++i)
            rows.push_back(Repeat(10, c.nextGrey));
        const auto image = GreyRows(rows);
        CIntrusionProfile profile(image.get(), NEW_DIFF, STOP_DIFF, COEFF,
                                  CIntrusionProfile::SIDE_LEFT);
        ASSERT_EQ(profile.GetSections().size(), 3u);
        profile.RemoveShortSections(8);
        const auto& sections = profile.GetSections();
        ASSERT_EQ(sections.size(), 2u);
        const bool intoPrevious = c.survivorStart == 0;
        const auto& survivor = sections[intoPrevious ? 0 : 1];
        EXPECT_EQ(survivor->GetStart(), c.survivorStart);
        // The averages are cut, not rounded: 1636 / 16 = 102.25 gives 102 and 1948 / 16 = 121.75
        // gives 121.
        EXPECT_EQ(survivor->GetGreyLevel(), c.survivorGrey);
        EXPECT_EQ(survivor->GetValueCount(), c.survivorCount);
        // The short rows' depth 1 sits where those rows are.
        EXPECT_EQ(survivor->GetValues()[intoPrevious ? 10 : 0], 1);
        EXPECT_EQ(survivor->GetValues()[intoPrevious ? 9 : 3], 5);
    }
}

TEST(IntrusionProfile, LoneShortSectionStays)
{
    const auto image = GreyRows({Repeat(10, 90), Repeat(10, 90), Repeat(10, 90)});
    CIntrusionProfile profile(image.get(), NEW_DIFF, STOP_DIFF, COEFF,
                              CIntrusionProfile::SIDE_LEFT);
    profile.RemoveShortSections(8);
    ASSERT_EQ(profile.GetSections().size(), 1u);
    EXPECT_EQ(profile.GetSections()[0]->GetValueCount(), 3);
}

TEST(IntrusionProfile, DeepGreyShortSectionNeverGoesToAMissingNeighbour)
{
    // 16-bit greys: the missing previous neighbour (grey 1000) is nearer than the next section.
    HandProfile hand;
    hand.Add(0, {5, 5}, 2000);
    hand.Add(2, Repeat(10, 7), 60000);
    // Grey 1000 is 1000 away and the next section 58000, so a choice by distance alone would pick
    // a neighbour that is not there. The next section takes the two values in front and its start
    // moves from 2 to 0.
    hand.profile.RemoveShortSections(8);
    ASSERT_EQ(hand.profile.GetSections().size(), 1u);
    EXPECT_EQ(hand.profile.GetSections()[0]->GetStart(), 0);
    EXPECT_EQ(hand.profile.GetSections()[0]->GetValueCount(), 12);
}

TEST(IntrusionProfile, PlateausSplitOffAtTheEnds)
{
    // One section: 10 values of 50, 30 of 10, 10 of 50 (mean 26, threshold 35.1). The moving
    // average over 7 falls below the threshold at index 9 from the front and 40 from the back.
    HandProfile hand;
    hand.Add(5, Repeat(10, 50, Repeat(30, 10, Repeat(10, 50))), 80);
    // At index 8 the window 5 to 11 holds five 50s and two 10s, average 38.6, still above 35.1; at
    // index 9 it holds four and three, average 32.9. The head is therefore the indexes 0 to 8 and,
    // by symmetry, the tail 41 to 49.
    hand.profile.SplitOffPlateaus(7, 1.35);
    const auto& sections = hand.profile.GetSections();
    ASSERT_EQ(sections.size(), 3u);
    const int expected[3][3] = {// start, count, class
                                {5, 9, CIntrusionProfileSection::CLASS_PLATEAU},
                                {14, 32, CIntrusionProfileSection::CLASS_UNRATED},
                                {46, 9, CIntrusionProfileSection::CLASS_PLATEAU}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sections[i]->GetStart(), expected[i][0]) << i;
        EXPECT_EQ(sections[i]->GetValueCount(), expected[i][1]) << i;
        EXPECT_EQ(sections[i]->GetClass(), expected[i][2]) << i;
        EXPECT_EQ(sections[i]->GetGreyLevel(), 80) << i;
    }
    // The cut follows the average and not the raw values, so one 50 remains at each end of the
    // middle section.
    EXPECT_EQ(sections[1]->GetValues().front(), 50);
    EXPECT_EQ(sections[1]->GetValues().back(), 50);
    EXPECT_TRUE(sections[1]->GetSmoothedValues().empty());
}

TEST(IntrusionProfile, PlateauNeedsRoomAtItsEnd)
{
    // Without smoothing (window 1) the values are compared with mean x 1.35 directly.
    struct Case
    {
        std::string name;
        std::vector<int> values;
        std::vector<int> counts;
    };
    // The ends are not treated alike: one high value in front makes a head, while at the back two
    // are needed for a tail. For the single trailing 100 the mean is 300 / 21 = 14.3 and the
    // threshold 19.3, so the value is high and yet stays in the section.
    const std::vector<Case> cases = {
        {"first value already low: no head", Repeat(20, 10, {100, 100, 100}), {20, 3}},
        {"one high value leads: head of one", Repeat(1, 100, Repeat(19, 10)), {1, 19}},
        {"only the last value high: no tail", Repeat(20, 10, {100}), {21}},
        {"two high values trail: tail of two", Repeat(19, 10, {100, 100}), {19, 2}},
        {"nothing high", Repeat(12, 10), {12}},
    };
    for (const Case& c : cases) {
        HandProfile hand;
        hand.Add(0, c.values);
        hand.profile.SplitOffPlateaus(1, 1.35);
        std::vector<int> counts;
        for (const auto& section : hand.profile.GetSections())
            counts.push_back(section->GetValueCount());
        EXPECT_EQ(counts, c.counts) << c.name;
    }
}

TEST(IntrusionProfile, SectionsAreRatedByShape)
{
    struct Case
    {
        std::string name;
        std::vector<int> values;
        int presetClass;
        double shareThreshold;
        int sectionClass;
        double confidence;
    };
    const int U = CIntrusionProfileSection::CLASS_UNRATED;
    const int E = CIntrusionProfileSection::CLASS_EDGE;
    const int X = CIntrusionProfileSection::CLASS_REJECTED;
    const int P = CIntrusionProfileSection::CLASS_PLATEAU;
    std::vector<int> alternating;
    for (int i = 0; i < 20; ++i)
        alternating.push_back(i % 2 == 0 ? 0 : 10);
    // The hand profile's maximum is 22: values of 21 and 22 count as at the maximum.
    const std::vector<Case> cases = {
        {"straight slope: ratio n / (n - 1)", {0, 3, 6, 9, 12, 15, 18, 21, 24, 27}, U, 1.0, E, 1.0},
        {"alternating 0 and 10: ratio near 0.1", alternating, U, 1.0, X, 0.895},
        {"single value: no line, edge", {7}, U, 1.0, E, 1.0},
        {"all at the maximum with the default share", Repeat(10, 22), U, 1.0, E, 1.0},
        {"share 0.2 above 0.1", Repeat(1, 22, Repeat(1, 21, Repeat(8, 3))), U, 0.1, X, 0.4},
        {"a plateau keeps its class", alternating, P, 1.0, P, 1.0},
    };
    for (const Case& c : cases) {
        HandProfile hand;
        CIntrusionProfileSection& section = hand.Add(0, c.values, 100, c.presetClass);
        hand.profile.ClassifySections(c.shareThreshold, 0.35);
        EXPECT_EQ(section.GetClass(), c.sectionClass) << c.name;
        EXPECT_NEAR(section.GetConfidence(), c.confidence, 0.002) << c.name;
    }
}

TEST(IntrusionProfile, OutliersGiveWayToTheMovingAverage)
{
    HandProfile hand;
    CIntrusionProfileSection& section = hand.Add(0, {10, 10, 10, 10, 50, 10, 10, 10, 10});
    // Mean 14, so values further than 7 from the average over 3 are replaced.
    hand.profile.RemoveOutliers(3, 0.5);
    // At the indexes 3 to 5 the average is 70 / 3, cut to 23. The 10s beside the peak are 13 away
    // from it and the 50 is 27 away, so all three are replaced. The averages come from the
    // original values: with 23 already at index 3, index 4 would get 83 / 3 = 27.
    EXPECT_EQ(section.GetValues(), (std::vector<int>{10, 10, 10, 23, 23, 23, 10, 10, 10}));
    EXPECT_EQ(section.GetMeanValue(), 14);
}

TEST(IntrusionProfile, PaintingClearsTheAcceptedDepth)
{
    // A 100 x 100 map, painting limit 50; one section over rows or columns 10 ... 12.
    struct Case
    {
        std::string name;
        int side;
        int sectionClass;
        int depth;
        int cleared;
    };
    const int E = CIntrusionProfileSection::CLASS_EDGE;
    const int P = CIntrusionProfileSection::CLASS_PLATEAU;
    const int X = CIntrusionProfileSection::CLASS_REJECTED;
    const int U = CIntrusionProfileSection::CLASS_UNRATED;
    // For edges and plateaus the near sides clear as many pixels as the depth and the far sides
    // one more. The limit cuts the depth before that extra pixel is added, so 70 becomes 50 at the
    // top and 51 at the bottom. Rejected and unrated sections lose a single pixel in place of
    // their depth of 40.
    const std::vector<Case> cases = {
        {"top edge", CIntrusionProfile::SIDE_TOP, E, 40, 40},
        {"bottom edge: one more", CIntrusionProfile::SIDE_BOTTOM, E, 40, 41},
        {"left plateau", CIntrusionProfile::SIDE_LEFT, P, 40, 40},
        {"right plateau: one more", CIntrusionProfile::SIDE_RIGHT, P, 40, 41},
        {"top cut at the limit", CIntrusionProfile::SIDE_TOP, E, 70, 50},
        {"bottom cut at the limit", CIntrusionProfile::SIDE_BOTTOM, E, 70, 51},
        {"top depth 0 keeps the edge", CIntrusionProfile::SIDE_TOP, E, 0, 0},
        {"right depth 0 clears the edge", CIntrusionProfile::SIDE_RIGHT, E, 0, 1},
        {"rejected: only the edge", CIntrusionProfile::SIDE_LEFT, X, 40, 1},
        {"unrated: only the edge", CIntrusionProfile::SIDE_BOTTOM, U, 40, 1},
    };
    for (const Case& c : cases) {
        HandProfile hand;
        hand.Add(10, Repeat(3, c.depth), 100, c.sectionClass);
        CRegionMap map;
        ASSERT_TRUE(map.Create(100, 100, 0, 0));
        map.SetAll(true);
        hand.profile.PaintBackground(map, c.side, 50);
        // The pixel at distance k from the side's edge in line p.
        auto at = [&](int p, int k) {
            switch (c.side) {
            case CIntrusionProfile::SIDE_TOP:
                return map.GetValueDirect(p, k);
            case CIntrusionProfile::SIDE_BOTTOM:
                return map.GetValueDirect(p, 99 - k);
            case CIntrusionProfile::SIDE_LEFT:
                return map.GetValueDirect(k, p);
            default:
                return map.GetValueDirect(99 - k, p);
            }
        };
        for (int p = 9; p <= 13; ++p) {
            int cleared = 0;
            while (cleared < 100 && !at(p, cleared))
                ++cleared;
            // Counting the set pixels behind the cleared run shows that nothing deeper was cleared
            // after a gap.
            int setAfter = 0;
            for (int k = cleared; k < 100; ++k)
                setAfter += at(p, k) ? 1 : 0;
            const bool painted = p >= 10 && p <= 12;
            EXPECT_EQ(cleared, painted ? c.cleared : 0) << c.name << " line " << p;
            EXPECT_EQ(setAfter, 100 - cleared) << c.name << " line " << p;
        }
    }
}

TEST(IntrusionProfile, WalksStayOnTheImageWithACoefficientAboveOne)
{
    // Maximum intrusion 20 on a 10-pixel row: the near-side walk ends at the image's far edge.
    const auto image = GreyRows({Repeat(10, 90), Repeat(10, 90)});
    for (int side : {CIntrusionProfile::SIDE_LEFT, CIntrusionProfile::SIDE_RIGHT}) {
        // 10 x 2.0 = 20 is recorded for both rows although a row has ten pixels: the walk has to
        // stay inside the image, but the maximum is not cut to its size.
        CIntrusionProfile profile(image.get(), NEW_DIFF, STOP_DIFF, 2.0, side);
        EXPECT_EQ(profile.GetSections().at(0)->GetValues(), (std::vector<int>{20, 20})) << side;
    }
}
