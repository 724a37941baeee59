// Zoom steps and limits, the fitting zooms, margins, centring and Ctrl+wheel about the cursor.

#include "ViewFixture.h"

#include "foundation/Parameter.h"
#include "support/Screens.h"

#include <QWheelEvent>

#include <vector>

TEST_F(ViewFixture, ZoomStepsStopAtTheirLimits)
{
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("wide"), 4000, 100);
    ASSERT_NE(view, nullptr);
    view->OnZoom100();
    std::vector<int> out;
    while (view->CanZoomOut()) {
        view->ZoomOut();
        out.push_back(view->GetZoom());
    }
    EXPECT_EQ(out, (std::vector<int>{75, 56, 42, 31, 23, 17, 12, 9, 6}));
    EXPECT_FALSE(view->CanZoomOut());

    view->OnZoom100();
    std::vector<int> in;
    while (view->CanZoomIn()) {
        view->ZoomIn();
        in.push_back(view->GetZoom());
    }
    EXPECT_EQ(in, (std::vector<int>{133, 177, 236, 314, 418, 557, 742}));
    EXPECT_FALSE(view->CanZoomIn());
    EXPECT_TRUE(view->CanZoomOut());
}

TEST_F(ViewFixture, FittingZoomsFollowTheClientAndTheSizeCap)
{
    Ostrel::CDocumentView* a4 = OpenPage(QStringLiteral("a4"), 2480, 3508);
    ASSERT_NE(a4, nullptr);
    SetClientSize(a4, 1000, 700);
    a4->ZoomToPageWidth();
    EXPECT_EQ(a4->GetZoom(), 40);
    a4->ZoomToFullPage();
    EXPECT_EQ(a4->GetZoom(), 19);
    TestSupport::SaveGrab(a4, QStringLiteral("Zoom_FullPage"));

    Ostrel::CDocumentView* tall = OpenPage(QStringLiteral("tall"), 100, 10000);
    ASSERT_NE(tall, nullptr);
    SetClientSize(tall, 1000, 700);
    tall->ZoomToPageWidth();
    EXPECT_EQ(tall->GetZoom(), 320);
}

TEST_F(ViewFixture, MarginsFollowTheClientAndANarrowPageIsCentred)
{
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("narrow"), 200, 300);
    ASSERT_NE(view, nullptr);
    view->SetMargins(6, 6);
    EXPECT_EQ(view->GetMarginX(), 5);
    EXPECT_EQ(view->GetMarginY(), 5);
    SetClientSize(view, 1000, 700);
    // The frame passes the view's size, scroll bars included.
    EXPECT_EQ(view->GetMarginX(), 2 * view->width() / 3);
    view->OnZoom100();
    view->CenterImage();
    EXPECT_EQ(view->PageToClient(QPoint(0, 0)).x(), 400);
    EXPECT_EQ(view->PageToClient(QPoint(0, 0)).y(), 200);
    // The page lies on grey margins.
    const QImage grab = Grab(view);
    EXPECT_EQ(grab.pixelColor(100, 350), QColor(85, 85, 85));
    EXPECT_EQ(grab.pixelColor(500, 350), QColor(Qt::white));
}

TEST_F(ViewFixture, CtrlWheelZoomsAboutTheCursorOneStepPerNotch)
{
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("wheel"), 2000, 2000);
    ASSERT_NE(view, nullptr);
    SetClientSize(view, 800, 600);
    view->OnZoom100();
    const QPoint cursor(300, 200);
    const QPoint before = view->ClientToPage(cursor);
    const auto wheel = [&](QPoint angle) {
        QWheelEvent event(QPointF(cursor), view->viewport()->mapToGlobal(QPointF(cursor)), QPoint(),
                          angle, Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &event);
    };
    wheel(QPoint(0, 60));
    EXPECT_EQ(view->GetZoom(), 100); // half a notch
    wheel(QPoint(0, 60));
    EXPECT_EQ(view->GetZoom(), 133);
    wheel(QPoint(90, 0)); // horizontal only
    EXPECT_EQ(view->GetZoom(), 133);
    const QPoint after = view->ClientToPage(cursor);
    EXPECT_NEAR(after.x(), before.x(), 1);
    EXPECT_NEAR(after.y(), before.y(), 1);
    wheel(QPoint(0, -240));
    EXPECT_EQ(view->GetZoom(), 74);
}

// "Last used zoom level" takes the zoom kept in the settings file, which may hold any int: it
// comes back at least 6 and within the size cap of both page sides. A large value wrapped round
// in the cap's product and came back beyond it (1600 on a 3000-pixel-wide page).
TEST_F(ViewFixture, AStoredZoomComesBackWithinItsLimits)
{
    m_Host.SetIntGuiParam(12000, 100);
    Ostrel::CParameter* stored = m_Host.GetUserSettings()->GetParamForId(12000);
    auto* initial =
        dynamic_cast<Ostrel::CStringParameter*>(m_Host.GetUserSettings()->GetParamForId(104));
    ASSERT_NE(initial, nullptr);
    initial->SetValue(Ostrel::CUniString(QStringLiteral("Last used zoom level")));
    const struct
    {
        int stored;
        int zoom;
    } cases[] = {{250, 250}, {5000, 1066}, {50000000, 1066}, {2000000000, 1066}, {-7, 6}, {0, 6}};
    for (const auto& c : cases) {
        m_Host.SetIntGuiParam(12000, c.stored);
        stored->SetSet(true);
        Ostrel::CDocumentView* view = OpenPage(QStringLiteral("p"), 3000, 2000);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetZoom(), c.zoom) << c.stored;
    }
}

// With "Fit to window" the page opens fitted to the window; a maximised or restored window fits
// it again, until the user zooms.
TEST_F(ViewFixture, TheInitialFitFollowsTheWindowUntilTheUserZooms)
{
    auto* initial =
        dynamic_cast<Ostrel::CStringParameter*>(m_Host.GetUserSettings()->GetParamForId(104));
    ASSERT_NE(initial, nullptr);
    initial->SetValue(Ostrel::CUniString(QStringLiteral("Fit to window")));
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("fit"), 2000, 2000);
    ASSERT_NE(view, nullptr);
    const int small = view->GetZoom();
    SetClientSize(view, 1200, 1000);
    EXPECT_EQ(view->GetZoom(), 50) << "maximised";
    EXPECT_GT(view->GetZoom(), small);
    SetClientSize(view, 600, 400);
    EXPECT_EQ(view->GetZoom(), 20) << "restored";

    view->ZoomIn();
    const int zoomed = view->GetZoom();
    SetClientSize(view, 1200, 1000);
    EXPECT_EQ(view->GetZoom(), zoomed);
}

// A jump to an object (from a tool window) zooms in, in zoom steps, on one too small to be seen
// at the zoom, as far as it still fits; a larger one keeps the zoom.
TEST_F(ViewFixture, AJumpToATinyObjectZoomsInOnIt)
{
    Ostrel::CDocumentView* view =
        OpenPage(QStringLiteral("tiny"), 3000, 3000,
                 QStringLiteral("<TextRegion id=\"big\">") + Box(100, 100, 2900, 1400)
                     + QStringLiteral("</TextRegion><TextRegion id=\"dot\">")
                     + Box(2000, 2000, 2009, 2009) + QStringLiteral("</TextRegion>"));
    ASSERT_NE(view, nullptr);
    SetClientSize(view, 800, 600);
    view->ZoomToFullPage();
    ASSERT_EQ(view->GetZoom(), 20);
    view->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    view->SelectObjectById(Ostrel::CUniString("big"), true, false);
    EXPECT_EQ(view->GetZoom(), 20);

    view->SelectObjectById(Ostrel::CUniString("dot"), true, false);
    EXPECT_EQ(view->GetZoom(), 444) << "ten pixels shown as 44";
    const QRect shown(view->PageToClient(QPoint(2000, 2000)),
                      view->PageToClient(QPoint(2009, 2009)));
    EXPECT_TRUE(view->viewport()->rect().contains(shown));
    EXPECT_NEAR(shown.center().x(), view->viewport()->width() / 2, 3) << "in the middle";
    EXPECT_NEAR(shown.center().y(), view->viewport()->height() / 2, 3);
    TestSupport::SaveGrab(view, QStringLiteral("Zoom_TinyObject"));
}
