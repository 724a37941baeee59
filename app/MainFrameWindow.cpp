/*
 * Passes the window system's events on to the frame, which holds the logic: closing may be refused
 * there, moves, size and state changes are reported, and dropped files arrive as a list of paths.
 * Two flags make the steps for the first showing and the first activation run once in the window's
 * life. The first showing restores the maximised state from the user settings, and the first
 * activation queues a call to the frame.
 */
#include "app/MainFrameWindow.h"

#include "app/MainFrame.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "platform/FileNameBytes.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace Ostrel {

namespace {

constexpr int PARAM_FRAME_MAXIMISED = 10005;

} // namespace

CMainFrameWindow::CMainFrameWindow(CMainFrame& frame) : m_Frame(frame)
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Quillora"));
    setMinimumSize(640, 480);
    setAcceptDrops(true);
}

void CMainFrameWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting here is what lets Qt deliver the drop. Any URL is enough at this point;
    // dropEvent() sorts out the local ones, so its list can be empty.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrameWindow::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        // Through the encoded form: a name that is no UTF-8 keeps its bytes there, which
        // toLocalFile() would turn into U+FFFD.
        if (url.isLocalFile())
            paths << FileNameFromBytes(
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    event->acceptProposedAction();
    m_Frame.OnDropFiles(paths);
}

bool CMainFrameWindow::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // The flag is set before the call is queued, so a further activation in the meantime queues no
    // second one.
    if (event->type() == QEvent::WindowActivate && !m_Activated) {
        m_Activated = true;
        // After the activation has finished: the prompt is modal.
        QMetaObject::invokeMethod(
            this, [this] { m_Frame.OnFirstActivation(); }, Qt::QueuedConnection);
    }
    return handled;
}

void CMainFrameWindow::closeEvent(QCloseEvent* event)
{
    // When the frame refuses, the ignored event keeps the window open and the base class never
    // sees it.
    if (!m_Frame.OnClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrameWindow::moveEvent(QMoveEvent* event)
{
    m_Frame.OnWindowGeometryChanged();
    QMainWindow::moveEvent(event);
}

void CMainFrameWindow::resizeEvent(QResizeEvent* event)
{
    m_Frame.OnWindowGeometryChanged();
    QMainWindow::resizeEvent(event);
}

void CMainFrameWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange)
        m_Frame.OnWindowGeometryChanged();
    QMainWindow::changeEvent(event);
}

void CMainFrameWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_Shown)
        return;
    // Set before showMaximized(), which can bring another show event: that one returns above.
    m_Shown = true;
    // Missing settings, an unknown id or a parameter of another type all give null, and the window
    // keeps its normal size.
    const auto* maximised = m_Frame.GetUserSettings() ? dynamic_cast<CBoolParameter*>(
                                m_Frame.GetUserSettings()->GetParamForId(PARAM_FRAME_MAXIMISED))
                                                      : nullptr;
    if (maximised && maximised->GetValue())
        showMaximized();
}

} // namespace Ostrel
