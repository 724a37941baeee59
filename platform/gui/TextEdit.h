#pragma once
// CTextEdit: the multi-line text box of a properties form (rows of XML type "string"); its class
// is what marks a multi-line row.

#include <QPlainTextEdit>
#include <QTextDocument>

namespace Ostrel {

// The text of a plain-text box as it holds it, the breaks between its blocks as line feeds: the
// box's plain form would turn no-break spaces into spaces.
inline QString TypedText(const QPlainTextEdit& box)
{
    return box.document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

class CTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CTextEdit(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}
};

} // namespace Ostrel
