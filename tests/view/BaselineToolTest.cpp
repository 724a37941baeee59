// The baseline tool: adding and deleting points by distance, x order, snapping to ink, the
// completion of one-point baselines, the commands, and a hovered point that belongs to another
// line than the one under the cursor.

#include "ToolFixture.h"

#include "layoutfiles/WrittenPage.h"
#include "support/TempFolder.h"

#include "document/ToolModes.h"
#include "imaging/OpenCvImage.h"
#include "layout/TextLine.h"
#include "support/Screens.h"
#include "view/BaselineTool.h"

#include <functional>

namespace {

using namespace Ostrel;

// Each test opens a small page, drives the view by commands and mouse events in page coordinates,
// and reads the result back from the layout. The helpers look a line up by its id on each call, so
// no test holds a line pointer across an edit or an undo.
class BaselineToolTest : public ToolFixture
{
protected:
    // l1 (20..300, 50..130) with a baseline from (50, 100) to (150, 100).
    CDocumentView* OpenLine()
    {
        CDocumentView* view =
            Open(QStringLiteral("<TextRegion id=\"r\">%1<TextLine id=\"l1\">%2"
                                "<Baseline points=\"%3\"/></TextLine></TextRegion>")
                     .arg(Box(10, 10, 390, 290), Box(20, 50, 300, 130),
                          QStringLiteral("50,100 150,100")));
        // Fatal gtest assertions work only in functions returning void, so a failed open is handed
        // back as null and each test asserts on it before using the view.
        if (!view)
            return nullptr;
        view->SetDisplayMode(CDisplayMode::TEXTLINES);
        return view;
    }
    static CTextLine* Line(CDocumentView* view, const char* id)
    {
        // The cast is unchecked: the id has to name a text line of the open page.
        return static_cast<CTextLine*>(Layout(view)->FindRegion(2, CUniString(id)));
    }
    static std::vector<QPoint> Baseline(CDocumentView* view, const char* id)
    {
        return Points(Line(view, id)->GetBaseline());
    }
    static CBaselineTool& Tool(CDocumentView* view)
    {
        return view->GetMouseHandler().GetBaselineTool();
    }
};

TEST(BaselineInsertion, XOrder)
{
    // A tie is where the rule shows: 20 into {10, 20, 20, 30} gives 1, ahead of both equal values,
    // but 20 into {10, 20, 20} equals the last value and is appended at 3. Without a tie the index
    // is the number of smaller values, so 15 into {10, 20} gives 1.
    const struct
    {
        std::vector<int> xs;
        int x;
        int index;
    } cases[] = {
        {{}, 5, 0},
        {{10, 20}, 5, 0},
        {{10, 20}, 15, 1},
        {{10, 20}, 25, 2},
        {{10, 20, 20, 30}, 20, 1}, // before equal ones
        {{10, 20, 20}, 20, 3},     // except at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBaselineTool::InsertionIndex(c.xs, c.x), c.index) << c.x;
}

TEST_F(BaselineToolTest, TenPixelsDeletesElevenAddsAndSmallestXComesFirst)
{
    CDocumentView* view = OpenLine();
    ASSERT_NE(view, nullptr);
    view->RunViewCommand(33475);
    ASSERT_EQ(view->GetToolMode(), TOOL_MODE_BASELINE);
    // The click is 11 off the point (150, 100) in both x and y, just too far to hit it, so a new
    // point is added.
    Click(view, 161, 111);
    EXPECT_EQ(Baseline(view, "l1"), (std::vector<QPoint>{{50, 100}, {150, 100}, {161, 111}}));
    EXPECT_EQ(UndoText(view), QStringLiteral("Add baseline point"));
    // This one is 10 off (50, 100) in both directions. The straight distance is about 14, yet it
    // still counts as a hit, so the limit of ten holds for x and y separately.
    Click(view, 60, 110);
    EXPECT_EQ(Baseline(view, "l1"), (std::vector<QPoint>{{150, 100}, {161, 111}}));
    EXPECT_EQ(UndoText(view), QStringLiteral("Delete baseline point"));
    // No point is near, and x 30 is below 150 and 161, so the new point goes to the front although
    // it was added last.
    Click(view, 30, 90);
    EXPECT_EQ(Baseline(view, "l1").front(), QPoint(30, 90));
    // The two undos take back the point at (30, 90) and the deletion of (50, 100). The first
    // addition stays, so the document still differs from the one opened.
    ASSERT_TRUE(History(view)->Undo());
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(Baseline(view, "l1"), (std::vector<QPoint>{{50, 100}, {150, 100}, {161, 111}}));
    EXPECT_TRUE(view->GetDocument()->IsModified());
}

TEST_F(BaselineToolTest, SnapsToTheBottomOfShallowInkUnlessCtrl)
{
    CDocumentView* view = OpenLine();
    ASSERT_NE(view, nullptr);
    COpenCvImage* image = view->GetDocument()->GetBiLevelImage();
    // A patch three rows high, 9 to 11 pixels below the cursor used later. Its last row, 106, is
    // the y the preview has to take.
    for (int x = 95; x <= 105; ++x)
        for (int y = 104; y <= 106; ++y)
            image->SetBlack(x, y);
    // Ink from just below the cursor past the 16-pixel window.
    for (int y = 96; y <= 130; ++y)
        image->SetBlack(250, y);
    view->SetToolMode(TOOL_MODE_BASELINE, true);
    Move(view, 100, 95);
    EXPECT_EQ(Tool(view).GetPreviewPoint(), QPoint(100, 106));
    TestSupport::SaveGrab(view->viewport(), QStringLiteral("BaselinePreview"));
    // The same position with Ctrl held: the ink is still there, but the preview stays at the
    // cursor's own y of 95.
    Move(view, 100, 95, Handler::MK_CONTROL);
    EXPECT_EQ(Tool(view).GetPreviewPoint(), QPoint(100, 95));
    // This column of ink runs on to 130, so no lower edge is found within reach of the cursor and
    // the point is left where it is.
    Move(view, 250, 95);
    EXPECT_EQ(Tool(view).GetPreviewPoint(), QPoint(250, 95));
    Move(view, 350, 200); // outside every line
    EXPECT_FALSE(Tool(view).GetPreviewPoint().has_value());
    Grab(view);
}

TEST_F(BaselineToolTest, OnePointBaselineBecomesTwoOnToolChange)
{
    CDocumentView* view = OpenLine();
    ASSERT_NE(view, nullptr);
    // The delete command is enabled only with a selection, so the line is selected first. With its
    // baseline gone, the next click starts a new one.
    view->SelectAll(true);
    view->RunViewCommand(33476);
    view->RunViewCommand(33475);
    Click(view, 100, 110);
    ASSERT_EQ(Baseline(view, "l1"), (std::vector<QPoint>{{100, 110}}));
    // The command that chose the tool also leaves it, and leaving completes the baseline: the ends
    // take the line's left and right bounds, 20 and 300, at the clicked y of 110.
    view->RunViewCommand(33475);
    EXPECT_EQ(view->GetToolMode(), view->GetDefaultToolMode());
    // A horizontal segment across the line; the writer's completion keeps the clicked point.
    EXPECT_EQ(Baseline(view, "l1"), (std::vector<QPoint>{{20, 110}, {100, 110}, {300, 110}}));
}

TEST_F(BaselineToolTest, HidingTheBaselinesLeavesTheBaselineToolShowingThemKeepsIt)
{
    CDocumentView* view = OpenLine();
    ASSERT_NE(view, nullptr);
    view->RunViewCommand(33475);
    ASSERT_EQ(view->GetToolMode(), TOOL_MODE_BASELINE);
    view->RunViewCommand(33477);
    EXPECT_FALSE(Tool(view).IsShowBaselines());
    EXPECT_EQ(view->GetToolMode(), view->GetDefaultToolMode());
    view->RunViewCommand(33475);
    ASSERT_EQ(view->GetToolMode(), TOOL_MODE_BASELINE);
    // The command toggles, so the flag being true afterwards also proves that choosing the tool
    // had not shown the baselines by itself.
    view->RunViewCommand(33477);
    EXPECT_TRUE(Tool(view).IsShowBaselines());
    EXPECT_EQ(view->GetToolMode(), TOOL_MODE_BASELINE);
}

TEST_F(BaselineToolTest, DeleteBaselinesOfSelectedLines)
{
    CDocumentView* view = OpenLine();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsViewCommandEnabled(33476));
    view->SelectAll(true);
    ASSERT_TRUE(view->IsViewCommandEnabled(33476));
    view->RunViewCommand(33476);
    // The line loses its baseline object altogether; it does not keep one with no points.
    EXPECT_EQ(Line(view, "l1")->GetBaseline(), nullptr);
    EXPECT_EQ(UndoText(view), QStringLiteral("Delete baseline"));
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(Baseline(view, "l1").size(), 2u);
}

// The upper line's baseline dips into the lower line; deleting its point there must change the
// upper baseline only, and undo must restore that one.
TEST_F(BaselineToolTest, HoveredPointBelongsToTheLineThatHoldsIt)
{
    CDocumentView* view =
        Open(QStringLiteral("<TextRegion id=\"r\">%1"
                            "<TextLine id=\"up\">%2<Baseline points=\"50,70 150,85 250,70\"/>"
                            "</TextLine><TextLine id=\"low\">%3"
                            "<Baseline points=\"50,130 250,130\"/></TextLine></TextRegion>")
                 .arg(Box(10, 10, 390, 290), Box(20, 20, 300, 80), Box(20, 81, 300, 140)));
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::TEXTLINES);
    view->SetToolMode(TOOL_MODE_BASELINE, true);
    // The cursor at y 78 is still inside the upper box, which ends at 80, while the point at y 85
    // lies in the lower one. They are 7 apart, so the point is hovered, with index 1 in the upper
    // baseline.
    Move(view, 150, 78);
    ASSERT_EQ(Tool(view).GetHoveredIndex(), 1);
    Grab(view);
    Click(view, 150, 78);
    EXPECT_EQ(Baseline(view, "up"), (std::vector<QPoint>{{50, 70}, {250, 70}}));
    EXPECT_EQ(Baseline(view, "low"), (std::vector<QPoint>{{50, 130}, {250, 130}}));
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(Baseline(view, "up"), (std::vector<QPoint>{{50, 70}, {150, 85}, {250, 70}}));
    EXPECT_EQ(Baseline(view, "low"), (std::vector<QPoint>{{50, 130}, {250, 130}}));
}

// Each click of the tool is one undo step: undone it gives back the page as written before it,
// redone the page after it, and everything the click did not touch (the other line, the texts,
// confidences and custom attributes) stays as read.
TEST_F(BaselineToolTest, EachClickIsOneStepThatUndoAndRedoGiveBackExactly)
{
    const QString text =
        QStringLiteral("<TextEquiv conf=\"0.25\"><Unicode>%1</Unicode></TextEquiv>");
    // The cases share one view and run in this order, each starting from what the one before left:
    // the only point deleted from l2 is the one added just before. Ctrl keeps added points exactly
    // where they are clicked.
    const struct
    {
        const char* name;
        std::function<void(CDocumentView*)> act;
    } cases[] = {
        {"add between", [](CDocumentView* v) { Click(v, 100, 110, true, Handler::MK_CONTROL); }},
        {"add first", [](CDocumentView* v) { Click(v, 25, 60, true, Handler::MK_CONTROL); }},
        {"delete a point", [](CDocumentView* v) { Click(v, 150, 100); }},
        {"first point of a line without one",
         [](CDocumentView* v) { Click(v, 100, 200, true, Handler::MK_CONTROL); }},
        {"delete the only point", [](CDocumentView* v) { Click(v, 100, 200); }},
        {"first point of an emptied baseline",
         [](CDocumentView* v) { Click(v, 200, 190, true, Handler::MK_CONTROL); }},
        // Completed across its line when the tool was chosen.
        {"delete from a one-point baseline", [](CDocumentView* v) { Click(v, 24, 232); }},
    };
    // The first arg call fills %1 to %5 with boxes, the second %6 to %11. The texts end in a
    // no-break space, a plain space or a line break and a space, which a careless rewrite of the
    // page would lose.
    CDocumentView* view =
        Open(QStringLiteral("<TextRegion id=\"r\" custom=\"structure {type:x;}\">%1"
                            "<TextLine id=\"l1\" custom=\"readingOrder {index:0;}\">%2"
                            "<Baseline points=\"50,100 150,100\"/><Word id=\"w1\">%3"
                            "<Glyph id=\"g1\">%4%6</Glyph>%7</Word>%8</TextLine>"
                            "<TextLine id=\"l2\">%5%9</TextLine>"
                            "<TextLine id=\"l3\">%10<Baseline points=\"300,230\"/></TextLine>"
                            "%11</TextRegion>")
                 .arg(Box(10, 10, 390, 290), Box(20, 50, 300, 130), Box(30, 60, 120, 120),
                      Box(30, 60, 70, 120), Box(20, 150, 300, 210))
                 .arg(text.arg(QStringLiteral("a")), text.arg(QStringLiteral("ab")),
                      text.arg(QStringLiteral("ab\u00a0")), text.arg(QStringLiteral(" ")),
                      Box(20, 215, 380, 280), text.arg(QStringLiteral("ab\n "))));
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::TEXTLINES);
    // This has to come before the loop: it completes the single point of l3 to x 20, 300 and 380,
    // so that change is already in the first snapshot. The last case then hits (20, 230) from (24,
    // 232).
    view->SetToolMode(TOOL_MODE_BASELINE, true);
    TestSupport::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = WrittenPage(Layout(view), folder, "page.xml");
        const int steps = History(view)->GetSize();
        c.act(view);
        const std::string after = WrittenPage(Layout(view), folder, "page.xml");
        // Without this check a click that did nothing could pass the comparisons after undo and
        // redo.
        EXPECT_NE(after, before);
        EXPECT_EQ(History(view)->GetSize(), steps + 1);
        ASSERT_TRUE(History(view)->Undo());
        EXPECT_EQ(WrittenPage(Layout(view), folder, "page.xml"), before);
        // The redo also leaves the edit in place for the next case.
        ASSERT_TRUE(History(view)->Redo());
        EXPECT_EQ(WrittenPage(Layout(view), folder, "page.xml"), after);
    }
    Grab(view);
}

// An undo under a hovered point changes the baseline the hover was found in: a click there
// without a move must not delete whatever point now has the hovered point's place in it.
TEST_F(BaselineToolTest, AClickAfterAnUndoDeletesNoPointThatIsNotUnderTheCursor)
{
    CDocumentView* view = OpenLine();
    ASSERT_NE(view, nullptr);
    view->SetToolMode(TOOL_MODE_BASELINE, true);
    // Adding a point and deleting it again leaves the two original points, with the deletion as
    // the newest step for the undo below.
    Click(view, 100, 100, true, Handler::MK_CONTROL);
    Click(view, 100, 100);
    ASSERT_EQ(Baseline(view, "l1"), (std::vector<QPoint>{{50, 100}, {150, 100}}));
    Move(view, 150, 100);
    ASSERT_EQ(Tool(view).GetHoveredIndex(), 1);
    // The undo puts (100, 100) back at index 1 and moves the hovered (150, 100) to index 2, so the
    // remembered index now names another point.
    ASSERT_TRUE(History(view)->Undo());
    ASSERT_EQ(Baseline(view, "l1"), (std::vector<QPoint>{{50, 100}, {100, 100}, {150, 100}}));
    Handler& handler = view->GetMouseHandler();
    const QPoint at = At(view, 150, 100);
    // Press and release go straight to the handler, with no move before them that would find the
    // hover anew. Acting on the old index 1 would delete (100, 100).
    handler.OnButtonDown(Handler::MK_LBUTTON, false, at.x(), at.y());
    handler.OnButtonUp(0, true, at.x(), at.y());
    EXPECT_EQ(Baseline(view, "l1"), (std::vector<QPoint>{{50, 100}, {100, 100}, {150, 100}}));
    // Moved onto it again, the click deletes the point under the cursor.
    Click(view, 150, 100);
    EXPECT_EQ(Baseline(view, "l1"), (std::vector<QPoint>{{50, 100}, {100, 100}}));
}

} // namespace
