/*
 * Makes a second action that takes over a command's state on its changed signal and passes its own
 * trigger back.
 */
#include "platform/gui/CommandProxy.h"

#include <QAction>

namespace Ostrel {

QAction* MakeCommandProxy(QAction* command, const QString& label, QObject* parent)
{
    auto* proxy = new QAction(command->icon(), label, parent);
    proxy->setObjectName(command->objectName());
    proxy->setToolTip(command->toolTip());
    proxy->setStatusTip(command->statusTip());
    proxy->setCheckable(command->isCheckable());
    auto follow = [proxy, command] {
        proxy->setEnabled(command->isEnabled());
        proxy->setChecked(command->isChecked());
    };
    follow();
    QObject::connect(command, &QAction::changed, proxy, follow);
    QObject::connect(proxy, &QAction::triggered, command, [command, follow] {
        // A checkable proxy has already toggled itself on the click; follow() restores the
        // command's state even when trigger() changed nothing.
        command->trigger();
        follow();
    });
    return proxy;
}

} // namespace Ostrel
