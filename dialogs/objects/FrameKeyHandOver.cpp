#include "dialogs/objects/FrameKeyHandOver.h"

#include "platform/gui/FrameShortcuts.h"
#include "platform/gui/TextFieldKeys.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace Ostrel {

CFrameKeyHandOver::CFrameKeyHandOver(QWidget* window, KeyList listed)
    : QObject(window), m_Window(window), m_Listed(std::move(listed))
{
}

bool CFrameKeyHandOver::IsFrameKey(int key, Qt::KeyboardModifiers modifiers,
                                   std::initializer_list<int> withControl,
                                   std::initializer_list<int> keypad)
{
    const auto among = [key](std::initializer_list<int> keys) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    if (modifiers & Qt::ControlModifier)
        return among(withControl);
    if ((key >= Qt::Key_F1 && key <= Qt::Key_F12) || key == Qt::Key_PageUp
        || key == Qt::Key_PageDown || key == Qt::Key_Tab)
        return true;
    return (modifiers & Qt::KeypadModifier) && among(keypad);
}

void CFrameKeyHandOver::Watch(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool CFrameKeyHandOver::HandOver(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (!m_Listed(event.key(), modifiers))
        return false;
    if (event.type() != QEvent::KeyPress)
        return true;
    if (QWidget* frame = m_Window->parentWidget())
        TriggerFrameShortcut(frame->window(), event);
    return true;
}

bool CFrameKeyHandOver::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A text field keeps its editing keys: Ctrl+A in the search box selects its text, not every
    // object of the page.
    if (watched->isWidgetType() && IsTextFieldKey(static_cast<QWidget*>(watched), *key)) {
        if (type == QEvent::ShortcutOverride)
            event->accept();
        return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
        return HandOver(*key);
    // A listed key is the frame's: no shortcut of the tool window claims it. Any other shortcut
    // of the frame, which Qt fires while the tool window is active, stays in the tool window:
    // Delete in its tree must not delete the view's selected objects.
    if (m_Listed(key->key(), key->modifiers()))
        event->accept();
    else
        ClaimFrameShortcut(m_Window->parentWidget() ? m_Window->parentWidget()->window() : nullptr,
                           *key);
    return QObject::eventFilter(watched, event);
}

} // namespace Ostrel
