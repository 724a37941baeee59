#include "app/OldFileCleanup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {

namespace {

// A folder of this user's that is no link: a link named as the editor's folder may lead to any
// folder of the user's, whose files would then be taken for the editor's.
bool IsOwnRealFolder(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode)
           && status.st_uid == ::getuid();
}

} // namespace

void DeleteFilesOlderThanADay(const QString& folder, const QString& namePattern)
{
    if (folder.isEmpty() || !IsOwnRealFolder(folder))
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
