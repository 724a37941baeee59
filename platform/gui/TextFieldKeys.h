#pragma once
// The editing keys of a text field: a field keeps them for itself, before any window's shortcut
// or a tool window's hand-over of keys to the main window can take them.

class QKeyEvent;
class QWidget;

namespace Ostrel {

// Whether the widget is a field the user types text into: a line or text box (also read-only),
// a spin box or an editable combo box.
bool IsTextField(const QWidget* widget);

// Whether the key is a keypad key that types a character: with Num Lock its digits and decimal
// separator, always + - * /. These are also the view's zoom keys, but a text field types them.
bool IsKeypadCharacterKey(const QKeyEvent& key);

// Whether the key edits or walks a text field's text: select all, copy, paste, cut, undo, redo,
// Home, End, Delete and Backspace (with or without Shift), and the keypad's characters.
bool IsTextEditingKey(const QKeyEvent& key);

// Whether the key belongs to the widget as a text field's editing key.
bool IsTextFieldKey(const QWidget* widget, const QKeyEvent& key);

} // namespace Ostrel
