#include "platform/gui/KeyboardHandOver.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace Ostrel {

namespace {

// Gives the target the focus once its window has become active. A window system activates a
// window some time after it is asked to, and the activation gives the focus back to the control
// that had it there last.
class CFocusOnActivation : public QObject
{
public:
    // The name by which a target finds the one it has.
    static constexpr const char* NAME = "focusOnActivation";

    explicit CFocusOnActivation(QWidget& target) : QObject(&target), m_Target(target)
    {
        setObjectName(QLatin1String(NAME));
        target.window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && watched == m_Target.window()) {
            watched->removeEventFilter(this);
            m_Target.setFocus(Qt::ActiveWindowFocusReason);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_Target;
};

} // namespace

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
    QWidget* window = target.window();
    target.setFocus(Qt::OtherFocusReason);
    if (window->isActiveWindow())
        return;
    if (!target.findChild<QObject*>(QLatin1String(CFocusOnActivation::NAME),
                                    Qt::FindDirectChildrenOnly))
        new CFocusOnActivation(target);
    window->activateWindow();
}

} // namespace Ostrel
