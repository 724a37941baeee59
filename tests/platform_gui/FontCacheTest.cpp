/*
 * Checks how fonts are cached, which face is really drawn, and how Windows font heights turn into
 * pixels. The cache is reached through static calls and so is shared by the tests; those that take
 * fonts from it end with FreeAll, after the last use of their pointers. Comparing pointers shows
 * whether a font was reused, while QFontInfo shows the face the system resolved.
 */
#include "platform/gui/FontCache.h"

#include <QFontDatabase>
#include <QFontInfo>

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
    // A half step counts as a size of its own; a key cut to whole numbers would return the font
    // for 12.0.
    EXPECT_NE(CFontCache::GetGdiplusFont(12.5), twelve);
    CFontCache::FreeAll();
}

// A face the machine lacks is drawn in the face the system puts in its place, not in the first
// text fallback (the welcome window's "Arial" panels came out in a serif face, cut off).
TEST(FontCache, AFaceNotInstalledIsDrawnInTheSystemsSubstituteNotInATextFallback)
{
    for (const char* name : {"Arial", "Times New Roman", "A Face No System Has"}) {
        const QString face = QString::fromLatin1(name);
        // The expected face comes from a font naming this face alone, with the sans-serif hint
        // since that can steer the substitution. Where the face is installed, both sides resolve
        // to it and the check still holds.
        QFont alone(face);
        alone.setStyleHint(QFont::SansSerif);
        const QString expected = QFontInfo(alone).family();
        const QFont* font = CFontCache::GetFont(CUniString(face), -14, false);
        EXPECT_EQ(QFontInfo(*font).family(), expected) << name;
        EXPECT_FALSE(QFontInfo(*font).family().startsWith(QStringLiteral("Junicode"))) << name;
    }
    // An installed face keeps the text fallbacks right after it.
    const QString installed = QFontDatabase::families().value(0);
    ASSERT_FALSE(installed.isEmpty());
    const QStringList faces = CFontCache::WithTextFallbacks(installed);
    EXPECT_EQ(faces.value(0), installed);
    EXPECT_EQ(faces.value(1), QStringLiteral("Junicode"));
    CFontCache::FreeAll();
}

TEST(FontCache, WindowsFontHeightsBecomePixelSizes)
{
    const struct
    {
        // A negative height is the character height, so only its sign goes. A positive one is the
        // cell height with its leading, so 19 gives 16; 1 stays 1, as a pixel size must be above
        // zero, and 0 gives 12.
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
