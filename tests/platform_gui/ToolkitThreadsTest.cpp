// The toolkit's image threads, started at start-up and kept: once they are there, the toolkit's
// conversions and scalings of large images (which it splits over its thread pool while the
// GUI thread waits) finish also when no thread can be started any more, where a pool thread
// that failed to start used to leave the GUI thread waiting for ever.

#include "platform/gui/ToolkitThreads.h"

#include "support/FailingThreadStart.h"

#include <QImage>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

TEST(ToolkitThreads, LargeImagesAreConvertedWhenNoThreadCanStartAnyMore)
{
    if (!FailingThreadStart::Available())
        GTEST_SKIP() << "the address sanitizer starts threads through its own pthread_create";
    const int kept = Ostrel::KeepToolkitThreads();
    ASSERT_GE(kept, 1);
    EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), kept);
    EXPECT_EQ(QThreadPool::globalInstance()->expiryTimeout(), -1);

    // A hang would leave the test waiting: the watchdog ends it with a failure instead.
    std::atomic<bool> finished{false};
    std::thread watchdog([&finished] {
        for (int waited = 0; waited < 600 && !finished; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!finished) {
            std::fputs("The image work waited for a thread that never started\n", stderr);
            std::_Exit(1);
        }
    });
    FailingThreadStart::Fail(true);
    QImage page(3000, 2000, QImage::Format_RGB32);
    page.fill(Qt::white);
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    const QImage small = page.scaled(1000, 700, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    FailingThreadStart::Fail(false);
    finished = true;
    watchdog.join();
    EXPECT_EQ(grey.pixel(1500, 1000), QColor(Qt::white).rgb());
    EXPECT_EQ(small.size(), QSize(1000, 666));
}
