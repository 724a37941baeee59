/*
 * Gives a label a minimum width measured in its own font, with its margin counted on both sides.
 */
#include "app/StatusPaneWidth.h"

#include <QFontMetrics>
#include <QLabel>

namespace Ostrel {

void SetStatusPaneWidthText(QLabel* pane)
{
    const QString widthText =
        QStringLiteral("This is a very very very very very very very very long almost large text.");
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(widthText) + 2 * pane->margin());
}

} // namespace Ostrel
