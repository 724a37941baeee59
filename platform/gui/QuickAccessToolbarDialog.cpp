/*
 * Lists the offered commands as rows with tick boxes and turns the ticks back into commands. Row i
 * stands for entry i of m_Offered, which GetChosen relies on, so the rows must not be sorted,
 * filtered or moved. Nothing is applied here: whoever opens the dialog reads GetChosen once it is
 * accepted.
 */
#include "platform/gui/QuickAccessToolbarDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ostrel {

CQuickAccessToolbarDialog::CQuickAccessToolbarDialog(const QList<QAction*>& offered,
                                                     const QList<QAction*>& shown, QWidget* parent)
    : QDialog(parent), m_Offered(offered), m_List(new QListWidget(this))
{
    setObjectName(QStringLiteral("QuickAccessToolbarDialog"));
    setWindowTitle(tr("Customize Quick Access Toolbar"));
    m_List->setObjectName(QStringLiteral("commands"));
    for (QAction* command : offered) {
        // A list item knows no mnemonics and would show the '&' of the command's text as a
        // character.
        auto* item = new QListWidgetItem(command->icon(),
                                         QString(command->text()).remove(QLatin1Char('&')), m_List);
        // Without ItemIsSelectable a row cannot be highlighted; its tick is all the user can
        // change.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(shown.contains(command) ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("button_1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("button_2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Commands shown in the quick access toolbar:"), this));
    layout->addWidget(m_List);
    layout->addWidget(buttons);
}

QList<QAction*> CQuickAccessToolbarDialog::GetChosen() const
{
    QList<QAction*> chosen;
    // Offered A, B, C with C and A ticked gives A, C, whatever order the shown list had.
    for (int i = 0; i < m_List->count(); ++i)
        if (m_List->item(i)->checkState() == Qt::Checked)
            chosen.append(m_Offered.at(i));
    return chosen;
}

} // namespace Ostrel
