#pragma once
// CUserPromptDialog: asks for one line of text. Cancel gives back the default text, whatever
// was typed.

#include <QDialog>
#include <QString>

class QLineEdit;

namespace Ostrel {

class CUserPromptDialog : public QDialog
{
    Q_OBJECT
public:
    CUserPromptDialog(const QString& caption, const QString& prompt, const QString& defaultText,
                      QWidget* parent = nullptr);

    // The edited text after OK, the default text otherwise.
    QString GetText() const { return m_Result; }

    void accept() override;
    void reject() override;

private:
    QLineEdit* m_Edit;
    QString m_Default;
    QString m_Result;
};

} // namespace Ostrel
