// The region info of the deprecated frame type: its two attributes, default values and clones.

#include "layout/DocumentLayoutContext.h"
#include "layout/FrameRegionInfo.h"
#include "layout/Region.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ostrel;

namespace {

class FrameRegionInfoTest : public testing::Test
{
protected:
    // The default values are static and outlast a test, while the tests point them at local maps.
    // Resetting them here keeps the next test from reading a map that is gone.
    void TearDown() override
    {
        CDocumentLayoutContext::SetDefaultValues(nullptr);
        CRegion::DeleteMaps();
    }

    // Declared before the region that is built on it, so it is also destroyed after the region.
    CIdRegister<void*> ids;
    CRegion region{&ids};
};

TEST_F(FrameRegionInfoTest, FillsTheMapAndTakesDefaultsOnlyWhenAskedAndPresent)
{
    {
        CFrameRegionInfo frame(&region, true);
        CParameterMap* map = region.GetParameters();
        ASSERT_EQ(map->GetSize(), 2);
        EXPECT_EQ(map->Get(0)->GetName(), CUniString("bgColour"));
        EXPECT_EQ(map->Get(0)->GetId(), 1201);
        EXPECT_EQ(map->Get(1)->GetName(), CUniString("borderPresent"));
        EXPECT_EQ(map->Get(1)->GetId(), 1202);
        EXPECT_EQ(frame.GetBgColour(), CUniString());
        EXPECT_FALSE(frame.GetBorderPresent());
        EXPECT_FALSE(frame.IsBgColourSet());
        frame.SetBorderPresent(true);
        EXPECT_TRUE(frame.IsBorderPresentSet());
    }
    // Destroying the info takes its two parameters out of the region's map, so the same region can
    // be filled again below.
    EXPECT_EQ(region.GetParameters()->GetSize(), 0);

    CStringParameter background(1201, "bgColour", "", "");
    background.SetValue(CUniString("grey"));
    CParameterMap defaults;
    defaults.Add(&background);
    // Only a background colour is offered; the flag passed to the constructor decides whether it
    // is used.
    CDocumentLayoutContext::SetDefaultValues(&defaults);
    CFrameRegionInfo withDefaults(&region, true);
    EXPECT_EQ(withDefaults.GetBgColour(), CUniString("grey"));
    CIdRegister<void*> otherIds;
    CRegion other{&otherIds};
    CFrameRegionInfo withoutDefaults(&other, false);
    EXPECT_EQ(withoutDefaults.GetBgColour(), CUniString());
}

TEST_F(FrameRegionInfoTest, CloneCopiesTheValuesWithoutDefaults)
{
    CStringParameter background(1201, "bgColour", "", "");
    background.SetValue(CUniString("grey"));
    CParameterMap defaults;
    defaults.Add(&background);
    CFrameRegionInfo frame(&region, false);
    frame.SetBorderPresent(true);
    // Installed after the frame was made, so the colour could reach the copy only during Clone. It
    // stays empty there even though true is passed.
    CDocumentLayoutContext::SetDefaultValues(&defaults);

    CRegion other{&ids};
    std::unique_ptr<CRegionInfo> copy(frame.Clone(&other, true));
    auto* frameCopy = dynamic_cast<CFrameRegionInfo*>(copy.get());
    ASSERT_NE(frameCopy, nullptr);
    EXPECT_EQ(frameCopy->GetRegion(), &other);
    EXPECT_TRUE(frameCopy->GetBorderPresent());
    EXPECT_EQ(frameCopy->GetBgColour(), CUniString());
    EXPECT_FALSE(frameCopy->IsBgColourSet());
    // The copy fills the map of its new region with both parameters.
    EXPECT_EQ(other.GetParameters()->GetSize(), 2);
}

} // namespace
