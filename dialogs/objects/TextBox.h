#pragma once
// CTextBox: the text box of the text window: a plain multi-line editor that tells its owner
// when the left mouse button is released in it (the caret may have moved).

#include "platform/gui/TextEdit.h"

namespace Ostrel {

class CTextBox : public CTextEdit
{
    Q_OBJECT
public:
    explicit CTextBox(QWidget* parent) : CTextEdit(parent) {}

Q_SIGNALS:
    void LeftButtonReleased();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace Ostrel
