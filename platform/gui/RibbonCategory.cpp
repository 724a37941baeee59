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

int CRibbonCategory::SavingOf(CRibbonPanel* panel, CRibbonPanel::Size size)
{
    const CRibbonPanel::Size current = panel->GetSize();
    const int before = panel->sizeHint().width();
    panel->SetSize(size);
    const int after = panel->sizeHint().width();
    panel->SetSize(current);
    return before - after;
}

void CRibbonCategory::FitPanels(int width)
{
    for (CRibbonPanel* panel : m_Panels)
        panel->SetSize(CRibbonPanel::Size::Full);
    // The steps that lose least come first: large buttons shown small keep their labels, a
    // folded panel keeps its name and shows its labels when opened; only then do buttons drop
    // their labels and folded panels their names. Within a step one panel at a time changes:
    // the one whose change alone makes the row fit with the least saving, else the one that
    // saves most, so that every other panel keeps its labels.
    for (CRibbonPanel::Size size :
         {CRibbonPanel::Size::Compact, CRibbonPanel::Size::Collapsed, CRibbonPanel::Size::IconsOnly,
          CRibbonPanel::Size::CollapsedToIcon}) {
        int excess = RowWidth() - width;
        if (excess <= 0)
            break;
        // A panel's saving at this step does not depend on the other panels.
        std::vector<int> savings;
        for (CRibbonPanel* panel : m_Panels)
            savings.push_back(panel->GetSize() < size ? SavingOf(panel, size) : 0);
        while (excess > 0) {
            std::size_t chosen = m_Panels.size();
            for (std::size_t i = 0; i < m_Panels.size(); ++i) {
                const int saving = savings[i];
                if (saving <= 0)
                    continue;
                if (chosen == m_Panels.size()) {
                    chosen = i;
                    continue;
                }
                const bool fits = saving >= excess;
                const bool chosenFits = savings[chosen] >= excess;
                if ((fits && (!chosenFits || saving < savings[chosen]))
                    || (!fits && !chosenFits && saving > savings[chosen]))
                    chosen = i;
            }
            if (chosen == m_Panels.size())
                break;
            m_Panels[chosen]->SetSize(size);
            savings[chosen] = 0;
            excess = RowWidth() - width;
        }
    }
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
