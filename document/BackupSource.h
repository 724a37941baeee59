#pragma once
// CBackupSource: what a backup file was made from, kept beside it as "<backup name>.source": the
// layout file of the document (empty for a document that never had one), whether that file is
// of a newer PAGE version than the one written, and its image files. A document recovered from
// the backup saves to that layout file (to a new name beside one of a newer version) and opens
// those images without asking for them.

#include "foundation/UniString.h"

#include <optional>

namespace Ostrel {

struct CBackupSource
{
    CUniString layoutPath;
    CUniString colourImagePath;
    CUniString biLevelImagePath;
    bool layoutOfNewerVersion = false;

    bool operator==(const CBackupSource&) const = default;

    // The record beside the backup file; none when there is none or it cannot be read.
    static std::optional<CBackupSource> Read(const CUniString& backupPath);
    // Replaces the record beside the backup file whole; false when it could not be written, with
    // the system's reason in errorMessage when one is given.
    bool Write(const CUniString& backupPath, QString* errorMessage = nullptr) const;
    // The two steps of Write, so that a record is put in place only after its backup is: the
    // record written whole into a new temporary beside the backup (its path; empty on failure),
    // then that temporary renamed over the record (on failure it is removed, the record kept).
    QString WriteTemporary(const CUniString& backupPath, QString* errorMessage = nullptr) const;
    static bool PutInPlace(const QString& temporary, const CUniString& backupPath,
                           QString* errorMessage = nullptr);
    // Deletes a backup file with its record.
    static void DeleteBackup(const CUniString& backupPath);
};

} // namespace Ostrel
