// Tiling and cascading the document area: the windows share the area, a fixed-size window
// keeps its size and covers no tile, and the main window never grows.

#include "platform/gui/SubWindowArrangement.h"

#include "support/Screens.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Ostrel;

namespace {

class SubWindowArrangement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Window.setCentralWidget(m_Area);
        m_Window.resize(900, 600);
        m_Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_Window));
    }

    QMdiSubWindow* AddWindow(QSize fixedSize = {})
    {
        auto* content = new QLabel(QStringLiteral("page %1").arg(m_Area->subWindowList().size()));
        if (fixedSize.isValid())
            content->setFixedSize(fixedSize);
        QMdiSubWindow* window = m_Area->addSubWindow(content);
        if (!fixedSize.isValid())
            window->resize(300, 200);
        window->show();
        return window;
    }

    QRect Domain() const { return m_Area->viewport()->rect(); }

    QMainWindow m_Window;
    QMdiArea* m_Area = new QMdiArea;
};

} // namespace

// Every count of windows fills the area exactly: no gap, no overlap.
TEST_F(SubWindowArrangement, TiledWindowsCoverTheAreaOnce)
{
    for (int count = 1; count <= 7; ++count) {
        SCOPED_TRACE(count);
        while (m_Area->subWindowList().size() < count)
            AddWindow();
        TileSubWindows(*m_Area);
        long long covered = 0;
        const QList<QMdiSubWindow*> windows = m_Area->subWindowList();
        for (QMdiSubWindow* window : windows) {
            EXPECT_TRUE(Domain().contains(window->geometry())) << window->geometry().x();
            covered += static_cast<long long>(window->width()) * window->height();
            for (QMdiSubWindow* other : windows) {
                if (other != window) {
                    EXPECT_FALSE(window->geometry().intersects(other->geometry()));
                }
            }
        }
        EXPECT_EQ(covered, static_cast<long long>(Domain().width()) * Domain().height());
    }
    TestSupport::SaveGrab(&m_Window, QStringLiteral("SubWindowArrangement_SevenTiled"));
}

// A fixed-size window larger than its place keeps its size and stays inside the area; the
// main window keeps its size whichever way the windows are arranged.
TEST_F(SubWindowArrangement, AFixedSizeWindowKeepsItsSizeAndTheMainWindowItsOwn)
{
    for (int i = 0; i < 3; ++i)
        AddWindow();
    QMdiSubWindow* fixed = AddWindow(QSize(700, 400));
    const QSize fixedSize = fixed->size();
    const QSize mainSize = m_Window.size();
    for (auto arrange : {&TileSubWindows, &CascadeSubWindows}) {
        arrange(*m_Area);
        QApplication::processEvents();
        EXPECT_EQ(m_Window.size(), mainSize);
        EXPECT_EQ(fixed->size(), fixedSize);
        EXPECT_TRUE(Domain().contains(fixed->geometry()));
        for (QMdiSubWindow* window : m_Area->subWindowList())
            EXPECT_TRUE(Domain().intersects(window->geometry()));
    }
    TestSupport::SaveGrab(&m_Window, QStringLiteral("SubWindowArrangement_FixedSizeCascaded"));
}

// Cascading steps each window down and right in stacking order, keeps the front window in
// front, and leaves the windows large; a maximised window is restored, a minimised one stays.
TEST_F(SubWindowArrangement, CascadeKeepsTheFrontWindowInFrontAndTheWindowsLarge)
{
    QMdiSubWindow* minimised = AddWindow();
    QMdiSubWindow* maximised = AddWindow();
    AddWindow();
    QMdiSubWindow* front = AddWindow();
    minimised->showMinimized();
    maximised->showMaximized();
    m_Area->setActiveSubWindow(front);
    const QRect minimisedPlace = minimised->geometry();
    CascadeSubWindows(*m_Area);
    EXPECT_TRUE(minimised->isMinimized());
    EXPECT_EQ(minimised->geometry(), minimisedPlace);
    EXPECT_FALSE(maximised->isMaximized());
    const QList<QMdiSubWindow*> stacked = m_Area->subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(stacked.back(), front);
    QPoint previous(-1, -1);
    for (QMdiSubWindow* window : stacked) {
        if (window == minimised)
            continue;
        EXPECT_GT(window->x(), previous.x());
        EXPECT_GT(window->y(), previous.y());
        previous = window->pos();
        EXPECT_GE(window->width(), Domain().width() / 2);
        EXPECT_GE(window->height(), Domain().height() / 3);
        EXPECT_TRUE(Domain().contains(window->geometry()));
    }
}

// A window that cannot be as small as its tile (a fixed size larger than it) would cover its
// neighbours: it takes no tile and goes behind the others, which share the area without it, and
// the keyboard goes to a tiled window. Alone, or when it fits its tile, it is tiled as any other.
TEST_F(SubWindowArrangement, AWindowTooLargeForItsTileGoesBehindTheTiles)
{
    struct Case
    {
        QSize fixedSize;
        int others;
        bool leftOut;
    };
    const Case cases[] = {
        {QSize(700, 400), 0, false}, {QSize(700, 400), 1, true},  {QSize(700, 400), 3, true},
        {QSize(200, 120), 1, false}, {QSize(200, 120), 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fixedSize.width()) + " wide, " + std::to_string(c.others)
                     + " others");
        for (QMdiSubWindow* window : m_Area->subWindowList())
            delete window;
        for (int i = 0; i < c.others; ++i)
            AddWindow();
        QMdiSubWindow* fixed = AddWindow(c.fixedSize);
        m_Area->setActiveSubWindow(fixed);
        QApplication::processEvents();
        const QSize fixedSize = fixed->size();
        TileSubWindows(*m_Area);
        QApplication::processEvents();
        EXPECT_EQ(fixed->size(), fixedSize);
        EXPECT_TRUE(Domain().contains(fixed->geometry()));
        long long covered = 0;
        const QList<QMdiSubWindow*> stacked = m_Area->subWindowList(QMdiArea::StackingOrder);
        for (QMdiSubWindow* window : stacked) {
            if (c.leftOut && window == fixed)
                continue;
            covered += static_cast<long long>(window->width()) * window->height();
            // Nothing in front of a tiled window covers a part of it.
            for (qsizetype above = stacked.indexOf(window) + 1; above < stacked.size(); ++above)
                EXPECT_FALSE(stacked[above]->geometry().intersects(window->geometry()));
        }
        // Windows that take their tiles' sizes fill the area.
        if (c.leftOut)
            EXPECT_EQ(covered, static_cast<long long>(Domain().width()) * Domain().height());
        EXPECT_EQ(stacked.front() == fixed, c.leftOut || c.others == 0);
        EXPECT_EQ(m_Area->activeSubWindow() == fixed, !c.leftOut);
        if (c.leftOut && c.others == 3)
            TestSupport::SaveGrab(&m_Window, QStringLiteral("SubWindowArrangement_TiledBeside"));
    }
}
