#pragma once
// Replacing a file so that it holds either all of its new bytes or its old ones: the bytes go to
// a temporary file in the target's folder, every write, the close and the flush to the disk are
// checked, and only then is the temporary renamed over the target. Any failure removes the
// temporary and leaves the target as it was. A target that is a symbolic link is replaced where
// the link points. The replacement takes over the owner, group, permissions and extended
// attributes (access lists) of the file it replaces, as far as the process may give them; a new
// file gets the process's own and those of its file-creation mask. A file the process may not write
// is not replaced, although its folder would allow the rename, nor is anything that is no plain
// file (a device such as /dev/full, a pipe, a folder).
//
// A process ended in the middle of a replacement (a killed save) leaves its temporary behind;
// each successful replacement removes the temporaries of its own file's name so left, and only
// those (IsReplacementTemporary tells them in a scan of the folder meanwhile).
//
// Any thread; the functions keep no state.

#include <QByteArray>
#include <QString>

namespace Ostrel {

// Writes bytes to path. False on any failure, with the system's reason in errorMessage when one
// is given.
bool WriteFileReplacing(const QString& path, const QByteArray& bytes,
                        QString* errorMessage = nullptr);

// For writers that produce the file themselves (image libraries): a new, empty, uniquely named
// file in path's folder whose name ends with path's extension. Empty on failure.
QString CreateTemporaryBeside(const QString& path, QString* errorMessage = nullptr);

// Finishes what CreateTemporaryBeside began once the writer has closed the temporary file: it is
// flushed to the disk and renamed over path. On failure the temporary is removed and path is
// left as it was.
bool CommitTemporary(const QString& temporary, const QString& path,
                     QString* errorMessage = nullptr);

// The longest start of name whose UTF-8 form takes at most bytes, no character split: a part
// of a file name made to fit in a folder entry (NAME_MAX bytes) beside what is added to it.
QString NameStartWithin(const QString& name, qsizetype bytes);

// Whether a file name (without folder) is one of the temporaries above. A process that ends in
// the middle of a replacement leaves its temporary behind, beside the file it was replacing; a
// scan of that folder for the user's files must not take it for one of them.
bool IsReplacementTemporary(const QString& fileName);

} // namespace Ostrel
