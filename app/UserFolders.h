#pragma once
// Where the editor keeps the user's files: the settings folder named by "settingsFilePath" in
// "quillora.ini" with its private sub-folders (owner-only, mode 0700), the folder of the settings
// file, and the private folder below the system's temporary folder.

#include <QString>

namespace Ostrel {

struct CSettingsFolderChoice
{
    // The user's data (backups, logs, keyboard layouts); with a trailing '/', or empty.
    QString folder;
    // The settings file's folder, with a trailing '/': for APPDATA the user's configuration
    // folder + "Ostrel/Quillora" (the data folder when that cannot be made), else the folder.
    QString configFolder;
    // The named folder could not be used and the program folder stands in for it.
    bool fallback = false;
    // The value named a folder that does not exist: the user is to be told.
    bool missingFolder = false;
};

class CUserFolders
{
public:
    CUserFolders() = delete;

    // The value of "settingsFilePath", compared exactly: "ROOT" the program folder; "TEMP" a
    // private per-user folder below the system's temporary folder; "APPDATA" the user's data
    // folder + "Ostrel/Quillora" (made when missing; the XDG data home), with the settings file
    // in the XDG configuration home; anything else an existing folder. A folder that is missing
    // and cannot be made is a missing folder.
    static CSettingsFolderChoice ResolveSettingsFolder(const QString& programFolder,
                                                       const QString& value);

    // The per-user folder below the temporary folder, made with mode 0700 when missing; empty
    // when it exists but is not a folder of this user (so no other user can plant files in it).
    static QString GetPrivateTempFolder();

    // Makes the folder with mode 0700 when missing, or narrows an existing folder of this user
    // to 0700. False when it cannot be made or the path is taken by something else than a
    // folder.
    static bool MakePrivateFolder(const QString& path);
};

} // namespace Ostrel
