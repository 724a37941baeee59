#include "platform/FileReplacement.h"

#include "platform/FileNameBytes.h"
#include "platform/FilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Ostrel {

namespace {

constexpr int TEMPORARY_NAME_ATTEMPTS = 100;
// A temporary is named ".~" + the target's name + "." + a random number, followed by the
// target's extension when it has one.
constexpr const char* TEMPORARY_PREFIX = ".~";

void SetReason(QString* errorMessage, int error)
{
    if (errorMessage)
        *errorMessage = QString::fromLocal8Bit(std::strerror(error));
}

// The file a write to path replaces: the end of a symbolic link, otherwise path itself.
QString ReplacedFile(const QString& path)
{
    if (!IsSymbolicLink(path))
        return path;
    const QString target = CanonicalFileName(path);
    return target.isEmpty() ? QFileInfo(path).symLinkTarget() : target;
}

// The target's name as the temporary's name holds it. A folder entry takes at most NAME_MAX
// bytes, so a long name loses characters from the end of its base, down to what fits beside the
// prefix, the number and the extension; the extension stays, for the writers that go by it.
QString NameInTemporary(const QFileInfo& info)
{
    const QString suffix = info.suffix();
    const QString ending = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    // Prefix, "." and up to nine digits, and the extension repeated at the end.
    const qsizetype room =
        NAME_MAX - qsizetype(std::strlen(TEMPORARY_PREFIX)) - 10 - 2 * ending.toUtf8().size();
    const QString base = info.fileName().chopped(ending.size());
    if (base.toUtf8().size() <= room)
        return info.fileName();
    return NameStartWithin(base, room) + ending;
}

// Opens a new, uniquely named file beside target; -1 on failure, with the reason in
// errorMessage when one is given. A target that exists and may not be written is refused as a
// write into it would be: the rename would otherwise replace a file its owner made read-only.
// So is one that is no plain file (a device such as /dev/full, a pipe): the rename would put a
// file in its place, which is no write into it.
int OpenTemporary(const QString& target, QString& temporary, QString* errorMessage)
{
    const QByteArray targetName = FileNameToBytes(target);
    if (::access(targetName.constData(), W_OK) != 0 && errno != ENOENT) {
        SetReason(errorMessage, errno);
        return -1;
    }
    struct stat existing
    {
    };
    if (::stat(targetName.constData(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (errorMessage)
            *errorMessage = S_ISDIR(existing.st_mode)
                                ? QString::fromLocal8Bit(std::strerror(EISDIR))
                                : QStringLiteral("Not a regular file");
        return -1;
    }
    const QFileInfo info(target);
    const QString folder = info.path() + QLatin1Char('/');
    const QString suffix = info.suffix();
    const QString name = NameInTemporary(info);
    for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt) {
        temporary = folder + QLatin1String(TEMPORARY_PREFIX) + name + QLatin1Char('.')
                    + QString::number(QRandomGenerator::global()->bounded(1000000000))
                    + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        const int descriptor = ::open(FileNameToBytes(temporary).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0)
            return descriptor;
        if (errno != EEXIST)
            break;
    }
    SetReason(errorMessage, errno);
    return -1;
}

bool WriteAll(int descriptor, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The folder's entry of a renamed file reaches the disk. Not every file system can flush a
// folder; the rename has happened either way, so a failure here is not one of the write.
void SyncFolder(const QString& file)
{
    const int folder = ::open(FileNameToBytes(QFileInfo(file).path()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

// Gives the open temporary the extended attributes of the file at path, an access list that
// shares it with other users among them. What the process may not set is left out.
void CopyAttributes(const QByteArray& path, int descriptor)
{
    const ssize_t listed = ::listxattr(path.constData(), nullptr, 0);
    if (listed <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(listed));
    const ssize_t size = ::listxattr(path.constData(), names.data(), names.size());
    for (ssize_t at = 0; at < size; at += ssize_t(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        const ssize_t length = ::getxattr(path.constData(), name, nullptr, 0);
        if (length < 0)
            continue;
        std::vector<char> value(static_cast<size_t>(length));
        const ssize_t read = ::getxattr(path.constData(), name, value.data(), value.size());
        if (read >= 0)
            ::fsetxattr(descriptor, name, value.data(), static_cast<size_t>(read), 0);
    }
}

// Gives the open temporary the owner, group and permissions of the file it replaces, flushes it to
// the disk and closes it; the descriptor is closed in any case. Another user's file stays theirs
// where the process may give a file away (the superuser), and its group where the process belongs
// to that group. Rights meant for a group the file cannot keep would go to the group it got
// instead: those are narrowed to the rights of others.
bool Finish(int descriptor, const QString& target)
{
    struct stat replaced
    {
    };
    bool ok = true;
    const QByteArray targetName = FileNameToBytes(target);
    if (::stat(targetName.constData(), &replaced) == 0) {
        mode_t mode = replaced.st_mode & 07777;
        if (::fchown(descriptor, replaced.st_uid, replaced.st_gid) != 0
            && ::fchown(descriptor, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
            struct stat made
            {
            };
            if (::fstat(descriptor, &made) != 0 || made.st_gid != replaced.st_gid)
                mode = (mode & ~mode_t(070)) | ((mode & 07) << 3);
        }
        CopyAttributes(targetName, descriptor);
        ok = ::fchmod(descriptor, mode) == 0;
    }
    ok = ok && ::fsync(descriptor) == 0;
    const int error = errno;
    if (::close(descriptor) != 0)
        return false;
    errno = error;
    return ok;
}

bool Rename(const QString& temporary, const QString& target)
{
    if (::rename(FileNameToBytes(temporary).constData(), FileNameToBytes(target).constData())
        != 0)
        return false;
    SyncFolder(target);
    return true;
}

// Removes the temporaries a replacement of target left behind when its process was ended
// before the rename (a killed save): the files beside target named exactly as OpenTemporary names
// target's temporaries. Nothing else is touched, not even a link or folder of such a name.
void RemoveLeftoverTemporaries(const QString& target)
{
    const QFileInfo info(target);
    const QString suffix = info.suffix();
    // Compared as text: a pattern cannot hold the lone surrogates of a name that is no UTF-8.
    const QString start =
        QLatin1String(TEMPORARY_PREFIX) + NameInTemporary(info) + QLatin1Char('.');
    const QString end = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const auto isLeftover = [&start, &end](const QString& name) {
        const qsizetype digits = name.size() - start.size() - end.size();
        if (digits < 1 || digits > 9 || !name.startsWith(start) || !name.endsWith(end))
            return false;
        const QStringView number = QStringView(name).sliced(start.size(), digits);
        return std::all_of(number.begin(), number.end(),
                           [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    };
    const QDir folder(info.path());
    for (const QString& name : FolderEntries(info.path())) {
        if (!isLeftover(name))
            continue;
        const QByteArray path = FileNameToBytes(folder.filePath(name));
        struct stat entry
        {
        };
        if (::lstat(path.constData(), &entry) == 0 && S_ISREG(entry.st_mode))
            ::unlink(path.constData());
    }
}

bool Fail(const QString& temporary, QString* errorMessage)
{
    const int error = errno;
    ::unlink(FileNameToBytes(temporary).constData());
    SetReason(errorMessage, error);
    return false;
}

} // namespace

bool WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* errorMessage)
{
    const QString target = ReplacedFile(path);
    QString temporary;
    const int descriptor = OpenTemporary(target, temporary, errorMessage);
    if (descriptor < 0)
        return false;
    if (!WriteAll(descriptor, bytes)) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
        return Fail(temporary, errorMessage);
    }
    if (!Finish(descriptor, target) || !Rename(temporary, target))
        return Fail(temporary, errorMessage);
    RemoveLeftoverTemporaries(target);
    return true;
}

QString CreateTemporaryBeside(const QString& path, QString* errorMessage)
{
    const QString target = ReplacedFile(path);
    QString temporary;
    const int descriptor = OpenTemporary(target, temporary, errorMessage);
    if (descriptor < 0)
        return QString();
    ::close(descriptor);
    return temporary;
}

bool CommitTemporary(const QString& temporary, const QString& path, QString* errorMessage)
{
    const QString target = ReplacedFile(path);
    const int descriptor = ::open(FileNameToBytes(temporary).constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0 || !Finish(descriptor, target) || !Rename(temporary, target))
        return Fail(temporary, errorMessage);
    RemoveLeftoverTemporaries(target);
    return true;
}

QString NameStartWithin(const QString& name, qsizetype bytes)
{
    QString start = name;
    while (!start.isEmpty() && start.toUtf8().size() > bytes) {
        start.chop(1);
        if (!start.isEmpty() && start.back().isHighSurrogate())
            start.chop(1);
    }
    return start;
}

bool IsReplacementTemporary(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.~(.+)\\.\\d+(\\.[^./]*)?$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    // The extension, when there is one, is the replaced file's own.
    return match.hasMatch()
           && (match.captured(2).isEmpty() || match.captured(1).endsWith(match.captured(2)));
}

} // namespace Ostrel
