#pragma once
// CGlyphPropertiesDialog: the small modal question about a glyph's symbol and ligature flags,
// each of which may stay not set, and its text. States as in CGlyphProperties: 1 ticked, -1
// unticked, 0 the third state. Nothing is taken over unless the user presses OK. GUI thread
// only.
//
// Object names: "dialog_567", "symbol" (1075), "ligature" (1076), "text" (1077), "ok" (1).

#include "foundation/UniString.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace Ostrel {

class CGlyphPropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    CGlyphPropertiesDialog(int symbolState, int ligatureState, const CUniString& text,
                           QWidget* parent = nullptr);

    // The answers; the states and text passed in until OK.
    int GetSymbolState() const { return m_SymbolState; }
    int GetLigatureState() const { return m_LigatureState; }
    CUniString GetText() const { return m_Text; }
    bool IsConfirmed() const { return m_Confirmed; }

    void accept() override;

private:
    int m_SymbolState;
    int m_LigatureState;
    CUniString m_Text;
    bool m_Confirmed = false;
    QCheckBox* m_SymbolBox;
    QCheckBox* m_LigatureBox;
    QLineEdit* m_TextEdit;
};

} // namespace Ostrel
