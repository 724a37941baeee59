#pragma once
// CRibbonCategory: one tab of the ribbon, a row of panels fitted to the width it has: when the
// row is too wide, panels show their large buttons as small ones, then fold one by one into a
// button that opens the panel, then show their buttons without labels, and at the narrowest the
// folded panels' buttons drop their names; each step goes to the panel where it frees the room
// needed, so that labels stay wherever they fit. The row never scrolls.

#include "platform/gui/RibbonPanel.h"

#include <QString>
#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace Ostrel {

class CRibbonCategory : public QWidget
{
    Q_OBJECT
public:
    CRibbonCategory(const QString& name, QWidget* parent);

    QString GetName() const { return m_Name; }
    // The panel belongs to the category.
    CRibbonPanel* AddPanel(const QString& name);
    const std::vector<CRibbonPanel*>& GetPanels() const { return m_Panels; }
    // Fits the panels into the width.
    void FitPanels(int width);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int RowWidth() const;
    // The width the panel gives up at the size (negative when it grows); its size is kept.
    static int SavingOf(CRibbonPanel* panel, CRibbonPanel::Size size);

    QString m_Name;
    QHBoxLayout* m_Row;
    std::vector<CRibbonPanel*> m_Panels;
};

} // namespace Ostrel
