/*
 * Refuses thread starts with EAGAIN while g_Failing is set and passes the others on unchanged.
 */
#include "support/FailingThreadStart.h"

#include <cerrno>

#include <dlfcn.h>
#include <pthread.h>

#if FAILING_THREAD_START_AVAILABLE
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) noexcept
{
    if (FailingThreadStart::g_Failing)
        return EAGAIN;
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // RTLD_NEXT skips this definition, which would otherwise call itself without end; the lookup
    // happens once, at the first start let through.
    static const auto system = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return system(thread, attributes, start, argument);
}
#endif
