// Small text and larger text set apart are not joined into one line.

#include "analysis/FlexTextLine.h"
#include "analysis/NonTextComponents.h"
#include "analysis/RenderedPage.h"
#include "analysis/SmallTextLines.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"

#include <gtest/gtest.h>

#include <memory>

namespace Ostrel {
namespace {

using TestPage::Box;
using TestPage::CRenderedPage;

// Measures as on a page of large script: strokes of 3, a text height of 90.
const CTextMeasures LARGE_SCRIPT{3.0, 90.0};

// A line of the components lying wholly within the box.
SmartPtr<CFlexTextLine> LineWithin(CConnectedComponents& components, const Box& box)
{
    SmartPtr<CFlexTextLine> line(new CFlexTextLine(10.0, 30.0, nullptr));
    for (int i = 0; i < components.GetCcCount(); ++i) {
        CConnectedComponent* c = components.GetCC(i);
        if (c->GetX1() >= box.left && c->GetX2() <= box.right && c->GetY1() >= box.top
            && c->GetY2() <= box.bottom)
            line->AddComponent(c, true);
    }
    return line;
}

TEST(SmallTextLinesTest, SmallTextStaysApartFromLargerTextBeyondThreeOfItsHeights)
{
    // A two-digit number about 30 pixels tall at the left; to its right, at the gap given, a word
    // or a number.
    struct CCase
    {
        const char* name;
        int gap;
        double scale; // of the text to the right: 1.4 is the number's size
        const char* right;
        bool separate;
    };
    const CCase cases[] = {
        {"script three times as tall, four heights off", 120, 4.6, "lh", true},
        {"script twice as tall, four heights off", 120, 2.8, "lh", true},
        {"script three times as tall, two heights off", 60, 4.6, "lh", false},
        {"a number of its size, four heights off", 120, 1.4, "58", false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderedPage page(700, 300);
        const Box number = page.Print("47", 40, 200, 1.4, 3);
        ASSERT_NEAR(number.bottom - number.top, 30, 4);
        const Box right = page.Print(c.right, number.right + c.gap, 200, c.scale, 3);
        const auto components = page.Components();
        const CSmallTextLines smallText(*components, LARGE_SCRIPT);
        const SmartPtr<CFlexTextLine> small = LineWithin(*components, number);
        const SmartPtr<CFlexTextLine> other = LineWithin(*components, right);
        ASSERT_EQ(small->GetComponentCount(), 2);
        EXPECT_TRUE(smallText.HasSmallText(*small._UnsafeGetConventionalPointer()));
        EXPECT_EQ(smallText.Separate(*small._UnsafeGetConventionalPointer(),
                                     *other._UnsafeGetConventionalPointer()),
                  c.separate);
        EXPECT_EQ(smallText.Separate(*other._UnsafeGetConventionalPointer(),
                                     *small._UnsafeGetConventionalPointer()),
                  c.separate);
    }
}

TEST(SmallTextLinesTest, ALineOfSmallTextMayHoldDotsButNothingElse)
{
    // The number's line has taken one more mark; script three times as tall lies far to the right.
    struct CCase
    {
        const char* name;
        void (*mark)(CRenderedPage&, const Box& number);
        bool separate;
    };
    const CCase cases[] = {
        {"a full stop",
         [](CRenderedPage& p, const Box& n) {
             p.FillRect(n.right + 4, n.bottom - 3, n.right + 7, n.bottom);
         },
         true},
        {"a solid mark of its height, far enough not to crowd its digits",
         [](CRenderedPage& p, const Box& n) {
             p.FillRect(n.right + 100, n.top, n.right + 112, n.bottom);
         },
         false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderedPage page(900, 300);
        const Box number = page.Print("47", 40, 200, 1.4, 3);
        c.mark(page, number);
        const Box script = page.Print("lh", number.right + 300, 200, 4.6, 3);
        const auto components = page.Components();
        const CSmallTextLines smallText(*components, LARGE_SCRIPT);
        const SmartPtr<CFlexTextLine> numberLine = LineWithin(
            *components, Box{number.left, number.top, number.right + 112, number.bottom});
        const SmartPtr<CFlexTextLine> other = LineWithin(*components, script);
        ASSERT_EQ(numberLine->GetComponentCount(), 3);
        EXPECT_EQ(smallText.Separate(*numberLine._UnsafeGetConventionalPointer(),
                                     *other._UnsafeGetConventionalPointer()),
                  c.separate);
    }
}

TEST(SmallTextLinesTest, AMarkFartherBeyondSmallTextThanItIsTallIsNoneOfItsMarks)
{
    // A dot in the rows of a line, at the gap given beyond its right end: a number of strokes, a
    // number of a broad pen whose digits are pieces of writing rather than small text, or script.
    struct CCase
    {
        const char* name;
        Box (*draw)(CRenderedPage&);
        int gapHeights;
        bool far;
    };
    const auto number = [](CRenderedPage& p) { return p.Print("47", 40, 200, 1.4, 3); };
    const auto broadPen = [](CRenderedPage& p) {
        const Box tens = p.Print("6", 40, 200, 2.4, 8);
        const Box units = p.Print("2", tens.right + 20, 200, 2.4, 8);
        return Box{tens.left, std::min(tens.top, units.top), units.right,
                   std::max(tens.bottom, units.bottom)};
    };
    const auto script = [](CRenderedPage& p) { return p.Print("lh", 40, 200, 4.6, 3); };
    const CCase cases[] = {
        {"two heights beyond a number", number, 2, true},
        {"just after a number", number, 0, false},
        {"two heights beyond a number of a broad pen", broadPen, 2, true},
        {"two heights beyond script", script, 2, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderedPage page(900, 300);
        const Box line = c.draw(page);
        const int height = line.bottom - line.top + 1;
        const int dot = line.right + 4 + c.gapHeights * height;
        const int middle = (line.top + line.bottom) / 2;
        page.FillRect(dot, middle, dot + 5, middle + 5);
        const auto components = page.Components();
        const CSmallTextLines smallText(*components, LARGE_SCRIPT);
        const SmartPtr<CFlexTextLine> written = LineWithin(*components, line);
        const SmartPtr<CFlexTextLine> mark =
            LineWithin(*components, Box{dot, middle, dot + 5, middle + 5});
        ASSERT_EQ(written->GetComponentCount(), 2);
        ASSERT_EQ(mark->GetComponentCount(), 1);
        EXPECT_EQ(smallText.FarFromSmallText(*mark._UnsafeGetConventionalPointer(),
                                             *written._UnsafeGetConventionalPointer()),
                  c.far);
    }
}

} // namespace
} // namespace Ostrel
