#include "platform/gui/RibbonCategory.h"

#include "platform/gui/RibbonPanel.h"

#include <QHBoxLayout>

namespace Ostrel {

CRibbonCategory::CRibbonCategory(const QString& name, QWidget* parent)
    : QScrollArea(parent), m_Name(name)
{
    setObjectName(QStringLiteral("category_") + name);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    auto* content = new QWidget(this);
    m_Row = new QHBoxLayout(content);
    m_Row->setContentsMargins(2, 2, 2, 2);
    m_Row->setSpacing(3);
    m_Row->addStretch();
    setWidget(content);
}

CRibbonPanel* CRibbonCategory::AddPanel(const QString& name)
{
    auto* panel = new CRibbonPanel(name, widget());
    m_Row->insertWidget(m_Row->count() - 1, panel);
    return panel;
}

} // namespace Ostrel
