// The "Outline Styles" dialog: its grid of lists, what OK, Cancel and "Restore defaults" leave
// in the view's table, and a code no list offers, which OK leaves as it is.

#include "dialogs/document/ViewOptionsDialog.h"
#include "support/Screens.h"
#include "view/ViewRenderer.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Ostrel::CViewOptionsDialog;

class ViewOptionsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto& row : m_Table)
            std::fill(std::begin(row), std::end(row), 4);
        Ostrel::CViewRenderer::SetDefaultOutlineStyles(m_Table);
    }

    int m_Table[9][9];
    QWidget m_View;
};

TEST_F(ViewOptionsDialogTest, ListsAreNamedByLevelAndObjectAndOwnLevelsOfferTwoStyles)
{
    CViewOptionsDialog dialog(m_Table, &m_View);
    TestSupport::SaveGrab(&dialog, QStringLiteral("ViewOptionsDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Outline Styles"));
    for (int m = 0; m < 6; ++m)
        for (int t = 0; t < 6; ++t) {
            QComboBox* list =
                dialog.findChild<QComboBox*>(QStringLiteral("list_%1").arg(1017 + 6 * m + t));
            ASSERT_EQ(list, dialog.GetList(m, t));
            EXPECT_EQ(list->count(), m == t ? 2 : 5) << m << "," << t;
        }
    // Column "Text Line" (m 3), row "Region" (t 2): the text-line level's regions, black.
    EXPECT_EQ(dialog.GetList(3, 2)->currentText(), QStringLiteral("Black"));
    EXPECT_EQ(dialog.GetList(0, 0)->currentText(), QStringLiteral("Colour/Thick"));
    EXPECT_EQ(dialog.GetList(2, 0)->itemText(4), QStringLiteral("No Line"));
}

TEST_F(ViewOptionsDialogTest, OkWritesTheListsIntoTheTable)
{
    CViewOptionsDialog dialog(m_Table, &m_View);
    dialog.GetList(2, 0)->setCurrentIndex(4); // the border at the region level: no line
    dialog.GetList(4, 4)->setCurrentIndex(1); // words at the word level: thin
    dialog.findChild<QPushButton*>(QStringLiteral("button_1"))->click();
    EXPECT_EQ(m_Table[1][7], 4);
    EXPECT_EQ(m_Table[3][3], 1);
    EXPECT_EQ(m_Table[2][1], 3);
}

TEST_F(ViewOptionsDialogTest, RestoreDefaultsThenCancelKeepsTheDefaults)
{
    m_Table[1][7] = 4;
    m_Table[2][2] = 1;
    CViewOptionsDialog dialog(m_Table, &m_View);
    dialog.GetList(0, 1)->setCurrentIndex(3);
    dialog.findChild<QPushButton*>(QStringLiteral("button_1014"))->click();
    EXPECT_EQ(dialog.GetList(2, 0)->currentIndex(), 2);
    EXPECT_EQ(dialog.GetList(3, 3)->currentIndex(), 0);
    dialog.findChild<QPushButton*>(QStringLiteral("button_2"))->click();
    EXPECT_EQ(m_Table[1][7], 2);
    EXPECT_EQ(m_Table[2][2], 0);
    EXPECT_EQ(m_Table[7][8], 2);
}

TEST_F(ViewOptionsDialogTest, ACodeTheListLacksShowsNothingAndOkKeepsIt)
{
    m_Table[2][2] = 3; // "Black" for a level's own objects: not offered there
    m_Table[1][7] = 3;
    CViewOptionsDialog dialog(m_Table, &m_View);
    EXPECT_EQ(dialog.GetList(3, 3)->currentIndex(), -1);
    dialog.GetList(2, 0)->setCurrentIndex(4);
    dialog.accept();
    EXPECT_EQ(m_Table[2][2], 3);
    EXPECT_EQ(m_Table[1][7], 4) << "a list the user changed is still written";
}

// The view shows what its table holds as soon as the dialog closes: after "Restore defaults" the
// table has changed whichever button closes it.
TEST_F(ViewOptionsDialogTest, TheViewRepaintsWhicheverButtonClosesTheDialog)
{
    struct PaintCounter : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
        int paints = 0;
    } counter;
    m_View.resize(100, 100);
    m_View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_View));
    m_View.installEventFilter(&counter);
    for (const char* button : {"button_1", "button_2"}) {
        SCOPED_TRACE(button);
        m_Table[1][7] = 4;
        CViewOptionsDialog dialog(m_Table, &m_View);
        dialog.findChild<QPushButton*>(QStringLiteral("button_1014"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        counter.paints = 0;
        dialog.findChild<QPushButton*>(QLatin1String(button))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        EXPECT_EQ(m_Table[1][7], 2);
        EXPECT_GT(counter.paints, 0);
    }
    m_View.removeEventFilter(&counter);
}

} // namespace
