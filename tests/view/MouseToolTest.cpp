// The mouse-tool controller: clicks and drags, the freehand outline, the select tool's click,
// rectangle and modifier rules, the hand and zoom tools and the pixel read-out.

#include "ViewFixture.h"

#include "document/ToolModes.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"
#include "layout/Region.h"
#include "support/Screens.h"

namespace {

using Handler = Ostrel::CViewMouseHandler;

// Drives the view's mouse handler with presses, moves and releases at client coordinates, then
// checks what the view, its tool state and the host's status text hold. Open puts up a page of
// known boxes at a given zoom, Drag sends one press, move and release, and Selected reads the
// outcome back as region ids. A click is a Drag whose two points are the same. Page points are
// converted with At after the view has been zoomed and scrolled, since the client position depends
// on both. Within a test, later steps often build on the selection or zoom that earlier ones left.
class MouseToolTest : public ViewFixture
{
protected:
    // Three text regions; r2 is a vertical bar with one column of inner pixels (x 251).
    Ostrel::CDocumentView* Open(int zoom = 100)
    {
        // The gaps between the boxes matter to the tests: x 181 to 249 is free between the left
        // regions and r2, and y 141 to 199 between r1 and r3.
        Ostrel::CDocumentView* view = OpenPage(
            QStringLiteral("m"), 400, 300,
            QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion><TextRegion id=\"r2\">%2"
                           "</TextRegion><TextRegion id=\"r3\">%3</TextRegion>")
                .arg(Box(20, 20, 180, 140), Box(250, 20, 252, 200), Box(20, 200, 180, 280)));
        // The null is passed on so that the calling test stops at its own ASSERT.
        if (!view)
            return nullptr;
        // The view is larger than the page at 100 percent, so the centred page has about 100
        // pixels of margin on each side: (600 - 400) / 2 across and (500 - 300) / 2 down.
        SetClientSize(view, 600, 500);
        // Any other zoom is reached in the view's own steps. The loop ends at the first step that
        // is not below the wanted value, or when the view can zoom in no further, so the result
        // need not equal the number asked for.
        if (zoom == 100)
            view->OnZoom100();
        else
            while (view->GetZoom() < zoom && view->CanZoomIn())
                view->ZoomIn();
        view->CenterImage();
        view->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
        return view;
    }

    // A press at from, a move to to, and the release there.
    static void Drag(Ostrel::CDocumentView* view, QPoint from, QPoint to, int flags = 0,
                     bool left = true)
    {
        // The calls go straight to the handler rather than through Qt events, so the button and
        // modifier flags are exactly those given here.
        Handler& handler = view->GetMouseHandler();
        const int button = left ? Handler::MK_LBUTTON : Handler::MK_RBUTTON;
        // The button's flag is set during press and move but not at the release, where the button
        // is already up; there the left argument tells which one it was.
        handler.OnButtonDown(button | flags, false, from.x(), from.y());
        handler.OnMouseMove(button | flags, to.x(), to.y());
        handler.OnButtonUp(flags, left, to.x(), to.y());
    }

    // The ids come in the order GetSelectedRegions gives, and the tests compare that order too.
    static QStringList Selected(Ostrel::CDocumentView* view)
    {
        QStringList ids;
        const std::unique_ptr<std::vector<Ostrel::CRegion*>> selected = view->GetSelectedRegions();
        for (Ostrel::CRegion* object : *selected)
            ids << object->GetId();
        return ids;
    }
};

TEST_F(MouseToolTest, ThreePixelsAreAClickAndFourADrag)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    Handler& handler = view->GetMouseHandler();
    // The cases fit the straight-line distance having to exceed 3 pixels. (3, 1) is about 3.16
    // away and drags, (2, 2) is about 2.83 away and does not, although both add up to 4. The
    // larger coordinate alone would not tell (3, 0) from (3, 1).
    const struct
    {
        QPoint offset;
        bool drag;
    } cases[] = {
        {{3, 0}, false}, {{0, -3}, false}, {{4, 0}, true}, {{3, 1}, true}, {{2, 2}, false}};
    for (const auto& c : cases) {
        handler.OnButtonDown(Handler::MK_LBUTTON, false, 300, 300);
        handler.OnMouseMove(Handler::MK_LBUTTON, 300 + c.offset.x(), 300 + c.offset.y());
        EXPECT_EQ(handler.IsDrag(), c.drag) << c.offset.x() << "," << c.offset.y();
        // The release must end the drag, or the next case would start with the state of this one.
        handler.OnButtonUp(0, true, 300, 300);
        EXPECT_FALSE(handler.IsDrag());
    }
}

TEST_F(MouseToolTest, TheFreehandOutlineAddsPointsPastTenDocumentPixelsAtAnyZoom)
{
    // The second zoom tells page distance from screen distance: at 236 percent a move of 5 page
    // pixels is already more than 10 pixels on the screen.
    for (int zoom : {100, 236}) {
        Ostrel::CDocumentView* view = Open(zoom);
        ASSERT_NE(view, nullptr);
        view->SetToolMode(Ostrel::TOOL_MODE_MANUALPOLYGON, true);
        // With the scroll position at the margins the page's top left corner is asked to the
        // view's corner, so the points stay in sight at the larger zoom. The start point is worked
        // out only after this.
        view->ScrollTo(view->GetMarginX(), view->GetMarginY());
        Handler& handler = view->GetMouseHandler();
        const QPoint start = At(view, 50, 50);
        handler.OnButtonDown(Handler::MK_LBUTTON, false, start.x(), start.y());
        for (int x : {52, 56, 60, 61, 70, 72})
            handler.OnMouseMove(Handler::MK_LBUTTON, At(view, x, 50).x(), start.y());
        std::vector<QPoint> points;
        {
            // The points are shared state under m_Lock. They are copied inside this scope, so the
            // lock is free again before the comparison and the release below.
            std::lock_guard<Ostrel::CCriticalSection> guard(view->GetToolState().m_Lock);
            points = view->GetToolState().m_TemporaryPoints;
        }
        // Distances are taken from the last point kept, not from the last move. From 50, the moves
        // to 52, 56 and 60 are at most 10 away and add nothing; 61 is 11 away and is kept. From
        // 61, 70 is 9 away and 72 is 11.
        EXPECT_EQ(points, (std::vector<QPoint>{{50, 50}, {61, 50}, {72, 50}})) << "zoom " << zoom;
        handler.OnButtonUp(0, true, start.x(), start.y());
    }
}

TEST_F(MouseToolTest, TheSelectToolSelectsByClickRectangleAndModifiers)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    Drag(view, At(view, 100, 100), At(view, 100, 100));
    EXPECT_EQ(Selected(view), QStringList{QStringLiteral("r1")});
    // A right release selects nothing and keeps the selection.
    Drag(view, At(view, 100, 250), At(view, 100, 250), 0, false);
    EXPECT_EQ(Selected(view), QStringList{QStringLiteral("r1")});
    // Ctrl toggles.
    Drag(view, At(view, 100, 250), At(view, 100, 250), Handler::MK_CONTROL);
    EXPECT_EQ(Selected(view), (QStringList{QStringLiteral("r1"), QStringLiteral("r3")}));
    Drag(view, At(view, 100, 100), At(view, 100, 100), Handler::MK_SHIFT);
    // Shift on the selected r1 takes it out and leaves r3 alone.
    EXPECT_EQ(Selected(view), QStringList{QStringLiteral("r3")});
    // A rectangle round the two left regions.
    Drag(view, At(view, 10, 10), At(view, 190, 290));
    // The rectangle ends at x 190, short of r2 at 250. The list starts with r1 although r3 was the
    // one selected before, so its order is not the order of selecting.
    EXPECT_EQ(Selected(view), (QStringList{QStringLiteral("r1"), QStringLiteral("r3")}));
    // A click in the margin empties the level.
    Drag(view, At(view, 220, 250), At(view, 220, 250));
    // The point x 220 lies in the gap between r3, which ends at 180, and r2, which starts at 250.
    EXPECT_TRUE(Selected(view).isEmpty());
}

TEST_F(MouseToolTest, AClickBesideAThinObjectSelectsItByItsDiagonalNeighbour)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    // A point on the outline is not inside; (251, 99), its first diagonal neighbour, is.
    Drag(view, At(view, 252, 100), At(view, 252, 100));
    EXPECT_EQ(Selected(view), QStringList{QStringLiteral("r2")});
    // Two pixels away no neighbour reaches inside: the click empties the selection.
    Drag(view, At(view, 254, 100), At(view, 254, 100));
    // The neighbours of x 254 span 253 to 255, while the only inner column is 251. For the click
    // at 252 they spanned 251 to 253.
    EXPECT_TRUE(Selected(view).isEmpty());
}

TEST_F(MouseToolTest, TheZoomToolHonoursTheZoomLimits)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SetToolMode(Ostrel::TOOL_MODE_ZOOM, true);
    const QPoint centre(300, 250);
    // A right click zooms out. Ten of them test the lower limit, from which the left clicks then
    // climb.
    for (int i = 0; i < 10; ++i)
        Drag(view, centre, centre, 0, false);
    EXPECT_GE(view->GetZoom(), 6);
    for (int i = 0; i < 30; ++i)
        Drag(view, centre, centre);
    EXPECT_FALSE(view->CanZoomIn());
    // The page's width on the screen has to stay below 32767 pixels. With 400 page pixels a zoom
    // of 8191 gives 32764 and passes, 8192 gives 32768 and fails. The width is the side to check,
    // as the height is only 300.
    EXPECT_LT(400 * view->GetZoom() / 100, 32767);
}

TEST_F(MouseToolTest, TheHandToolMovesThePageWithTheMouse)
{
    // At this zoom the page is about 944 by 708 pixels, larger than the 600 by 500 view, so there
    // is room to scroll.
    Ostrel::CDocumentView* view = Open(236);
    ASSERT_NE(view, nullptr);
    view->SetToolMode(Ostrel::TOOL_MODE_HAND, true);
    const QPoint before = view->GetScrollPosition();
    const QPoint documentPoint = view->ClientToPage(QPoint(300, 250));
    Handler& handler = view->GetMouseHandler();
    handler.OnButtonDown(Handler::MK_LBUTTON, false, 300, 250);
    handler.OnMouseMove(Handler::MK_LBUTTON, 260, 230);
    // The page follows the mouse, so the scroll position moves the opposite way: the mouse goes by
    // (-40, -20) and the position by (40, 20).
    EXPECT_EQ(view->GetScrollPosition(), before + QPoint(40, 20));
    // The page point grabbed at the press is still under the mouse.
    EXPECT_EQ(view->ClientToPage(QPoint(260, 230)), documentPoint);
    EXPECT_EQ(view->GetToolState().m_CursorKind, 14);
    handler.OnButtonUp(0, true, 260, 230);
    // The release has to put the cursor back from the one shown during the drag.
    EXPECT_EQ(view->GetToolState().m_CursorKind, 13);
    EXPECT_TRUE(Selected(view).isEmpty()); // a drag selects nothing
}

TEST_F(MouseToolTest, TheStatusBarShowsThePixelAtTheImageLevel)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    Handler& handler = view->GetMouseHandler();
    const QPoint black = At(view, 1, 1);
    handler.OnMouseMove(0, black.x(), black.y());
    EXPECT_EQ(m_Host.StatusText(), QStringLiteral("1, 1"));
    view->SetDisplayMode(Ostrel::CDisplayMode::IMAGE);
    // The same point is sent again because the text is checked as the result of a mouse move at
    // the new level.
    handler.OnMouseMove(0, black.x(), black.y());
    EXPECT_EQ(m_Host.StatusText(), QStringLiteral("1, 1     R: 0, G: 0, B: 0"));
    const QPoint white = At(view, 7, 3);
    handler.OnMouseMove(0, white.x(), white.y());
    EXPECT_EQ(m_Host.StatusText(), QStringLiteral("7, 3     R: 255, G: 255, B: 255"));
    // The centred page starts near (100, 100), so (2, 2) is off the page and the old text must be
    // cleared.
    handler.OnMouseMove(0, 2, 2); // in the margin
    EXPECT_EQ(m_Host.StatusText(), QString());
}

} // namespace

namespace {

TEST_F(MouseToolTest, TheSplitPreviewCrossesTheObjectTheToolWouldSplit)
{
    Ostrel::CDocumentView* view = OpenPage(
        QStringLiteral("p"), 400, 300,
        QStringLiteral("<TextRegion id=\"t\">%1<TextLine id=\"l\">%2<Word id=\"w\">%3</Word>"
                       "</TextLine></TextRegion><ImageRegion id=\"i\">%4</ImageRegion>")
            .arg(Box(10, 10, 390, 150), Box(20, 40, 380, 100), Box(30, 50, 200, 90),
                 Box(10, 200, 390, 290)));
    ASSERT_NE(view, nullptr);
    SetClientSize(view, 600, 500);
    view->OnZoom100();
    view->CenterImage();
    Handler& handler = view->GetMouseHandler();
    // An empty line means no preview. A text line is split by a horizontal line at the mouse's y
    // across the object's width, a word or glyph by a vertical one at the mouse's x over its
    // height. At (100, 70) the word spans y 50 to 90, which gives (100, 50) to (100, 90). The
    // select case comes right after a split that left a preview, so it also shows that the preview
    // goes away.
    const struct
    {
        int tool;
        QPoint at;
        QLine line;
    } cases[] = {
        // The text region gives way to its line; the image region is split itself.
        {Ostrel::TOOL_MODE_SPLITTEXTLINE, {100, 70}, {20, 70, 380, 70}},
        {Ostrel::TOOL_MODE_SPLITTEXTLINE, {100, 250}, {10, 250, 390, 250}},
        // The line gives way to its word; beside the word there is nothing to split.
        {Ostrel::TOOL_MODE_SPLITWORD, {100, 70}, {100, 50, 100, 90}},
        {Ostrel::TOOL_MODE_SPLITWORD, {300, 70}, {}},
        {Ostrel::TOOL_MODE_SPLITGLYPH, {100, 70}, {100, 50, 100, 90}},
        {Ostrel::TOOL_MODE_SELECT, {100, 70}, {}},
    };
    for (const auto& c : cases) {
        view->SetToolMode(c.tool, true);
        const QPoint client = At(view, c.at.x(), c.at.y());
        handler.OnMouseMove(0, client.x(), client.y());
        EXPECT_EQ(view->GetToolState().m_SplitLine, c.line) << c.tool << " at " << c.at.x();
    }
    // This is the cursor of the select tool, the last case of the table; the split tool over a
    // word below has another.
    EXPECT_EQ(view->GetToolState().m_CursorKind, 17);
    view->SetToolMode(Ostrel::TOOL_MODE_SPLITWORD, true);
    const QPoint overWord = At(view, 100, 70);
    handler.OnMouseMove(0, overWord.x(), overWord.y());
    EXPECT_EQ(view->GetToolState().m_CursorKind, 4);
}

} // namespace

namespace {

TEST_F(MouseToolTest, TheComponentToolPicksByClickAndRectangleWithItsModifiers)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    // The components the ready step's analysis will make: three blobs, labelled here.
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    Ostrel::COpenCvImage* image = document->GetBiLevelImage();
    // QRect's bottom and right are the last pixels inside, so the loops include them: the first
    // blob covers 50 to 59 both ways.
    for (const QRect& blob : {QRect(50, 50, 10, 10), QRect(100, 50, 10, 10), QRect(300, 250, 5, 5)})
        for (int y = blob.top(); y <= blob.bottom(); ++y)
            for (int x = blob.left(); x <= blob.right(); ++x)
                image->SetBlack(x, y);
    auto* components = new Ostrel::CConnectedComponents;
    ASSERT_TRUE(components->CreateFromImage(image, false, true, 0, nullptr, nullptr));
    document->SetConnectedComponents(components);
    Trigger(33001);
    ASSERT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_SELECT_COMPONENT);
    // A reference, so the checks below see the tool state as it changes.
    std::vector<Ostrel::CConnectedComponent*>& picked = view->GetToolState().m_SelectedComponents;
    // Picks are recognised by a pixel they contain, so the test does not depend on the order in
    // which the components were labelled.
    const auto pickedAt = [&picked](int x, int y) {
        return std::count_if(picked.begin(), picked.end(),
                             [x, y](Ostrel::CConnectedComponent* c) { return c->IsIn(x, y); });
    };
    Drag(view, At(view, 55, 55), At(view, 55, 55));
    EXPECT_EQ(picked.size(), 1u);
    Drag(view, At(view, 105, 55), At(view, 105, 55), Handler::MK_CONTROL);
    EXPECT_EQ(picked.size(), 2u);
    Drag(view, At(view, 55, 55), At(view, 55, 55), Handler::MK_SHIFT);
    EXPECT_EQ(picked.size(), 1u);
    // The count alone would not show which pick Shift removed; the one left is the second blob.
    EXPECT_EQ(pickedAt(105, 55), 1);
    // A click on nothing with a modifier keeps the picks, without one empties them.
    Drag(view, At(view, 200, 200), At(view, 200, 200), Handler::MK_CONTROL);
    EXPECT_EQ(picked.size(), 1u);
    // A rectangle round the two upper blobs replaces the picks by them.
    Drag(view, At(view, 40, 40), At(view, 120, 70));
    EXPECT_EQ(picked.size(), 2u);
    // Each blob is found once, so neither is missing and neither is picked twice.
    EXPECT_EQ(pickedAt(55, 55) + pickedAt(105, 55), 2);
    Trigger(33001);
    // Giving the tool's command again while the tool is active keeps the picks.
    EXPECT_EQ(picked.size(), 2u);
    TestSupport::SaveGrab(view, QStringLiteral("MouseTool_Components"));
    Drag(view, At(view, 200, 200), At(view, 200, 200));
    EXPECT_TRUE(picked.empty());
    // Picks of a component set that a new one replaced are forgotten, never drawn.
    Drag(view, At(view, 55, 55), At(view, 55, 55));
    ASSERT_EQ(picked.size(), 1u);
    auto* replacement = new Ostrel::CConnectedComponents;
    ASSERT_TRUE(replacement->CreateFromImage(image, false, true, 0, nullptr, nullptr));
    document->SetConnectedComponents(replacement);
    // The picks are pointers into the old set. The check follows a paint, so what it shows is that
    // they are gone once the view has been drawn with the new set.
    Grab(view);
    EXPECT_TRUE(picked.empty());
}

} // namespace
