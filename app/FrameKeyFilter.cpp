#include "app/FrameKeyFilter.h"

#include "app/MainFrame.h"
#include "app/MainFrameWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace Ostrel {

CFrameKeyFilter::CFrameKeyFilter(CMainFrame& frame) : m_Frame(frame) {}

bool CFrameKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowActivate && watched == m_Frame.GetWindow())
        m_Frame.RestoreFocus();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Claiming the override keeps the shortcut map from firing the key's command.
        const bool ctrlF1 = key->key() == Qt::Key_F1 && (key->modifiers() & Qt::ControlModifier);
        if (ctrlF1)
            event->accept();
        return ctrlF1;
    }
    // A key reaches the filter again for every widget up the parent chain that it is passed
    // on to; only its first receiver, the focus widget (or a window without one), counts.
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (widget != focus && (focus || !widget->isWindow()))
        return QObject::eventFilter(watched, event);
    return m_Frame.PreTranslateKey(key);
}

} // namespace Ostrel
