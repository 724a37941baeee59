/*
 * Resolves the link /proc/self/exe to the running executable's real path and keeps everything up
 * to its last slash.
 */
#include "ocrbridge/ProgramFolder.h"

#include <QFileInfo>

namespace Ostrel {

CUniString GetDefaultDataFolder()
{
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const qsizetype slash = executable.lastIndexOf(u'/');
    if (slash < 0)
        return CUniString();
    return CUniString(executable.left(slash + 1));
}

} // namespace Ostrel
