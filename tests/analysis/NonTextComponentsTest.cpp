// The measures of a region's text and the components that cannot be text.

#include "analysis/NonTextComponents.h"
#include "analysis/RenderedPage.h"
#include "analysis/TextJudge.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Ostrel {
namespace {

using TestPage::CRenderedPage;

TEST(NonTextComponentsTest, ManySpecksDoNotChangeTheMeasuresOfTheText)
{
    // The text's measures come from its ink; more specks than letters beside it leave them as
    // they are.
    CRenderedPage clean(700, 200);
    CRenderedPage specked(700, 200);
    for (CRenderedPage* page : {&clean, &specked}) {
        page->Print("measures of the text", 20, 60);
        page->Print("stay what they are", 20, 120);
    }
    for (int i = 0; i < 60; ++i)
        specked.FillRect(10 + (i * 37) % 680, 165 + (i * 13) % 28, 13 + (i * 37) % 680,
                         168 + (i * 13) % 28);
    const auto plain = clean.Components();
    const auto noisy = specked.Components();
    const CTextMeasures expected = MeasureText(*plain, 1e9);
    const CTextMeasures measured = MeasureText(*noisy, 1e9);
    EXPECT_GT(expected.textHeight, 10.0);
    ASSERT_GT(noisy->GetCcCount(), 2 * plain->GetCcCount());
    EXPECT_EQ(measured.textHeight, expected.textHeight);
    EXPECT_EQ(measured.strokeWidth, expected.strokeWidth);
    // Far below the text the specks are no text; the letters all stay.
    const auto filtered = specked.Components();
    EXPECT_EQ(RemoveNonTextComponents(*filtered, measured, 10.0, 1e9, CSides{0, 0, 699, 199}),
              noisy->GetCcCount() - plain->GetCcCount());
}

TEST(NonTextComponentsTest, SmallMarksWithANeighbourOfTheirSizeInTheirRowAreNoSpecks)
{
    // Far below text some 40 pixels tall, marks of a third of its height: small text when a mark
    // of its size stands beside it in its row, specks otherwise.
    struct CCase
    {
        const char* name;
        std::vector<std::array<int, 4>> marks; // left, top, right, bottom
        int kept;
    };
    const CCase cases[] = {
        {"two side by side", {{100, 300, 106, 313}, {112, 301, 118, 314}}, 2},
        {"one alone", {{100, 300, 106, 313}}, 0},
        {"one above the other", {{100, 300, 106, 313}, {100, 330, 106, 343}}, 0},
        {"a neighbour over twice as tall", {{100, 300, 106, 305}, {112, 296, 118, 309}}, 0},
        {"too far apart", {{100, 300, 106, 313}, {140, 300, 146, 313}}, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderedPage page(900, 400);
        page.Print("Measures Of The Text", 20, 80, 2.4, 4);
        const auto text = page.Components();
        for (const auto& m : c.marks)
            page.FillRect(m[0], m[1], m[2], m[3]);
        const auto all = page.Components();
        const CTextMeasures measures = MeasureText(*all, 1e9);
        ASSERT_GT(measures.textHeight / 2, 14.0); // the marks are under half a letter
        const int removed =
            RemoveNonTextComponents(*all, measures, 10.0, 1e9, CSides{0, 0, 899, 399});
        EXPECT_EQ(all->GetCcCount() - text->GetCcCount(), c.kept) << removed << " removed";
    }
}

// Prints a column of two-digit entry numbers 60 pixels tall, stacked at 70 pixels, from the top
// left; the number printed.
int PrintEntryNumbers(CRenderedPage& page, int left, int top, int bottom)
{
    int printed = 0;
    for (int y = top + 60; y <= bottom; y += 70, ++printed)
        page.Print(std::to_string(10 + printed % 90), left, y, 2.6, 3);
    return printed;
}

TEST(NonTextComponentsTest, AColumnOfEntryNumbersIsNoEdgeWhereABrokenEdgeIs)
{
    // Measured against large script 180 pixels tall, every digit of a column of entry numbers is
    // a narrow piece, and the digits stack within half a text height of one another: the column
    // chains like a scan's edge broken into slivers, and runs as long. The numbers stay, the
    // edge's slivers and what lies beyond them go.
    CRenderedPage page(1200, 2400);
    const int numbers = PrintEntryNumbers(page, 480, 100, 2300);
    const auto text = page.Components();
    const CTextMeasures measures{MeasureText(*text, 1e9).strokeWidth, 180.0};
    ASSERT_GT(70 * numbers, 10 * measures.textHeight);
    for (int y = 0, k = 0; y < 2400; ++k) {
        const int height = 20 + (k * 37) % 100;
        page.FillRect(60 + k % 3, y, 60 + k % 3 + 2 + (k * 5) % 8, y + height - 1);
        y += height + 2 + k % 4;
    }
    for (int y = 150; y < 2300; y += 200)
        page.Print("cut", 0, y, 1.0, 3);
    const auto all = page.Components();
    RemoveNonTextComponents(*all, measures, 10.0, 1e9, CSides{0, 0, 1199, 2399});
    EXPECT_EQ(all->GetCcCount(), text->GetCcCount());
    for (int i = 0; i < all->GetCcCount(); ++i)
        EXPECT_GE(all->GetCC(i)->GetX1(), 480);
}

TEST(NonTextComponentsTest, EntryNumbersTallerThanTheTextAreNoEdge)
{
    // A catalogue's column of four-digit numbers beside entries of lower case: the digits
    // stand above the text height, each narrower than it, and the rows stack within half a text
    // height, so that the column chains as tall and narrow as a scan's edge. No digit goes.
    CRenderedPage page(800, 420);
    for (int row = 0; row < 14; ++row) {
        page.Print(std::to_string(1030 + row), 20, 40 + 26 * row);
        page.Print("an entire note on the same item", 110, 40 + 26 * row);
    }
    const auto all = page.Components();
    const CTextMeasures measures = MeasureText(*all, 1e9);
    const CConnectedComponent* digit = all->GetCC(0);
    for (int i = 0; i < all->GetCcCount(); ++i)
        if (all->GetCC(i)->GetX1() < digit->GetX1())
            digit = all->GetCC(i);
    ASSERT_GE(digit->GetHeight(), measures.textHeight);
    ASSERT_LT(26 - digit->GetHeight(), measures.textHeight / 2);
    EXPECT_EQ(RemoveNonTextComponents(*all, measures, 10.0, 1e9, CSides{0, 0, 799, 419}), 0);
}

TEST(NonTextComponentsTest, NoTextStandsInTheColumnsOfAnEdgeAboveAndBelowIt)
{
    // A scan's edge down the left side, broken into slivers from y 400 on; above its chain, in
    // its columns, pairs of short strokes of a size side by side, as a dark edge leaves where it
    // runs on in pieces too short to chain. They go with the edge; the entry numbers stay.
    CRenderedPage page(1200, 2400);
    PrintEntryNumbers(page, 480, 100, 2300);
    const auto text = page.Components();
    const CTextMeasures measures{MeasureText(*text, 1e9).strokeWidth, 180.0};
    for (int y = 400, k = 0; y < 2400; ++k) {
        const int height = 20 + (k * 37) % 100;
        page.FillRect(60 + k % 3, y, 60 + k % 3 + 2 + (k * 5) % 8, y + height - 1);
        y += height + 2 + k % 4;
    }
    for (int y = 60; y < 360; y += 100) {
        page.FillRect(52, y, 56, y + 29);
        page.FillRect(62, y + 6, 66, y + 27);
    }
    const auto all = page.Components();
    RemoveNonTextComponents(*all, measures, 10.0, 1e9, CSides{0, 0, 1199, 2399});
    EXPECT_EQ(all->GetCcCount(), text->GetCcCount());
    for (int i = 0; i < all->GetCcCount(); ++i)
        EXPECT_GE(all->GetCC(i)->GetX1(), 480);
}

TEST(NonTextComponentsTest, EntryNumbersOfABroadPenBesideABlobBorderStay)
{
    // As on a register's page: two-digit numbers written with a broad pen, the two digits a
    // digit's width apart, the rows 72 pixels apart with gaps of a few pixels, about 280 pixels
    // right of a border of scattered blobs, measured against script three times their height
    // drawn with a thinner pen. Parts of the digits are solid, so that the nearest piece of a
    // digit's size is often a solid digit above or below it: no digit is to be taken for a piece
    // of the border or of an edge.
    CRenderedPage page(1400, 2400);
    int digits = 0;
    for (int y = 160, k = 0; y <= 2300; y += 72, ++k) {
        constexpr int NUMBERS[] = {23, 45, 67, 89, 52, 74, 96, 38, 29, 58};
        const int number = NUMBERS[k % 10];
        page.Print(std::to_string(number / 10), 560, y, 2.2, k % 3 == 0 ? 8 : 6);
        page.Print(std::to_string(number % 10), 560 + 75, y, 2.2, 6);
        digits += 2;
    }
    const auto numbers = page.Components();
    ASSERT_GE(numbers->GetCcCount(), digits);
    const CTextMeasures measures{4.0, 180.0};
    for (int y = 0; y + 16 <= 2399; y += 26)
        for (int x = (y / 26) % 2 * 13; x + 16 <= 280; x += 26)
            page.FillRect(x, y, x + 15, y + 15);
    const auto all = page.Components();
    RemoveNonTextComponents(*all, measures, 10.0, 1e9, CSides{0, 0, 1399, 2399});
    // Every digit drawn with strokes or with white inside stays; a digit solid throughout may go.
    int writing = 0;
    for (int i = 0; i < numbers->GetCcCount(); ++i) {
        const CConnectedComponent* digit = numbers->GetCC(i);
        if (IsBlob(*digit, measures.strokeWidth) && !HasWhiteInside(*digit))
            continue;
        ++writing;
        bool kept = false;
        for (int j = 0; j < all->GetCcCount() && !kept; ++j)
            kept = all->GetCC(j)->GetX1() == digit->GetX1()
                   && all->GetCC(j)->GetY1() == digit->GetY1();
        EXPECT_TRUE(kept) << digit->GetX1() << "," << digit->GetY1();
    }
    EXPECT_GT(writing, digits / 2);
}

TEST(NonTextComponentsTest, ASolidBlobAtASideIsADarkCorner)
{
    // Of ink of text size only a solid blob that reaches a side of the region goes: the scanner's
    // table showing in a corner. A blob inside the page, and heavy letters at the side, stay.
    struct CCase
    {
        const char* name;
        void (*draw)(CRenderedPage&);
        bool gone;
    };
    const CCase cases[] = {
        {"a dark corner",
         [](CRenderedPage& p) {
             const std::vector<cv::Point> corner{{500, 0}, {599, 0}, {599, 99}};
             cv::fillConvexPoly(p.image->GetMat(), corner, cv::Scalar(0));
         },
         true},
        {"a band along the bottom", [](CRenderedPage& p) { p.FillRect(100, 380, 400, 399); }, true},
        {"a blot inside", [](CRenderedPage& p) { p.FillRect(300, 200, 360, 260); }, false},
        {"a heavy letter at the side", [](CRenderedPage& p) { p.Print("O", 540, 80, 2.4, 9); },
         false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderedPage page(600, 400);
        for (int row = 0; row < 4; ++row)
            page.Print("lines of the text", 40, 140 + 50 * row, 1.0, 3);
        const auto text = page.Components();
        c.draw(page);
        const auto all = page.Components();
        const CTextMeasures measures = MeasureText(*text, 1e9);
        const int marks = all->GetCcCount() - text->GetCcCount();
        ASSERT_EQ(marks, 1);
        EXPECT_EQ(RemoveNonTextComponents(*all, measures, 10.0, 1e9, CSides{0, 0, 599, 399}),
                  c.gone ? 1 : 0);
    }
}

TEST(NonTextComponentsTest, TheMeasuresOfNothing)
{
    const CConnectedComponents none;
    const CTextMeasures measures = MeasureText(none, 1e9);
    EXPECT_EQ(measures.strokeWidth, 1.0);
    EXPECT_EQ(measures.textHeight, 1.0);
}

} // namespace
} // namespace Ostrel
