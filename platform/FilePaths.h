#pragma once
// Where files are and what they are, asked of the system by the bytes of their names
// (FileNameBytes.h). Qt's file classes turn each byte that is no UTF-8 into U+FFFD, in the
// current folder, in a folder's listing and in every name they hand to the system, and so find
// another file or none: every path the editor receives (the command line, a drop, a hand-over,
// a file dialog, the settings, a folder's listing) comes through here.
//
// Any thread; the functions keep no state.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Ostrel {

enum class FileKind { Missing, File, Folder, Other };

// The folder the program runs in; empty when the system cannot name it.
QString CurrentFolder();

// The name made full from the current folder when it is relative, with "." and ".." parts and
// doubled '/' taken out; empty for an empty name.
QString AbsoluteFileName(const QString& name);

// The full name with every symbolic link resolved; empty when the file is not there.
QString CanonicalFileName(const QString& name);

// What the name leads to, links followed.
FileKind KindOfFile(const QString& name);

// Whether the name itself is a symbolic link.
bool IsSymbolicLink(const QString& name);

// When the file was last changed; invalid when it is not there.
QDateTime LastModified(const QString& name);

// The names of the folder's entries of that kind (links followed), without "." and "..", in no
// particular order; empty when the folder cannot be read. Without a kind, every entry.
QStringList FolderEntries(const QString& folder, FileKind kind);
QStringList FolderEntries(const QString& folder);

// The folder part of a full name ("/" for a name in the root); empty for a name without '/'.
QString FolderOfFileName(const QString& name);

// A name as Qt's own file dialog answers, with U+FFFD for each byte that is no UTF-8: each part
// that names nothing is matched to the one entry of its folder that Qt would show under that
// name. The name itself when it is found as it is, or when a part matches no entry or several.
QString FileNameFromToolkit(const QString& name);

} // namespace Ostrel
