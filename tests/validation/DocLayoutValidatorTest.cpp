// The validator as an algorithm: the result root and its groups, the progress, the stop signal
// and the hand-over of the result.

#include "ValidationTestSupport.h"

#include "layout/PageBuilderSupport.h"

#include <functional>

using namespace Ostrel;
using namespace Ostrel::ValidationTest;

namespace {

using V = CDocLayoutValidator;

// An outline that calls back whenever a rule copies it, to act in the middle of a run.
class CCallbackOutline : public CRegionPointList
{
public:
    std::function<void()> onClone;
    CPointList* Clone() override
    {
        if (onClone)
            onClone();
        return CRegionPointList::Clone();
    }
};

// A page with findings of all three groups: a region that leaves the page (error), no page id
// (warning) and no reading order (note).
std::unique_ptr<CDocumentLayout> PageWithFindings()
{
    auto layout = std::make_unique<CDocumentLayout>();
    layout->SetWidth(100);
    layout->SetHeight(100);
    PageBuilder::AddRegion(layout.get(), "r1", 50, 50, 100, 60);
    return layout;
}

} // namespace

TEST(DocLayoutValidatorTest, RootAndGroupsInTheirOrder)
{
    auto layout = PageWithFindings();
    const CValidationMessageTree all =
        Validate(layout.get(), V::VALIDATE_REGIONS_WITHIN_DOCUMENT_BOUNDARIES
                                   | V::VALIDATE_GTSID_DEFINED | V::VALIDATE_READING_ORDER_DEFINED);
    EXPECT_EQ(all->GetType(), CValidationMessage::TYPE_ROOT);
    EXPECT_EQ(all->GetCaption(), CUniString("Validation Results"));
    EXPECT_EQ(all->GetMessageId(), 0);
    EXPECT_EQ(all->GetDescription(), CUniString("Document invalid"));
    ASSERT_EQ(all->GetChildCount(), 3);
    const struct
    {
        int type;
        const char* caption;
        const char* description;
    } groups[] = {
        {CValidationMessage::TYPE_NOTES, "Notes", "Notes and recommendations"},
        {CValidationMessage::TYPE_WARNINGS, "Warnings",
         "Minor problems that don't cause the document to be invalid"},
        {CValidationMessage::TYPE_ERRORS, "Errors",
         "Problems that cause the document to be invalid"},
    };
    for (int i = 0; i < 3; ++i) {
        const CValidationMessage* group = all->GetChild(i);
        EXPECT_EQ(group->GetType(), groups[i].type);
        EXPECT_EQ(group->GetCaption(), CUniString(groups[i].caption));
        EXPECT_EQ(group->GetDescription(), CUniString(groups[i].description));
        EXPECT_EQ(group->GetMessageId(), 0);
        EXPECT_EQ(group->GetParent(), all.get());
        ASSERT_EQ(group->GetChildCount(), 1);
        EXPECT_EQ(group->GetChild(0)->GetType(), CValidationMessage::TYPE_MESSAGE);
    }

    const CValidationMessageTree notes = Validate(layout.get(), V::VALIDATE_READING_ORDER_DEFINED);
    EXPECT_EQ(notes->GetDescription(), CUniString("There are notes"));
    EXPECT_EQ(Dump(notes.get()),
              "Notes\n  No reading order | No reading order is defined for the document.\n");

    const CValidationMessageTree warnings =
        Validate(layout.get(), V::VALIDATE_READING_ORDER_DEFINED | V::VALIDATE_GTSID_DEFINED);
    EXPECT_EQ(warnings->GetDescription(), CUniString("There are warnings"));
}

TEST(DocLayoutValidatorTest, NothingToReport)
{
    auto layout = PageWithFindings();
    for (int checks : {0, V::VALIDATE_LAYERS | V::VALIDATE_PAGE_NUMBER_NOT_IN_READING_ORDER}) {
        V validator(layout.get(), nullptr, checks, V::FILTER_EVERYTHING, nullptr);
        EXPECT_EQ(validator.GetResult(), nullptr);
        validator.Run();
        EXPECT_EQ(validator.GetProgress(), 100);
        ASSERT_NE(validator.GetResult(), nullptr);
        EXPECT_TRUE(validator.GetResult()->IsEmpty());
        EXPECT_EQ(validator.GetResult()->GetDescription(),
                  CUniString("No validation errors or warnings"));
    }
}

TEST(DocLayoutValidatorTest, ProgressCountsEveryCheckBit)
{
    auto layout = PageWithFindings();
    auto* outline = new CCallbackOutline();
    outline->AddPoint(1, 1);
    outline->AddPoint(5, 1);
    outline->AddPoint(5, 5);
    layout->GetRegion(0)->SetCoords(outline);
    V validator(layout.get(), nullptr, V::VALIDATE_EVERYTHING, V::FILTER_EVERYTHING, nullptr);
    // The loop rule is the twelfth to run; 23 bits count, among them the page-number bit that
    // has no rule and the overlap-area modifier.
    int progressAtLoopRule = -1;
    outline->onClone = [&] { progressAtLoopRule = validator.GetProgress(); };
    validator.Run();
    EXPECT_EQ(progressAtLoopRule, int(11 * (100.0 / 23)));
    EXPECT_EQ(validator.GetProgress(), 100);
    EXPECT_TRUE(validator.IsSuccess());
}

TEST(DocLayoutValidatorTest, StopSignalBetweenRulesGivesTheBareRoot)
{
    auto layout = PageWithFindings();
    auto* outline = new CCallbackOutline();
    outline->AddPoint(1, 1);
    layout->GetRegion(0)->SetCoords(outline);
    V validator(layout.get(), nullptr,
                V::VALIDATE_NO_INTERSECTING_POLYGON_LINES | V::VALIDATE_GHOST_REGIONS,
                V::FILTER_EVERYTHING, nullptr);
    outline->onClone = [&] { validator.SendStopSignal(); };
    validator.Run();
    // The ghost rule, which would have reported the one-point outline, never ran.
    const CValidationMessageTree result(validator.TakeResult());
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->IsEmpty());
    EXPECT_TRUE(result->GetDescription().isEmpty());
    EXPECT_EQ(validator.GetResult(), nullptr);
    EXPECT_EQ(validator.TakeResult(), nullptr);
}
