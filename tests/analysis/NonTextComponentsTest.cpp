// The measures of a region's text and the components that cannot be text.

#include "analysis/NonTextComponents.h"
#include "analysis/RenderedPage.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace Ostrel {
namespace {

using TestPage::CRenderedPage;

std::unique_ptr<CConnectedComponents> Label(CRenderedPage& page)
{
    auto components = std::make_unique<CConnectedComponents>();
    components->CreateFromImage(page.image._UnsafeGetConventionalPointer(), true, true, 0, nullptr,
                                nullptr);
    return components;
}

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
    const auto plain = Label(clean);
    const auto noisy = Label(specked);
    const CTextMeasures expected = MeasureText(*plain, 1e9);
    const CTextMeasures measured = MeasureText(*noisy, 1e9);
    EXPECT_GT(expected.textHeight, 10.0);
    ASSERT_GT(noisy->GetCcCount(), 2 * plain->GetCcCount());
    EXPECT_EQ(measured.textHeight, expected.textHeight);
    EXPECT_EQ(measured.strokeWidth, expected.strokeWidth);
    // Far below the text the specks are no text; the letters all stay.
    const auto filtered = Label(specked);
    EXPECT_EQ(RemoveNonTextComponents(*filtered, measured, 10.0, 1e9, 0, 699),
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
        const auto text = Label(page);
        for (const auto& m : c.marks)
            page.FillRect(m[0], m[1], m[2], m[3]);
        const auto all = Label(page);
        const CTextMeasures measures = MeasureText(*all, 1e9);
        ASSERT_GT(measures.textHeight / 2, 14.0); // the marks are under half a letter
        const int removed = RemoveNonTextComponents(*all, measures, 10.0, 1e9, 0, 899);
        EXPECT_EQ(all->GetCcCount() - text->GetCcCount(), c.kept) << removed << " removed";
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
