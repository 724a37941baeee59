#pragma once
// CTextEdit: a multi-line text box whose line breaks are all stored as such (the text window's
// box, and a properties form's rows of XML type "string", which its class marks as multi-line).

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

protected:
    // Shift+Enter makes the same line break as Enter.
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace Ostrel
