#include "platform/gui/RibbonCategory.h"

#include "platform/gui/RibbonPanel.h"

#include <QHBoxLayout>
#include <QResizeEvent>

namespace Ostrel {

CRibbonCategory::CRibbonCategory(const QString& name, QWidget* parent)
    : QWidget(parent), m_Name(name), m_Row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("category_") + name);
    m_Row->setContentsMargins(2, 2, 2, 2);
    m_Row->setSpacing(2);
    m_Row->addStretch();
    m_Row->setSizeConstraint(QLayout::SetNoConstraint);
    // The panels shrink to fit; the row asks for no more than the smallest of them.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

CRibbonPanel* CRibbonCategory::AddPanel(const QString& name)
{
    auto* panel = new CRibbonPanel(name, this);
    m_Row->insertWidget(m_Row->count() - 1, panel);
    m_Panels.push_back(panel);
    return panel;
}

int CRibbonCategory::RowWidth() const
{
    m_Row->invalidate();
    return m_Row->sizeHint().width();
}

void CRibbonCategory::FitPanels(int width)
{
    for (CRibbonPanel* panel : m_Panels)
        panel->SetSize(CRibbonPanel::Size::Full);
    for (CRibbonPanel::Size size :
         {CRibbonPanel::Size::Compact, CRibbonPanel::Size::IconsOnly, CRibbonPanel::Size::Collapsed,
          CRibbonPanel::Size::CollapsedToIcon})
        for (auto panel = m_Panels.rbegin(); panel != m_Panels.rend() && RowWidth() > width;
             ++panel)
            (*panel)->SetSize(size);
}

bool CRibbonCategory::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A label or state that changes after the fit can widen a panel: fit again, but only when the
    // row no longer fits, so that the fit's own layout requests end here.
    if (event->type() == QEvent::LayoutRequest && m_Row->sizeHint().width() > width())
        FitPanels(width());
    return handled;
}

void CRibbonCategory::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        FitPanels(event->size().width());
}

} // namespace Ostrel
