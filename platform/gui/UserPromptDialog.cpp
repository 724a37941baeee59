#include "platform/gui/UserPromptDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ostrel {

CUserPromptDialog::CUserPromptDialog(const QString& caption, const QString& prompt,
                                     const QString& defaultText, QWidget* parent)
    : QDialog(parent),
      m_Edit(new QLineEdit(defaultText, this)),
      m_Default(defaultText),
      m_Result(defaultText)
{
    setObjectName(QStringLiteral("UserPromptDialog"));
    setWindowTitle(caption);
    auto* label = new QLabel(prompt, this);
    label->setObjectName(QStringLiteral("static_1010"));
    m_Edit->setObjectName(QStringLiteral("edit_1028"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("button_1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("button_2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_Edit);
    layout->addWidget(buttons);
    m_Edit->setFocus();
}

void CUserPromptDialog::accept()
{
    m_Result = m_Edit->text();
    QDialog::accept();
}

void CUserPromptDialog::reject()
{
    m_Result = m_Default;
    QDialog::reject();
}

} // namespace Ostrel
