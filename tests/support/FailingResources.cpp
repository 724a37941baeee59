// Test support: a library preloaded into a program (LD_PRELOAD) that makes one of its requests
// for memory or a thread fail, as they fail when memory runs out, chosen by variables of the
// environment:
//   OSTREL_FAIL_NEW=N     the N-th operator new (from the start, 1 first) throws std::bad_alloc;
//                         the others succeed
//   OSTREL_FAIL_LARGE=N   the N-th block of a megabyte or more from malloc, calloc or
//                         aligned_alloc (an image library's pixels, a page image) is not had
//   OSTREL_CRASH_LARGE=N  at the N-th block of a megabyte or more the process ends by SIGSEGV, as
//                         a program does that uses a block it could not have without checking
//   OSTREL_FAIL_THREADS=1 no thread can be started (pthread_create answers EAGAIN)
//   OSTREL_COUNT=FILE     adds a line "NEW LARGE", the numbers of both requests, to FILE at the
//                         end of the process, also of a child that ends with _exit
// Counted on every thread; a child made by fork goes on counting from its parent's numbers.

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

long Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::atol(value) : 0;
}

std::atomic<long> g_New{0};
std::atomic<long> g_Large{0};

void WriteCounts()
{
    if (const char* file = std::getenv("OSTREL_COUNT")) {
        if (std::FILE* out = std::fopen(file, "a")) {
            std::fprintf(out, "%ld %ld\n", g_New.load(), g_Large.load());
            std::fclose(out);
        }
    }
}

struct Counts
{
    ~Counts() { WriteCounts(); }
} g_Counts;

} // namespace

void* operator new(std::size_t size)
{
    static const long failAt = Setting("OSTREL_FAIL_NEW");
    if (++g_New == failAt)
        throw std::bad_alloc();
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_memalign(std::size_t alignment, std::size_t size);

namespace {

constexpr std::size_t LARGE = std::size_t(1) << 20;

// Whether this large block is the one to fail; the one to crash at ends the process.
bool FailLarge()
{
    // Read at the first large block, long after the environment is set up.
    static const long failAt = Setting("OSTREL_FAIL_LARGE");
    static const long crashAt = Setting("OSTREL_CRASH_LARGE");
    const long request = ++g_Large;
    if (request == crashAt)
        std::raise(SIGSEGV);
    return request == failAt;
}

} // namespace

extern "C" void* malloc(std::size_t size)
{
    if (size >= LARGE && FailLarge()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    if (count != 0 && size >= LARGE / count && FailLarge()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(count, size);
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    if (size >= LARGE && FailLarge()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_memalign(alignment, size);
}

// A child made by fork ends with _exit, which runs no destructor.
extern "C" void _exit(int status)
{
    WriteCounts();
    ::syscall(SYS_exit_group, status);
    __builtin_unreachable();
}

extern "C" void _Exit(int status)
{
    _exit(status);
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument)
{
    using Function = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "pthread_create"));
    static const bool fail = Setting("OSTREL_FAIL_THREADS") != 0;
    if (fail)
        return EAGAIN;
    return next(thread, attributes, start, argument);
}
