#pragma once
// Icons named after the freedesktop icon naming: the desktop's theme first, the installed breeze
// theme where the desktop sets none or lacks the name, and the project's letter tile where no
// theme has it. GUI thread only.

#include <QIcon>
#include <QString>

namespace Ostrel {

// Makes the installed themes findable and sets breeze as the theme (when the desktop sets none)
// and as the fallback theme. Called once is enough; later calls change nothing.
void UseDesktopIconTheme();

// The theme's icon of the name; the letter tile of the label when no theme has it.
QIcon ThemeIcon(const char* name, const QString& label);

} // namespace Ostrel
