// The drawing tools: the rectangle, polygon and isothetic gestures, the parent of a new text
// line, word or glyph, the bounds tools, the setting that keeps a drawing tool and the contour
// tools that shrink what was drawn to the ink inside it.

#include "ToolFixture.h"

#include "document/ToolModes.h"
#include "layout/Layer.h"
#include "layout/RegionIdentifier.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "view/ParameterDlgBar.h"

#include <QPushButton>
#include <QRect>
#include <QTest>

namespace {

using namespace Ostrel;

class CreationToolTest : public ToolFixture
{
protected:
    // r1 a text region with one line, r2 an image region.
    CDocumentView* OpenRegions()
    {
        CDocumentView* view =
            Open(QStringLiteral("<TextRegion id=\"r1\">%1<TextLine id=\"l1\">%2</TextLine>"
                                "</TextRegion><ImageRegion id=\"r2\">%3</ImageRegion>")
                     .arg(Box(20, 20, 180, 140), Box(30, 30, 170, 60), Box(250, 20, 350, 200)));
        if (view)
            view->SetDisplayMode(CDisplayMode::REGIONS);
        return view;
    }
    static CRegion* LastRegion(CDocumentView* view)
    {
        return Layout(view)->GetRegion(Layout(view)->GetRegionCount() - 1);
    }
};

TEST_F(CreationToolTest, ClickThenDoubleClickMakesTheRectangleAndOneUndoStep)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    SetUserSetting(13002, false);
    const int before = Layout(view)->GetRegionCount();
    view->SetToolMode(TOOL_MODE_MANUALRECTANGLE, true);
    Click(view, 200, 150);
    Move(view, 300, 250);
    DoubleClick(view, 300, 250);
    ASSERT_EQ(Layout(view)->GetRegionCount(), before + 1);
    CRegion* region = LastRegion(view);
    EXPECT_EQ(Points(region->GetCoords()),
              (std::vector<QPoint>{{300, 250}, {300, 150}, {200, 150}, {200, 250}}));
    EXPECT_EQ(Selected(view), QStringList{region->GetId()});
    EXPECT_EQ(view->GetToolMode(), view->GetDefaultToolMode());
    EXPECT_TRUE(view->GetDocument()->IsModified());
    EXPECT_TRUE(view->GetToolState().m_TemporaryPoints.empty());
    const CUniString id = region->GetId();
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(Layout(view)->GetRegionById(id), nullptr);
}

TEST_F(CreationToolTest, ANewRegionJoinsTheCurrentLayerAndReturnsToItOnRedo)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    CDocumentLayout* layout = Layout(view);
    auto* layer = new CLayer(layout->GetIdRegister());
    layer->AddRegionRef(CUniString("r1"));
    layout->AddLayer(layer);
    view->SetCurrentLayer(layer);
    layout->CreateTempRegions();

    view->SetToolMode(TOOL_MODE_MANUALRECTANGLE, true);
    Drag(view, {{210, 160}, {240, 190}});
    const CUniString id = LastRegion(view)->GetId();
    EXPECT_TRUE(layer->ContainsRegionRef(id));
    EXPECT_FALSE(layer->ContainsRegionRef(layout->GetTempTextRegion()->GetId()));
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_FALSE(layer->ContainsRegionRef(id));
    ASSERT_TRUE(History(view)->Redo());
    EXPECT_TRUE(layer->ContainsRegionRef(id));

    // A line never joins a layer; without a current layer a region joins none.
    TextRegionInfoOf(layout->GetRegionById(CUniString("r1")))->AddTextLine();
    view->SetCurrentLayer(nullptr);
    view->SetToolMode(TOOL_MODE_MANUALRECTANGLE, true);
    Drag(view, {{250, 210}, {280, 240}});
    EXPECT_EQ(layer->GetRegionRefCount(), 2);
    EXPECT_EQ(layout->GetLayers()->GetLayerOfRegionRef(LastRegion(view)->GetId()), nullptr);
}

TEST_F(CreationToolTest, DragAndRightReleaseRules)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    const int before = Layout(view)->GetRegionCount();
    view->SetToolMode(TOOL_MODE_MANUALRECTANGLE, true);
    // A right release without a first corner does nothing.
    Click(view, 210, 160, false);
    EXPECT_EQ(Layout(view)->GetRegionCount(), before);
    EXPECT_EQ(view->GetToolMode(), TOOL_MODE_MANUALRECTANGLE);
    // A drag spans press and release.
    Drag(view, {{210, 160}, {220, 170}, {240, 190}});
    ASSERT_EQ(Layout(view)->GetRegionCount(), before + 1);
    EXPECT_EQ(Points(LastRegion(view)->GetCoords()),
              (std::vector<QPoint>{{210, 160}, {210, 190}, {240, 190}, {240, 160}}));
}

TEST_F(CreationToolTest, PolygonClosesOnRightReleaseWithThreePoints)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    const int before = Layout(view)->GetRegionCount();
    view->SetToolMode(TOOL_MODE_MANUALPOLYGON, true);
    Click(view, 200, 150);
    Click(view, 240, 150);
    Click(view, 240, 190, false);
    EXPECT_EQ(Layout(view)->GetRegionCount(), before) << "two points are no outline";
    Click(view, 240, 190);
    Click(view, 300, 290, false);
    ASSERT_EQ(Layout(view)->GetRegionCount(), before + 1);
    EXPECT_EQ(Points(LastRegion(view)->GetCoords()),
              (std::vector<QPoint>{{200, 150}, {240, 150}, {240, 190}}));
}

TEST_F(CreationToolTest, IsotheticPointsAndClosingCorner)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    view->SetToolMode(TOOL_MODE_MANUALISOTHETIC, true);
    Click(view, 200, 150);
    Click(view, 230, 180); // on the diagonal: the last point's row
    Click(view, 232, 250); // steeper: the last point's column
    const std::vector<QPoint> drawn = view->GetToolState().m_TemporaryPoints;
    EXPECT_EQ(drawn, (std::vector<QPoint>{{200, 150}, {230, 150}, {230, 250}}));
    // F (200, 150), L (230, 250); from R (215, 200) both corners lie 65 away: (L.x, F.y).
    Click(view, 215, 200, false);
    EXPECT_EQ(Points(LastRegion(view)->GetCoords()),
              (std::vector<QPoint>{{200, 150}, {230, 150}, {230, 250}, {230, 150}}));
}

TEST_F(CreationToolTest, ParentsOfLinesWordsAndGlyphs)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    auto* r1 = static_cast<CLayoutRegion*>(Layout(view)->GetRegionById(CUniString("r1")));
    auto* info = static_cast<CTextRegionInfo*>(r1->GetRegionInfo());

    // A text line over the image region: silently nothing.
    view->SetDisplayMode(CDisplayMode::TEXTLINES);
    view->SetToolMode(TOOL_MODE_MANUALRECTANGLE, true);
    const std::size_t opening = m_Prompts.Asked().size();
    Drag(view, {{260, 30}, {280, 50}, {300, 60}});
    EXPECT_EQ(m_Prompts.Asked().size(), opening);
    // In r1 it becomes r1's last line and is not selected.
    view->SetToolMode(TOOL_MODE_MANUALRECTANGLE, true);
    Drag(view, {{30, 80}, {60, 90}, {170, 110}});
    ASSERT_EQ(info->GetTextLineCount(), 2);
    EXPECT_TRUE(Selected(view).isEmpty());

    // A word in r1 but outside its lines joins the layout's temporary text line.
    view->SetDisplayMode(CDisplayMode::WORDS);
    view->SetToolMode(TOOL_MODE_MANUALRECTANGLE, true);
    Drag(view, {{40, 120}, {50, 125}, {60, 135}});
    CTextLine* temp = Layout(view)->GetTempTextLine();
    ASSERT_GE(temp->GetWordCount(), 1);
    EXPECT_EQ(Points(temp->GetWord(temp->GetWordCount() - 1)->GetCoords()).front(),
              QPoint(40, 120));
    EXPECT_EQ(info->GetTextLine(0)->GetWordCount() + info->GetTextLine(1)->GetWordCount(), 0);

    // A glyph over the image region is told.
    view->SetDisplayMode(CDisplayMode::GLYPHS);
    view->SetToolMode(TOOL_MODE_MANUALRECTANGLE, true);
    m_Prompts.ExpectMessage();
    Drag(view, {{260, 30}, {280, 50}, {300, 60}});
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), opening + 1);
    EXPECT_EQ(asked.back().text, QStringLiteral("The glyph could not be assigend to a word."));
    EXPECT_EQ(asked.back().caption, QStringLiteral("Glyph not Created"));
}

TEST_F(CreationToolTest, KeepSettingKeepsDrawingToolsButNotBounds)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    SetUserSetting(13002, true);
    view->SetToolMode(TOOL_MODE_MANUALRECTANGLE, true);
    Drag(view, {{200, 150}, {220, 170}, {240, 190}});
    EXPECT_EQ(view->GetToolMode(), TOOL_MODE_MANUALRECTANGLE);

    view->SetDisplayMode(CDisplayMode::BORDER);
    view->SetToolMode(TOOL_MODE_MARK_BOUNDS_RECT, true);
    Drag(view, {{5, 5}, {20, 20}, {390, 290}});
    EXPECT_EQ(view->GetToolMode(), view->GetDefaultToolMode());
    EXPECT_EQ(Points(Layout(view)->GetBorder()),
              (std::vector<QPoint>{{5, 5}, {5, 290}, {390, 290}, {390, 5}}));
    EXPECT_TRUE(view->GetToolState().m_BorderSelected);
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(Layout(view)->GetBorder() ? Layout(view)->GetBorder()->GetNoPoints() : 0, 0);
}

// The contour tools run the document's outline algorithm on the drawn outline: ink of two blocks
// inside it and one outside; the fine contour follows the blocks, the coarse one shrinks the
// drawn outline through white space to their bounding outline.
class ContourToolTest : public ToolFixture
{
protected:
    static constexpr QRect A{100, 100, 30, 20};
    static constexpr QRect B{150, 130, 20, 30};

    CDocumentView* OpenInk()
    {
        return Open(QStringLiteral("<TextRegion id=\"r\">%1<TextLine id=\"l\">%2</TextLine>"
                                   "</TextRegion>")
                        .arg(Box(50, 50, 250, 250), Box(60, 60, 240, 240)),
                    400, 300, 100, {A, B, QRect(300, 40, 21, 21)});
    }
    // The square (80, 80)-(200, 200) by a drag, or as a polygon of four clicks and a right
    // release.
    static void DrawAroundTheBlocks(CDocumentView* view, bool rectangle)
    {
        if (rectangle)
            return Drag(view, {{80, 80}, {100, 100}, {200, 200}});
        for (QPoint p : {QPoint(80, 80), QPoint(200, 80), QPoint(200, 200), QPoint(80, 200)})
            Click(view, p.x(), p.y());
        Click(view, 300, 250, false);
    }
    // Every ink pixel of both blocks lies inside or on the outline.
    static bool HoldsTheInk(const CPointList* outline)
    {
        for (const QRect& block : {A, B})
            for (int y = block.top(); y <= block.bottom(); ++y)
                for (int x = block.left(); x <= block.right(); ++x)
                    if (!outline->IsPointInside(x, y, true))
                        return false;
        return true;
    }
    static QRect Bounds(const CPointList* outline)
    {
        return QRect(QPoint(outline->GetBBX1(), outline->GetBBY1()),
                     QPoint(outline->GetBBX2(), outline->GetBBY2()));
    }
};

TEST_F(ContourToolTest, FineContourFollowsTheComponentsInsideTheDrawnOutline)
{
    CDocumentView* view = OpenInk();
    ASSERT_NE(view, nullptr);
    SetUserSetting(13003, false);
    struct Case
    {
        const CDisplayMode* level;
        int tool;
    };
    for (const Case& c : {Case{&CDisplayMode::REGIONS, TOOL_MODE_COMPONENTRECTANGLE},
                          Case{&CDisplayMode::TEXTLINES, TOOL_MODE_COMPONENTPOLYGON}}) {
        SCOPED_TRACE(c.tool);
        view->SetDisplayMode(*c.level);
        view->SetToolMode(c.tool, true);
        DrawAroundTheBlocks(view, c.tool == TOOL_MODE_COMPONENTRECTANGLE);
        ASSERT_TRUE(WaitForRun(view));
        const std::unique_ptr<std::vector<CRegion*>> selected = view->GetSelectedRegions();
        ASSERT_EQ(selected->size(), 1u);
        CRegion* object = selected->front();
        EXPECT_EQ(object->GetTypeId(), c.level->GetObjectType());
        const CPointList* outline = object->GetCoords();
        EXPECT_EQ(Bounds(outline), A.united(B));
        EXPECT_TRUE(HoldsTheInk(outline));
        // It follows the ink: the empty corners of the blocks' bounding box stay outside.
        EXPECT_FALSE(outline->IsPointInside(165, 105, true));
        EXPECT_FALSE(outline->IsPointInside(105, 155, true));
        EXPECT_EQ(view->GetToolMode(), view->GetDefaultToolMode());
        EXPECT_TRUE(view->GetDocument()->IsModified());

        const CRegionIdentifier made(object);
        ASSERT_TRUE(History(view)->Undo());
        EXPECT_EQ(Layout(view)->FindRegion(made), nullptr);
        EXPECT_FALSE(History(view)->CanUndo()) << "the run adds no step of its own";
    }
}

// The contour tool chosen with a region selected works on that region at its Run; a delete or an
// undo before it frees the object it was chosen on, and the run, or an outline drawn instead,
// must not reach the freed outline.
TEST_F(ContourToolTest, TheSelectedRegionIsLookedUpAgainAfterADeleteAndItsUndo)
{
    CDocumentView* view = OpenInk();
    ASSERT_NE(view, nullptr);
    SetUserSetting(13003, false);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    for (const bool undone : {true, false}) {
        SCOPED_TRACE(undone ? "deleted, undone, run" : "deleted, drawn");
        view->SelectObjectById(CUniString(QStringLiteral("r")), false, false);
        view->SetToolMode(TOOL_MODE_COMPONENTRECTANGLE, true);
        m_Prompts.ExpectDeleteChoice(1);
        view->RunViewCommand(32795);
        ASSERT_EQ(Layout(view)->GetRegionById(CUniString("r")), nullptr);
        if (undone) {
            ASSERT_TRUE(History(view)->Undo());
            auto* run = view->GetParameterBar()->findChild<QPushButton*>(QStringLiteral("run"));
            ASSERT_NE(run, nullptr);
            QTest::mouseClick(run, Qt::LeftButton);
            ASSERT_TRUE(WaitForRun(view));
            CRegion* restored = Layout(view)->GetRegionById(CUniString("r"));
            ASSERT_NE(restored, nullptr);
            EXPECT_EQ(Bounds(restored->GetCoords()), A.united(B));
            EXPECT_TRUE(HoldsTheInk(restored->GetCoords()));
        } else {
            const int before = Layout(view)->GetRegionCount();
            DrawAroundTheBlocks(view, true);
            ASSERT_TRUE(WaitForRun(view));
            ASSERT_EQ(Layout(view)->GetRegionCount(), before + 1);
            EXPECT_EQ(Bounds(Layout(view)->GetRegion(before)->GetCoords()), A.united(B));
        }
        EXPECT_EQ(view->GetToolMode(), view->GetDefaultToolMode());
    }
}

TEST_F(ContourToolTest, CoarseContourShrinksARegionToTheBoundingOutlineOfItsInk)
{
    CDocumentView* view = OpenInk();
    ASSERT_NE(view, nullptr);
    SetUserSetting(13003, true);
    // At the word level too the coarse tools make a region.
    view->SetDisplayMode(CDisplayMode::WORDS);
    for (int tool : {TOOL_MODE_TEXTREGIONRECTANGLE, TOOL_MODE_TEXTREGIONPOLYGON}) {
        SCOPED_TRACE(tool);
        view->SetToolMode(tool, true);
        DrawAroundTheBlocks(view, tool == TOOL_MODE_TEXTREGIONRECTANGLE);
        ASSERT_TRUE(WaitForRun(view));
        // The new region is the layout's last one besides its temporary region.
        CRegion* region = nullptr;
        for (int i = 0; i < Layout(view)->GetRegionCount(); ++i)
            if (Layout(view)->GetRegion(i) != Layout(view)->GetTempTextRegion())
                region = Layout(view)->GetRegion(i);
        ASSERT_NE(region->GetId(), QStringLiteral("r"));
        const CPointList* outline = region->GetCoords();
        // Its edges moved in through white space until they met ink: an isothetic outline.
        EXPECT_EQ(Points(outline),
                  (std::vector<QPoint>{
                      {100, 100}, {169, 100}, {169, 159}, {150, 159}, {150, 119}, {100, 119}}));
        EXPECT_EQ(view->GetToolMode(), tool) << "13003 keeps the tool";

        const CUniString id = region->GetId();
        ASSERT_TRUE(History(view)->Undo());
        EXPECT_EQ(Layout(view)->GetRegionById(id), nullptr);
        EXPECT_FALSE(History(view)->CanUndo());
    }
}

} // namespace
