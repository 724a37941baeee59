/*
 * Replaces the global operator new and OpenCV's default matrix allocator, so that requests are
 * counted per thread and a chosen one can be refused. Both paths work alike: a countdown that is
 * -1 while switched off, and a running total that is never set back, so that a count is the
 * difference of two readings.
 */
#include "FailingAllocation.h"

#include <opencv2/core.hpp>

#include <cstdlib>
#include <new>

namespace {

thread_local long t_Left = -1;
thread_local long t_Counted = 0;
thread_local long t_ImagesLeft = -1;
thread_local long t_ImagesCounted = 0;

// The library's own allocator, failing the chosen buffer as it fails when memory is out.
class FailingMatAllocator : public cv::MatAllocator
{
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step,
                           cv::AccessFlag flags, cv::UMatUsageFlags usage) const override
    {
        // Memory handed in by the caller needs no new pixels, so such a request is neither counted
        // nor failed.
        if (!data) {
            ++t_ImagesCounted;
            if (t_ImagesLeft == 0) {
                t_ImagesLeft = -1;
                CV_Error(cv::Error::StsNoMem, "Failed to allocate the pixels");
            }
            if (t_ImagesLeft > 0)
                --t_ImagesLeft;
        }
        return Standard()->allocate(dims, sizes, type, data, step, flags, usage);
    }
    bool allocate(cv::UMatData* data, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override
    {
        return Standard()->allocate(data, flags, usage);
    }
    void deallocate(cv::UMatData* data) const override { Standard()->deallocate(data); }

private:
    static cv::MatAllocator* Standard() { return cv::Mat::getStdAllocator(); }
};

void InstallMatAllocator()
{
    // OpenCV keeps just the pointer, so the object has to outlive later matrix allocations;
    // installing it again changes nothing.
    static FailingMatAllocator allocator;
    cv::Mat::setDefaultAllocator(&allocator);
}

} // namespace

void* operator new(std::size_t size)
{
    ++t_Counted;
    if (t_Left == 0) {
        // Switched off before the throw: after FailAfter(2) two requests succeed, the third
        // throws, the fourth succeeds again.
        t_Left = -1;
        throw std::bad_alloc();
    }
    if (t_Left > 0)
        --t_Left;
    // malloc(0) may return null, which would pass for exhausted memory.
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

// The standard library's temporary buffers come from here and go back through the sized delete
// below: both must be of this file's heap.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        // Goes through the throwing form to be counted and failed alike.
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

void FailImageAfter(long count)
{
    InstallMatAllocator();
    t_ImagesLeft = count;
}

long CountImages(const std::function<void()>& call)
{
    InstallMatAllocator();
    const long before = t_ImagesCounted;
    call();
    return t_ImagesCounted - before;
}

} // namespace FailingAllocation
