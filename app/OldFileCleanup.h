#pragma once
// The start-up clean-up of the editor's own folders: deletes the plain files of one folder whose
// names match the pattern and that were last changed more than 24 hours ago. Folders, links and
// files of other names are never touched; a file that cannot be deleted is skipped. The caller
// passes only a folder that belongs to the editor alone; a folder reached through a link, or of
// another user, is left alone.

#include <QString>

namespace Ostrel {

void DeleteFilesOlderThanADay(const QString& folder, const QString& namePattern);

// What a process ended in the middle of a backup leaves in the backup folder, once more than 24
// hours old: a backup's temporary ("*.xml.tmp"), a record ("*.xml.source") whose backup is not
// there, and the half-written temporaries of either. Backups, and records beside their backup,
// are kept for the recovery. The caller makes sure that no other instance writes there.
void DeleteBackupLeftoversOlderThanADay(const QString& folder);

} // namespace Ostrel
