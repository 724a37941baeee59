#pragma once
// CRibbonCategory: one tab of the ribbon, a row of panels fitted to the width it has: when the
// row is too wide, panels from the right show their large buttons as small ones, and when that is
// not enough they collapse one by one, again from the right, into a button that opens the panel;
// at the narrowest those buttons drop their names. The row never scrolls.

#include <QString>
#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace Ostrel {

class CRibbonPanel;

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

    QString m_Name;
    QHBoxLayout* m_Row;
    std::vector<CRibbonPanel*> m_Panels;
};

} // namespace Ostrel
