#pragma once
// CNumEdit: the number box of a properties form. It takes digits and "-" (and "." when decimal
// points are allowed) anywhere; any other character is refused with a beep and the last
// accepted text comes back, the caret one character back. "[...]" (values that differ) is left
// alone. Whether the text reads as one number is the form's check, not the box's.

#include <QLineEdit>

namespace Ostrel {

class CNumEdit : public QLineEdit
{
    Q_OBJECT
public:
    CNumEdit(bool decimalPoint, QWidget* parent = nullptr);

private:
    void OnTextChanged(const QString& text);

    bool m_DecimalPoint;
    QString m_LastAccepted;
};

} // namespace Ostrel
