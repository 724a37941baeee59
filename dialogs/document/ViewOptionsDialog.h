#pragma once
// CViewOptionsDialog: the modal "Outline Styles" dialog. For each display level (columns) it
// chooses how the objects of every level (rows) are outlined, editing the view's outline style
// table in place: OK writes the lists into the table, "Restore defaults" writes the defaults at
// once (Cancel keeps them). GUI thread.

#include <QDialog>

class QComboBox;

namespace Ostrel {

class CViewOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int FIRST_LIST_ID = 1017;

    // table: the view's nine-by-nine style table, borrowed; view: repainted when the dialog
    // closes, borrowed, also the dialog's parent.
    CViewOptionsDialog(int (&table)[9][9], QWidget* view);

    // The list of display level m and object t (both 0 to 5: border, print space, region, text
    // line, word, glyph): id 1017 + 6 m + t.
    QComboBox* GetList(int m, int t) const { return m_Lists[m][t]; }

    void accept() override;
    void done(int result) override;

private:
    void OnRestoreDefaults();
    // Selects in every list the item of its table entry (none for a code the list lacks).
    void SelectFromTable();

    int (&m_Table)[9][9];
    QWidget* m_View;
    QComboBox* m_Lists[6][6] = {};
};

} // namespace Ostrel
