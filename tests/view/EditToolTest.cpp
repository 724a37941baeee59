// The edit tool: capture distance, Ctrl snapping, inserting and selecting points, drags as one
// undo step, deleting points down to the question of the region, border or print space, and held
// points that outlive nothing.

#include "ToolFixture.h"

#include "document/ToolModes.h"
#include "foundation/Algorithm.h"
#include "support/Screens.h"
#include "view/EditTool.h"

#include <QTest>

namespace {

using namespace Ostrel;

// Rewrites an outline on the algorithm's thread: the diamond inside its bounding box.
class DiamondAlgorithm : public CAlgorithm
{
public:
    explicit DiamondAlgorithm(CRegion* object) : m_Object(object) {}

private:
    void DoRun() override
    {
        CRegionPointList* outline = m_Object->GetCoords();
        const int x1 = outline->GetBBX1(), x2 = outline->GetBBX2();
        const int y1 = outline->GetBBY1(), y2 = outline->GetBBY2();
        outline->DeletePoints();
        outline->AddPoint((x1 + x2) / 2, y1);
        outline->AddPoint(x2, (y1 + y2) / 2);
        outline->AddPoint((x1 + x2) / 2, y2);
        outline->AddPoint(x1, (y1 + y2) / 2);
        SetSuccess(true);
    }
    CRegion* m_Object;
};

class EditToolTest : public ToolFixture
{
protected:
    // r1's second point has the neighbours (100, 50) and (200, 150).
    CDocumentView* OpenEdit(int zoom = 100)
    {
        CDocumentView* view =
            Open(QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion><TextRegion id=\"r2\">%2"
                                "</TextRegion>")
                     .arg(Coords({{100, 50}, {150, 60}, {200, 150}, {100, 150}}),
                          Box(250, 20, 350, 120)),
                 400, 300, zoom);
        if (!view)
            return nullptr;
        view->SetDisplayMode(CDisplayMode::REGIONS);
        view->SetToolMode(TOOL_MODE_EDIT, true);
        return view;
    }
    static CRegion* R(CDocumentView* view, const char* id)
    {
        return Layout(view)->GetRegionById(CUniString(id));
    }
    static void Press(CDocumentView* view, int x, int y, int flags = 0)
    {
        const QPoint at = At(view, x, y);
        view->GetMouseHandler().OnMouseMove(flags, at.x(), at.y());
        view->GetMouseHandler().OnButtonDown(Handler::MK_LBUTTON | flags, false, at.x(), at.y());
    }
    static void Release(CDocumentView* view, int x, int y, int flags = 0)
    {
        const QPoint at = At(view, x, y);
        view->GetMouseHandler().OnButtonUp(flags, true, at.x(), at.y());
    }
};

TEST(EditToolRules, CaptureDistanceAndSnap)
{
    const struct
    {
        int zoom;
        int tolerance;
    } distances[] = {{400, 5}, {100, 10}, {50, 20}, {1600, 5}};
    for (const auto& c : distances)
        EXPECT_EQ(CEditTool::GetTolerance(c.zoom), c.tolerance) << c.zoom;
    const struct
    {
        QPoint cursor;
        QPoint expected;
    } snaps[] = {
        {{103, 52}, {103, 50}},   // both would land on (100, 50): only the nearer y snaps
        {{102, 52}, {102, 50}},   // equal distances (2, 2): x returns to the cursor
        {{150, 145}, {150, 150}}, // y to the next point only
        {{150, 100}, {150, 100}}, // nothing near
        {{198, 55}, {200, 50}},   // x to next, y to previous
    };
    for (const auto& c : snaps)
        EXPECT_EQ(CEditTool::Snap(c.cursor, {100, 50}, {200, 150}, 10), c.expected) << c.cursor;
}

TEST_F(EditToolTest, CtrlDragSnapsAndIsOneUndoStep)
{
    CDocumentView* view = OpenEdit();
    ASSERT_NE(view, nullptr);
    const int steps = History(view)->GetSize();
    Press(view, 150, 60);
    Move(view, 130, 58, Handler::MK_LBUTTON | Handler::MK_CONTROL);
    Move(view, 103, 52, Handler::MK_LBUTTON | Handler::MK_CONTROL);
    Release(view, 103, 52, Handler::MK_CONTROL);
    EXPECT_EQ(Points(R(view, "r1")->GetCoords())[1], QPoint(103, 50));
    EXPECT_EQ(History(view)->GetSize(), steps + 1);
    EXPECT_EQ(UndoText(view), QStringLiteral("Move polygon point"));
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(Points(R(view, "r1")->GetCoords())[1], QPoint(150, 60));
}

// A tool key pressed during a drag would hand the gesture to the other tool, which finished it
// as its own: a region from the press point, and a temporary one that no undo removed.
TEST_F(EditToolTest, AToolCommandDuringADragWaitsForTheRelease)
{
    CDocumentView* view = OpenEdit();
    ASSERT_NE(view, nullptr);
    const int steps = History(view)->GetSize();
    Press(view, 150, 60);
    Move(view, 140, 70, Handler::MK_LBUTTON);
    view->RunViewCommand(32834);
    EXPECT_EQ(view->GetToolMode(), TOOL_MODE_EDIT);
    Move(view, 130, 80, Handler::MK_LBUTTON);
    Release(view, 130, 80);
    EXPECT_EQ(Layout(view)->GetRegionCount(), 2);
    EXPECT_EQ(History(view)->GetSize(), steps + 1);
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(Points(R(view, "r1")->GetCoords()),
              (std::vector<QPoint>{{100, 50}, {150, 60}, {200, 150}, {100, 150}}));
    // Released, the key works again.
    view->RunViewCommand(32834);
    EXPECT_EQ(view->GetToolMode(), TOOL_MODE_MANUALRECTANGLE);
}

TEST_F(EditToolTest, PressOnInsertionPointInsertsItAndLeavesItSelectedAlone)
{
    CDocumentView* view = OpenEdit();
    ASSERT_NE(view, nullptr);
    Move(view, 150, 152); // near the bottom edge, far from its points
    ASSERT_TRUE(view->GetToolState().m_InsertPoint.IsSet());
    EXPECT_EQ(view->GetToolState().m_InsertPosition, QPoint(150, 150));
    Press(view, 150, 152);
    Release(view, 150, 152);
    const std::vector<QPoint> points = Points(R(view, "r1")->GetCoords());
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[3], QPoint(150, 150));
    const auto& selected = view->GetToolState().m_SelectedPoints;
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].GetIndex(), 3);
    EXPECT_EQ(UndoText(view), QStringLiteral("Add polygon point"));
}

TEST_F(EditToolTest, MultiPointDragIsOneUndoStep)
{
    CDocumentView* view = OpenEdit();
    ASSERT_NE(view, nullptr);
    // A rubber rectangle round r2's top points.
    Drag(view, {{240, 10}, {300, 15}, {360, 30}});
    ASSERT_EQ(view->GetToolState().m_SelectedPoints.size(), 2u);
    Move(view, 300, 121);
    TestSupport::SaveGrab(view->viewport(), QStringLiteral("EditPoints"));
    const int steps = History(view)->GetSize();
    Press(view, 250, 20);
    Move(view, 255, 25, Handler::MK_LBUTTON);
    Move(view, 260, 30, Handler::MK_LBUTTON);
    Release(view, 260, 30);
    EXPECT_EQ(Points(R(view, "r2")->GetCoords()),
              (std::vector<QPoint>{{260, 30}, {360, 30}, {350, 120}, {250, 120}}));
    EXPECT_EQ(History(view)->GetSize(), steps + 1);
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(Points(R(view, "r2")->GetCoords()),
              (std::vector<QPoint>{{250, 20}, {350, 20}, {350, 120}, {250, 120}}));
}

TEST_F(EditToolTest, DeletingAllButTwoPointsAsksToDeleteTheRegion)
{
    CDocumentView* view = OpenEdit();
    ASSERT_NE(view, nullptr);
    // A double-click on a point selects its whole outline.
    DoubleClick(view, 250, 20);
    ASSERT_EQ(view->GetToolState().m_SelectedPoints.size(), 4u);
    // Toggle two off: two remain selected, which would leave two points.
    Click(view, 350, 120, true, Handler::MK_SHIFT);
    Click(view, 250, 120, true, Handler::MK_SHIFT);
    ASSERT_EQ(view->GetToolState().m_SelectedPoints.size(), 2u);
    m_Prompts.ExpectDeleteChoice(0);
    view->RunViewCommand(32795);
    EXPECT_EQ(m_Prompts.Asked().back().caption, QStringLiteral("Delete Regions"));
    EXPECT_EQ(Points(R(view, "r2")->GetCoords()).size(), 4u) << "refused: nothing deleted";

    // One selected point of four goes alone.
    Click(view, 350, 20);
    view->RunViewCommand(32795);
    EXPECT_EQ(Points(R(view, "r2")->GetCoords()),
              (std::vector<QPoint>{{250, 20}, {350, 120}, {250, 120}}));
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(Points(R(view, "r2")->GetCoords()).size(), 4u);
}

// The border and the print space have no object to delete: points that would leave fewer than
// three go with the whole outline after its own question, one step that undo and redo take back
// and forth; fewer points leave the rest as a step of their own.
TEST_F(EditToolTest, DeletingPointsOfTheBorderOrPrintSpaceDownToTwoAsksToDeleteIt)
{
    CDocumentView* view =
        Open(QStringLiteral("<Border>%1</Border><PrintSpace>%2</PrintSpace>")
                 .arg(Coords({{20, 20}, {200, 15}, {380, 20}, {380, 280}, {20, 280}}),
                      Box(60, 60, 340, 240)));
    ASSERT_NE(view, nullptr);
    const struct
    {
        const CDisplayMode& level;
        QPoint corner;
        const char* caption;
        const char* lessPoints;
    } cases[] = {
        {CDisplayMode::BORDER, {20, 280}, "Delete Border", "Delete multiple border points"},
        {CDisplayMode::PRINTSPACE, {60, 240}, "Delete Printspace", nullptr},
    };
    for (const auto& c : cases) {
        const bool border = &c.level == &CDisplayMode::BORDER;
        SCOPED_TRACE(border ? "border" : "print space");
        const auto outline = [&] {
            return Points(border ? Layout(view)->GetBorder() : Layout(view)->GetPrintSpace());
        };
        view->SetDisplayMode(c.level);
        view->SetToolMode(TOOL_MODE_EDIT, true);
        const std::vector<QPoint> read = outline();
        if (c.lessPoints) {
            // Two of five: three stay.
            Click(view, 200, 15);
            Click(view, 380, 20, true, Handler::MK_CONTROL);
            view->RunViewCommand(32795);
            EXPECT_EQ(outline(), (std::vector<QPoint>{{20, 20}, {380, 280}, {20, 280}}));
            EXPECT_EQ(UndoText(view), QLatin1String(c.lessPoints));
            ASSERT_TRUE(History(view)->Undo());
            ASSERT_EQ(outline(), read);
        }
        DoubleClick(view, c.corner.x(), c.corner.y());
        ASSERT_EQ(view->GetToolState().m_SelectedPoints.size(), read.size());
        m_Prompts.ExpectMessage(PromptAnswer::No);
        view->RunViewCommand(32795);
        EXPECT_EQ(m_Prompts.Asked().back().caption, QLatin1String(c.caption));
        EXPECT_EQ(outline(), read) << "refused: nothing deleted";

        m_Prompts.ExpectMessage(PromptAnswer::Yes);
        view->RunViewCommand(32795);
        EXPECT_TRUE(outline().empty());
        EXPECT_TRUE(view->GetToolState().m_SelectedPoints.empty());
        // Deleted, it stays selected but is no longer there to delete: no question, no empty
        // step.
        const std::size_t asked = m_Prompts.Asked().size();
        const QString deletion = UndoText(view);
        view->SetToolMode(TOOL_MODE_SELECT, true);
        view->RunViewCommand(32795);
        EXPECT_EQ(m_Prompts.Asked().size(), asked);
        EXPECT_EQ(UndoText(view), deletion);
        view->SetToolMode(TOOL_MODE_EDIT, true);
        ASSERT_TRUE(History(view)->Undo());
        EXPECT_EQ(outline(), read);
        ASSERT_TRUE(History(view)->Redo());
        EXPECT_TRUE(outline().empty());
        ASSERT_TRUE(History(view)->Undo());
    }
}

// A border or print space read with a corner off the page: the corner is shown as hovered where
// the cursor is, so a press there grabs it and a drag brings it back onto the page, in one step.
TEST_F(EditToolTest, ACornerOffThePageIsGrabbedWhereItIsHovered)
{
    m_Prompts.ExpectMessage(); // "Polygon out of bounds"
    const QString outline = Coords({{-30, -25}, {380, 20}, {380, 280}, {20, 280}});
    CDocumentView* view =
        Open(QStringLiteral("<Border>%1</Border><PrintSpace>%1</PrintSpace>").arg(outline));
    ASSERT_NE(view, nullptr);
    for (const CDisplayMode* level : {&CDisplayMode::BORDER, &CDisplayMode::PRINTSPACE}) {
        const bool border = level == &CDisplayMode::BORDER;
        SCOPED_TRACE(border ? "border" : "print space");
        const auto points = [&] {
            return Points(border ? Layout(view)->GetBorder() : Layout(view)->GetPrintSpace());
        };
        view->SetDisplayMode(*level);
        view->SetToolMode(TOOL_MODE_EDIT, true);
        const std::vector<QPoint> read = points();
        Move(view, -28, -24);
        EXPECT_TRUE(view->GetToolState().m_HoveredPoint.IsSet());
        Drag(view, {{-28, -24}, {-10, -10}, {10, 15}});
        EXPECT_EQ(points().front(), QPoint(10, 15));
        EXPECT_EQ(UndoText(view), border ? QStringLiteral("Move border point")
                                         : QStringLiteral("Move print space point"));
        ASSERT_TRUE(History(view)->Undo());
        EXPECT_EQ(points(), read);
    }
}

// Held points name object and index; after the outline went they must resolve to nothing (the
// sanitizer build catches any freed point reached by hover, paint or delete).
TEST_F(EditToolTest, NoHeldPointOutlivesItsOutline)
{
    CDocumentView* view = OpenEdit();
    ASSERT_NE(view, nullptr);
    const auto exercise = [&] {
        Move(view, 251, 21);
        Move(view, 300, 21);
        Grab(view);
        view->GetMouseHandler().OnDelete();
        Grab(view);
    };
    // Deleted.
    DoubleClick(view, 250, 20);
    Move(view, 251, 21);
    m_Prompts.ExpectDeleteChoice(1);
    view->GetSelectionHandler().SelectOnly(R(view, "r2"));
    view->SetToolMode(TOOL_MODE_SELECT, true);
    view->RunViewCommand(32795);
    view->SetToolMode(TOOL_MODE_EDIT, true);
    ASSERT_EQ(R(view, "r2"), nullptr);
    exercise();

    // Created, points selected, creation undone.
    SetUserSetting(13002, false);
    view->SetToolMode(TOOL_MODE_MANUALRECTANGLE, true);
    Drag(view, {{250, 200}, {260, 210}, {350, 280}});
    view->SetToolMode(TOOL_MODE_EDIT, true);
    DoubleClick(view, 250, 200);
    ASSERT_EQ(view->GetToolState().m_SelectedPoints.size(), 4u);
    ASSERT_TRUE(History(view)->Undo());
    exercise();
    EXPECT_TRUE(view->GetToolState().m_SelectedPoints.empty()
                || !view->GetToolState().m_SelectedPoints[0].Resolve(Layout(view)));

    // Points selected, the outline replaced by its box: the selection named points that are
    // gone, so the delete below finds nothing to delete and asks nothing.
    view->GetSelectionHandler().SelectOnly(R(view, "r1"));
    DoubleClick(view, 150, 60);
    ASSERT_EQ(view->GetToolState().m_SelectedPoints.size(), 4u);
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    view->OnAlgorithmCommand(33142);
    ASSERT_EQ(Points(R(view, "r1")->GetCoords()),
              (std::vector<QPoint>{{100, 50}, {200, 50}, {200, 150}, {100, 150}}));
    exercise();
    EXPECT_EQ(R(view, "r1")->GetCoords()->GetNoPoints(), 4);

    // Points selected, the outline rewritten by a run.
    DoubleClick(view, 200, 50);
    ASSERT_EQ(view->GetToolState().m_SelectedPoints.size(), 4u);
    ASSERT_TRUE(view->GetDocument()->RunAlgorithmNoUndo(new DiamondAlgorithm(R(view, "r1"))));
    ASSERT_TRUE(
        QTest::qWaitFor([view] { return !view->GetDocument()->IsAlgorithmRunning(); }, 10000));
    exercise();
    EXPECT_EQ(R(view, "r1")->GetCoords()->GetNoPoints(), 4);
}

} // namespace
