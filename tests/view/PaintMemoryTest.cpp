// The view's paint short of memory: a failed allocation does not leave the paint event (where it
// would end the program with every open document); the view shows a notice in place of the page
// and paints the page again once memory is there.

#include "ViewFixture.h"

#include "document/FailingAllocation.h"
#include "support/Screens.h"

#include <QEvent>
#include <QImage>

namespace {

// Arms the failing allocation as a paint event reaches the viewport: its first allocation fails,
// as the painter's did when the program ran short of memory.
class FailingPaint : public QObject
{
public:
    bool armed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (armed && event->type() == QEvent::Paint) {
            armed = false;
            FailingAllocation::FailAfter(0);
        }
        return false;
    }
};

} // namespace

TEST_F(ViewFixture, APaintShortOfMemoryShowsANoticeAndTheNextPaintThePage)
{
    Ostrel::CDocumentView* view =
        OpenPage(QStringLiteral("page"), 600, 500,
                 QStringLiteral("<TextRegion id=\"r\">%1</TextRegion>").arg(Box(40, 40, 300, 200)));
    ASSERT_TRUE(view);
    SetClientSize(view, 400, 300);
    QWidget* viewport = view->viewport();
    const auto paint = [viewport] {
        QImage image(viewport->size(), QImage::Format_RGB32);
        image.fill(Qt::red);
        viewport->render(&image);
        return image;
    };
    const QImage page = paint();

    FailingPaint failing;
    viewport->installEventFilter(&failing);
    failing.armed = true;
    QImage notice;
    EXPECT_NO_THROW(notice = paint());
    FailingAllocation::FailAfter(-1);
    viewport->removeEventFilter(&failing);
    TestSupport::SaveGrab(viewport, QStringLiteral("PaintMemoryTest-after"));
    notice.save(QStringLiteral(OSTREL_SCREENS_DIR "/PaintMemoryTest-notice.png"));

    // The notice: white where the page's margin and regions were, and its words in black.
    EXPECT_NE(notice, page);
    EXPECT_EQ(notice.pixelColor(notice.width() - 5, notice.height() - 5), QColor(Qt::white));
    bool dark = false;
    for (int y = 10; y < 40 && !dark; ++y)
        for (int x = 10; x < 200 && !dark; ++x)
            dark = notice.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dark);
    // Memory back, the page is painted as before.
    EXPECT_EQ(paint(), page);
}
