// CDocumentView: progress strip, messages, status text, flashing and blinking, and the view's
// stored settings.

#include "view/DocumentView.h"

#include "view/ParameterDlgBar.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/ValidationDialog.h"
#include "foundation/Algorithm.h"
#include "view/ViewSettingIds.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace Ostrel {

namespace {

using namespace ViewSettingIds;

constexpr int STRIP_HEIGHT = 20;
constexpr int CANCEL_WIDTH = 60;
// Ticks of timer 7 over which a message fades after its time.
constexpr int MESSAGE_FADE_TICKS = 20;

} // namespace

void CDocumentView::SetStatusText(const CUniString& text)
{
    if (CEditorHost* host = GetHost())
        host->SetStatusText(text);
}

// Replaces whatever message is on show and restarts its count. The duration is kept in ticks of
// timer 7, ten to the second, so 3 seconds becomes 30.
void CDocumentView::ShowMessage(const CUniString& text, CMessageSeconds duration,
                                MessageAlarm alarm)
{
    m_Message = text;
    m_MessageTicks = 0;
    m_MessageDuration = duration.seconds * 10;
    m_MessageFlag = alarm == MessageAlarm::Yes;
    m_Timer7.start();
    viewport()->update();
}

void CDocumentView::OnMessageTick()
{
    if (m_Message.isEmpty())
        return;
    ++m_MessageTicks;
    // With a duration of 30, ticks 30 to 50 repaint the view for the fade and tick 51 drops the
    // text and stops the timer. The repaint below also runs on that last tick, which wipes the
    // message from the screen.
    if (m_MessageTicks > m_MessageDuration + MESSAGE_FADE_TICKS) {
        m_Message.clear();
        m_Timer7.stop();
    }
    if (m_MessageTicks >= m_MessageDuration)
        viewport()->update();
}

void CDocumentView::ShowProgress(bool show)
{
    if (m_ParameterBar)
        m_ParameterBar->UpdateEnabling();
    if (!show) {
        if (m_ProgressBar) {
            delete m_ProgressBar;
            if (m_CancelButton)
                m_CancelButton->hide();
        }
        viewport()->update();
        return;
    }
    CAlgorithm* algorithm = m_Document ? m_Document->GetRunningAlgorithm() : nullptr;
    // While a bar exists, a further call changes neither its range nor its place. Without a
    // running algorithm there is no range to show.
    if (m_ProgressBar || !algorithm)
        return;
    const QRect client = viewport()->geometry();
    m_ProgressBar = new QProgressBar(this);
    m_ProgressBar->setObjectName(QStringLiteral("progress"));
    m_ProgressBar->setTextVisible(false);
    // QRect::bottom() and right() name the last pixel inside, hence the added one. In a client
    // area of 600 by 400 at the origin, the bar starts at row 380 and is 540 wide, and the button
    // fills columns 540 to 599.
    m_ProgressBar->setGeometry(client.left(), client.bottom() + 1 - STRIP_HEIGHT,
                               client.width() - CANCEL_WIDTH, STRIP_HEIGHT);
    m_ProgressBar->setRange(algorithm->GetMin(), algorithm->GetMax());
    m_ProgressBar->setValue(0);
    m_ProgressBar->show();
    // The button is only hidden when the strip goes, so its click is connected once.
    if (!m_CancelButton) {
        m_CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
        m_CancelButton->setObjectName(QStringLiteral("cancel_1001"));
        connect(m_CancelButton, &QPushButton::clicked, this, &CDocumentView::OnCancel);
    }
    m_CancelButton->setGeometry(client.right() + 1 - CANCEL_WIDTH,
                                client.bottom() + 1 - STRIP_HEIGHT, CANCEL_WIDTH, STRIP_HEIGHT);
    m_CancelButton->setEnabled(algorithm->IsStoppable());
    m_CancelButton->show();
    m_CancelButton->raise();
    viewport()->update();
}

void CDocumentView::UpdateProgress()
{
    CAlgorithm* algorithm = m_Document ? m_Document->GetRunningAlgorithm() : nullptr;
    if (m_ProgressBar && algorithm)
        m_ProgressBar->setValue(algorithm->GetProgress());
}

// Only asks the algorithm to stop and returns at once. The button stays disabled until
// ShowProgress builds the next strip and sets it from IsStoppable.
void CDocumentView::OnCancel()
{
    if (CAlgorithm* algorithm = m_Document ? m_Document->GetRunningAlgorithm() : nullptr)
        algorithm->SendStopSignal();
    if (m_CancelButton)
        m_CancelButton->setEnabled(false);
}

// Does not repaint by itself; SelectObjectById and SelectNextOrPreviousObject do so after calling
// it.
void CDocumentView::FlashObject(CRegion* object)
{
    m_ToolState.m_HighlightedObject = CRegionIdentifier(object);
    m_Timer8.start();
}

// Highlighting goes on at once, four ticks switch it off, on, off and on, and the fifth restores
// the saved setting and stops the timer.
void CDocumentView::BlinkParentHighlight()
{
    m_SavedHighlightParents = m_HighlightParents;
    m_HighlightParents = true;
    m_BlinkCount = 4;
    m_Timer6.start();
    viewport()->update();
}

void CDocumentView::OnBlinkTick()
{
    if (m_BlinkCount <= 0) {
        m_HighlightParents = m_SavedHighlightParents;
        m_Timer6.stop();
    } else {
        m_HighlightParents = !m_HighlightParents;
        --m_BlinkCount;
    }
    viewport()->update();
}

void CDocumentView::SaveViewSettings()
{
    CEditorHost* host = GetHost();
    if (!host)
        return;
    // The two coordinates are written as a pair, and only if the bar has left the place the view
    // gave it or one of the stored values tests as false.
    if (m_ParameterBar
        && (m_ParameterBar->pos() != m_ParameterBarPlaced
            || !host->GetIntGuiParam(PARAM_PARAMETER_BAR_LEFT)
            || !host->GetIntGuiParam(PARAM_PARAMETER_BAR_TOP))) {
        host->SetIntGuiParam(PARAM_PARAMETER_BAR_LEFT, m_ParameterBar->x());
        host->SetIntGuiParam(PARAM_PARAMETER_BAR_TOP, m_ParameterBar->y());
    }
    if (m_ValidationDialog)
        m_ValidationDialog->SavePosition();
    WriteOutlineStyles();
}

} // namespace Ostrel
