#include "platform/gui/FontCache.h"

#include <gtest/gtest.h>

using namespace Ostrel;

TEST(FontCache, EachFontIsMadeOnceAndBoldOrAnotherSizeIsAnotherFont)
{
    const CUniString face(CFontCache::UI_FACE);
    const QFont* regular = CFontCache::GetFont(face, 19, false);
    EXPECT_EQ(CFontCache::GetFont(face, 19, false), regular);
    const QFont* bold = CFontCache::GetFont(face, 19, true);
    EXPECT_NE(bold, regular);
    EXPECT_TRUE(bold->bold());
    EXPECT_EQ(regular->family(), QString::fromLatin1(CFontCache::UI_FACE));

    const QFont* twelve = CFontCache::GetGdiplusFont(12.0);
    EXPECT_EQ(CFontCache::GetGdiplusFont(12.0), twelve);
    EXPECT_NE(CFontCache::GetGdiplusFont(12.5), twelve);
    CFontCache::FreeAll();
}

TEST(FontCache, WindowsFontHeightsBecomePixelSizes)
{
    const struct
    {
        int height;
        int pixels;
    } cases[] = {{-19, 19}, {-1, 1}, {0, 12}, {19, 16}, {24, 21}, {1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CFontCache::HeightToPixelSize(c.height), c.pixels) << c.height;
        EXPECT_EQ(CFontCache::GetFont(CUniString("Sans"), c.height, false)->pixelSize(), c.pixels)
            << c.height;
    }
    CFontCache::FreeAll();
}

TEST(FontCache, TheUiFaceIsPrivateOnlyOnceItsFileWasAdded)
{
    EXPECT_FALSE(CFontCache::AddPrivateFontFile(CUniString("/nonexistent/QuilloraSans.ttf")));
    EXPECT_TRUE(
        CFontCache::AddPrivateFontFile(CUniString(OSTREL_PROGRAM_DIR "/data/QuilloraSans.ttf")));
    EXPECT_TRUE(CFontCache::IsPrivateFace(CUniString(CFontCache::UI_FACE)));
    EXPECT_FALSE(CFontCache::IsPrivateFace(CUniString("Sans")));
}
