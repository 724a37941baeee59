// The layout edit commands: outline conversion, reassignment, text propagation, adjustment and
// the statistics, with their questions and what they leave in the document.

#include "EditingFixture.h"

#include "app/undo/OperationHistory.h"
#include "foundation/Algorithm.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "support/PointLists.h"
#include "view/LayoutEditCommands.h"

using namespace Ostrel;
using namespace Ostrel::PageBuilder;
using TestSupport::Points;
using TestSupport::ToPoints;

namespace {

class LayoutEditCommands : public EditingFixture
{
protected:
    CLayoutEditCommands m_Commands{m_View, m_Document};
};

} // namespace

TEST_F(LayoutEditCommands, ConvertingATriangleToABoxStartsTopLeftAndGoesRight)
{
    SetLevel(CDisplayMode::REGIONS);
    CLayoutRegion* triangle = AddRegion(m_Layout, "t", 0, 0, 10, 10);
    auto* outline = new CRegionPointList();
    outline->AddPoint(50, 10);
    outline->AddPoint(90, 80);
    outline->AddPoint(10, 60);
    triangle->SetCoords(outline);
    m_View.selected = {triangle};
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Commands.OnCommand(CLayoutEditCommands::CONVERT_TO_BOX);
    EXPECT_EQ(ToPoints(*triangle->GetCoords()), (Points{{10, 10}, {90, 10}, {90, 80}, {10, 80}}));
    EXPECT_EQ(m_Prompts.Asked()[0].caption, QStringLiteral("Convert to Bounding Box"));
    EXPECT_TRUE(m_Document.IsModified());
    m_Document.OnEditUndo();
    EXPECT_EQ(m_Layout->GetRegion(0)->GetCoords()->GetNoPoints(), 3);
}

TEST_F(LayoutEditCommands, DecliningOrSelectingNothingChangesNothing)
{
    SetLevel(CDisplayMode::REGIONS);
    CLayoutRegion* region = AddRegion(m_Layout, "r", 0, 0, 10, 10);
    m_View.selected = {region};
    m_Prompts.ExpectMessage(PromptAnswer::No);
    m_Commands.OnCommand(CLayoutEditCommands::CONVERT_TO_ISOTHETIC);
    m_View.selected.clear();
    // "Adjust outlines on all levels" says nothing; "Adjust outline to text lines" complains.
    m_Commands.OnCommand(CLayoutEditCommands::ADJUST_ALL_LEVELS);
    m_Prompts.ExpectMessage();
    m_Commands.OnCommand(CLayoutEditCommands::ADJUST_TO_LINES);
    ASSERT_EQ(m_Prompts.Asked().size(), 2u);
    EXPECT_EQ(m_Prompts.Asked()[1].caption, QStringLiteral("Wrong Selection"));
    EXPECT_EQ(m_Prompts.Asked()[1].text, QStringLiteral("Select text regions with text lines."));
    EXPECT_FALSE(m_Document.IsModified());
}

TEST_F(LayoutEditCommands, AReassignmentThatMovesNothingLeavesTheDocumentUnmodified)
{
    SetLevel(CDisplayMode::TEXTLINES);
    CLayoutRegion* region = AddRegion(m_Layout, "r", 0, 0, 100, 100);
    CTextLine* line = AddLine(region, "l", 10, 10, 90, 20);
    m_View.selected = {line};
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectMessage();
    m_Commands.OnCommand(CLayoutEditCommands::REASSIGN);
    ASSERT_TRUE(m_Document.IsAlgorithmRunning());
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(m_Prompts.Asked().size(), 2u);
    EXPECT_EQ(m_Prompts.Asked()[1].text, QStringLiteral("Number of reassigned regions: 0"));
    EXPECT_EQ(m_Prompts.Asked()[1].caption, QStringLiteral("Result"));
    EXPECT_FALSE(m_Document.IsModified());
}

TEST_F(LayoutEditCommands, AFailedPropagationIsUndoneBeforeItsMessage)
{
    SetLevel(CDisplayMode::TEXTLINES);
    CLayoutRegion* region = AddRegion(m_Layout, "r", 0, 0, 300, 100);
    CTextLine* line = AddLine(region, "l", 0, 0, 300, 50);
    AddGlyph(AddWord(line, "ab", 0, 0, 100, 50), "a", 0, 0, 40, 50);
    CWord* c = AddWord(line, "c", 150, 0, 200, 50);
    AddGlyph(c, "gc", 150, 0, 190, 50);
    // "ab" has one glyph for two characters: the run fails after it changed the line's words.
    line->SetTextUnicode(CUniString("ab c"));
    m_View.selected = {line};
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectMessage();
    m_Commands.OnCommand(CLayoutEditCommands::PROPAGATE_TEXT);
    ASSERT_EQ(m_Prompts.Asked().size(), 2u);
    EXPECT_EQ(m_Prompts.Asked()[1].caption, QStringLiteral("Error Message"));
    EXPECT_TRUE(m_Prompts.Asked()[1].text.startsWith(
        QStringLiteral("The text propagation was not successful, all changes will be "
                       "undone.\n\nDetails:\n\n")));
    CTextLine* restored =
        dynamic_cast<CTextRegionInfo*>(m_Layout->GetRegion(0)->GetRegionInfo())->GetTextLine(0);
    for (int w = 0; w < restored->GetWordCount(); ++w)
        EXPECT_EQ(restored->GetWord(w)->GetTextUnicode(), QString()) << w;
    EXPECT_FALSE(m_Document.IsModified());
    EXPECT_EQ(m_Document.GetOperationHistory()->GetSize(), 0);
}

TEST_F(LayoutEditCommands, StatisticsShowTheCountsUnderTheDocumentsTitle)
{
    m_Document.SetTitle(CUniString("page.xml"));
    AddRegion(m_Layout, "r", 0, 0, 10, 10);
    m_Prompts.ExpectLongMessage();
    m_Commands.OnCommand(CLayoutEditCommands::STATISTICS);
    ASSERT_EQ(m_Prompts.Asked().size(), 1u);
    EXPECT_EQ(m_Prompts.Asked()[0].caption, QStringLiteral("Document Statistics for page.xml"));
    EXPECT_TRUE(m_Prompts.Asked()[0].text.contains(QStringLiteral("   1 regions\n")));
}

TEST_F(LayoutEditCommands, TheEnablingRulesFollowLevelSelectionAndRuns)
{
    SetLevel(CDisplayMode::TEXTLINES);
    CLayoutRegion* region = AddRegion(m_Layout, "r", 0, 0, 100, 100);
    CTextLine* a = AddLine(region, "a", 0, 0, 100, 10);
    CTextLine* b = AddLine(region, "b", 0, 20, 100, 30);
    EXPECT_FALSE(m_Commands.IsEnabled(CLayoutEditCommands::MERGE_TEXT_LINES));
    m_View.selected = {a, b};
    EXPECT_TRUE(m_Commands.IsEnabled(CLayoutEditCommands::MERGE_TEXT_LINES));
    EXPECT_FALSE(m_Commands.IsEnabled(CLayoutEditCommands::MERGE_WORDS));
    EXPECT_TRUE(m_Commands.IsEnabled(CLayoutEditCommands::REASSIGN));
    EXPECT_FALSE(m_Commands.IsEnabled(CLayoutEditCommands::ADJUST_TO_WORDS));
    SetLevel(CDisplayMode::REGIONS);
    EXPECT_FALSE(m_Commands.IsEnabled(CLayoutEditCommands::REASSIGN));
    EXPECT_TRUE(m_Commands.IsEnabled(CLayoutEditCommands::CONVERT_TO_BOX));
}

TEST_F(LayoutEditCommands, AStoppedBorderDetectionPutsTheOldBorderBack)
{
    m_Document.SetBiLevelImage(COpenCvBiLevelImage::Create(200, 100, RGBCOLOUR_WHITE));
    auto* border = new CRegionPointList();
    for (const auto& [x, y] : {std::pair{5, 5}, {195, 5}, {195, 95}, {5, 95}})
        border->AddPoint(x, y);
    m_Layout->SetBorder(border);
    m_Commands.OnCommand(CLayoutEditCommands::DETECT_BORDER);
    ASSERT_TRUE(m_Document.IsAlgorithmRunning());
    m_Document.GetRunningAlgorithm()->SendStopSignal();
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(m_Layout->GetBorder(), nullptr);
    EXPECT_EQ(ToPoints(*m_Layout->GetBorder()), (Points{{5, 5}, {195, 5}, {195, 95}, {5, 95}}));
    EXPECT_EQ(m_Document.GetOperationHistory()->GetSize(), 0);
    EXPECT_FALSE(m_Document.IsModified());
}
