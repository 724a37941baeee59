/*
 * Lays out three buttons, the second choice's hidden when it has no text, and keeps the choice in
 * m_Result for the caller to read once the dialog has closed. The one-choice constructor delegates
 * to the other with an empty second choice. The dialog filters its buttons' events: a Left or
 * Right press becomes a focus move to the neighbour, while Enter and other keys pass on to the
 * button.
 */
#include "platform/gui/DeleteDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace Ostrel {

CDeleteDialog::CDeleteDialog(QWidget* parent, const QString& caption, const QString& question)
    : CDeleteDialog(caption, question, QStringLiteral("Delete"), QString(), parent)
{
}

CDeleteDialog::CDeleteDialog(const QString& caption, const QString& question,
                             const QString& firstChoice, const QString& secondChoice,
                             QWidget* parent)
    : QDialog(parent),
      m_First(new QPushButton(firstChoice, this)),
      m_Second(new QPushButton(secondChoice, this)),
      m_Cancel(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("DeleteDialog"));
    setWindowTitle(caption);
    m_First->setObjectName(QStringLiteral("button_1"));
    m_Second->setObjectName(QStringLiteral("button_7"));
    m_Cancel->setObjectName(QStringLiteral("button_2"));
    m_Second->setVisible(!secondChoice.isEmpty());

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_TrashIcon).pixmap(32, 32));
    auto* text = new QLabel(question, this);
    text->setObjectName(QStringLiteral("static_1029"));
    text->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Each button stays auto-default: Enter chooses the button that has the focus (the arrow
    // keys move it), not the first choice whatever button the user moved to.
    for (QPushButton* button : {m_Second, m_First, m_Cancel}) {
        button->installEventFilter(this);
        buttons->addWidget(button);
    }
    m_First->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(m_First, &QPushButton::clicked, this, [this] { Choose(1); });
    connect(m_Second, &QPushButton::clicked, this, [this] { Choose(2); });
    connect(m_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_First->setFocus();
}

void CDeleteDialog::Choose(int result)
{
    // Set before accept(), which ends exec() and emits accepted, so the result is there when
    // either is acted on. Cancel goes through reject() and leaves it at 0.
    m_Result = result;
    accept();
}

bool CDeleteDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return QDialog::eventFilter(watched, event);
    QPushButton* target = nullptr;
    // isHidden() tells the explicit hiding of the button alone, whereas isVisible() would also be
    // false while the dialog itself is not shown.
    const bool secondShown = !m_Second->isHidden();
    // With both choices shown, Left leads from Cancel to the first and on to the second; with one
    // choice it stops at the first, as target stays null.
    if (key == Qt::Key_Left) {
        if (watched == m_Cancel)
            target = m_First;
        else if (watched == m_First && secondShown)
            target = m_Second;
    } else if (key == Qt::Key_Right) {
        if (watched == m_First)
            target = m_Cancel;
        else if (watched == m_Second)
            target = m_First;
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    // Swallows Up, Down and a press at either end too, because a QPushButton left to itself moves
    // the focus on arrow keys.
    return true;
}

} // namespace Ostrel
