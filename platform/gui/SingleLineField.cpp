#include "platform/gui/SingleLineField.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace Ostrel {

void KeepFirstLineOfInsertions(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
        static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
        const int lineEnd = static_cast<int>(text.indexOf(lineBreak));
        // The field holds no break before an edit, so a break lies in the inserted text, which
        // ends at the caret; what follows the caret was there before and stays.
        const int insertionEnd = field->cursorPosition();
        if (lineEnd < 0 || lineEnd >= insertionEnd)
            return;
        field->setText(text.left(lineEnd) + text.mid(insertionEnd));
        field->setCursorPosition(lineEnd);
    });
}

} // namespace Ostrel
