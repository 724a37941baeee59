/*
 * Supplies the pixel memory of matrices made through CreateMat, which sets the allocator before
 * calling create so that the library asks allocate for the pixels. Blocks of 4 MB and more are
 * aligned to 2 MB and advised for huge pages, smaller ones aligned to 64 bytes. The record
 * returned with each block notes whether the pixels belong to the caller, and deallocate frees
 * only those that do not.
 */
#include "imaging/PageMatAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace Ostrel {

namespace {

constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;
// Below this a matrix is left to the ordinary heap, which reuses freed memory.
constexpr std::size_t LARGE_MATRIX = std::size_t(4) << 20;
constexpr std::size_t ALIGNMENT = 64;

} // namespace

CPageMatAllocator* CPageMatAllocator::Get()
{
    static CPageMatAllocator* allocator = new CPageMatAllocator;
    return allocator;
}

cv::Mat CPageMatAllocator::CreateMat(int rows, int cols, int type)
{
    cv::Mat matrix;
    matrix.allocator = Get();
    matrix.create(rows, cols, type);
    return matrix;
}

cv::UMatData* CPageMatAllocator::allocate(int dims, const int* sizes, int type, void* data,
                                          size_t* step, cv::AccessFlag, cv::UMatUsageFlags) const
{
    // Works from the last dimension outwards, each step being the bytes one index spans: 100 rows
    // of 50 three-byte pixels give step[1] = 3, step[0] = 150 and a total of 15000.
    std::size_t total = CV_ELEM_SIZE(type);
    for (int i = dims - 1; i >= 0; --i) {
        if (step) {
            if (data && step[i] != cv::Mat::AUTO_STEP)
                total = std::max(total, step[i]);
            else
                step[i] = total;
        }
        total *= static_cast<std::size_t>(sizes[i]);
    }
    auto* record = new cv::UMatData(this);
    record->size = total;
    if (data) {
        record->data = record->origdata = static_cast<uchar*>(data);
        record->flags |= cv::UMatData::USER_ALLOCATED;
        return record;
    }
    const std::size_t alignment = total >= LARGE_MATRIX ? HUGE_PAGE : ALIGNMENT;
    // Whole multiples of the alignment, as aligned_alloc asks: 5 MB becomes 6 MB.
    const std::size_t rounded = (total + alignment - 1) / alignment * alignment;
    void* pixels = std::aligned_alloc(alignment, rounded);
    if (!pixels) {
        delete record;
        throw std::bad_alloc();
    }
    if (alignment == HUGE_PAGE)
        madvise(pixels, rounded, MADV_HUGEPAGE);
    record->data = record->origdata = static_cast<uchar*>(pixels);
    return record;
}

bool CPageMatAllocator::allocate(cv::UMatData* data, cv::AccessFlag, cv::UMatUsageFlags) const
{
    return data != nullptr;
}

void CPageMatAllocator::deallocate(cv::UMatData* data) const
{
    if (!data)
        return;
    if (!(data->flags & cv::UMatData::USER_ALLOCATED))
        std::free(data->origdata);
    delete data;
}

} // namespace Ostrel
