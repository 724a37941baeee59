/*
 * Sets up the icon themes once per process, on the first request for an icon at the latest, and
 * then picks between a theme's icon and the letter tile.
 */
#include "platform/gui/ThemeIcon.h"

#include "platform/gui/LetterIcon.h"

#include <QStandardPaths>
#include <QStringList>

namespace Ostrel {

void UseDesktopIconTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QStringList searchPaths = QIcon::themeSearchPaths();
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory))
        if (!searchPaths.contains(folder))
            searchPaths.append(folder);
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    // "hicolor" is the bare base theme of the freedesktop standard, so it counts as no choice by
    // the desktop.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
}

QIcon ThemeIcon(const char* name, const QString& label)
{
    UseDesktopIconTheme();
    const QString themeName = QString::fromLatin1(name);
    // An empty name goes straight to the letter tile.
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return MakeLetterIcon(label);
}

} // namespace Ostrel
