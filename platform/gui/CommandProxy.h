#pragma once
// A stand-in of a command for one place of the ribbon or a menu: its own label, the command's
// icon, tips, enabled and checked state kept in step, and triggering it triggers the command.

#include <QString>

class QAction;
class QObject;

namespace Ostrel {

// The proxy belongs to parent; the command is borrowed and must outlive it.
QAction* MakeCommandProxy(QAction* command, const QString& label, QObject* parent);

} // namespace Ostrel
