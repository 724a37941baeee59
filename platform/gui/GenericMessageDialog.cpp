/*
 * Shows a text in a read-only box above a copy button and an OK button; the copy is taken from the
 * box, so it holds the text as the box keeps it, not the string passed in.
 */
#include "platform/gui/GenericMessageDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace Ostrel {

CGenericMessageDialog::CGenericMessageDialog(const QString& caption, const QString& text,
                                             QWidget* parent)
    : QDialog(parent), m_Edit(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("GenericMessageDialog"));
    setWindowTitle(caption);
    m_Edit->setObjectName(QStringLiteral("edit_1028"));
    m_Edit->setReadOnly(true);
    // The edit control breaks lines at "\n" alone; a "\r" before it would show as a character.
    m_Edit->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    auto* copy = new QPushButton(tr("Copy to Clipboard"), this);
    copy->setObjectName(QStringLiteral("button_1014"));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("button_1"));
    // Enter presses OK unless the copy button has the focus.
    ok->setDefault(true);
    connect(copy, &QPushButton::clicked, this, &CGenericMessageDialog::CopyToClipboard);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Edit);
    layout->addLayout(buttons);
    resize(520, 360);
}

void CGenericMessageDialog::CopyToClipboard()
{
    // The edit copies its selection only, so the whole text is selected first, which replaces any
    // selection the user had made.
    m_Edit->selectAll();
    m_Edit->copy();
    // textCursor() returns a copy, so the moved cursor must be set back. The move drops the
    // selection and brings the view to the top again.
    QTextCursor cursor = m_Edit->textCursor();
    cursor.movePosition(QTextCursor::Start);
    m_Edit->setTextCursor(cursor);
}

} // namespace Ostrel
