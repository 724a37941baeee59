#pragma once
// CPageMatAllocator: the allocator of the matrices the loader decodes pages into. A page of some
// megabytes is placed on huge-page boundaries and offered to the kernel for huge pages, so that
// the first writes into a newly decoded page fault once every 2 MB instead of every 4 kB (on a
// 600 dpi page the faults cost more than decoding it). Smaller matrices are allocated as the
// image library does. Matrices made this way behave like any other; their copies use the
// library's allocator.

#include <opencv2/core.hpp>

namespace Ostrel {

class CPageMatAllocator : public cv::MatAllocator
{
public:
    // The one allocator; it is never destroyed, so that matrices may outlive every other object.
    static CPageMatAllocator* Get();

    // Matrix of the size and type whose pixels come from this allocator.
    static cv::Mat CreateMat(int rows, int cols, int type);

    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step,
                           cv::AccessFlag flags, cv::UMatUsageFlags usageFlags) const override;
    bool allocate(cv::UMatData* data, cv::AccessFlag accessFlags,
                  cv::UMatUsageFlags usageFlags) const override;
    void deallocate(cv::UMatData* data) const override;

private:
    CPageMatAllocator() = default;
};

} // namespace Ostrel
