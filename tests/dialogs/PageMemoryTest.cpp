// Opening a page under an address-space limit: a page that would leave the toolkit no room to
// draw the windows is not opened. The memory message comes while it can still be drawn, and the
// document stays without images; a small page under the same limit passes the check.

#include "dialogs/document/SelectImageDialog.h"
#include "document/PageMemory.h"
#include "document/QuilloraDoc.h"
#include "support/MemoryBound.h"
#include "support/StandInHost.h"

#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

using Ostrel::CUniString;

TEST(PageMemory, APageThatWouldLeaveNoRoomToDrawEndsInTheMemoryMessage)
{
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
    QTemporaryDir folder;
    // Pages of 6000 x 6000 and 64 x 48 pixels, white: small files.
    const QString large = folder.filePath(QStringLiteral("large.png"));
    const QString small = folder.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(cv::imwrite(large.toStdString(), cv::Mat(6000, 6000, CV_8UC1, cv::Scalar(255))));
    ASSERT_TRUE(cv::imwrite(small.toStdString(), cv::Mat(48, 64, CV_8UC1, cv::Scalar(255))));
    EXPECT_TRUE(Ostrel::PageMemoryShortage(CUniString(large)).isEmpty()) << "no limit";

    TestSupport::StandInHost host;
    Ostrel::CQuilloraDoc document(&host);
    document.OnNewDocument();
    // Each number names the first check that failed in the child.
    const int result = TestSupport::RunWithinMemoryBound(128ull << 20, [&] {
        if (!Ostrel::PageMemoryShortage(CUniString(small)).isEmpty())
            return 1;
        host.Prompts().ExpectMessage();
        Ostrel::CSelectImageDialog dialog;
        if (dialog.LoadImages(&document, CUniString(large), CUniString()))
            return 2;
        const auto asked = host.Prompts().Asked();
        if (asked.size() != 1 || asked[0].caption != QStringLiteral("Out of Memory")
            || !asked[0].text.startsWith(QStringLiteral(
                "There is not enough memory to open the page of 6000 x 6000 pixels: it needs "
                "about 305 MB of address space with the room to draw it, and the editor's limit "
                "leaves ")))
            return 3;
        if (document.GetColourImage() || document.GetBiLevelImage())
            return 4;
        return 0;
    });
    EXPECT_EQ(result, 0);
}
