// The measures of a region's text and the components that cannot be text.

#include "analysis/NonTextComponents.h"
#include "analysis/RenderedPage.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"

#include <gtest/gtest.h>

#include <memory>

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

TEST(NonTextComponentsTest, TheMeasuresOfNothing)
{
    const CConnectedComponents none;
    const CTextMeasures measures = MeasureText(none, 1e9);
    EXPECT_EQ(measures.strokeWidth, 1.0);
    EXPECT_EQ(measures.textHeight, 1.0);
}

} // namespace
} // namespace Ostrel
