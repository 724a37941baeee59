// The baseline-distance detector of bi-level images.

#include "imaging/BiLevelImage.h"

#include <gtest/gtest.h>

using namespace Ostrel;

namespace {

// A page of text lines: bands of 24 black rows (with a few white columns, as between letters)
// every `pitch` rows across the whole width.
void DrawLines(CBiLevelImage& image, int pitch)
{
    for (int top = 30; top + 24 < image.GetHeight(); top += pitch)
        for (int y = top; y < top + 24; ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (x % 9 != 0)
                    image.SetBlack(x, y);
}

TEST(BaselineDistanceTest, TheMostFrequentDistanceOfTextLinesIsFound)
{
    for (const int pitch : {50, 64}) {
        CBiLevelImage image;
        ASSERT_TRUE(image.Create(400, 1200, RGBCOLOUR_WHITE, nullptr, false));
        image.SetResolution(300, 300);
        DrawLines(image, pitch);
        EXPECT_TRUE(image.DetectBaselineDist()) << pitch;
        EXPECT_EQ(image.GetBaselineDist(), pitch);
    }
}

TEST(BaselineDistanceTest, AStripWiderThanTheImageFailsAtOnce)
{
    CBiLevelImage image;
    ASSERT_TRUE(image.Create(99, 1200, RGBCOLOUR_WHITE, nullptr, false));
    image.SetResolution(300, 300);
    DrawLines(image, 50);
    EXPECT_FALSE(image.DetectBaselineDist());
    EXPECT_EQ(image.GetBaselineDist(), -1);

    CBiLevelImage blank;
    ASSERT_TRUE(blank.Create(400, 300, RGBCOLOUR_WHITE, nullptr, false));
    blank.SetResolution(300, 300);
    EXPECT_FALSE(blank.DetectBaselineDist());
    CImage& base = blank;
    EXPECT_FALSE(base.DetectBaselineDist(5));
}

} // namespace
