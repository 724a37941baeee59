#include "platform/gui/UserPromptDialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace Ostrel {

namespace {

// What a title bar holds beside its title: the window's icon and its three buttons.
constexpr int TITLE_BAR_ROOM = 120;

} // namespace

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
    // The window manager cuts a title that is wider than the frame: the frame is made wide enough
    // for the title in bold beside the frame's icon and buttons, as far as the screen allows.
    QFont titleFont = font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(caption) + TITLE_BAR_ROOM;
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : titleWidth;
    setMinimumWidth(std::min(titleWidth, screenWidth * 9 / 10));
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
