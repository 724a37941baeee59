/*
 * Lets the user edit a view's outline style table through a six-by-six grid of lists, one for each
 * pair of display mode (column) and object type (row). SelectFromTable carries the table into the
 * lists and accept carries the lists back, so until OK a choice lives in its list alone. Restoring
 * the defaults is the exception: it overwrites the table at once and reloads the lists. OK and
 * Cancel both end in done, which has the view repainted.
 */
#include "dialogs/document/ViewOptionsDialog.h"

#include "view/ViewRenderer.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ostrel {

namespace {

// The object types of the rows and columns, in their order on screen.
constexpr int TYPES[6] = {7, 8, 1, 2, 3, 4};
// Parallel to TYPES: position 2 is shown as "Region" and stands at index 1 of the table, so the
// two arrays must be reordered together.
const char* const NAMES[6] = {"Border", "Print Space", "Region", "Text Line", "Word", "Glyph"};
// The position of a style is the code kept in the table: picking "Grey" stores 2. A style inserted
// in the middle would change the meaning of codes already stored.
const char* const STYLES[5] = {"Colour/Thick", "Colour/Thin", "Grey", "Black", "No Line"};

} // namespace

CViewOptionsDialog::CViewOptionsDialog(int (&table)[9][9], QWidget* view)
    : QDialog(view), m_Table(table), m_View(view)
{
    setObjectName(QStringLiteral("dialog_541"));
    setWindowTitle(QStringLiteral("Outline Styles"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Settings to define if and how to display the outlines of layout elements."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Display Mode"), this), 0, 1, 1, 6, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Outline Style"), this), 2, 0, 6, 1,
                    Qt::AlignVCenter);
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(QLatin1String(NAMES[i]), this), 1, i + 2);
        grid->addWidget(new QLabel(QLatin1String(NAMES[i]), this), i + 2, 1);
    }
    for (int m = 0; m < 6; ++m)
        for (int t = 0; t < 6; ++t) {
            auto* list = new QComboBox(this);
            // Column Region (m = 2), row Border (t = 0) becomes list_1029: 1017 + 12 + 0.
            list->setObjectName(QStringLiteral("list_%1").arg(FIRST_LIST_ID + 6 * m + t));
            // A level's own objects are always outlined.
            const int count = m == t ? 2 : 5;
            // The diagonal gets items 0 and 1 alone, so "No Line" (4) cannot be picked for a
            // mode's own type.
            for (int i = 0; i < count; ++i)
                list->addItem(QLatin1String(STYLES[i]));
            grid->addWidget(list, t + 2, m + 2);
            m_Lists[m][t] = list;
        }
    layout->addLayout(grid);
    for (const char* text :
         {"The columns correspond with the display mode that can be selected in the tool bar. "
          "For each mode you can decide which elements should be visible and how their outlines "
          "should look like.",
          "For instance to be able to see the document border while working on layout regions, "
          "go to column 'Region' and change the setting in row 'Border'."}) {
        auto* label = new QLabel(QLatin1String(text), this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* restore =
        buttons->addButton(QStringLiteral("Restore defaults"), QDialogButtonBox::ResetRole);
    restore->setObjectName(QStringLiteral("button_1014"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("button_1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("button_2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(restore, &QPushButton::clicked, this, &CViewOptionsDialog::OnRestoreDefaults);
    layout->addWidget(buttons);
    SelectFromTable();
}

void CViewOptionsDialog::SelectFromTable()
{
    for (int m = 0; m < 6; ++m)
        for (int t = 0; t < 6; ++t) {
            const int code = m_Table[TYPES[m]][TYPES[t]];
            QComboBox* list = m_Lists[m][t];
            // A code of 3 on the diagonal, where the list has two items, selects nothing (-1);
            // accept then leaves that 3 in the table.
            list->setCurrentIndex(code >= 0 && code < list->count() ? code : -1);
        }
}

void CViewOptionsDialog::OnRestoreDefaults()
{
    CViewRenderer::SetDefaultOutlineStyles(m_Table);
    SelectFromTable();
}

void CViewOptionsDialog::accept()
{
    // A list showing nothing holds a code it does not offer (from the settings file); the user
    // has not chosen there, so that code stays.
    for (int m = 0; m < 6; ++m)
        for (int t = 0; t < 6; ++t)
            if (const int chosen = m_Lists[m][t]->currentIndex(); chosen >= 0)
                m_Table[TYPES[m]][TYPES[t]] = chosen;
    // The table is written first, since QDialog::accept goes on to done, which asks for the
    // repaint and closes the dialog.
    QDialog::accept();
}

void CViewOptionsDialog::done(int result)
{
    // After Cancel too: "Restore defaults" has changed the table already.
    if (m_View)
        m_View->update();
    QDialog::done(result);
}

} // namespace Ostrel
