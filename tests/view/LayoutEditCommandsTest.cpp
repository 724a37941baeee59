// The layout edit commands: outline conversion, reassignment, text propagation, adjustment and
// the statistics, with their questions and what they leave in the document.

#include "EditingFixture.h"

#include "document/undo/OperationHistory.h"
#include "foundation/Algorithm.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "support/PointLists.h"
#include "view/LayoutEditCommands.h"
#include "view/ViewDialogs.h"

using namespace Ostrel;
using namespace Ostrel::PageBuilder;
using TestSupport::Points;
using TestSupport::ToPoints;

namespace {

// Confirms the options of a parent's creation as they start; the other dialogs are not asked.
class ConfirmingDialogs : public CViewDialogs
{
public:
    // The glyph question of these tests does not depend on this answer: the merge asks the view,
    // which records the question in m_View.glyphQuestions and replies with m_View.glyphAnswer.
    bool AskGlyphProperties(CGlyphProperties&, QWidget*) override { return false; }
    void EditOutlineStyles(int (&)[9][9], QWidget*) override {}
    std::optional<CMergerParams> AskMergerParams(CEditorHost*, QWidget*) override
    {
        // An engaged optional with default-constructed parameters, so the create-parent commands
        // go on to do their work instead of ending at the dialog.
        return CMergerParams{};
    }
    void MergeRegions(CQuilloraView*, CQuilloraDoc*, std::unique_ptr<std::vector<CRegion*>>,
                      QWidget*) override
    {
    }
};

class LayoutEditCommands : public EditingFixture
{
protected:
    // Must stay declared before m_Commands, which receives its address: members are built in the
    // order of declaration and destroyed in reverse, so the dialogs outlive the commands that
    // point to them.
    ConfirmingDialogs m_Dialogs;
    CLayoutEditCommands m_Commands{m_View, m_Document, &m_Dialogs};
};

} // namespace

// The corners (50,10), (90,80) and (10,60) span x 10 to 90 and y 10 to 80, which gives the four
// expected points. ToPoints keeps their order, so a box starting at another corner or running the
// other way round fails too.
TEST_F(LayoutEditCommands, ConvertingATriangleToABoxStartsTopLeftAndGoesRight)
{
    SetLevel(CDisplayMode::REGIONS);
    // The 10 by 10 box is only a placeholder; SetCoords below replaces it with the triangle.
    CLayoutRegion* triangle = AddRegion(m_Layout, "t", 0, 0, 10, 10);
    auto* outline = new CRegionPointList();
    outline->AddPoint(50, 10);
    outline->AddPoint(90, 80);
    outline->AddPoint(10, 60);
    triangle->SetCoords(outline);
    m_View.selected = {triangle};
    // The answer is scripted before the command because the question is asked inside OnCommand.
    // The same order holds in the other tests with prompts.
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Commands.OnCommand(CLayoutEditCommands::CONVERT_TO_BOX);
    EXPECT_EQ(ToPoints(*triangle->GetCoords()), (Points{{10, 10}, {90, 10}, {90, 80}, {10, 80}}));
    EXPECT_EQ(m_Prompts.Asked()[0].caption, QStringLiteral("Convert to Bounding Box"));
    EXPECT_TRUE(m_Document.IsModified());
    m_Document.OnEditUndo();
    // The point count is enough to tell the two outlines apart: three for the restored triangle,
    // four for the box.
    EXPECT_EQ(m_Layout->GetRegion(0)->GetCoords()->GetNoPoints(), 3);
}

// Covers both ways out without an edit: a question answered with No, and commands given no
// selection. The unmodified flag is checked once at the end, so it speaks for the three commands
// together.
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
    // Scripted only now, after ADJUST_ALL_LEVELS has run, because that command is expected to ask
    // nothing.
    m_Prompts.ExpectMessage();
    m_Commands.OnCommand(CLayoutEditCommands::ADJUST_TO_LINES);
    // Entry 0 is the declined isothetic question and entry 1 the complaint of ADJUST_TO_LINES. A
    // message from ADJUST_ALL_LEVELS would raise the count to three.
    ASSERT_EQ(m_Prompts.Asked().size(), 2u);
    EXPECT_EQ(m_Prompts.Asked()[1].caption, QStringLiteral("Wrong Selection"));
    EXPECT_EQ(m_Prompts.Asked()[1].text, QStringLiteral("Select text regions with text lines."));
    EXPECT_FALSE(m_Document.IsModified());
}

// The line's box, x 10 to 90 and y 10 to 20, lies inside the only region, 0 to 100 both ways, so
// the run finds no other parent for it. The run still reports its count of 0, but must not mark
// the document as modified.
TEST_F(LayoutEditCommands, AReassignmentThatMovesNothingLeavesTheDocumentUnmodified)
{
    SetLevel(CDisplayMode::TEXTLINES);
    CLayoutRegion* region = AddRegion(m_Layout, "r", 0, 0, 100, 100);
    CTextLine* line = AddLine(region, "l", 10, 10, 90, 20);
    m_View.selected = {line};
    // Two prompts are scripted in the order they come: the question before the run, then the
    // result message that follows it.
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectMessage();
    m_Commands.OnCommand(CLayoutEditCommands::REASSIGN);
    // The command returns while its run is still going on. The result message and the final state
    // of the document can be examined only after WaitIdle.
    ASSERT_TRUE(m_Document.IsAlgorithmRunning());
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(m_Prompts.Asked().size(), 2u);
    EXPECT_EQ(m_Prompts.Asked()[1].text, QStringLiteral("Number of reassigned regions: 0"));
    EXPECT_EQ(m_Prompts.Asked()[1].caption, QStringLiteral("Result"));
    EXPECT_FALSE(m_Document.IsModified());
}

// Checks an order and not just an end state: the changes of the failed run are taken back first,
// and the message comes after that. A callback looks at the layout while the message is open,
// because afterwards both orders would look the same.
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
    // The words must be whole again while the failure is on screen, not only after it.
    QStringList textsWhileShown;
    // Called for each prompt as it is being answered. The caption filter skips the opening
    // question, which comes before the run has changed anything and would add two more entries to
    // the list.
    m_Prompts.whileAsking = [&](const TestSupport::ScriptedPromptService::Question& question) {
        if (question.caption != QStringLiteral("Error Message"))
            return;
        // Looked up again from the layout rather than through the local line pointer, since an
        // undo may put other objects in place of the ones created above.
        CTextLine* shown =
            dynamic_cast<CTextRegionInfo*>(m_Layout->GetRegion(0)->GetRegionInfo())->GetTextLine(0);
        for (int w = 0; w < shown->GetWordCount(); ++w)
            textsWhileShown << shown->GetWord(w)->GetTextUnicode();
    };
    m_Commands.OnCommand(CLayoutEditCommands::PROPAGATE_TEXT);
    // The callback captures a local list by reference, so it is removed before that list goes out
    // of scope.
    m_Prompts.whileAsking = nullptr;
    // One empty text for each of the two words, as they had before the run. An empty list would
    // mean that the callback did not see the message, so the comparison also proves that it ran.
    EXPECT_EQ(textsWhileShown, (QStringList{QString(), QString()}));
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
    // The failed run must not leave an entry behind, or the user could undo something that has
    // already been taken back.
    EXPECT_EQ(m_Document.GetOperationHistory()->GetSize(), 0);
}

// The title is set first because the caption is built from it. The text is searched only for the
// region line, so other counts may change without touching this test.
TEST_F(LayoutEditCommands, StatisticsShowTheCountsUnderTheDocumentsTitle)
{
    m_Document.SetTitle(CUniString("page.xml"));
    AddRegion(m_Layout, "r", 0, 0, 10, 10);
    // The statistics come through the long message prompt, which is scripted separately from the
    // ordinary ExpectMessage.
    m_Prompts.ExpectLongMessage();
    m_Commands.OnCommand(CLayoutEditCommands::STATISTICS);
    ASSERT_EQ(m_Prompts.Asked().size(), 1u);
    EXPECT_EQ(m_Prompts.Asked()[0].caption, QStringLiteral("Document Statistics for page.xml"));
    EXPECT_TRUE(m_Prompts.Asked()[0].text.contains(QStringLiteral("   1 regions\n")));
}

// Walks one fixture through changing states: nothing selected, two lines selected at their own
// level, the same lines seen from the region level, a region selected, and a run in progress. The
// later checks build on the selection and level left by the earlier ones.
TEST_F(LayoutEditCommands, TheEnablingRulesFollowLevelSelectionAndRuns)
{
    SetLevel(CDisplayMode::TEXTLINES);
    CLayoutRegion* region = AddRegion(m_Layout, "r", 0, 0, 100, 100);
    CTextLine* a = AddLine(region, "a", 0, 0, 100, 10);
    CTextLine* b = AddLine(region, "b", 0, 20, 100, 30);
    EXPECT_FALSE(m_Commands.IsEnabled(CLayoutEditCommands::MERGE_TEXT_LINES));
    m_View.selected = {a, b};
    EXPECT_TRUE(m_Commands.IsEnabled(CLayoutEditCommands::MERGE_TEXT_LINES));
    // Two objects are selected, but they are lines and the level is TEXTLINES, so the merge
    // command of another level stays off.
    EXPECT_FALSE(m_Commands.IsEnabled(CLayoutEditCommands::MERGE_WORDS));
    EXPECT_TRUE(m_Commands.IsEnabled(CLayoutEditCommands::REASSIGN));
    EXPECT_FALSE(m_Commands.IsEnabled(CLayoutEditCommands::ADJUST_TO_WORDS));
    SetLevel(CDisplayMode::REGIONS);
    // The selection counts at the current level only: two text lines are no region.
    EXPECT_FALSE(m_Commands.IsEnabled(CLayoutEditCommands::CONVERT_TO_BOX));
    m_View.selected = {region};
    // Reassigning was possible for the lines above; a region at the region level does not qualify,
    // although it can be converted to a box.
    EXPECT_FALSE(m_Commands.IsEnabled(CLayoutEditCommands::REASSIGN));
    EXPECT_TRUE(m_Commands.IsEnabled(CLayoutEditCommands::CONVERT_TO_BOX));

    // While a run owns the layout every command waits, even the read-only statistics.
    const int enabled[] = {CLayoutEditCommands::CONVERT_TO_BOX, CLayoutEditCommands::DETECT_BORDER,
                           CLayoutEditCommands::STATISTICS};
    // Shared between the test and the algorithm, so the flag lives as long as either needs it. The
    // run lasts until it is set to true, which keeps the busy state in place for the checks.
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(m_Document.RunAlgorithmNoUndo(new WaitingAlgorithm(released)));
    // EXPECT and not ASSERT: a failed check must not leave the test before the flag below is set,
    // or the algorithm would go on waiting.
    for (int id : enabled)
        EXPECT_FALSE(m_Commands.IsEnabled(id)) << id;
    *released = true;
    ASSERT_TRUE(WaitIdle());
    // Level and selection are unchanged since before the run, so the three commands come back
    // without further action.
    for (int id : enabled)
        EXPECT_TRUE(m_Commands.IsEnabled(id)) << id;
}

TEST_F(LayoutEditCommands, AStoppedBorderDetectionPutsTheOldBorderBack)
{
    // A blank page of 200 by 100 pixels for the detection to work on; the border below lies 5
    // pixels inside it on each side.
    m_Document.SetBiLevelImage(COpenCvBiLevelImage::Create(200, 100, RGBCOLOUR_WHITE));
    auto* border = new CRegionPointList();
    // The first element names its type so that the list can be deduced as one of pairs; the plain
    // braces after it are converted to that type.
    for (const auto& [x, y] : {std::pair{5, 5}, {195, 5}, {195, 95}, {5, 95}})
        border->AddPoint(x, y);
    m_Layout->SetBorder(border);
    m_Commands.OnCommand(CLayoutEditCommands::DETECT_BORDER);
    ASSERT_TRUE(m_Document.IsAlgorithmRunning());
    // The assertion above guards this call, as the running algorithm is dereferenced without a
    // further check.
    m_Document.GetRunningAlgorithm()->SendStopSignal();
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(m_Layout->GetBorder(), nullptr);
    EXPECT_EQ(ToPoints(*m_Layout->GetBorder()), (Points{{5, 5}, {195, 5}, {195, 95}, {5, 95}}));
    // A stopped run counts as no edit: besides the old border, the history stays empty and the
    // modified flag stays off.
    EXPECT_EQ(m_Document.GetOperationHistory()->GetSize(), 0);
    EXPECT_FALSE(m_Document.IsModified());
}

namespace {

// Two glyphs "a" (symbol true) and "b" of one word, both selected at the glyph level: their
// merge makes "ab", which the user is asked to check.
class GlyphMerge : public LayoutEditCommands
{
protected:
    void SetUp() override
    {
        // Must come first: the base fixture sets up what the lines below build on.
        LayoutEditCommands::SetUp();
        SetLevel(CDisplayMode::GLYPHS);
        CLayoutRegion* region = AddRegion(m_Layout, "r", 0, 0, 200, 60);
        m_Word = AddWord(AddLine(region, "l", 0, 0, 200, 60), "w", 0, 0, 200, 60);
        m_First = AddGlyph(m_Word, "g1", 10, 10, 40, 50);
        // Kept as a local only, because the merge leaves one glyph in the word and that is
        // m_First; a member for the second would dangle afterwards.
        CGlyph* second = AddGlyph(m_Word, "g2", 60, 10, 90, 50);
        m_First->SetTextUnicode(CUniString("a"));
        m_First->SetSymbol(true);
        second->SetTextUnicode(CUniString("b"));
        m_View.selected = {m_First, second};
    }

    // Runs the merge and checks the question it leads to. The states read as 1 for set and true, 0
    // for not set and -1 for set and false, so the first glyph's symbol flag arrives as 1 and the
    // untouched ligature flag as 0. Callers must set glyphAnswer beforehand and leave
    // glyphQuestions empty, as exactly one question is expected.
    void Merge()
    {
        m_Commands.OnCommand(CLayoutEditCommands::MERGE_GLYPHS);
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(m_View.glyphQuestions.size(), 1u);
        const CGlyphProperties& asked = m_View.glyphQuestions[0];
        EXPECT_EQ(asked.symbolState, 1);
        EXPECT_EQ(asked.ligatureState, 0);
        EXPECT_EQ(asked.text, QStringLiteral("ab"));
        ASSERT_EQ(m_Word->GetGlyphCount(), 1);
        // The first glyph object itself survives and takes in the other, so callers may go on
        // using m_First.
        ASSERT_EQ(m_Word->GetGlyph(0), m_First);
    }

    CWord* m_Word = nullptr;
    CGlyph* m_First = nullptr;
};

} // namespace

TEST_F(GlyphMerge, AConfirmedAnswerIsWrittenIntoTheMergedGlyphAndUndoneWithTheMerge)
{
    // Symbol state -1 means set to false and ligature state 1 set to true, as the four flag checks
    // after the merge show. The text replaces the proposed "ab".
    m_View.glyphAnswer = CGlyphProperties{-1, 1, CUniString("\u00e6")};
    Merge();
    EXPECT_TRUE(m_First->IsSymbolSet());
    EXPECT_FALSE(m_First->GetSymbol());
    EXPECT_TRUE(m_First->IsLigatureSet());
    EXPECT_TRUE(m_First->GetLigature());
    EXPECT_EQ(m_First->GetTextUnicode(), QStringLiteral("\u00e6"));
    EXPECT_TRUE(m_Document.IsModified());

    // One undo brings both glyphs back as they were; a second merge answered with state 0 takes
    // the flags back to not set. The undo put a copy of the layout in place.
    ASSERT_EQ(m_Document.GetOperationHistory()->GetSize(), 1);
    // The history holds a single operation for both the merge and the written answer, so this one
    // step must bring back two glyphs with their own texts. Pointers into the old layout are then
    // stale, hence the new lookup of layout, word and glyphs.
    m_Document.OnEditUndo();
    m_Layout = m_Document.GetDocumentLayout();
    m_Word = static_cast<CWord*>(m_Layout->FindRegion(CRegion::TYPE_WORD, CUniString("w")));
    ASSERT_NE(m_Word, nullptr);
    ASSERT_EQ(m_Word->GetGlyphCount(), 2);
    m_First = m_Word->GetGlyph(0);
    EXPECT_EQ(m_First->GetTextUnicode(), QStringLiteral("a"));
    EXPECT_EQ(m_Word->GetGlyph(1)->GetTextUnicode(), QStringLiteral("b"));
    m_View.selected = {m_First, m_Word->GetGlyph(1)};
    // The first merge left its question in the list; without clearing it, Merge would count two
    // instead of one.
    m_View.glyphQuestions.clear();
    m_View.glyphAnswer = CGlyphProperties{0, 0, CUniString("x")};
    Merge();
    EXPECT_FALSE(m_First->IsSymbolSet());
    EXPECT_FALSE(m_First->IsLigatureSet());
    EXPECT_EQ(m_First->GetTextUnicode(), QStringLiteral("x"));
}

// No glyphAnswer is set, which stands for a dialog closed without confirming. The merge is kept
// with its proposed text and flags and still counts as one undoable operation.
TEST_F(GlyphMerge, AClosedDialogLeavesTheGlyphAsMerged)
{
    Merge();
    EXPECT_TRUE(m_First->IsSymbolSet());
    EXPECT_TRUE(m_First->GetSymbol());
    EXPECT_FALSE(m_First->IsLigatureSet());
    EXPECT_EQ(m_First->GetTextUnicode(), QStringLiteral("ab"));
    EXPECT_EQ(m_Document.GetOperationHistory()->GetSize(), 1);
}

// Runs the three create-parent commands in turn on one layout, so the later cases work on what the
// earlier ones left. Region, line and word serve as the existing parents for the new children.
TEST_F(LayoutEditCommands, CreatingAParentDropsTheSelectionOfTheParentLevel)
{
    struct Case
    {
        // Held by address because the display modes are static objects of CDisplayMode; the loop
        // dereferences it for SetLevel.
        const CDisplayMode* level;
        int command;
        // The level above the children, as the view records it: 1 for regions, 2 for text lines, 3
        // for words.
        int parentLevel;
    };
    const Case cases[] = {
        {&CDisplayMode::TEXTLINES, CLayoutEditCommands::CREATE_TEXT_REGION, 1},
        {&CDisplayMode::WORDS, CLayoutEditCommands::CREATE_TEXT_LINE, 2},
        {&CDisplayMode::GLYPHS, CLayoutEditCommands::CREATE_WORD, 3},
    };
    CLayoutRegion* region = AddRegion(m_Layout, "r", 0, 0, 300, 100);
    CTextLine* line = AddLine(region, "l", 0, 0, 300, 100);
    CWord* word = AddWord(line, "w", 0, 0, 300, 100);
    for (const Case& c : cases) {
        SetLevel(*c.level);
        // Two children of the level in the parent of that level.
        std::vector<CRegion*> children;
        for (int i = 0; i < 2; ++i) {
            // Places the two children side by side: x 10 to 90 for the first and 110 to 190 for
            // the second, so they do not overlap.
            const int left = 10 + 100 * i;
            if (c.parentLevel == 1)
                children.push_back(AddLine(region, i ? "l2" : "l1", left, 10, left + 80, 40));
            else if (c.parentLevel == 2)
                children.push_back(AddWord(line, i ? "w2" : "w1", left, 10, left + 80, 40));
            else
                children.push_back(AddGlyph(word, i ? "g2" : "g1", left, 10, left + 80, 40));
        }
        m_View.selected = children;
        // Drops what SetLevel and the previous case recorded, since the check below expects
        // exactly one entry.
        m_View.levelSelections.clear();
        m_Commands.OnCommand(c.command);
        ASSERT_TRUE(WaitIdle()) << c.command;
        // The one recorded call names the parent level with false, that is, its selection is taken
        // away and not set.
        EXPECT_EQ(m_View.levelSelections,
                  (std::vector<std::pair<int, bool>>{{c.parentLevel, false}}))
            << c.command;
    }
}
