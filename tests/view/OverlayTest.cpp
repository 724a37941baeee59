// What is drawn over the levels: the reading-order graph and its labels, the edit tool's point
// markers and the text overlay.

#include "ViewFixture.h"

#include "document/ToolModes.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "support/Screens.h"
#include "view/ReadingOrderPositions.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

using Ostrel::CDisplayMode;
using Ostrel::CUniString;

class OverlayTest : public ViewFixture
{
protected:
    Ostrel::CDocumentView* Open(const QString& body)
    {
        Ostrel::CDocumentView* view = OpenPage(QStringLiteral("o"), 400, 300, body);
        if (!view)
            return nullptr;
        SetClientSize(view, 600, 500);
        view->OnZoom100();
        view->CenterImage();
        return view;
    }

    static QString ThreeRegions()
    {
        return QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion><TextRegion id=\"r2\">%2"
                              "</TextRegion><TextRegion id=\"r3\">%3</TextRegion>")
            .arg(Box(20, 20, 120, 80), Box(280, 200, 380, 280), Box(280, 20, 380, 80));
    }

    static Ostrel::CDocumentLayout* Layout(Ostrel::CDocumentView* view)
    {
        return view->GetDocument()->GetDocumentLayout();
    }

    static Ostrel::CReadingOrderGroup* Root(Ostrel::CDocumentView* view)
    {
        return Layout(view)->GetReadingOrder()->GetRoot();
    }

    // The regions level shown, with the page's reading-order root ordered or not.
    static Ostrel::CReadingOrderGroup* ShowOrder(Ostrel::CDocumentView* view, bool sorted)
    {
        view->SetDisplayMode(CDisplayMode::REGIONS);
        Ostrel::CReadingOrderGroup* root = Root(view);
        root->SetSorted(sorted);
        return root;
    }

    static Ostrel::CReadingOrderElement* AddRef(Ostrel::CReadingOrderGroup* group, const char* id)
    {
        auto* reference = new Ostrel::CReadingOrderRegionRef(group, CUniString(QLatin1String(id)));
        EXPECT_TRUE(group->AddElement(reference));
        return reference;
    }

    static Ostrel::CReadingOrderGroup* AddGroup(Ostrel::CDocumentView* view,
                                                Ostrel::CReadingOrderGroup* parent,
                                                const char* caption, bool sorted)
    {
        auto* group =
            new Ostrel::CReadingOrderGroup(parent, Layout(view)->GetIdRegister(), nullptr);
        group->SetCaption(CUniString(QLatin1String(caption)));
        group->SetSorted(sorted);
        EXPECT_TRUE(parent->AddElement(group));
        return group;
    }
};

TEST_F(OverlayTest, ReadingOrderLabelsNameTheirGroupAndIndex)
{
    Ostrel::CDocumentView* view = Open(ThreeRegions());
    ASSERT_NE(view, nullptr);
    Ostrel::CReadingOrderGroup* root = Root(view);
    root->SetSorted(true);
    Ostrel::CReadingOrderElement* first = AddRef(root, "r1");
    Ostrel::CReadingOrderGroup* loose = AddGroup(view, root, "", false);
    Ostrel::CReadingOrderElement* inner = AddRef(loose, "r2");
    Ostrel::CReadingOrderGroup* named = AddGroup(view, loose, "Notes", false);
    using R = Ostrel::CViewRenderer;
    EXPECT_EQ(R::GetReadingOrderLabel(first), QStringLiteral("Base grp  - [1]: Rgn r1"));
    EXPECT_EQ(R::GetReadingOrderLabel(loose),
              QStringLiteral("Base grp  - [2]: Grp ") + loose->GetId());
    EXPECT_EQ(R::GetReadingOrderLabel(inner),
              QStringLiteral("Grp ") + loose->GetId() + QStringLiteral(" - Rgn r2"));
    EXPECT_EQ(R::GetReadingOrderLabel(named),
              QStringLiteral("Grp ") + loose->GetId() + QStringLiteral(" - Grp Notes"));
    EXPECT_EQ(R::GetReadingOrderLabel(root), QString()); // an ordered group has none
    root->SetSorted(false);
    EXPECT_EQ(R::GetReadingOrderLabel(root), QStringLiteral("Base grp"));
    root->SetCaption(CUniString(QStringLiteral("Page")));
    EXPECT_EQ(R::GetReadingOrderLabel(root), QStringLiteral("Base grp Page"));
    EXPECT_EQ(R::GetReadingOrderColour(-1), QColor(0, 0, 139));
    EXPECT_EQ(R::GetReadingOrderColour(3), QColor(220, 20, 60));
}

// Only labels that reach into the view are drawn, but all of those: a label whose point lies
// left of the view shows the end of its text, one whose point lies below shows nothing.
TEST_F(OverlayTest, AReadingOrderLabelIsDrawnWhereItsTextReachesIntoTheView)
{
    Ostrel::CDocumentView* view = Open(ThreeRegions());
    ASSERT_NE(view, nullptr);
    SetClientSize(view, 200, 200);
    view->OnZoom100();
    Ostrel::CReadingOrderGroup* root = ShowOrder(view, false);
    // One element: the group's centre is its point, with no line to draw.
    Ostrel::CReadingOrderElement* r1 = AddRef(root, "r1");
    view->SetShowReadingOrderLabels(true);
    m_Host.SetReadingOrderTabShown(true);
    const QColor label = Ostrel::CViewRenderer::GetReadingOrderColour(0);
    const auto labelPixels = [&](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == label;
        return count;
    };
    // r1's point (70, 50) stands 40 pixels left of the view's left edge, 60 below its top.
    view->ScrollTo(view->GetMarginX() + 70 + 40, view->GetMarginY() + 50 - 60);
    const QImage reaching = Grab(view);
    TestSupport::SaveGrab(view, QStringLiteral("Overlay_LabelReachingIn"));
    EXPECT_GT(labelPixels(reaching.copy(0, 20, 120, 40)), 20);
    // r2's point (330, 240) 30 pixels below the view: the text starts 10 pixels below it.
    root->RemoveElement(r1);
    AddRef(root, "r2");
    view->ScrollTo(view->GetMarginX() + 330 - 60, view->GetMarginY() + 240 - 230);
    EXPECT_EQ(labelPixels(Grab(view)), 0);
    view->ScrollTo(view->GetMarginX() + 330 - 60, view->GetMarginY() + 240 - 150);
    EXPECT_GT(labelPixels(Grab(view)), 5);
    m_Host.SetReadingOrderTabShown(false);
}

// A window draws the view into its backing store at the view's place in it: the labels' glyphs
// must land where they do when the view is drawn on its own.
TEST_F(OverlayTest, TheLabelsShowAlikeWhereverTheWindowHoldsTheView)
{
    Ostrel::CDocumentView* view = Open(ThreeRegions());
    ASSERT_NE(view, nullptr);
    Ostrel::CReadingOrderGroup* root = ShowOrder(view, true);
    for (const char* id : {"r1", "r3", "r2"})
        AddRef(root, id);
    view->SetShowReadingOrderLabels(true);
    m_Host.SetReadingOrderTabShown(true);
    QWidget* port = view->viewport();
    QImage alone(port->size(), QImage::Format_RGB32);
    port->render(&alone);
    const QColor label = Ostrel::CViewRenderer::GetReadingOrderColour(0);
    int labelPixels = 0;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            labelPixels += alone.pixelColor(x, y) == label;
    EXPECT_GT(labelPixels, 100);
    const QPoint offset(50, 150);
    QImage held(port->size() + QSize(offset.x(), offset.y()), QImage::Format_RGB32);
    held.fill(Qt::black);
    port->render(&held, offset);
    EXPECT_TRUE(held.copy(QRect(offset, port->size())) == alone) << "the labels moved";
    TestSupport::SaveGrab(view, QStringLiteral("Overlay_LabelsInAWindow"));
    m_Host.SetReadingOrderTabShown(false);
}

TEST_F(OverlayTest, AnArrowJoinsTheNeighboursOfAnElementWithoutPosition)
{
    Ostrel::CDocumentView* view = Open(ThreeRegions());
    ASSERT_NE(view, nullptr);
    Ostrel::CReadingOrderGroup* root = ShowOrder(view, true);
    AddRef(root, "r1");
    AddGroup(view, root, "empty", true); // no position
    AddRef(root, "r3");
    AddRef(root, "r2");
    const QPoint onFirstArrow = view->PageToClient(QPoint(200, 50));
    EXPECT_NE(Grab(view).pixelColor(onFirstArrow), QColor(220, 20, 60));
    // The reading order window shows its reading-order tab.
    m_Host.SetReadingOrderTabShown(true);
    const QImage grab = Grab(view);
    TestSupport::SaveGrab(view, QStringLiteral("Overlay_ReadingOrder"));
    m_Host.SetReadingOrderTabShown(false);
    EXPECT_EQ(grab.pixelColor(onFirstArrow), QColor(220, 20, 60));
    EXPECT_EQ(grab.pixelColor(view->PageToClient(QPoint(330, 140))), QColor(220, 20, 60));
    // The last arrow's end gets a dark red dot; every other point lies under an arrow's start.
    EXPECT_EQ(grab.pixelColor(view->PageToClient(QPoint(330, 240))), QColor(139, 0, 0));
    EXPECT_EQ(grab.pixelColor(view->PageToClient(QPoint(70, 50))), QColor(220, 20, 60));
}

// A small view shows the graph as the part of the whole view it covers, wherever it is
// scrolled: lines, heads and dots that lie outside it but reach into it are drawn, in an
// ordered group (arrows) and an unordered one (spokes from its centre). Smoothed edges may
// differ by a few levels where a line is cut at another place.
TEST_F(OverlayTest, AScrolledViewShowsTheGraphAsThePartOfTheWholeViewItCovers)
{
    QString body;
    int count = 0;
    for (int y = 10; y + 20 < 300; y += 45)
        for (int x = 10; x + 30 < 400; x += 55, ++count)
            body += QStringLiteral("<TextRegion id=\"r%1\">%2</TextRegion>")
                        .arg(count)
                        .arg(Box(x, y, x + 30, y + 20));
    Ostrel::CDocumentView* view = Open(body);
    ASSERT_NE(view, nullptr);
    Ostrel::CReadingOrderGroup* root = ShowOrder(view, true);
    Ostrel::CReadingOrderGroup* spokes = AddGroup(view, root, "spokes", false);
    Ostrel::CReadingOrderElement* second = nullptr;
    for (int i = 0; i < count; ++i) {
        Ostrel::CReadingOrderElement* added =
            AddRef(i % 5 == 0 ? spokes : root, QStringLiteral("r%1").arg(i).toLatin1().constData());
        if (i == 2)
            second = added;
    }
    m_Host.SetReadingOrderTabShown(true);
    const QImage whole = Grab(view);
    const QPoint wholeOrigin = view->PageToClient(QPoint(0, 0));
    // r2's arrow comes from r1 on its left: its end dot only reaches into a view that has the
    // arrow 3 pixels beyond its left or bottom edge.
    const std::optional<QPoint> end =
        Ostrel::CViewRenderer::GetElementEntryPoint(Layout(view), second);
    ASSERT_TRUE(end.has_value());
    SetClientSize(view, 90, 70);
    view->OnZoom100();
    for (const QPoint at : {QPoint(0, 0), QPoint(37, 11), QPoint(150, 120), QPoint(310, 230),
                            *end + QPoint(3, -35), *end + QPoint(-45, -73)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        view->ScrollTo(view->GetMarginX() + at.x(), view->GetMarginY() + at.y());
        const QImage part = Grab(view);
        const QRect covered(wholeOrigin - view->PageToClient(QPoint(0, 0)), part.size());
        ASSERT_TRUE(whole.rect().contains(covered));
        int largest = 0;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const QRgb a = part.pixel(x, y);
                const QRgb b = whole.pixel(covered.topLeft() + QPoint(x, y));
                largest =
                    std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(largest, 16);
    }
    view->ScrollTo(view->GetMarginX() + 150, view->GetMarginY() + 120);
    TestSupport::SaveGrab(view, QStringLiteral("Overlay_ScrolledGraph"));
    m_Host.SetReadingOrderTabShown(false);
}

TEST_F(OverlayTest, AnArrowShorterThanOnePixelIsSkipped)
{
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 3));
    painter.setBrush(Qt::red);
    using R = Ostrel::CViewRenderer;
    EXPECT_FALSE(R::DrawArrow(painter, {10, 10}, {10, 10}, 15, 0.78));
    EXPECT_FALSE(R::DrawArrow(painter, {10, 10}, {10.5, 10.5}, 15, 0.78));
    EXPECT_TRUE(R::DrawArrow(painter, {10, 10}, {40, 10}, 15, 0.78));
    painter.end();
    EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::red));

    // Missing regions all stand at (0, 0): the graph draws without an arrow between them.
    Ostrel::CDocumentView* view = Open(ThreeRegions());
    ASSERT_NE(view, nullptr);
    Ostrel::CReadingOrderGroup* root = ShowOrder(view, true);
    AddRef(root, "gone1");
    AddRef(root, "gone2");
    view->SetShowReadingOrderLabels(true);
    // The reading order window shows its reading-order tab.
    m_Host.SetReadingOrderTabShown(true);
    Grab(view);
    m_Host.SetReadingOrderTabShown(false);
}

TEST_F(OverlayTest, SelectedPointsTurnOrangeWhenOneIsHovered)
{
    Ostrel::CDocumentView* view = Open(ThreeRegions());
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    view->SetToolMode(Ostrel::TOOL_MODE_EDIT, true);
    Ostrel::CViewToolState& state = view->GetToolState();
    const Ostrel::CRegionIdentifier r1(
        Layout(view)->GetRegionById(CUniString(QStringLiteral("r1"))));
    state.m_SelectedPoints = {Ostrel::CHeldPoint(1, r1, 0), Ostrel::CHeldPoint(1, r1, 2)};
    // The markers' centres: the first and the third corner, (20, 20) and (120, 80).
    const auto centre = [view](int x, int y) { return view->PageToClient(QPoint(x, y)); };
    QImage grab = Grab(view);
    EXPECT_EQ(grab.pixelColor(centre(20, 20)), QColor(255, 0, 0));
    EXPECT_EQ(grab.pixelColor(centre(120, 80)), QColor(255, 0, 0));
    state.m_HoveredPoint = Ostrel::CHeldPoint(1, r1, 2);
    grab = Grab(view);
    TestSupport::SaveGrab(view, QStringLiteral("Overlay_Points"));
    EXPECT_EQ(grab.pixelColor(centre(20, 20)), QColor(255, 165, 0));
    EXPECT_EQ(grab.pixelColor(centre(120, 80)), QColor(255, 165, 0));
}

TEST_F(OverlayTest, TheWordOverlayFollowsTheLineUnderTheMouse)
{
    const auto word = [](const char* id, int x1, int y1, int x2, int y2, const char* text) {
        return QStringLiteral("<Word id=\"%1\">%2<TextEquiv><Unicode>%3</Unicode></TextEquiv>"
                              "</Word>")
            .arg(QLatin1String(id), Box(x1, y1, x2, y2), QLatin1String(text));
    };
    const QString body =
        QStringLiteral("<TextRegion id=\"r\">%1<TextLine id=\"l1\">%2%3</TextLine>"
                       "<TextLine id=\"l2\">%4%5</TextLine></TextRegion>")
            .arg(Box(10, 10, 390, 290), Box(20, 60, 380, 100), word("w1", 30, 70, 150, 95, "alpha"),
                 Box(20, 200, 380, 240), word("w2", 30, 210, 150, 235, "beta"));
    Ostrel::CDocumentView* view = Open(body);
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::WORDS);
    Trigger(33360);
    ASSERT_TRUE(view->IsShowTextOverlay());
    // The overlay box stands on the word's top edge, centred on it.
    const QPoint aboveFirst = view->PageToClient(QPoint(90, 66));
    const QPoint aboveSecond = view->PageToClient(QPoint(90, 206));
    const QColor page(Qt::white);
    Ostrel::CViewMouseHandler& handler = view->GetMouseHandler();
    const QPoint inFirst = view->PageToClient(QPoint(300, 80));
    handler.OnMouseMove(0, inFirst.x(), inFirst.y());
    QImage grab = Grab(view);
    TestSupport::SaveGrab(view, QStringLiteral("Overlay_Text"));
    EXPECT_NE(grab.pixelColor(aboveFirst), page);
    EXPECT_EQ(grab.pixelColor(aboveSecond), page);
    const QPoint inSecond = view->PageToClient(QPoint(300, 220));
    handler.OnMouseMove(0, inSecond.x(), inSecond.y());
    grab = Grab(view);
    EXPECT_EQ(grab.pixelColor(aboveFirst), page);
    EXPECT_NE(grab.pixelColor(aboveSecond), page);
}

// While the text window shows, a selected object's overlay shows the window's current line
// instead of the object's own text; at the region level the box is marked.
TEST_F(OverlayTest, SelectedObjectsShowTheTextWindowsCurrentLine)
{
    const QString body =
        QStringLiteral(
            "<TextRegion id=\"r\">%1<TextLine id=\"l\">%2<Word id=\"w\">%3<TextEquiv><Unicode>"
            "alpha</Unicode></TextEquiv></Word><TextEquiv><Unicode>alpha</Unicode></TextEquiv>"
            "</TextLine><TextEquiv><Unicode>alpha\nbeta</Unicode></TextEquiv></TextRegion>")
            .arg(Box(20, 20, 220, 120), Box(30, 60, 210, 100), Box(40, 65, 200, 95));
    Ostrel::CDocumentView* view = Open(body);
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::WORDS);
    Trigger(33360);
    ASSERT_TRUE(view->IsShowTextOverlay());
    view->SetObjectSelected(Layout(view)->FindRegion(3, CUniString(QStringLiteral("w"))), true);
    // The overlay stands on the word's top edge, above its centre.
    const QRect above(view->PageToClient(QPoint(40, 40)), view->PageToClient(QPoint(200, 64)));
    const QImage own = Grab(view).copy(above);
    m_Host.ShowTextWindow(CUniString(QStringLiteral("alpha")));
    EXPECT_EQ(Grab(view).copy(above), own) << "the same line draws the same box";
    m_Host.ShowTextWindow(CUniString(QStringLiteral("a line of its own, much longer")));
    EXPECT_NE(Grab(view).copy(above), own);
    TestSupport::SaveGrab(view, QStringLiteral("Overlay_TextWindowLine"));

    // At the region level the box follows the mouse, and with the text window the marks stand
    // left of it.
    view->SetDisplayMode(CDisplayMode::REGIONS);
    view->SelectAll(false);
    view->SetObjectSelected(Layout(view)->GetRegionById(CUniString(QStringLiteral("r"))), true);
    const QPoint mouse = view->PageToClient(QPoint(250, 150));
    view->GetMouseHandler().OnMouseMove(0, mouse.x(), mouse.y());
    const QRect marks(mouse + QPoint(-120, 20), QSize(128, 40));
    const auto blank = [&marks](const QImage& grab) {
        for (int y = marks.top(); y <= marks.bottom(); ++y)
            for (int x = marks.left(); x <= marks.right(); ++x)
                if (grab.pixelColor(x, y) != QColor(Qt::white))
                    return false;
        return true;
    };
    m_Host.HideTextWindow();
    EXPECT_TRUE(blank(Grab(view)));
    m_Host.ShowTextWindow(CUniString(QStringLiteral("beta")));
    const QImage marked = Grab(view);
    TestSupport::SaveGrab(view, QStringLiteral("Overlay_RegionTextWindowLine"));
    EXPECT_FALSE(blank(marked));
}

} // namespace

// A table cell is a region of the page like any other: its reference stands at the cell's
// centre, not at (0, 0) where only references to missing regions go.
TEST_F(OverlayTest, ACellOfATableIsDrawnAtItsCentre)
{
    Ostrel::CDocumentView* view =
        Open(QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion><TableRegion id=\"t1\">%2"
                            "<TextRegion id=\"c1\">%3</TextRegion></TableRegion>")
                 .arg(Box(20, 20, 120, 80), Box(200, 100, 380, 280), Box(210, 110, 370, 270)));
    ASSERT_NE(view, nullptr);
    Ostrel::CReadingOrderGroup* root = ShowOrder(view, true);
    AddRef(root, "r1");
    Ostrel::CReadingOrderElement* cell = AddRef(root, "c1");
    Ostrel::CReadingOrderElement* gone = AddRef(root, "gone");
    using R = Ostrel::CViewRenderer;
    EXPECT_EQ(R::GetElementEntryPoint(Layout(view), cell), QPoint(290, 190));
    EXPECT_EQ(R::GetElementEntryPoint(Layout(view), gone), QPoint(0, 0));
    EXPECT_EQ(R::GetElementExitPoint(Layout(view), root), QPoint(0, 0));
    root->RemoveElement(gone);
    EXPECT_EQ(R::GetElementExitPoint(Layout(view), root), QPoint(290, 190));
    m_Host.SetReadingOrderTabShown(true);
    const QImage grab = Grab(view);
    TestSupport::SaveGrab(view, QStringLiteral("Overlay_ReadingOrderCell"));
    m_Host.SetReadingOrderTabShown(false);
    EXPECT_EQ(grab.pixelColor(view->PageToClient(QPoint(180, 120))), QColor(220, 20, 60));
}

// The points of nested groups, worked out once for a whole paint: an ordered group enters at its
// first element and leaves at its last, an unordered one stands at the average of its elements'
// points of the same kind, a group of one at its region, an empty group nowhere.
TEST_F(OverlayTest, NestedGroupsEnterAndLeaveWhereTheirElementsDo)
{
    Ostrel::CDocumentView* view = Open(ThreeRegions());
    ASSERT_NE(view, nullptr);
    Ostrel::CReadingOrderGroup* root = Root(view);
    root->SetSorted(false);
    Ostrel::CReadingOrderGroup* pair = AddGroup(view, root, "pair", true);
    AddRef(pair, "r1");
    AddRef(pair, "r3");
    Ostrel::CReadingOrderGroup* one = AddGroup(view, root, "one", true);
    AddRef(one, "r2");
    Ostrel::CReadingOrderGroup* empty = AddGroup(view, root, "empty", true);
    const QPoint r1(70, 50);
    const QPoint r2(330, 240);
    const QPoint r3(330, 50);
    Ostrel::CReadingOrderPositions positions(Layout(view));
    // Exits first, so that a point kept for one kind would show up as the other.
    EXPECT_EQ(positions.GetExitPoint(root), QPoint(330, 145));
    EXPECT_EQ(positions.GetEntryPoint(root), QPoint(200, 145));
    EXPECT_EQ(positions.GetExitPoint(pair), r3);
    EXPECT_EQ(positions.GetEntryPoint(pair), r1);
    EXPECT_EQ(positions.GetEntryPoint(one), r2);
    EXPECT_EQ(positions.GetExitPoint(one), r2);
    EXPECT_EQ(positions.GetEntryPoint(empty), std::nullopt);
    EXPECT_EQ(positions.GetExitPoint(empty), std::nullopt);

    view->SetDisplayMode(CDisplayMode::REGIONS);
    m_Host.SetReadingOrderTabShown(true);
    view->SetShowReadingOrderLabels(true);
    TestSupport::SaveGrab(view, QStringLiteral("Overlay_NestedGroups"));
    m_Host.SetReadingOrderTabShown(false);
}
