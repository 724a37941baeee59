// CTextBox: the mouse release of the text window's text box.

#include "dialogs/objects/TextBox.h"

#include <QMouseEvent>

namespace Ostrel {

void CTextBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT LeftButtonReleased();
    CTextEdit::mouseReleaseEvent(event);
}

} // namespace Ostrel
