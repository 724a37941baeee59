// A scan's dark border along a region's side goes with what lies in it; dense ink that is no
// such border stays.

#include "analysis/DarkBorder.h"
#include "analysis/NonTextComponents.h"
#include "analysis/RenderedPage.h"
#include "analysis/TextJudge.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Ostrel {
namespace {

using TestPage::CRenderedPage;

constexpr int WIDTH = 900;
constexpr int HEIGHT = 700;

std::unique_ptr<CConnectedComponents> Label(CRenderedPage& page)
{
    auto components = std::make_unique<CConnectedComponents>();
    components->CreateFromImage(page.image._UnsafeGetConventionalPointer(), true, true, 0, nullptr,
                                nullptr);
    return components;
}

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
        const auto text = Label(plain);
        const auto all = Label(marked);
        const CTextMeasures measures = MeasureText(*text, 1e9);
        const int marks = all->GetCcCount() - text->GetCcCount();
        ASSERT_GT(marks, 0);
        EXPECT_EQ(RemoveDarkBorder(*all, measures, 0, 0, WIDTH - 1, HEIGHT - 1),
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
    const auto numbers = Label(page);
    const CTextMeasures measures{MeasureText(*numbers, 1e9).strokeWidth, 180.0};
    ASSERT_LT(BLOB_STROKES * measures.strokeWidth, 16.0);
    for (int y = 0; y + 16 <= 1999; y += 26)
        for (int x = (y / 26) % 2 * 13; x + 16 <= 280; x += 26)
            page.FillRect(x, y, x + 15, y + 15);
    for (int y = 1100; y < 1900; y += 150)
        page.FillRect(400, y, 411, y + 11);
    const auto all = Label(page);
    const int marks = all->GetCcCount() - numbers->GetCcCount();
    ASSERT_GT(marks, 0);
    EXPECT_EQ(RemoveDarkBorder(*all, measures, 0, 0, 1399, 1999), marks);
    ASSERT_EQ(all->GetCcCount(), numbers->GetCcCount());
    for (int i = 0; i < all->GetCcCount(); ++i)
        EXPECT_GE(all->GetCC(i)->GetX1(), 490);
}

TEST(DarkBorderTest, NothingToRemoveFromNothing)
{
    CConnectedComponents none;
    EXPECT_EQ(RemoveDarkBorder(none, CTextMeasures{}, 0, 0, 99, 99), 0);
}

} // namespace
} // namespace Ostrel
