/*
 * Checks the whole text after each change and puts the last accepted one back when a character is
 * not allowed.
 */
#include "platform/gui/NumEdit.h"

#include <QApplication>

namespace Ostrel {

CNumEdit::CNumEdit(bool decimalPoint, QWidget* parent)
    : QLineEdit(parent), m_DecimalPoint(decimalPoint)
{
    connect(this, &QLineEdit::textChanged, this, &CNumEdit::OnTextChanged);
}

void CNumEdit::OnTextChanged(const QString& text)
{
    if (text == QLatin1String("[...]")) {
        m_LastAccepted = text;
        return;
    }
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'-' || (m_DecimalPoint && c == u'.'))
            continue;
        // Read before setText(), which moves the caret to the end.
        const int caret = cursorPosition();
        // Without this, putting the text back would run this check again.
        const QSignalBlocker quiet(this);
        setText(m_LastAccepted);
        setCursorPosition(qMax(0, caret - 1));
        QApplication::beep();
        return;
    }
    m_LastAccepted = text;
}

} // namespace Ostrel
