#pragma once
// CTextBox: the text box of the text window: a plain multi-line editor that tells its owner
// when the left mouse button is released in it (the caret may have moved), and in which
// Shift+Enter makes the same line break as Enter.

#include <QPlainTextEdit>

namespace Ostrel {

class CTextBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CTextBox(QWidget* parent) : QPlainTextEdit(parent) {}

Q_SIGNALS:
    void LeftButtonReleased();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace Ostrel
