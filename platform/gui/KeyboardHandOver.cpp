#include "platform/gui/KeyboardHandOver.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace Ostrel {

void HandKeyboardTo(QWidget& target)
{
    for (QWidget* widget = target.parentWidget(); widget; widget = widget->parentWidget()) {
        auto* document = qobject_cast<QMdiSubWindow*>(widget);
        if (!document)
            continue;
        if (QMdiArea* area = document->mdiArea(); area && area->activeSubWindow() != document)
            area->setActiveSubWindow(document);
        break;
    }
    // Set while its window is not active yet, the focus waits there for the activation, which a
    // window system grants some time after it is asked.
    target.setFocus(Qt::OtherFocusReason);
    target.window()->activateWindow();
}

} // namespace Ostrel
