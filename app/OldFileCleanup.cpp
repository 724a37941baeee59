#include "app/OldFileCleanup.h"

#include "platform/FileReplacement.h"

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

template <typename Wanted>
void DeleteOldFiles(const QString& folder, const QString& namePattern, Wanted wanted)
{
    if (folder.isEmpty() || !IsOwnRealFolder(folder))
        return;
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-24 * 60 * 60);
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {namePattern}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        // Linux keeps no settable creation time: the last change stands in for it, which is
        // also when a temporary file that is overwritten was last made.
        if (entry.isFile() && !entry.isSymLink() && entry.lastModified().toUTC() < limit
            && wanted(entry))
            QFile::remove(entry.filePath());
    }
}

} // namespace

void DeleteFilesOlderThanADay(const QString& folder, const QString& namePattern)
{
    DeleteOldFiles(folder, namePattern, [](const QFileInfo&) { return true; });
}

void DeleteBackupLeftoversOlderThanADay(const QString& folder)
{
    // A backup's temporary is renamed to the backup as soon as it is whole; one left over was
    // never offered for recovery.
    DeleteFilesOlderThanADay(folder, QStringLiteral("*.xml.tmp"));
    DeleteOldFiles(folder, QStringLiteral("*.xml.source"), [](const QFileInfo& record) {
        const QFileInfo backup(record.path() + QLatin1Char('/') + record.completeBaseName());
        return !backup.exists() && !backup.isSymLink();
    });
    DeleteOldFiles(folder, QStringLiteral(".~*"),
                   [](const QFileInfo& entry) { return IsReplacementTemporary(entry.fileName()); });
}

} // namespace Ostrel
