#include "foundation/ExtraFileHelper.h"

#include "platform/FileNameBytes.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace Ostrel {

void CExtraFileHelper::SplitPath(const QString& path, QString& folder, QString& file)
{
    // A copy, so that folder or file may be the path itself.
    const QString whole = path;
    const qsizetype slash = whole.lastIndexOf(u'/');
    folder = whole.left(slash + 1);
    file = whole.mid(slash + 1);
}

bool CExtraFileHelper::FileExists(const QString& path)
{
    return FileExists(FileNameToBytes(path).constData());
}

bool CExtraFileHelper::FileExists(const std::string* path)
{
    return path != nullptr && FileExists(path->c_str());
}

bool CExtraFileHelper::FileExists(const char* path)
{
    struct stat status;
    return path != nullptr && ::stat(path, &status) == 0;
}

int CExtraFileHelper::CountFilesInFolder(const QString& folder, bool withHidden)
{
    // The folder is always followed by a separator, so an empty name means the root.
    DIR* directory = ::opendir(FileNameToBytes(folder + u'/').constData());
    if (directory == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(directory)) {
        if (!withHidden && entry->d_name[0] == '.')
            continue;
        struct stat status;
        // A link is followed; a dangling one is not a folder and counts as a file.
        const bool isFolder = ::fstatat(::dirfd(directory), entry->d_name, &status, 0) == 0
                              && S_ISDIR(status.st_mode);
        if (!isFolder)
            ++count;
    }
    ::closedir(directory);
    return count;
}

void CExtraFileHelper::CreateFolder(const QString& path)
{
    ::mkdir(FileNameToBytes(path).constData(), 0777);
}

} // namespace Ostrel
