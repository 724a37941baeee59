/*
 * Opens a path for reading only if it leads to a regular file, and otherwise records an access
 * code with a readable reason. The constructor checks the path, opens it, then checks the opened
 * descriptor again. The descriptor stays negative after a refusal, which makes later reads fail
 * and leaves the destructor nothing to close.
 */
#include "foundation/ReadableFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {

namespace {

// The access and reason of a path that stat or open refused with error.
FileAccess AccessOfError(int error, std::string& reason)
{
    switch (error) {
    // ENOTDIR arises when a part of the path before the last is not a folder, as in "a.txt/b"
    // where a.txt is a file.
    case ENOENT:
    case ENOTDIR:
        reason = "the file does not exist";
        return FileAccess::Missing;
    case ELOOP:
        reason = "its symbolic links lead round in a loop";
        return FileAccess::Loop;
    case ENAMETOOLONG:
        reason = "the name is too long";
        return FileAccess::Unopenable;
    default:
        reason = std::string("the file cannot be opened (") + std::strerror(error) + ")";
        return FileAccess::Unopenable;
    }
}

// The access and reason of what stat tells of a path that is there.
FileAccess AccessOfType(mode_t mode, std::string& reason)
{
    if (S_ISREG(mode))
        return FileAccess::Readable;
    if (S_ISDIR(mode)) {
        reason = "it is a folder";
        return FileAccess::Folder;
    }
    reason = "it is not a file";
    return FileAccess::NotAFile;
}

} // namespace

CReadableFile::CReadableFile(const QByteArray& path)
{
    if (path.isEmpty()) {
        Refuse(FileAccess::Missing, "the file does not exist");
        return;
    }
    struct stat status
    {
    };
    if (::stat(path.constData(), &status) != 0) {
        std::string reason;
        const FileAccess access = AccessOfError(errno, reason);
        Refuse(access, reason);
        return;
    }
    std::string reason;
    // The type is judged before open, because opening a pipe or device can block or have effects.
    // stat follows symbolic links, so a link to a regular file passes.
    if (const FileAccess access = AccessOfType(status.st_mode, reason);
        access != FileAccess::Readable) {
        Refuse(access, reason);
        return;
    }
    // Without blocking, should a pipe have taken the file's place since.
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        const FileAccess access = AccessOfError(errno, reason);
        Refuse(access, reason);
        return;
    }
    // fstat describes what was really opened, not what the path names now. The descriptor is
    // closed here because the destructor only knows m_Descriptor, which is not set yet.
    if (::fstat(descriptor, &status) != 0
        || AccessOfType(status.st_mode, reason) != FileAccess::Readable) {
        ::close(descriptor);
        Refuse(FileAccess::NotAFile, "it is not a file");
        return;
    }
    // Reads of a regular file do not block anyway; the flag is taken off for plain reads.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    // Set only after every check has passed. The size is the one at opening and does not follow
    // later growth.
    m_Descriptor = descriptor;
    m_Size = static_cast<long long>(status.st_size);
}

CReadableFile::~CReadableFile()
{
    if (m_Descriptor >= 0)
        ::close(m_Descriptor);
}

void CReadableFile::Refuse(FileAccess access, std::string reason)
{
    m_Access = access;
    m_Refusal = std::move(reason);
}

int CReadableFile::Read(char* buffer, int length)
{
    if (m_Descriptor < 0 || length < 0)
        return -1;
    for (;;) {
        // Returns 0 at the end of the file and may return fewer bytes than asked; a read
        // interrupted by a signal is tried again.
        const ssize_t read = ::read(m_Descriptor, buffer, static_cast<std::size_t>(length));
        if (read >= 0)
            return static_cast<int>(read);
        if (errno != EINTR)
            return -1;
    }
}

CReadableFile::ReadAllResult CReadableFile::ReadAll(QByteArray& content, long long most)
{
    char buffer[65536];
    for (int read = 0; (read = Read(buffer, int(sizeof buffer))) != 0;) {
        if (read < 0)
            return ReadAllResult::Failed;
        // Appends to what the caller passed in, and those bytes count towards the limit. On
        // failure or excess, content keeps what was read so far.
        content.append(buffer, read);
        // With a limit of 100, exactly 100 bytes pass and 101 are too large. Checked after
        // appending, so content can exceed the limit by up to one buffer.
        if (content.size() > most)
            return ReadAllResult::TooLarge;
    }
    return ReadAllResult::Read;
}

FileAccess CheckReadableFile(const QByteArray& path, std::string* refusal)
{
    // Really opens the file and closes it on return, so the answer holds for that moment only.
    const CReadableFile file(path);
    if (refusal)
        *refusal = file.GetRefusal();
    return file.GetAccess();
}

} // namespace Ostrel
