#pragma once
// CRibbonCategory: one tab of the ribbon, a row of panels that scrolls sideways when the window
// is narrower than the row.

#include <QScrollArea>
#include <QString>

class QHBoxLayout;

namespace Ostrel {

class CRibbonPanel;

class CRibbonCategory : public QScrollArea
{
    Q_OBJECT
public:
    CRibbonCategory(const QString& name, QWidget* parent);

    QString GetName() const { return m_Name; }
    // The panel belongs to the category.
    CRibbonPanel* AddPanel(const QString& name);

private:
    QString m_Name;
    QHBoxLayout* m_Row;
};

} // namespace Ostrel
