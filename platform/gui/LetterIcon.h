#pragma once
// The project's own fallback icon where the desktop theme has none: the first letters of a
// command's label on a rounded tile, in a colour taken from the label so that neighbours differ.

#include <QIcon>
#include <QString>

namespace Ostrel {

QIcon MakeLetterIcon(const QString& label);

} // namespace Ostrel
