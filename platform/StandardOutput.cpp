#include "platform/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {

namespace {

// The stream is one per process, and so is the reason of its first failure.
std::string g_FirstFailure;
// The stream was closed when the program started: its writes fail for that reason.
bool g_ClosedAtStart = false;

void NoteFailure(int error)
{
    if (!g_FirstFailure.empty())
        return;
    if (g_ClosedAtStart)
        error = EBADF;
    // A print that failed earlier may have left no reason behind.
    g_FirstFailure = error != 0 ? std::strerror(error) : "a write failed";
}

} // namespace

bool FlushStandardOutput()
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout) && g_FirstFailure.empty())
        return true;
    NoteFailure(errno);
    return false;
}

const std::string& StandardOutputFailure()
{
    return g_FirstFailure;
}

void NoteStandardOutputFailure(const std::string& reason)
{
    if (g_FirstFailure.empty())
        g_FirstFailure = reason.empty() ? "a write failed" : reason;
}

CStandardOutput::CStandardOutput()
{
    const int descriptor = ::fileno(stdout);
    // A program started with its output closed would print into the next file it opens, which
    // takes the free descriptor: the descriptor is held by a device that takes no byte instead,
    // so that a print fails as it would have, and a program that prints nothing does not.
    if (descriptor >= 0 && ::fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) {
        g_ClosedAtStart = true;
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (full >= 0 && full != descriptor) {
            ::dup2(full, descriptor);
            ::close(full);
        }
        return;
    }
    struct stat status
    {
    };
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || (flags & O_APPEND) != 0)
        return;
    // Only at the file's end is everything after the start this program's own: a file opened
    // for writing in place (1<> FILE) holds bytes of its own beyond it.
    const off_t start = ::lseek(descriptor, 0, SEEK_CUR);
    if (start >= 0 && start == status.st_size)
        m_Start = start;
}

bool CStandardOutput::Check()
{
    return FlushStandardOutput();
}

const std::string& CStandardOutput::Reason() const
{
    return g_FirstFailure;
}

bool CStandardOutput::Finish()
{
    // The stream's own descriptor goes with the close; a copy is kept to cut the file back.
    const int kept = m_Start >= 0 ? ::fcntl(::fileno(stdout), F_DUPFD_CLOEXEC, 0) : -1;
    bool written = Check();
    errno = 0;
    // The close is where some file systems report a write that could not be made.
    if (std::fclose(stdout) != 0 && written) {
        NoteFailure(errno);
        written = false;
    }
    if (kept >= 0) {
        if (!written && ::ftruncate(kept, m_Start) == 0)
            ::lseek(kept, m_Start, SEEK_SET);
        ::close(kept);
    }
    return written;
}

} // namespace Ostrel
