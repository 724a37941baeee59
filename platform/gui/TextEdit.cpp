#include "platform/gui/TextEdit.h"

#include <QKeyEvent>

namespace Ostrel {

void CTextEdit::keyPressEvent(QKeyEvent* event)
{
    // The editor's Shift+Enter would put in U+2028, which looks like a line break here but is
    // none in the stored text: lines would not split, count or save as the user sees them.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers().testFlag(Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace Ostrel
