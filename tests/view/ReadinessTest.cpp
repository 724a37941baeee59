// When a view gets ready: as soon as the GUI thread handles its document's news that the page
// has loaded, without waiting for the view's loading poll (a timer, which handling posted events
// alone never fires).

#include "ViewFixture.h"

#include <QDeadlineTimer>

#include <chrono>
#include <thread>

using ReadinessTest = ViewFixture;

TEST_F(ReadinessTest, AViewIsReadyOnceItsDocumentsNewsIsHandled)
{
    WriteBiLevelImage(QStringLiteral("ready.tif"), 200, 100);
    const QString page =
        WritePage(QStringLiteral("ready.xml"), QStringLiteral("ready.tif"), 200, 100,
                  QStringLiteral("<TextRegion id=\"r\">%1</TextRegion>").arg(Box(10, 10, 190, 90)));
    Ostrel::CDocumentView* view = OpenLayout(page);
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    const QDeadlineTimer deadline(10000);
    while (!document->IsLoaded() && !document->IsCloseRequested() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(document->IsLoaded());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(view->IsReady());
    EXPECT_TRUE(WaitReady(view));
}
