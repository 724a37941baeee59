/*
 * Decides whether a key press belongs to a text field by joining two independent tests, one on the
 * widget's class and one on the key event. Both only read what they are given, so the caller still
 * has to deliver or withhold the event.
 */
#include "platform/gui/TextFieldKeys.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTextEdit>
#include <QWidget>

namespace Ostrel {

bool IsTextField(const QWidget* widget)
{
    if (!widget)
        return false;
    // A combo box is settled here alone: one that only offers a list is no text field.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget)
           || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool IsKeypadCharacterKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    if (!(modifiers & Qt::KeypadModifier)
        || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QString text = key.text();
    // With Num Lock off, keypad 7 arrives as Home without printable text and fails here; keypad
    // Enter fails too, as its carriage return is not printable.
    return !text.isEmpty() && text.at(0).isPrint();
}

bool IsTextEditingKey(const QKeyEvent& key)
{
    if (IsKeypadCharacterKey(key))
        return true;
    for (QKeySequence::StandardKey standard :
         {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut,
          QKeySequence::Undo, QKeySequence::Redo})
        if (key.matches(standard))
            return true;
    // Shift and the keypad flag are dropped, so Shift+Home and the keypad's Home pass, while
    // Ctrl+Home does not.
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return true;
    default:
        return false;
    }
}

bool IsTextFieldKey(const QWidget* widget, const QKeyEvent& key)
{
    return IsTextField(widget) && IsTextEditingKey(key);
}

} // namespace Ostrel
