// Tiling and cascading the document area: the windows share the area, a fixed-size window
// keeps its size, and the main window never grows.

#include "platform/gui/SubWindowArrangement.h"

#include "support/Screens.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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
