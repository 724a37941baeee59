#pragma once
// Test support: runs work in a child process whose address space may grow only by a fixed
// amount beyond what the process holds when it starts, so that a test can tell that work stays
// within a memory bound without timing it. The child's exit code is work's result (0 and up);
// a child that was killed or threw gives -1.
//
// AddressSanitizer reserves terabytes of address space for its shadow, so under it the limit
// cannot be set; IsMemoryBounded() tells whether the bound applies.

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

// A thread that ended leaves its heap arena, with the address space reserved for it, to the next
// allocation that fails in another: a bounded child grew there past its bound, and read whole
// what should have run out of memory, whenever a thread of the test had ended before the fork.
// Every thread allocating from the one heap leaves no such arena. Set before any thread starts.
inline const bool g_OneHeapForEveryThread = (mallopt(M_ARENA_MAX, 1), true);

constexpr bool IsMemoryBounded()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

// Bytes of address space the process holds now; 0 when it cannot be told.
inline unsigned long long CurrentAddressSpace()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    return read ? pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) : 0;
}

// Kilobytes of the process's memory that are resident now; 0 when it cannot be told.
inline long ResidentKilobytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const bool read = std::fscanf(statm, "%llu %llu", &size, &resident) == 2;
    std::fclose(statm);
    return read ? static_cast<long>(resident
                                    * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) / 1024)
                : 0;
}

inline int RunWithinMemoryBound(unsigned long long extraBytes, const std::function<int()>& work)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        int result = -1;
        const unsigned long long current = CurrentAddressSpace();
        if (IsMemoryBounded()) {
            const rlimit limit{current + extraBytes, current + extraBytes};
            if (current == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
                std::_Exit(255);
        }
        try {
            result = work();
        } catch (...) {
            result = -1;
        }
        std::fflush(nullptr);
        std::_Exit(result < 0 ? 254 : result);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    if (!WIFEXITED(status)) {
        std::fprintf(stderr, "The bounded child ended with signal %d\n",
                     WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return -1;
    }
    const int code = WEXITSTATUS(status);
    if (code == 254)
        std::fprintf(stderr, "The bounded child's work threw\n");
    return code >= 254 ? -1 : code;
}

} // namespace TestSupport
