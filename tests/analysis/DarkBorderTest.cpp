// A scan's dark border along a region's side goes with what lies in it; dense ink that is no
// such border stays.

#include "analysis/DarkBorder.h"
#include "analysis/NonTextComponents.h"
#include "analysis/RenderedPage.h"
#include "analysis/TextJudge.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Ostrel {
namespace {

using TestPage::CRenderedPage;

constexpr int WIDTH = 900;
constexpr int HEIGHT = 700;

void PrintText(CRenderedPage& page)
{
    for (int line = 0; line < 9; ++line)
        page.Print("lines of text on the page", 120, 80 + 60 * line);
}

// A local threshold turns a dark border into a texture of blobs, about two thirds black.
void Texture(CRenderedPage& page, int left, int top, int right, int bottom)
{
    for (int y = top; y + 4 <= bottom; y += 6)
        for (int x = left + (y / 6) % 2 * 3; x + 4 <= right; x += 6)
            page.FillRect(x, y, x + 4, y + 4);
}

// The components marked as lying in a dark border of the region of the sides.
std::vector<bool> InBorder(const CConnectedComponents& components, const CTextMeasures& measures,
                           const CSides& sides)
{
    const CTextJudge judge(components, measures);
    std::vector<bool> marks(std::size_t(components.GetCcCount()), false);
    MarkDarkBorder(components, measures, judge, sides,
                   std::vector<bool>(std::size_t(components.GetCcCount()), false), marks);
    return marks;
}

int Count(const std::vector<bool>& marks)
{
    return int(std::count(marks.begin(), marks.end(), true));
}

struct CCase
{
    const char* name;
    void (*marks)(CRenderedPage&);
    bool border; // the marks are a border: they all go
};

TEST(DarkBorderTest, ABorderGoesWithWhatLiesInItAndDenseInkElseStays)
{
    const CCase cases[] = {
        {"a texture of blobs along the right side",
         [](CRenderedPage& p) { Texture(p, 840, 0, 899, 699); }, true},
        {"a band along the bottom with specks beyond its ragged inside",
         [](CRenderedPage& p) {
             p.FillRect(0, 670, 899, 699);
             for (int x = 20; x < 880; x += 40)
                 p.FillRect(x, 662, x + 3, 665);
         },
         true},
        {"a band round the whole region",
         [](CRenderedPage& p) {
             p.FillRect(0, 0, 899, 29);
             p.FillRect(0, 670, 899, 699);
             p.FillRect(0, 0, 29, 699);
             p.FillRect(870, 0, 899, 699);
         },
         true},
        // Dense, but short: a blot or a heavy initial at the side.
        {"a short block at the side", [](CRenderedPage& p) { p.FillRect(860, 300, 899, 380); },
         false},
        // Long and dense, but far from every side: a thick rule down the page.
        {"a thick rule inside", [](CRenderedPage& p) { Texture(p, 700, 40, 730, 660); }, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderedPage plain(WIDTH, HEIGHT);
        CRenderedPage marked(WIDTH, HEIGHT);
        PrintText(plain);
        PrintText(marked);
        c.marks(marked);
        const auto text = plain.Components();
        const auto all = marked.Components();
        const CTextMeasures measures = MeasureText(*text, 1e9);
        const int marks = all->GetCcCount() - text->GetCcCount();
        ASSERT_GT(marks, 0);
        EXPECT_EQ(Count(InBorder(*all, measures, CSides{0, 0, WIDTH - 1, HEIGHT - 1})),
                  c.border ? marks : 0);
    }
}

TEST(DarkBorderTest, SmallTextWithinATextHeightOfABorderStays)
{
    // As on a register's page: a border of blobs 280 pixels wide down the left side, and about
    // 200 pixels right of it a column of two-digit entry numbers 60 pixels tall, within a text
    // height (of large script, 180 pixels) of the border's inner edge. The numbers stay; specks
    // there, and the border's blobs, go.
    CRenderedPage page(1400, 2000);
    int printed = 0;
    for (int y = 300; y < 1000; y += 70, ++printed)
        page.Print(std::to_string(31 + printed), 490, y, 2.6, 3);
    const auto numbers = page.Components();
    const CTextMeasures measures{MeasureText(*numbers, 1e9).strokeWidth, 180.0};
    ASSERT_LT(BLOB_STROKES * measures.strokeWidth, 16.0);
    for (int y = 0; y + 16 <= 1999; y += 26)
        for (int x = (y / 26) % 2 * 13; x + 16 <= 280; x += 26)
            page.FillRect(x, y, x + 15, y + 15);
    for (int y = 1100; y < 1900; y += 150)
        page.FillRect(400, y, 411, y + 11);
    const auto all = page.Components();
    const int marks = all->GetCcCount() - numbers->GetCcCount();
    ASSERT_GT(marks, 0);
    const std::vector<bool> inBorder = InBorder(*all, measures, CSides{0, 0, 1399, 1999});
    EXPECT_EQ(Count(inBorder), marks);
    for (int i = 0; i < all->GetCcCount(); ++i)
        EXPECT_EQ(inBorder[std::size_t(i)], all->GetCC(i)->GetX1() < 490);
}

TEST(DarkBorderTest, AFrameRoundAPageOfDarkTextTakesNoneOfTheText)
{
    // A photographed page binarised by a global threshold: the table round the page a black
    // frame, and the text, set small and close, so heavy that its cells are as dense as a
    // border's and join the frame's sides into one band across the page. The text stays.
    CRenderedPage page(WIDTH, HEIGHT);
    for (int y = 70; y < 640; y += 14)
        page.Print("heavy lines of small print set close on the page", 100, y, 0.4, 2);
    const auto text = page.Components();
    const CTextMeasures measures = MeasureText(*text, 1e9);
    page.FillRect(0, 0, 79, 699);
    page.FillRect(0, 0, 899, 39);
    page.FillRect(860, 0, 899, 699);
    page.FillRect(0, 670, 899, 699);
    const auto all = page.Components();
    ASSERT_EQ(all->GetCcCount(), text->GetCcCount() + 1);
    const std::vector<bool> inBorder =
        InBorder(*all, measures, CSides{0, 0, WIDTH - 1, HEIGHT - 1});
    for (int i = 0; i < all->GetCcCount(); ++i)
        EXPECT_EQ(inBorder[std::size_t(i)], all->GetCC(i)->GetWidth() == WIDTH)
            << all->GetCC(i)->GetX1() << "," << all->GetCC(i)->GetY1();
}

TEST(DarkBorderTest, InkLeftOutFindsNoBorder)
{
    // The texture along the right side found as a border, but not when its ink is left out (as
    // the segmenter leaves out specks and an edge's slivers).
    CRenderedPage plain(WIDTH, HEIGHT);
    CRenderedPage page(WIDTH, HEIGHT);
    PrintText(plain);
    PrintText(page);
    Texture(page, 840, 0, 899, 699);
    const auto all = page.Components();
    const CTextMeasures measures = MeasureText(*plain.Components(), 1e9);
    const CTextJudge judge(*all, measures);
    const CSides sides{0, 0, WIDTH - 1, HEIGHT - 1};
    std::vector<bool> leftOut(std::size_t(all->GetCcCount()), false);
    for (int i = 0; i < all->GetCcCount(); ++i)
        leftOut[std::size_t(i)] = all->GetCC(i)->GetX1() >= 840;
    std::vector<bool> marks(leftOut.size(), false);
    MarkDarkBorder(*all, measures, judge, sides, leftOut, marks);
    EXPECT_EQ(Count(marks), 0);
    EXPECT_GT(Count(InBorder(*all, measures, sides)), 0);
}

TEST(DarkBorderTest, NothingToRemoveFromNothing)
{
    CConnectedComponents none;
    EXPECT_EQ(Count(InBorder(none, CTextMeasures{}, CSides{0, 0, 99, 99})), 0);
}

} // namespace
} // namespace Ostrel
