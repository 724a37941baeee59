#include "app/OldFileCleanup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Ostrel {

void DeleteFilesOlderThanADay(const QString& folder, const QString& namePattern)
{
    if (folder.isEmpty())
        return;
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-24 * 60 * 60);
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {namePattern}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        // Linux keeps no settable creation time: the last change stands in for it, which is
        // also when a temporary file that is overwritten was last made.
        if (entry.isFile() && !entry.isSymLink() && entry.lastModified().toUTC() < limit)
            QFile::remove(entry.filePath());
    }
}

} // namespace Ostrel
