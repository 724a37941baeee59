#include "platform/StartUpRoom.h"

#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Ostrel {

namespace {

// The bytes of address space held (the first field of /proc/self/statm); 0 when it cannot be
// told.
std::uint64_t HeldNow()
{
    const int file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    char text[64];
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    std::uint64_t pages = 0;
    for (ssize_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + std::uint64_t(text[i] - '0');
    return pages * std::uint64_t(sysconf(_SC_PAGESIZE));
}

} // namespace

void RefuseStartUpWithoutRoom(std::uint64_t startUpBytes, const char* message, int exitCode)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    const std::uint64_t held = HeldNow();
    if (held + startUpBytes <= limit.rlim_cur)
        return;
    // Where the message cannot be written, the exit code still tells it.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, std::strlen(message));
    _exit(exitCode);
}

} // namespace Ostrel
