#pragma once
// Shortcuts of a main window seen from its tool windows: Qt fires a main window's shortcuts while
// one of its tool windows is active, so a tool window claims those it does not hand on itself,
// and the key then reaches the tool window's own control as an ordinary key press.

class QKeyEvent;
class QWidget;

namespace Ostrel {

// Whether the key is a shortcut of one of frame's actions (a keypad key also under its plain
// name); false without a frame.
bool IsFrameShortcut(const QWidget* frame, const QKeyEvent& key);

// Triggers the enabled action of frame whose shortcut is the key (a keypad key also under its plain
// name); true when one ran.
bool TriggerFrameShortcut(const QWidget* frame, const QKeyEvent& key);

// For a shortcut override of a key that is a shortcut of frame's actions: accepts the event, so
// that no shortcut fires and the key goes to the focused control; true when it did.
bool ClaimFrameShortcut(const QWidget* frame, QKeyEvent& key);

} // namespace Ostrel
