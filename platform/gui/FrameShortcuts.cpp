/*
 * Looks a key up among the shortcuts of the actions added to a frame; the public functions differ
 * in what they do with the match. Claiming counts disabled actions too, while triggering passes
 * them over and takes the first enabled one.
 */
#include "platform/gui/FrameShortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include <utility>

namespace Ostrel {

namespace {

// The key as it is and without the keypad flag.
std::pair<QKeySequence, QKeySequence> KeySequences(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    // Ctrl with the keypad's 5 gives Ctrl+Num+5 and Ctrl+5, so an action bound to either is found.
    return {QKeySequence(QKeyCombination(modifiers, Qt::Key(key.key()))),
            QKeySequence(QKeyCombination(modifiers & ~Qt::KeypadModifier, Qt::Key(key.key())))};
}

QAction* FindFrameShortcut(const QWidget* frame, const QKeyEvent& key, bool enabledOnly)
{
    if (!frame)
        return nullptr;
    const auto [exact, plain] = KeySequences(key);
    for (QAction* action : frame->actions()) {
        const QList<QKeySequence> shortcuts = action->shortcuts();
        if ((!enabledOnly || action->isEnabled())
            && (shortcuts.contains(exact) || shortcuts.contains(plain)))
            return action;
    }
    return nullptr;
}

} // namespace

bool IsFrameShortcut(const QWidget* frame, const QKeyEvent& key)
{
    return FindFrameShortcut(frame, key, false) != nullptr;
}

bool TriggerFrameShortcut(const QWidget* frame, const QKeyEvent& key)
{
    QAction* action = FindFrameShortcut(frame, key, true);
    if (action)
        action->trigger();
    return action != nullptr;
}

bool ClaimFrameShortcut(const QWidget* frame, QKeyEvent& key)
{
    // The key press that follows an accepted override has another type, so it is not claimed again
    // here.
    if (key.type() != QEvent::ShortcutOverride || !IsFrameShortcut(frame, key))
        return false;
    key.accept();
    return true;
}

} // namespace Ostrel
