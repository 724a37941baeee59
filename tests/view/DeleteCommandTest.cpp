// The delete command: the level's question with one or two choices, the children kept in the
// temporary objects, one undo step for one object and a snapshot for several, and the border.

#include "ToolFixture.h"

#include "document/ToolModes.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "view/SelectionHandler.h"

namespace {

using namespace Ostrel;
using Kind = TestSupport::ScriptedPromptService::Kind;

class DeleteCommandTest : public ToolFixture
{
protected:
    // t1 with a line of three words, t2 without lines.
    CDocumentView* OpenTwoRegions()
    {
        return Open(QStringLiteral(
                        "<Border>%1</Border>"
                        "<TextRegion id=\"t1\">%2<TextLine id=\"l1\">%3<Word id=\"w1\">%4</Word>"
                        "<Word id=\"w2\">%5</Word><Word id=\"w3\">%6</Word></TextLine></TextRegion>"
                        "<TextRegion id=\"t2\">%7</TextRegion>")
                        .arg(Box(5, 5, 395, 295), Box(20, 20, 180, 140), Box(30, 30, 170, 60),
                             Box(30, 30, 70, 60), Box(80, 30, 120, 60), Box(130, 30, 170, 60),
                             Box(250, 20, 350, 200)));
    }
};

TEST_F(DeleteCommandTest, RegionsOnlyMovesTheLinesToTheTemporaryRegion)
{
    CDocumentView* view = OpenTwoRegions();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    view->SelectAll(true);
    m_Prompts.ExpectDeleteChoice(2);
    view->RunViewCommand(32795);
    const auto question = m_Prompts.Asked().back();
    EXPECT_EQ(question.kind, Kind::DeleteChoice);
    EXPECT_EQ(question.caption, QStringLiteral("Delete Regions"));
    EXPECT_EQ(question.text, QStringLiteral("Delete selected region(s)?"));
    EXPECT_EQ(m_Prompts.LastDeleteChoices(),
              (QStringList{QStringLiteral("Delete with child lines"),
                           QStringLiteral("Delete region(s) only")}));
    EXPECT_EQ(Layout(view)->GetRegionById(CUniString("t1")), nullptr);
    EXPECT_EQ(Layout(view)->GetRegionById(CUniString("t2")), nullptr);
    auto* temp = static_cast<CTextRegionInfo*>(Layout(view)->GetTempTextRegion()->GetRegionInfo());
    bool found = false;
    for (int i = 0; i < temp->GetTextLineCount(); ++i)
        found = found || temp->GetTextLine(i)->GetId() == QStringLiteral("l1");
    EXPECT_TRUE(found);
    EXPECT_EQ(UndoText(view), QStringLiteral("Delete Regions"));
    EXPECT_TRUE(view->GetDocument()->IsModified());
    EXPECT_TRUE(Selected(view).isEmpty());
}

TEST_F(DeleteCommandTest, OneWordOneStepThreeWordsOneSnapshotCancelKeepsAll)
{
    CDocumentView* view = OpenTwoRegions();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::WORDS);
    auto* line = static_cast<CTextLine*>(Layout(view)->FindRegion(2, CUniString("l1")));
    ASSERT_NE(line, nullptr);

    view->SelectAll(true);
    m_Prompts.ExpectDeleteChoice(0);
    view->RunViewCommand(32795);
    EXPECT_EQ(line->GetWordCount(), 3);
    EXPECT_TRUE(Selected(view).isEmpty()) << "a cancelled deletion leaves nothing selected";
    // Words without glyphs: one choice, reading "Delete".
    EXPECT_EQ(m_Prompts.LastDeleteChoices(), (QStringList{QStringLiteral("Delete"), QString()}));

    view->SetObjectSelected(line->GetWord(0), true);
    m_Prompts.ExpectDeleteChoice(1);
    const int steps = History(view)->GetSize();
    view->RunViewCommand(32795);
    EXPECT_EQ(line->GetWordCount(), 2);
    EXPECT_EQ(History(view)->GetSize(), steps + 1);
    EXPECT_NE(UndoText(view), QStringLiteral("Delete Words"));
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(line->GetWordCount(), 3);

    view->SelectAll(true);
    m_Prompts.ExpectDeleteChoice(1);
    view->RunViewCommand(32795);
    EXPECT_EQ(line->GetWordCount(), 0);
    EXPECT_EQ(UndoText(view), QStringLiteral("Delete Words"));
}

TEST_F(DeleteCommandTest, BorderAskedThenUndoRestoresIt)
{
    CDocumentView* view = OpenTwoRegions();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::BORDER);
    const std::vector<QPoint> border = Points(Layout(view)->GetBorder());
    ASSERT_EQ(border.size(), 4u);
    Click(view, 200, 150);
    ASSERT_TRUE(view->GetToolState().m_BorderSelected);

    m_Prompts.ExpectMessage(PromptAnswer::No);
    view->RunViewCommand(32795);
    EXPECT_EQ(Points(Layout(view)->GetBorder()), border);

    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    view->RunViewCommand(32795);
    const auto question = m_Prompts.Asked().back();
    EXPECT_EQ(question.caption, QStringLiteral("Delete Border"));
    EXPECT_EQ(question.text, QStringLiteral("Delete document border?"));
    EXPECT_EQ(question.buttons, PromptButtons::YesNoCancel);
    EXPECT_TRUE(Points(Layout(view)->GetBorder()).empty());
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(Points(Layout(view)->GetBorder()), border);
}

TEST_F(DeleteCommandTest, ImageLevelWithoutComponentsDoesNothing)
{
    CDocumentView* view = OpenTwoRegions();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::IMAGE);
    for (int mode : {TOOL_MODE_SELECT, TOOL_MODE_EDIT}) {
        view->SetToolMode(mode, true);
        const std::size_t asked = m_Prompts.Asked().size();
        view->GetMouseHandler().OnDelete();
        EXPECT_EQ(m_Prompts.Asked().size(), asked);
        EXPECT_FALSE(view->GetDocument()->IsModified());
    }
}

} // namespace
