/*
 * Asks the system about files by the bytes of their names: each name passes through
 * FileNameToBytes before a call, and each name that comes back passes through FileNameFromBytes.
 * Folder listings share one walk, ForEachEntry, which hands the raw entry name and its kind to a
 * visitor. FileNameFromToolkit uses that walk to recover the bytes that a name has lost to U+FFFD,
 * one path part at a time from the root down.
 */
#include "platform/FilePaths.h"

#include "platform/FileNameBytes.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {

namespace {

FileKind KindOf(const struct stat& status)
{
    return S_ISREG(status.st_mode)   ? FileKind::File
           : S_ISDIR(status.st_mode) ? FileKind::Folder
                                     : FileKind::Other;
}

// Calls visit(name, kind) for each entry of the folder but "." and "..".
template <typename Visit>
void ForEachEntry(const QString& folder, Visit visit)
{
    // An empty folder name stands for the current folder; opendir would fail on an empty string.
    DIR* listing =
        ::opendir(FileNameToBytes(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // The entry is looked up through the open folder by its raw bytes, so no path has to be
        // put together. Flag 0 follows links: a link to a folder counts as a folder.
        struct stat status
        {
        };
        // A dangling link leads nowhere: it is missing.
        visit(name, ::fstatat(::dirfd(listing), entry->d_name, &status, 0) == 0
                        ? KindOf(status)
                        : FileKind::Missing);
    }
    ::closedir(listing);
}

} // namespace

QString CurrentFolder()
{
    // A folder's name may be longer than PATH_MAX: the buffer grows until it holds it.
    std::vector<char> buffer(PATH_MAX);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only a buffer that is too small is worth another try; other errors, such as a current
        // folder that was removed, end with an empty name.
        if (errno != ERANGE)
            return QString();
        buffer.resize(buffer.size() * 2);
    }
    return FileNameFromBytes(QByteArrayView(buffer.data()));
}

QString AbsoluteFileName(const QString& name)
{
    if (name.isEmpty())
        return name;
    // cleanPath works on the text alone: "/a/../b" becomes "/b" even where "a" is a link to
    // elsewhere, unlike in CanonicalFileName.
    if (name.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(name);
    const QString folder = CurrentFolder();
    // When the current folder cannot be told, the name comes back still relative.
    return folder.isEmpty() ? name : QDir::cleanPath(folder + QLatin1Char('/') + name);
}

QString CanonicalFileName(const QString& name)
{
    // Given no buffer, realpath allocates the result with malloc, hence free as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(FileNameToBytes(name).constData(), nullptr), &std::free);
    return resolved ? FileNameFromBytes(QByteArrayView(resolved.get())) : QString();
}

FileKind KindOfFile(const QString& name)
{
    struct stat status
    {
    };
    return !name.isEmpty() && ::stat(FileNameToBytes(name).constData(), &status) == 0
               ? KindOf(status)
               : FileKind::Missing;
}

bool IsSymbolicLink(const QString& name)
{
    struct stat status
    {
    };
    // lstat does not follow the link, so a dangling one is still reported here, while KindOfFile
    // calls it missing.
    return !name.isEmpty() && ::lstat(FileNameToBytes(name).constData(), &status) == 0
           && S_ISLNK(status.st_mode);
}

QDateTime LastModified(const QString& name)
{
    struct stat status
    {
    };
    if (name.isEmpty() || ::stat(FileNameToBytes(name).constData(), &status) != 0)
        return QDateTime();
    // Nanoseconds are cut to whole milliseconds: 5 s and 250,999,999 ns give 5250.
    return QDateTime::fromMSecsSinceEpoch(qint64(status.st_mtim.tv_sec) * 1000
                                          + status.st_mtim.tv_nsec / 1000000);
}

QStringList FolderEntries(const QString& folder, FileKind kind)
{
    QStringList names;
    ForEachEntry(folder, [&names, kind](QByteArrayView name, FileKind found) {
        if (found == kind)
            names << FileNameFromBytes(name);
    });
    return names;
}

QStringList FolderEntries(const QString& folder)
{
    QStringList names;
    ForEachEntry(folder,
                 [&names](QByteArrayView name, FileKind) { names << FileNameFromBytes(name); });
    return names;
}

QString FolderOfFileName(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    // Keeps at least one character, so "/p.xml" gives "/" and "/a/p.xml" gives "/a".
    return slash < 0 ? QString() : name.left(std::max<qsizetype>(slash, 1));
}

QString FileNameFromToolkit(const QString& name)
{
    // U+FFFD can also be a genuine character of a name, so a file found under the name as given
    // wins.
    if (!name.contains(QChar::ReplacementCharacter) || KindOfFile(name) != FileKind::Missing)
        return name;
    const QStringList parts = name.split(QLatin1Char('/'));
    // For a full name the first part is empty, which is why an empty found means the root below.
    QString found = parts.front();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString part = parts[i];
        const QString path = found + QLatin1Char('/') + part;
        // found already holds the recovered parts, so a damaged part is sought in its real folder:
        // once "caf" with byte E9 is matched in "/", the next part is looked up below that.
        if (part.contains(QChar::ReplacementCharacter) && KindOfFile(path) == FileKind::Missing) {
            QList<QByteArray> matches;
            ForEachEntry(found.isEmpty() ? QStringLiteral("/") : found,
                         [&matches, &part](QByteArrayView entry, FileKind) {
                             // Compares in the form Qt shows. Entries "caf" E8 and "caf" E9 look
                             // the same there, which makes two matches, and the name is returned
                             // unchanged.
                             if (QFile::decodeName(entry.toByteArray()) == part)
                                 matches << entry.toByteArray();
                         });
            if (matches.size() != 1)
                return name;
            part = FileNameFromBytes(matches.front());
        }
        found += QLatin1Char('/') + part;
    }
    return found;
}

} // namespace Ostrel
