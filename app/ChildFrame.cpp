/*
 * Ties one document window to the main frame, its document and its view. Activation and
 * destruction are reported to the frame, and size changes of the view's widget go to the view.
 * Closing first asks the document, then hands activation to another document window, and only then
 * lets Qt close this one.
 */
#include "app/ChildFrame.h"

#include "app/MainFrame.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QResizeEvent>

namespace Ostrel {

CChildFrame::CChildFrame(CMainFrame& frame, CQuilloraDoc* document, QWidget* viewWidget,
                         CQuilloraView* view)
    : m_Frame(frame), m_Document(document), m_View(view)
{
    setObjectName(QStringLiteral("ChildFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(viewWidget);
    viewWidget->installEventFilter(this);
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                // The signal also comes for changes such as minimising; only the step from
                // inactive to active counts.
                if (newState.testFlag(Qt::WindowActive) && !oldState.testFlag(Qt::WindowActive))
                    OnChildActivate();
            });
    // Queued, so the frame is told from the event loop once this window is gone. The lambda holds
    // the frame's address and does not touch this object.
    connect(
        this, &QObject::destroyed, &m_Frame,
        [frame = &m_Frame] { frame->OnDocumentWindowClosed(); }, Qt::QueuedConnection);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // A window without a document closes without asking.
    if (m_Document && !m_Document->OnCloseDocument()) {
        event->ignore();
        return;
    }
    // Has to come before the base class closes the window, while this one is still the active one.
    ActivateDocumentInFront();
    QMdiSubWindow::closeEvent(event);
}

void CChildFrame::ActivateDocumentInFront()
{
    // The document area would activate the window created after this one, which may be the
    // welcome window behind the documents; the user looks at the document in front instead.
    QMdiArea* area = mdiArea();
    if (!area || area->activeSubWindow() != this)
        return;
    const QList<QMdiSubWindow*> stacked = area->subWindowList(QMdiArea::StackingOrder);
    // StackingOrder puts the topmost window last, so the search runs backwards.
    for (auto window = stacked.rbegin(); window != stacked.rend(); ++window) {
        if (*window != this && qobject_cast<CChildFrame*>(*window) && (*window)->isVisible()
            && !(*window)->isMinimized()) {
            area->setActiveSubWindow(*window);
            return;
        }
    }
}

void CChildFrame::OnChildActivate()
{
    m_Frame.OnChildActivated(this);
}

bool CChildFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::Resize && m_View) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        m_View->SetMargins(size.width(), size.height());
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

} // namespace Ostrel
