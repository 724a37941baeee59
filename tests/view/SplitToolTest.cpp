// The split tools: a click over a text line splits it along the preview as one undo step, the
// word preview over a line without words, a region split with its note, and a right release
// with one point and no preview.

#include "ToolFixture.h"

#include "document/ToolModes.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"

#include <QTest>

namespace {

using namespace Ostrel;

class SplitToolTest : public ToolFixture
{
protected:
    // r (10..390, 10..290) with l1 (20..300, 50..130) over two bars of ink; r2 an empty text
    // region on the right.
    CDocumentView* OpenLine()
    {
        // The ink is in the file, so that the components found at loading hold it.
        return Open(
            QStringLiteral("<TextRegion id=\"r\">%1<TextLine id=\"l1\">%2</TextLine></TextRegion>"
                           "<TextRegion id=\"r2\">%3</TextRegion>")
                .arg(Box(10, 10, 300, 290), Box(20, 50, 290, 130), Box(320, 10, 390, 290)),
            400, 300, 100, {QRect(40, 60, 221, 6), QRect(40, 100, 221, 6)});
    }
    static CTextRegionInfo* Info(CDocumentView* view, const char* id)
    {
        return static_cast<CTextRegionInfo*>(
            Layout(view)->GetRegionById(CUniString(id))->GetRegionInfo());
    }
};

TEST_F(SplitToolTest, ClickSplitsTheLineAlongThePreviewAndUndoRestoresIt)
{
    CDocumentView* view = OpenLine();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::TEXTLINES);
    view->RunViewCommand(32839);
    ASSERT_EQ(view->GetToolMode(), TOOL_MODE_SPLITTEXTLINE);
    Move(view, 150, 85);
    EXPECT_EQ(view->GetToolState().m_SplitLine, QLine(20, 85, 290, 85));
    Click(view, 150, 85);
    ASSERT_TRUE(WaitForRun(view));
    EXPECT_EQ(Info(view, "r")->GetTextLineCount(), 2);
    EXPECT_EQ(UndoText(view), QStringLiteral("Split text line"));
    EXPECT_TRUE(view->GetDocument()->IsModified());
    EXPECT_TRUE(view->GetToolState().m_TemporaryPoints.empty());
    ASSERT_TRUE(History(view)->Undo());
    ASSERT_EQ(Info(view, "r")->GetTextLineCount(), 1);
    EXPECT_EQ(Info(view, "r")->GetTextLine(0)->GetId(), QStringLiteral("l1"));
}

TEST_F(SplitToolTest, WordPreviewOverALineWithoutWordsSpansTheLine)
{
    CDocumentView* view = OpenLine();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::WORDS);
    view->SetToolMode(TOOL_MODE_SPLITWORD, true);
    Move(view, 150, 90);
    EXPECT_EQ(view->GetToolState().m_SplitLine, QLine(150, 50, 150, 130));
}

TEST_F(SplitToolTest, RightReleaseWithOnePointAndNoPreviewDoesNothing)
{
    CDocumentView* view = OpenLine();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    view->SetToolMode(TOOL_MODE_SPLIT_REGION, true);
    Click(view, 150, 20);
    Click(view, 160, 30, false);
    EXPECT_FALSE(view->GetDocument()->IsAlgorithmRunning());
    EXPECT_EQ(view->GetToolState().m_TemporaryPoints.size(), 1u);
}

TEST_F(SplitToolTest, RegionSplitSelectsThePiecesAndNotesTheirCount)
{
    CDocumentView* view = OpenLine();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    view->SetToolMode(TOOL_MODE_SPLIT_REGION, true);
    Click(view, 5, 200);
    Click(view, 310, 200);
    Click(view, 310, 200, false);
    ASSERT_TRUE(WaitForRun(view));
    EXPECT_EQ(Layout(view)->GetRegionById(CUniString("r")), nullptr);
    EXPECT_EQ(Selected(view).size(), 2);
    EXPECT_EQ(view->GetMessage(), QStringLiteral("Region split into 2 new regions."));
    EXPECT_EQ(UndoText(view), QStringLiteral("Split region"));
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_NE(Layout(view)->GetRegionById(CUniString("r")), nullptr);
}

} // namespace
