/*
 * Builds small bi-level, grey, palette and true-colour images, changes or copies them, and reads
 * single pixels or whole pictures back. Bi-level pictures are written as rows of text: one helper
 * turns the rows into an image and the other turns an image back into rows, so whole pictures
 * compare as string lists. Each test makes its own images and shares none with the others. Inside
 * a test the steps often build on the pixels left by earlier ones, so moving a step can change
 * later expected values.
 */
#include "imaging/BiLevelImage.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/GreyScaleImage.h"
#include "imaging/HiColorImage.h"
#include "imaging/LoColorImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

// A bi-level image from rows of '#' (black) and '.' (white).
std::unique_ptr<CBiLevelImage> Make(const std::vector<std::string>& rows, bool bottomUp = false)
{
    auto image = std::make_unique<CBiLevelImage>();
    // The width comes from the first row alone, so there must be at least one row and no later row
    // may be shorter.
    image->Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), RGBCOLOUR_WHITE,
                  "test", bottomUp);
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x)
            image->SetPixel(x, y, rows[y][x] == '#');
    return image;
}

std::vector<std::string> Rows(const CBiLevelImage& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < image.GetWidth(); ++x)
            row += image.IsBlack(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// Widths 16 and 17 both give row length 24, so a width that fills its bytes exactly still gets
// spare columns.
TEST(BiLevelImage, CreateColourAndRowLength)
{
    for (int width : {16, 17}) {
        CBiLevelImage image;
        ASSERT_TRUE(image.Create(width, 2, RGBCOLOUR{200, 0, 0, 0}, nullptr, false));
        EXPECT_EQ(image.GetRowLength(), 24);
        EXPECT_EQ(image.GetBitsPerPixel(), 1);
        EXPECT_TRUE(image.IsWhite(width - 1, 1)); // any component above 128 makes white
    }
    CBiLevelImage image;
    // 128 is not above 128, so the image starts black.
    image.Create(3, 3, RGBCOLOUR{128, 128, 128, 0}, nullptr, true);
    EXPECT_TRUE(image.IsBlack(0, 0));
    image.Clear(RGBCOLOUR_WHITE);
    image.SetRGBColor(1, 1, RGBCOLOUR{200, 0, 0, 255}); // only all-255 is white
    EXPECT_TRUE(image.IsBlack(1, 1));
    // Clear is stricter than Create: a single component of 254 turns all nine pixels black,
    // although every component is above 128.
    image.Clear(RGBCOLOUR{255, 255, 254, 255});
    EXPECT_EQ(image.CountPixels(true), 9);
    EXPECT_FALSE(image.Create(-1, 5, RGBCOLOUR_WHITE, nullptr, false));
    // 2^20 by 2^20 is 2^40 pixels, which must be refused and not attempted.
    EXPECT_FALSE(image.Create(1 << 20, 1 << 20, RGBCOLOUR_WHITE, nullptr, false));
}

TEST(BiLevelImage, OutsidePositionsAreWhite)
{
    auto image = Make({"##", "##"});
    EXPECT_TRUE(image->IsBlack(1, 1));
    // One position just past each of the four edges of the 2 x 2 image.
    for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}}) {
        EXPECT_FALSE(image->IsBlack(x, y));
        EXPECT_EQ(image->GetRGBColor(x, y), RGBCOLOUR_WHITE);
    }
    EXPECT_EQ(image->GetRGBColor(0, 0), RGBCOLOUR_BLACK);
}

TEST(BiLevelImage, CountsAreCachedAndDroppedByChanges)
{
    CBiLevelImage image;
    image.Create(10, 10, RGBCOLOUR_WHITE, nullptr, false);
    // Counting both colours before drawing matters: if SetBlack or SetLine left a remembered count
    // in place, the later checks would still see 100 and 0.
    EXPECT_EQ(image.CountPixels(false), 100);
    EXPECT_EQ(image.CountPixels(true), 0);
    image.SetBlack(3, 3);
    EXPECT_EQ(image.CountPixels(true), 1);
    image.SetLine(0, 9, 9, 9);
    // The line includes both ends, so it adds 10 black pixels to the one already there: 100 - 11 =
    // 89.
    EXPECT_EQ(image.CountPixels(false), 89);
    // Both corners belong to the rectangle, and it is clipped first. Here x and y run from 2 to 9,
    // giving (3, 3) and eight pixels of the bottom line. In the next check they run from 0 to 3:
    // 16 pixels less the black one at (3, 3).
    EXPECT_EQ(image.CountPixels(2, 2, 20, 20, true), 9);
    EXPECT_EQ(image.CountPixels(-5, -5, 3, 3, false), 15);
}

TEST(BiLevelImage, CountsOverRectanglesClipToTheImage)
{
    const auto image = Make({"##..", "#...", "...#"});
    // A QRect made from two points includes both, so this one covers four pixels, three of them
    // black.
    EXPECT_EQ(image->CountPixels(QRect(QPoint(0, 0), QPoint(1, 1)), true), 3);
    EXPECT_EQ(image->CountPixels(QRect(QPoint(2, -4), QPoint(9, 2)), true), 1);
    // The counts of the rectangles are added up: one white pixel in the first and none in the
    // second.
    EXPECT_EQ(image->CountPixels(std::vector<QRect>{QRect(QPoint(0, 0), QPoint(1, 1)),
                                                    QRect(QPoint(3, 2), QPoint(3, 2))},
                                 false),
              1);
    EXPECT_EQ(image->CountPixels(std::vector<QRect>{}, true), 0);
}

TEST(BiLevelImage, DrawComponentPaintsItsRuns)
{
    const auto source = Make({"##...", ".#..#", ".##.#"});
    CConnectedComponents components;
    ASSERT_TRUE(components.CreateFromImage(source.get(), true, true, 0, nullptr, nullptr));
    ASSERT_EQ(components.GetCcCount(), 2);

    auto target = Make({".....", ".....", "....."});
    // Only the left component is painted; the two black pixels in the last column belong to the
    // other one and must not appear.
    target->DrawComponent(components.GetCC(0));
    EXPECT_EQ(Rows(*target), (std::vector<std::string>{"##...", ".#...", ".##.."}));
}

TEST(BiLevelImage, ModifiedKFillRemovesSpursAndKeepsIsolatedDots)
{
    struct Case
    {
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    // The eight neighbours decide the middle pixel. The border pixels stay as they are in all four
    // cases, even the lone white corner in the last one.
    const Case cases[] = {
        {{"...", ".#.", "..."}, {"...", ".#.", "..."}}, // c = 0: kept
        {{"#..", ".#.", "..."}, {"#..", "...", "..."}}, // one black neighbour: removed
        {{"###", "#.#", "###"}, {"###", "#.#", "###"}}, // white hole inside black: kept
        {{".##", "#.#", "###"}, {".##", "###", "###"}}, // one white neighbour: filled
    };
    for (const Case& c : cases) {
        auto image = Make(c.before);
        EXPECT_TRUE(image->ModifiedKFill(3));
        EXPECT_EQ(Rows(*image), c.after) << c.before[0] << c.before[1] << c.before[2];
    }
}

TEST(BiLevelImage, SmearFillsShortWhiteStretchesOfColumns)
{
    // The white stretches are 2, 5 and 2 pixels long. With 5 as the limit, a stretch of exactly
    // five stays white, while the short ones are filled although they have black on one side only
    // and the image edge on the other.
    auto image = Make({".", ".", "#", ".", ".", ".", ".", ".", "#", ".", "."});
    image->Smear(5);
    EXPECT_EQ(Rows(*image),
              (std::vector<std::string>{"#", "#", "#", ".", ".", ".", ".", ".", "#", "#", "#"}));
}

TEST(BiLevelImage, ClonesAndCopies)
{
    auto image = Make({"#..", "...", "..#"}, true);
    image->SetResolution(300, 300);
    // With the second argument left out the rows come out in reverse order; passing true keeps
    // them in place.
    std::unique_ptr<CBiLevelImage> upsideDown(image->Clone(false));
    EXPECT_EQ(Rows(*upsideDown), (std::vector<std::string>{"..#", "...", "#.."}));
    std::unique_ptr<CBiLevelImage> upright(image->Clone(false, true));
    EXPECT_EQ(Rows(*upright), Rows(*image));

    CBiLevelImage copy(image.get());
    EXPECT_EQ(Rows(copy), Rows(*image));
    EXPECT_EQ(copy.GetXRes(), 300);

    CBiLevelImage assigned;
    assigned = *image;
    EXPECT_EQ(Rows(assigned), Rows(*image));
    // Self-assignment must keep the pixels; a copy that dropped its own buffer before reading the
    // source would lose them.
    CBiLevelImage& self = assigned;
    assigned = self;
    EXPECT_EQ(Rows(assigned), Rows(*image));

    CGreyScaleImage grey;
    grey.Create(2, 1, RGBCOLOUR_BLACK, nullptr, false);
    grey.SetGreyLevel(1, 0, 128);
    // The cast picks the assignment from a general image, which converts the colours and replaces
    // the old 3 x 3 size with 2 x 1.
    assigned = static_cast<const CImage&>(grey);
    EXPECT_EQ(Rows(assigned), (std::vector<std::string>{"#."})); // 3 x 128 = 384 is white
}

TEST(BiLevelImage, LinesAndFloodFill)
{
    CBiLevelImage image;
    image.Create(6, 4, RGBCOLOUR_WHITE, nullptr, false);
    image.SetLine(0, 0, 5, 2, true);
    EXPECT_EQ(Rows(image), (std::vector<std::string>{"###...", "...##.", ".....#", "......"}));
    image.Clear(RGBCOLOUR_BLACK);
    // The cleared path has 8 pixels where the line above had 6: at each step down it also takes
    // the pixel below, (2, 1) and (4, 2), so its pixels join by their sides and not just by
    // corners.
    image.ClearLine(0, 0, 5, 2, true);
    EXPECT_EQ(Rows(image), (std::vector<std::string>{"...###", "##...#", "####..", "######"}));
    image.SetLine(-100, 3, 100, 3, false); // clipped
    EXPECT_EQ(Rows(image)[3], "......");

    auto region = Make({"..#...", "..#.#.", "###.#.", "...##."});
    region->FloodFill(0, 0, true);
    EXPECT_EQ(Rows(*region), (std::vector<std::string>{"###...", "###.#.", "###.#.", "...##."}));
    // The fill runs down columns 3 and 5 but cannot pass the black pixels at (3, 3) and (4, 3), so
    // the three white pixels at the lower left remain.
    region->FloodFill(5, 0, true);
    EXPECT_EQ(Rows(*region), (std::vector<std::string>{"######", "######", "######", "...###"}));
    // A start outside the image changes nothing.
    region->FloodFill(99, 0, false);
    EXPECT_EQ(Rows(*region)[3], "...###");

    auto diagonal = Make({".#", "#."});
    diagonal->FloodFill(0, 0, true); // 4-connected: the diagonal neighbour stays white
    EXPECT_EQ(Rows(*diagonal), (std::vector<std::string>{"##", "#."}));
}

TEST(BiLevelImage, AndFrameAndUnpack)
{
    auto image = Make({"####", "####", "####"});
    auto mask = Make({"#.", "##"});
    // Pixels the shifted mask does not cover become white, so only the mask's own three black
    // pixels remain, moved by (1, 1).
    image->AndOffset(mask.get(), 1, 1);
    EXPECT_EQ(Rows(*image), (std::vector<std::string>{"....", ".#..", ".##."}));
    auto full = Make({"####", "####", "####"});
    // Unlike AndOffset, And leaves pixels beyond the mask alone: only (1, 0), white in the mask,
    // is cleared.
    full->And(mask.get());
    EXPECT_EQ(Rows(*full), (std::vector<std::string>{"#.##", "####", "####"}));
    full->Frame(1, false);
    EXPECT_EQ(Rows(*full), (std::vector<std::string>{"....", ".##.", "...."}));

    CBiLevelImage unpacked;
    unpacked.Create(10, 2, RGBCOLOUR_WHITE, nullptr, false);
    ASSERT_EQ(unpacked.GetBytesPerLine(), 2);
    // A 0 bit is black and the highest bit is the leftmost pixel. Each row takes two bytes, of
    // which ten bits count: 0x7F clears only the first bit, and 0x80 leaves pixel 8 white and
    // pixel 9 black.
    const unsigned char bits[] = {0x7F, 0xC0, 0xFF, 0x80};
    unpacked.UnPackBitArray(bits);
    EXPECT_EQ(Rows(unpacked), (std::vector<std::string>{"#.........", ".........#"}));
}

TEST(ArrayImage, SubImagesAreClippedOrRefused)
{
    auto image = Make({"#...", ".#..", "..#."});
    const unsigned char profile[] = {9, 8};
    image->SetICCProfile(2, profile);
    image->SetResolution(200, 100);
    std::unique_ptr<CImage> sub(image->CreateSubImage(1, 1, 10, 10));
    ASSERT_NE(sub, nullptr);
    // The exact type is checked first because the static_cast below is only valid for a bi-level
    // image.
    ASSERT_EQ(typeid(*sub), typeid(CBiLevelImage));
    EXPECT_EQ(Rows(static_cast<CBiLevelImage&>(*sub)), (std::vector<std::string>{"#..", ".#."}));
    EXPECT_EQ(sub->GetIccProfile(), image->GetIccProfile()); // shared
    EXPECT_EQ(sub->GetYRes(), 100);
    // Only a size that reaches too far is clipped. A start outside the image, or a width or height
    // that is not positive, gives no image at all.
    for (auto [x, y, w, h] :
         {std::tuple{-1, 0, 2, 2}, {4, 0, 1, 1}, {0, 3, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, -2}})
        EXPECT_EQ(image->CreateSubImage(x, y, w, h), nullptr);

    CLoColorImage palette;
    palette.Create(3, 2, RGBCOLOUR_BLACK, nullptr, false);
    RGBCOLOUR entries[256] = {};
    entries[5] = RGBCOLOUR{1, 2, 3, 255};
    palette.SetPalette(entries);
    // Index 5 goes to the last pixel, where the sub-image starts; its colour can only come out
    // right if the palette is carried over too.
    palette.SetPaletteColor(2, 1, 5);
    std::unique_ptr<CImage> paletteSub(palette.CreateSubImage(2, 1, 5, 5));
    ASSERT_NE(paletteSub, nullptr);
    EXPECT_EQ(paletteSub->GetRGBColor(0, 0), (RGBCOLOUR{1, 2, 3, 255}));
}

TEST(ArrayImage, PaletteAndGreyColours)
{
    CLoColorImage palette;
    palette.Create(2, 2, RGBCOLOUR_BLACK, nullptr, false);
    RGBCOLOUR entries[256] = {};
    entries[3] = RGBCOLOUR{100, 0, 0, 255};
    entries[4] = RGBCOLOUR{100, 0, 0, 255};
    entries[9] = RGBCOLOUR{0, 0, 200, 255};
    palette.SetPalette(entries);
    palette.SetRGBColor(0, 0, RGBCOLOUR{90, 0, 0, 0}); // nearest: 3 and 4 tie, lowest wins
    EXPECT_EQ(palette.GetPaletteColor(0, 0), 3);
    palette.SetRGBColor(1, 0, RGBCOLOUR{0, 0, 180, 0});
    EXPECT_EQ(palette.GetPaletteColor(1, 0), 9);
    std::unique_ptr<CLoColorImage> paletteClone(palette.Clone(false));
    EXPECT_EQ(paletteClone->GetRGBColor(1, 0), (RGBCOLOUR{0, 0, 200, 255}));

    CGreyScaleImage grey;
    grey.Create(256, 1, RGBCOLOUR{0, 77, 0, 0}, nullptr, false);
    EXPECT_EQ(grey.GetGreyLevel(5, 0), 77); // created from the green value
    // Level 1 put in as a colour comes out as 0, so a clone that copied through colours could lose
    // levels. The loop below therefore sets them with SetGreyLevel.
    grey.SetRGBColor(0, 0, RGBCOLOUR{1, 1, 1, 0});
    EXPECT_EQ(grey.GetGreyLevel(0, 0), 0);
    grey.SetRGBColor(1, 0, RGBCOLOUR{0, 0, 255, 0}); // pure blue weighs 0.11
    EXPECT_EQ(grey.GetGreyLevel(1, 0), 28);
    for (int x = 0; x < 256; ++x)
        grey.SetGreyLevel(x, 0, x);
    std::unique_ptr<CGreyScaleImage> greyClone(grey.Clone(false));
    for (int x = 0; x < 256; ++x)
        EXPECT_EQ(greyClone->GetGreyLevel(x, 0), x); // the copy does not darken any level
    EXPECT_EQ(grey.GetRGBColor(9, 0), (RGBCOLOUR{9, 9, 9, 0}));
    // A difference of 30 in one component counts as a third of that.
    EXPECT_DOUBLE_EQ(CImage::GetColourDistance(RGBCOLOUR{30, 0, 0, 0}, RGBCOLOUR{0, 0, 0, 0}),
                     10.0);
}

TEST(ArrayImage, TrueColour)
{
    CHiColorImage image;
    ASSERT_TRUE(image.Create(5, 4, RGBCOLOUR{1, 2, 3, 0}, nullptr, false));
    // The alpha of 0 passed to Create is not kept: the pixels start opaque.
    EXPECT_EQ(image.GetRGBColor(4, 3), (RGBCOLOUR{1, 2, 3, 255}));
    image.SetRGBColor(0, 0, RGBCOLOUR{255, 0, 0, 255});
    EXPECT_EQ(image.GetR(0, 0), 255);
    EXPECT_EQ(image.GetB(0, 0), 0);
    image.Clear(RGBCOLOUR{9, 9, 9, 0});
    EXPECT_EQ(image.GetRGBColor(0, 0), (RGBCOLOUR{9, 9, 9, 255})); // alpha kept

    image.SetForegroundColor(RGBCOLOUR{0, 0, 0, 255});
    image.DrawLine(0, 1, 4, 1, 1);
    image.DrawLine(0, 3, 3, 0, 1); // the end point is not drawn
    const RGBCOLOUR black{0, 0, 0, 255};
    EXPECT_EQ(image.GetRGBColor(3, 1), black);
    EXPECT_EQ(image.GetRGBColor(0, 3), black);
    EXPECT_EQ(image.GetRGBColor(2, 1), black);
    EXPECT_NE(image.GetRGBColor(3, 0), black);
    // The arguments are two corners, so row 0 is the only part inside the image. This has to
    // follow the check of (3, 0), which it paints black.
    image.DrawRect(-3, -3, 100, 0);
    EXPECT_EQ(image.GetRGBColor(4, 0), black);

    std::unique_ptr<CHiColorImage> clone(image.Clone(false));
    EXPECT_EQ(clone->GetRGBColor(0, 0), image.GetRGBColor(0, 3)); // upside down

    auto mask = Make({"#"});
    // The one-pixel mask lands on (4, 3), which no line has touched; everything else turns white,
    // including the black at (0, 0).
    image.AndOffset(mask.get(), 4, 3);
    EXPECT_EQ(image.GetRGBColor(0, 0), RGBCOLOUR_WHITE);
    EXPECT_EQ(image.GetRGBColor(4, 3), (RGBCOLOUR{9, 9, 9, 255}));

    CHiColorImage copy;
    copy = static_cast<const CImage&>(*mask);
    EXPECT_EQ(copy.GetWidth(), 1);
    EXPECT_EQ(copy.GetRGBColor(0, 0), RGBCOLOUR_BLACK);
}
