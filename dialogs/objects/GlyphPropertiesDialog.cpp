/*
 * Shows two three-state attributes and a text in a small dialog of fixed size. The constructor
 * turns the integer states into check marks, and accept turns them back and stores the text. Until
 * accept runs, the members keep the values passed in and m_Confirmed is not set here, so closing
 * the dialog another way changes nothing.
 */
#include "dialogs/objects/GlyphPropertiesDialog.h"

#include "platform/gui/DialogUnits.h"
#include "platform/gui/FontCache.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Ostrel {

namespace {

// A three-state box that a click moves from unticked to ticked, from ticked to the third state
// and from there to unticked, as the user of the editor's other platforms knows it.
class CThreeStateBox : public QCheckBox
{
public:
    CThreeStateBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
    {
        setTristate(true);
    }

protected:
    // Replaces Qt's own order, which goes from unticked to the third state and then to ticked.
    void nextCheckState() override
    {
        switch (checkState()) {
        case Qt::Unchecked:
            setCheckState(Qt::Checked);
            break;
        case Qt::Checked:
            setCheckState(Qt::PartiallyChecked);
            break;
        case Qt::PartiallyChecked:
            setCheckState(Qt::Unchecked);
            break;
        }
    }
};

// 0 shows the third state and 1 a tick; every other number shows an empty box.
Qt::CheckState ToCheckState(int state)
{
    return state == 0 ? Qt::PartiallyChecked : state == 1 ? Qt::Checked : Qt::Unchecked;
}

// Gives back only 1, 0 or -1, so a state such as 5, shown as unticked, returns as -1.
int ToState(Qt::CheckState checkState)
{
    return checkState == Qt::Checked ? 1 : checkState == Qt::Unchecked ? -1 : 0;
}

QCheckBox* AddBox(QWidget* dialog, const QString& text, const QString& name, int state,
                  const QRect& place)
{
    auto* box = new CThreeStateBox(text, dialog);
    box->setObjectName(name);
    box->setCheckState(ToCheckState(state));
    box->setGeometry(place);
    return box;
}

// The label takes its size from its text, so only the position is converted from dialog units.
void AddLabel(QWidget* dialog, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, dialog);
    label->adjustSize();
    label->move(CDialogUnits::ToPixelsX(x), CDialogUnits::ToPixelsY(y));
}

} // namespace

CGlyphPropertiesDialog::CGlyphPropertiesDialog(int symbolState, int ligatureState,
                                               const CUniString& text, QWidget* parent)
    : QDialog(parent), m_SymbolState(symbolState), m_LigatureState(ligatureState), m_Text(text)
{
    setObjectName(QStringLiteral("dialog_567"));
    setWindowTitle(QStringLiteral("Glyph"));
    setFixedSize(CDialogUnits::ToPixels(165, 76));

    AddLabel(this, QStringLiteral("Attributes"), 7, 7);
    AddLabel(this, QStringLiteral("Text Content"), 98, 7);
    m_SymbolBox = AddBox(this, QStringLiteral("Symbol"), QStringLiteral("symbol"), symbolState,
                         CDialogUnits::ToPixels(18, 20, 72, 11));
    m_LigatureBox = AddBox(this, QStringLiteral("Ligature"), QStringLiteral("ligature"),
                           ligatureState, CDialogUnits::ToPixels(18, 33, 65, 11));

    m_TextEdit = new QLineEdit(text, this);
    m_TextEdit->setObjectName(QStringLiteral("text"));
    m_TextEdit->setFont(*CFontCache::GetFont(CUniString(CFontCache::UI_FACE), 22, false));
    m_TextEdit->setGeometry(CDialogUnits::ToPixels(108, 21, 50, 20));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    // As the default button, OK also answers the Enter key, which then confirms the text just
    // typed.
    ok->setDefault(true);
    ok->setGeometry(CDialogUnits::ToPixels(108, 55, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Stores the results before calling the base class, which closes the dialog and emits its signals,
// so whoever reacts to those already finds the new values.
void CGlyphPropertiesDialog::accept()
{
    m_SymbolState = ToState(m_SymbolBox->checkState());
    m_LigatureState = ToState(m_LigatureBox->checkState());
    m_Text = CUniString(m_TextEdit->text());
    m_Confirmed = true;
    QDialog::accept();
}

} // namespace Ostrel
