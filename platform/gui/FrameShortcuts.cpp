#include "platform/gui/FrameShortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace Ostrel {

bool IsFrameShortcut(const QWidget* frame, const QKeyEvent& key)
{
    if (!frame)
        return false;
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    const QKeySequence exact(QKeyCombination(modifiers, Qt::Key(key.key())));
    const QKeySequence plain(QKeyCombination(modifiers & ~Qt::KeypadModifier, Qt::Key(key.key())));
    for (const QAction* action : frame->actions()) {
        const QList<QKeySequence> shortcuts = action->shortcuts();
        if (shortcuts.contains(exact) || shortcuts.contains(plain))
            return true;
    }
    return false;
}

bool ClaimFrameShortcut(const QWidget* frame, QKeyEvent& key)
{
    if (key.type() != QEvent::ShortcutOverride || !IsFrameShortcut(frame, key))
        return false;
    key.accept();
    return true;
}

} // namespace Ostrel
