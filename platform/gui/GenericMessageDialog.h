#pragma once
// CGenericMessageDialog: shows a long read-only text that the user can copy. A bare "\n" and
// "\r\n" both show as a line break.

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace Ostrel {

class CGenericMessageDialog : public QDialog
{
    Q_OBJECT
public:
    CGenericMessageDialog(const QString& caption, const QString& text, QWidget* parent = nullptr);

private:
    void CopyToClipboard();

    QPlainTextEdit* m_Edit;
};

} // namespace Ostrel
