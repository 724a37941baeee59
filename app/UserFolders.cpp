#include "app/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {

namespace {

constexpr QFile::Permissions OWNER_ONLY = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QString WithSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder.append(QLatin1Char('/'));
    return folder;
}

// A real folder (not a link to one) owned by this user.
bool IsOwnFolder(const QString& path)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
           && status.st_uid == ::getuid();
}

// The user's configuration folder + "Ostrel/Quillora", made when missing; empty when it cannot
// be.
QString ConfigFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return QString();
    const QString folder = WithSlash(config) + QStringLiteral("Ostrel/Quillora");
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace

CSettingsFolderChoice CUserFolders::ResolveSettingsFolder(const QString& programFolder,
                                                          const QString& value)
{
    CSettingsFolderChoice choice;
    if (value == QLatin1String("ROOT")) {
        choice.folder = programFolder;
    } else if (value == QLatin1String("TEMP")) {
        choice.folder = GetPrivateTempFolder();
        if (choice.folder.isEmpty()) {
            choice.folder = programFolder;
            choice.fallback = true;
        }
    } else if (value == QLatin1String("APPDATA")) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty()) {
            choice.folder = programFolder;
            choice.fallback = true;
        } else {
            const QString ostrel = WithSlash(data) + QStringLiteral("Ostrel/");
            QDir().mkpath(ostrel);
            choice.folder = ostrel + QStringLiteral("Quillora");
            QDir().mkdir(choice.folder);
            // A folder that cannot be made would hold no settings and no backups all session
            // long without a word until the close failed to save the settings.
            if (!QFileInfo(choice.folder).isDir()) {
                choice.folder = programFolder;
                choice.fallback = true;
                choice.missingFolder = true;
            } else {
                choice.configFolder = ConfigFolder();
            }
        }
    } else if (!value.isEmpty() && QFileInfo(value).isDir()) {
        choice.folder = value;
    } else {
        choice.folder = programFolder;
        choice.fallback = true;
        choice.missingFolder = true;
    }
    choice.folder = WithSlash(choice.folder);
    choice.configFolder =
        choice.configFolder.isEmpty() ? choice.folder : WithSlash(choice.configFolder);
    return choice;
}

QString CUserFolders::GetPrivateTempFolder()
{
    // A temporary folder that does not exist has no path: the name alone would be made in the
    // working folder.
    const QString temp = QDir::tempPath();
    if (temp.isEmpty())
        return QString();
    const QString folder = WithSlash(temp) + QStringLiteral("quillora-%1").arg(::getuid());
    if (!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink())
        QDir().mkdir(folder, OWNER_ONLY);
    if (!IsOwnFolder(folder))
        return QString();
    QFile::setPermissions(folder, OWNER_ONLY);
    return folder;
}

bool CUserFolders::MakePrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QDir().mkdir(path, OWNER_ONLY);
    if (!info.isDir())
        return false;
    if (IsOwnFolder(path))
        QFile::setPermissions(path, OWNER_ONLY);
    return true;
}

} // namespace Ostrel
