// The program's commands on the active document view: the frame's keys, commands enabled by the
// view's and the document's state, and the reset of the window positions reaching the view's
// parameter bar. The view's own rules are tested in tests/view.

#include "DocumentFixture.h"

#include "document/ToolModes.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "support/Screens.h"
#include "support/WaitingAlgorithm.h"
#include "view/ImageTools.h"
#include "view/ParameterDlgBar.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utility>

namespace {

class ViewInFrame : public DocumentFixture
{
protected:
    QAction* Command(int id) const { return m_Frame->GetCommands()->Get(id); }
};

} // namespace

TEST_F(ViewInFrame, TheFramesKeysAndCommandsFollowTheActiveView)
{
    StartApp();
    Ostrel::CDocumentView* view =
        OpenPage(QStringLiteral("frame"), 300, 200,
                 QStringLiteral("<TextRegion id=\"r\">%1</TextRegion>").arg(Box(20, 20, 280, 180)));
    ASSERT_NE(view, nullptr);

    // Space is the frame's key for the hand tool; a second Space returns to the tool before.
    view->setFocus();
    QTest::keyClick(view->viewport(), Qt::Key_Space);
    EXPECT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_HAND);
    EXPECT_TRUE(Command(33330)->isChecked());
    QTest::keyClick(view->viewport(), Qt::Key_Space);
    EXPECT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_SELECT);

    // The zoom steps follow the view's limits.
    view->OnZoom100();
    while (view->CanZoomIn())
        view->ZoomIn();
    m_Frame->UpdateCommands();
    EXPECT_FALSE(Command(32779)->isEnabled());
    EXPECT_TRUE(Command(32815)->isEnabled());

    // A view command from the ribbon reaches the view.
    view->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    m_Frame->UpdateCommands();
    const bool labels = view->IsShowTypeLabels();
    Command(33325)->trigger();
    EXPECT_NE(view->IsShowTypeLabels(), labels);

    // Save and Save As are off while an algorithm changes the layout.
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(
        view->GetDocument()->RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    m_Frame->UpdateCommands();
    for (int id : {57603, 57604})
        EXPECT_FALSE(Command(id)->isEnabled()) << id;
    *released = true;
    ASSERT_TRUE(WaitReady(view));
    m_Frame->UpdateCommands();
    for (int id : {57603, 57604})
        EXPECT_TRUE(Command(id)->isEnabled()) << id;
}

TEST_F(ViewInFrame, ResettingTheWindowPositionsFloatsTheBarBelowTheFramesCorner)
{
    StartApp();
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("bar"), 120, 80);
    ASSERT_NE(view, nullptr);
    view->GetDocument()->SetColourImage(
        Ostrel::COpenCvImage::Create(120, 80, 2, Ostrel::RGBCOLOUR_WHITE));
    view->OnAlgorithmCommand(Ostrel::CImageTools::MANUAL_BINARISATION);
    Ostrel::CParameterDlgBar* bar = view->GetParameterBar();
    ASSERT_NE(bar, nullptr);
    bar->move(400, 300);
    m_Prompts.ExpectMessage();
    m_Frame->UpdateCommands();
    Command(33190)->trigger();
    EXPECT_EQ(bar->pos(), Window()->frameGeometry().topLeft() + QPoint(50, 150));
    EXPECT_EQ(m_Prompts.Asked().back().caption, QStringLiteral("Successful"));
}

TEST_F(ViewInFrame, UndoIsOfferedOnceADraggedRegionIsMade)
{
    StartApp();
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("drag"), 300, 200, QString());
    ASSERT_NE(view, nullptr);
    Window()->show();
    view->OnZoom100();
    Command(32797)->trigger();
    Command(32834)->trigger();
    ASSERT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_MANUALRECTANGLE);
    EXPECT_FALSE(Command(57643)->isEnabled());
    // The rectangle is drawn while the button is held: undo waits for the region.
    QWidget* viewport = view->viewport();
    const QPoint from = view->PageToClient(QPoint(40, 40));
    const QPoint to = view->PageToClient(QPoint(200, 150));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    EXPECT_FALSE(Command(57643)->isEnabled());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_EQ(view->GetDocument()->GetDocumentLayout()->GetRegionCount(), 1);
    EXPECT_TRUE(Command(57643)->isEnabled());
}

TEST_F(ViewInFrame, TheMergeDialogLeavesTheLabelsTheUserTurnedOn)
{
    // The dialog shows the regions' ids while it is open and takes them away again when it
    // closes; the labels the user turned on stay, whether the dialog merges or is cancelled and
    // whatever its own box was left at.
    StartApp();
    Ostrel::CDocumentView* view =
        OpenPage(QStringLiteral("merge"), 300, 200,
                 QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion><TextRegion id=\"r2\">%2"
                                "</TextRegion>")
                     .arg(Box(20, 20, 140, 180), Box(160, 20, 280, 180)));
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    m_Frame->UpdateCommands();
    for (const auto& [id, on] :
         {std::pair{33325, view->IsShowTypeLabels()}, std::pair{33326, view->IsShowIdLabels()}})
        if (!on)
            Command(id)->trigger();
    ASSERT_TRUE(view->IsShowTypeLabels());
    ASSERT_TRUE(view->IsShowIdLabels());
    for (const char* button : {"cancel", "merge"}) {
        SCOPED_TRACE(button);
        view->SelectAll(true);
        bool shownOpen = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* press = dialog && dialog->objectName() == QLatin1String("mergeRegionsDialog")
                              ? dialog->findChild<QPushButton*>(QLatin1String(button))
                              : nullptr;
            if (!press || !press->isEnabled())
                return;
            answer.stop();
            shownOpen = view->IsShowRegionIds();
            dialog->findChild<QCheckBox*>(QStringLiteral("showLabels"))->click();
            QTest::mouseClick(press, Qt::LeftButton);
        });
        answer.start(10);
        m_Frame->UpdateCommands();
        Command(33236)->trigger();
        ASSERT_FALSE(answer.isActive());
        EXPECT_TRUE(shownOpen);
        EXPECT_FALSE(view->IsShowRegionIds());
        EXPECT_TRUE(view->IsShowTypeLabels());
        EXPECT_TRUE(view->IsShowIdLabels());
        m_Frame->UpdateCommands();
        EXPECT_TRUE(Command(33326)->isChecked());
    }
    EXPECT_EQ(view->GetDocument()->GetDocumentLayout()->GetRegionCount(), 1);
    TestSupport::SaveGrab(Window(), QStringLiteral("ViewInFrame_LabelsAfterTheMerge"));
}
