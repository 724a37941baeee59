#include "app/MainFrameWindow.h"

#include "app/MainFrame.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"

#include <QCloseEvent>

namespace Ostrel {

namespace {

constexpr int PARAM_FRAME_MAXIMISED = 10005;

} // namespace

CMainFrameWindow::CMainFrameWindow(CMainFrame& frame) : m_Frame(frame)
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Quillora"));
    setMinimumSize(640, 480);
}

void CMainFrameWindow::closeEvent(QCloseEvent* event)
{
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
    m_Shown = true;
    const auto* maximised = m_Frame.GetUserSettings() ? dynamic_cast<CBoolParameter*>(
                                m_Frame.GetUserSettings()->GetParamForId(PARAM_FRAME_MAXIMISED))
                                                      : nullptr;
    if (maximised && maximised->GetValue())
        showMaximized();
}

} // namespace Ostrel
