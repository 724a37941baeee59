// Whether a component is text: small text by its strokes and its neighbours of its size, a
// scan's edge by its solid ink.

#include "analysis/RenderedPage.h"
#include "analysis/TextJudge.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"

#include <gtest/gtest.h>

#include <memory>

namespace Ostrel {
namespace {

using TestPage::Box;
using TestPage::CRenderedPage;

// The first component lying wholly within the box.
const CConnectedComponent* FirstWithin(const CConnectedComponents& components, const Box& box)
{
    for (int i = 0; i < components.GetCcCount(); ++i) {
        const CConnectedComponent* c = components.GetCC(i);
        if (c->GetX1() >= box.left && c->GetX2() <= box.right && c->GetY1() >= box.top
            && c->GetY2() <= box.bottom)
            return c;
    }
    return nullptr;
}

// Measures as on a page of large script: strokes of 3, a text height of 90.
const CTextMeasures SCRIPT{3.0, 90.0};

// A texture of blobs 12 pixels square down the page's left side, up to x 55.
void BlobTexture(CRenderedPage& page)
{
    for (int y = 20; y < 230; y += 24)
        for (int x = 20; x < 60; x += 24)
            page.FillRect(x, y, x + 11, y + 11);
}

TEST(TextJudgeTest, SmallTextIsStrokesOfItsSizeSideBySideWithWhiteAround)
{
    // The first mark of each page is judged; digits 30 pixels tall, a third of the text height.
    // Within a texture of blobs and along its fringe (within two of their heights), pieces of a
    // size side by side are more of its pieces.
    struct CCase
    {
        const char* name;
        void (*draw)(CRenderedPage&);
        bool smallText;
    };
    const CCase cases[] = {
        {"a two-digit number", [](CRenderedPage& p) { p.Print("47", 100, 130, 1.4, 3); }, true},
        {"a number of ones, no white inside its digits",
         [](CRenderedPage& p) { p.Print("11", 100, 130, 1.4, 3); }, true},
        {"a digit alone", [](CRenderedPage& p) { p.Print("4", 100, 130, 1.4, 3); }, false},
        {"two solid blobs side by side",
         [](CRenderedPage& p) {
             p.FillRect(100, 100, 115, 130);
             p.FillRect(122, 100, 137, 130);
         },
         false},
        {"a number within a texture of blobs",
         [](CRenderedPage& p) {
             p.Print("47", 100, 130, 1.4, 3);
             BlobTexture(p);
         },
         false},
        // Beside a border: the near digit more than two of its heights from the blobs, the far
        // one more than three.
        {"a number beside a texture of blobs",
         [](CRenderedPage& p) {
             p.Print("47", 130, 130, 1.4, 3);
             BlobTexture(p);
         },
         true},
        {"a number as tall as the text", [](CRenderedPage& p) { p.Print("47", 100, 190, 4.2, 3); },
         false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderedPage page(400, 260);
        c.draw(page);
        const auto components = page.Components();
        const CConnectedComponent* judged = FirstWithin(*components, Box{90, 0, 399, 259});
        ASSERT_NE(judged, nullptr);
        const CTextJudge judge(*components, SCRIPT);
        EXPECT_EQ(judge.IsSmallText(*judged), c.smallText);
    }
}

// A "7" of a pen 9 pixels broad, its bar from x to x + 40 at y: three strokes of the script
// broad, so that its runs are as long as a blob's, and no white between its strokes in any row.
void BroadSeven(CRenderedPage& page, int x, int y)
{
    cv::line(page.image->GetMat(), {x, y}, {x + 40, y}, 0, 9);
    cv::line(page.image->GetMat(), {x + 40, y}, {x + 15, y + 55}, 0, 9);
}

TEST(TextJudgeTest, PiecesOfWritingHaveAPieceOfTheirSizeBesideThemHoweverBroadThePen)
{
    // The first mark of each page is judged. Digits of a broad pen have runs as long as a blob's,
    // but curve through their boxes, which blobs fill.
    struct CCase
    {
        const char* name;
        void (*draw)(CRenderedPage&);
        bool writing;
    };
    const CCase cases[] = {
        {"a number of a broad pen",
         [](CRenderedPage& p) {
             BroadSeven(p, 100, 100);
             BroadSeven(p, 160, 100);
         },
         true},
        {"a digit of a broad pen alone", [](CRenderedPage& p) { BroadSeven(p, 100, 100); }, false},
        {"two solid blobs of a digit's size side by side",
         [](CRenderedPage& p) {
             p.FillRect(100, 100, 140, 160);
             p.FillRect(160, 100, 200, 160);
         },
         false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderedPage page(400, 260);
        c.draw(page);
        const auto components = page.Components();
        const CConnectedComponent* judged = FirstWithin(*components, Box{90, 0, 150, 259});
        ASSERT_NE(judged, nullptr);
        ASSERT_TRUE(IsBlob(*judged, SCRIPT.strokeWidth));
        ASSERT_FALSE(HasWhiteInside(*judged));
        const CTextJudge judge(*components, SCRIPT);
        EXPECT_EQ(judge.IsPairedStroke(*judged), c.writing);
    }
}

TEST(TextJudgeTest, BlobsAreSolidAndStrokesHaveWhiteBetweenThem)
{
    struct CCase
    {
        const char* name;
        void (*draw)(CRenderedPage&);
        bool blob;
        bool whiteInside;
    };
    const CCase cases[] = {
        {"a digit with a loop", [](CRenderedPage& p) { p.Print("0", 20, 60, 1.4, 3); }, false,
         true},
        {"a sliver", [](CRenderedPage& p) { p.FillRect(20, 10, 23, 90); }, false, false},
        {"a solid block", [](CRenderedPage& p) { p.FillRect(20, 10, 60, 90); }, true, false},
        {"a heavy ring",
         [](CRenderedPage& p) {
             cv::circle(p.image->GetMat(), {50, 50}, 30, 0, 12);
         },
         true, true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderedPage page(120, 100);
        c.draw(page);
        const auto components = page.Components();
        ASSERT_EQ(components->GetCcCount(), 1);
        EXPECT_EQ(IsBlob(*components->GetCC(0), SCRIPT.strokeWidth), c.blob);
        EXPECT_EQ(HasWhiteInside(*components->GetCC(0)), c.whiteInside);
    }
}

TEST(TextJudgeTest, ALargeLetterIsCompactDenseAndHasWhiteInside)
{
    // Measures as on a printed page: strokes of 3, a text height of 20.
    struct CCase
    {
        const char* name;
        void (*draw)(CRenderedPage&);
        double textHeight;
        bool letter;
    };
    const CCase cases[] = {
        {"a bold drop capital", [](CRenderedPage& p) { p.Print("W", 20, 120, 4.0, 12); }, 20.0,
         true},
        {"the same letter among text a twentieth of its height",
         [](CRenderedPage& p) { p.Print("W", 20, 120, 4.0, 12); }, 4.0, false},
        {"a flourish crossing lines",
         [](CRenderedPage& p) {
             cv::ellipse(p.image->GetMat(), {80, 70}, {60, 50}, 0, 0, 360, 0, 3);
         },
         20.0, false},
        {"a rule down the margin", [](CRenderedPage& p) { p.FillRect(20, 10, 30, 130); }, 20.0,
         false},
        {"a blot with a hole",
         [](CRenderedPage& p) {
             p.FillRect(20, 20, 120, 120);
             cv::rectangle(p.image->GetMat(), cv::Rect(60, 40, 20, 60), 255, cv::FILLED);
         },
         20.0, false},
        {"a patch of a photograph with its grain in its holes",
         [](CRenderedPage& p) {
             p.FillRect(20, 20, 119, 119);
             for (int y = 21; y < 115; y += 10)
                 for (int x = 21; x < 115; x += 10) {
                     cv::rectangle(p.image->GetMat(), cv::Rect(x, y, 7, 7), 255, cv::FILLED);
                     p.FillRect(x + 3, y + 3, x + 3, y + 3);
                 }
         },
         20.0, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderedPage page(200, 140);
        c.draw(page);
        const auto components = page.Components();
        const CConnectedComponent* largest = components->GetCC(0);
        for (int i = 0; i < components->GetCcCount(); ++i)
            if (components->GetCC(i)->GetHeight() > largest->GetHeight())
                largest = components->GetCC(i);
        EXPECT_EQ(IsLargeLetter(*largest, *components, CTextMeasures{3.0, c.textHeight}),
                  c.letter);
    }
}

} // namespace
} // namespace Ostrel
