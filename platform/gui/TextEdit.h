#pragma once
// CTextEdit: the multi-line text box of a properties form (rows of XML type "string"); its class
// is what marks a multi-line row.

#include <QPlainTextEdit>

namespace Ostrel {

class CTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CTextEdit(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}
};

} // namespace Ostrel
