#include "app/FrameKeyFilter.h"

#include "app/Commands.h"
#include "app/MainFrame.h"
#include "app/MainFrameWindow.h"
#include "platform/gui/TextFieldKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace Ostrel {

CFrameKeyFilter::CFrameKeyFilter(CMainFrame& frame) : m_Frame(frame) {}

int CFrameKeyFilter::KeypadCommand(const QWidget* receiver, const QKeyEvent& key) const
{
    const QWidget* frame = m_Frame.GetWindow();
    const QWidget* window = receiver->window();
    const bool ours =
        window == frame || (window->parentWidget() && window->parentWidget()->window() == frame);
    if (!(key.modifiers() & Qt::KeypadModifier) || !ours || QApplication::activeModalWidget()
        || IsTextField(receiver) || !m_Frame.GetCommands())
        return 0;
    return m_Frame.GetCommands()->FindKey(QKeySequence(key.keyCombination()));
}

void CFrameKeyFilter::ReturnActivation(const QWidget& closed)
{
    QWidget* owner = closed.parentWidget() ? closed.parentWidget()->window() : m_Frame.GetWindow();
    if (!owner)
        return;
    QTimer::singleShot(0, this, [owner = QPointer<QWidget>(owner)] {
        const QWidget* active = QApplication::activeWindow();
        if (owner && owner->isVisible() && (!active || !active->isVisible())
            && !QApplication::activeModalWidget())
            owner->activateWindow();
    });
}

bool CFrameKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowActivate && watched == m_Frame.GetWindow())
        m_Frame.RestoreFocus();
    if (type == QEvent::Hide && watched->isWidgetType()) {
        const auto* widget = static_cast<const QWidget*>(watched);
        if (widget->isWindow() && widget->isModal())
            ReturnActivation(*widget);
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride
        && (key->key() == Qt::Key_F1 && (key->modifiers() & Qt::ControlModifier))) {
        // Claiming the override keeps the shortcut map from firing the key's command.
        event->accept();
        return true;
    }
    // A key reaches the filter again for every widget up the parent chain that it is passed
    // on to; only its first receiver, the focus widget (or a window without one), counts.
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (widget != focus && (focus || !widget->isWindow()))
        return QObject::eventFilter(watched, event);
    // A text field types the keypad's characters and keeps its editing keys, in every window.
    // A read-only one too: the keypad's zoom keys are not the main window's shortcuts there.
    if (IsTextFieldKey(widget, *key)) {
        if (type == QEvent::ShortcutOverride && IsKeypadCharacterKey(*key))
            event->accept();
        return QObject::eventFilter(watched, event);
    }
    // Under X11 the shortcut map drops the keypad flag, so the keypad keys of the table never
    // match their actions and reach the view or a tool window as plain keys: the frame claims
    // them and runs their commands itself, the same way on every platform.
    if (const int command = KeypadCommand(widget, *key)) {
        if (type == QEvent::ShortcutOverride)
            event->accept();
        else if (type == QEvent::KeyPress)
            m_Frame.TriggerCommand(command);
        return true;
    }
    if (type == QEvent::ShortcutOverride)
        return false;
    return m_Frame.PreTranslateKey(key);
}

} // namespace Ostrel
