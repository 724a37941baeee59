#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local long t_Left = -1;
thread_local long t_Counted = 0;

} // namespace

void* operator new(std::size_t size)
{
    ++t_Counted;
    if (t_Left == 0) {
        t_Left = -1;
        throw std::bad_alloc();
    }
    if (t_Left > 0)
        --t_Left;
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

// The standard library's temporary buffers come from here and go back through the sized delete
// below: both must be of this file's heap.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace FailingAllocation {

void FailAfter(long count)
{
    t_Left = count;
}

long Count(const std::function<void()>& call)
{
    const long before = t_Counted;
    call();
    return t_Counted - before;
}

} // namespace FailingAllocation
