#pragma once
// CExtraFileHelper: path splitting, existence tests, counting the files of a folder and
// creating a folder. Static functions only; paths use '/' and are handed to the system as UTF-8.

#include <QString>

#include <string>

namespace Ostrel {

class CExtraFileHelper
{
public:
    CExtraFileHelper() = delete;

    // Splits at the last '/': folder gets the text up to and including it, file the rest.
    // Without a '/' the folder is empty and the file is the whole path.
    static void SplitPath(const QString& path, QString& folder, QString& file);

    // True when the path names something the system can query (a file or a folder).
    static bool FileExists(const QString& path);
    static bool FileExists(const std::string* path);
    static bool FileExists(const char* path);

    // Number of entries in the folder that are not folders; with withHidden false, names
    // starting with '.' are left out too. -1 when the folder cannot be read.
    static int CountFilesInFolder(const QString& folder, bool withHidden);

    // Creates that one folder (no intermediate folders); failure is not reported.
    static void CreateFolder(const QString& path);
};

} // namespace Ostrel
