// The reading-order graph over the view as the user sees it on the screen: it appears as soon as
// the reading-order window opens and goes when the window closes or shows its layers, without
// the user having to make the view repaint, on every page shown beside the one the window
// follows too.

#include "DocumentFixture.h"
#include "support/Screens.h"

#include "dialogs/objects/ReadingOrderWindow.h"

#include <QGuiApplication>
#include <QScreen>

using namespace Ostrel;

namespace {

class ReadingOrderGraph : public DocumentFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
    }

    // r1 left, r2 right, read in that order.
    CDocumentView* OpenOrderedPair(const QString& name = QStringLiteral("pair"))
    {
        const QString body = QStringLiteral("<ReadingOrder><OrderedGroup id=\"ro\">"
                                            "<RegionRefIndexed index=\"0\" regionRef=\"r1\"/>"
                                            "<RegionRefIndexed index=\"1\" regionRef=\"r2\"/>"
                                            "</OrderedGroup></ReadingOrder><TextRegion id=\"r1\">")
                             + Box(20, 80, 180, 320)
                             + QStringLiteral("</TextRegion><TextRegion id=\"r2\">")
                             + Box(420, 80, 580, 320) + QStringLiteral("</TextRegion>");
        CDocumentView* view = OpenPage(name, 600, 400, body);
        if (!view || !Idle())
            return nullptr;
        ShownForEditing(view);
        Key(Qt::Key_F6);
        return view;
    }

    // The colour on the screen (what was last painted, not a fresh rendering) at a page point.
    QColor OnScreen(CDocumentView* view, QPoint page)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        const QPoint at = view->viewport()->mapTo(Window(), view->PageToClient(page));
        const QImage screen =
            QGuiApplication::primaryScreen()->grabWindow(Window()->winId()).toImage();
        return screen.pixelColor(at * screen.devicePixelRatio());
    }

    // Halfway along the arrow from r1's centre to r2's, on the page.
    static constexpr QPoint ON_ARROW{300, 200};
    static inline const QColor ROOT_COLOUR{220, 20, 60};
};

TEST_F(ReadingOrderGraph, AppearsWhenTheWindowOpensAndGoesWithItsLayersTabAndItsClosing)
{
    CDocumentView* view = OpenOrderedPair();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(OnScreen(view, ON_ARROW), ROOT_COLOUR);

    Command(32806);
    auto* window = Window()->findChild<CReadingOrderWindow*>();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(OnScreen(view, ON_ARROW), ROOT_COLOUR);
    TestSupport::SaveGrab(Window(), QStringLiteral("ReadingOrderGraphOnOpening"));

    window->Init(view->GetDocument(), false);
    EXPECT_NE(OnScreen(view, ON_ARROW), ROOT_COLOUR);
    window->Init(view->GetDocument(), true);
    EXPECT_EQ(OnScreen(view, ON_ARROW), ROOT_COLOUR);
    window->close();
    EXPECT_NE(OnScreen(view, ON_ARROW), ROOT_COLOUR);

    // Opened again on a page it followed before.
    Command(32806);
    EXPECT_EQ(OnScreen(view, ON_ARROW), ROOT_COLOUR);
}

TEST_F(ReadingOrderGraph, PagesBesideTheFollowedOneShowAndLoseTheGraphWithIt)
{
    CDocumentView* beside = OpenOrderedPair(QStringLiteral("a"));
    ASSERT_NE(beside, nullptr);
    ASSERT_NE(OpenOrderedPair(QStringLiteral("b")), nullptr);
    Command(57651); // tile
    beside->ZoomToFullPage();
    ASSERT_NE(ActiveView(), beside);
    EXPECT_NE(OnScreen(beside, ON_ARROW), ROOT_COLOUR);

    Command(32806);
    auto* window = Window()->findChild<CReadingOrderWindow*>();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(OnScreen(beside, ON_ARROW), ROOT_COLOUR);
    TestSupport::SaveGrab(Window(), QStringLiteral("ReadingOrderGraphOnTiledPages"));
    window->Init(ActiveView()->GetDocument(), false);
    EXPECT_NE(OnScreen(beside, ON_ARROW), ROOT_COLOUR);
    window->Init(ActiveView()->GetDocument(), true);
    EXPECT_EQ(OnScreen(beside, ON_ARROW), ROOT_COLOUR);
    window->close();
    EXPECT_NE(OnScreen(beside, ON_ARROW), ROOT_COLOUR);
}

} // namespace
