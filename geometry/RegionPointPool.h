#pragma once
// The storage of region points. A page holds hundreds of thousands of points, each made and
// deleted on its own; taking them one by one from the heap costs most of a point's price and
// scatters the points of one outline. Here blocks of one size are cut from large slabs and
// handed out from per-thread magazines, so that making or deleting a point is a few
// instructions and the points of an outline lie side by side.
//
// A point may be deleted on another thread than the one that made it (the reader runs on a
// worker thread): a thread keeps at most two magazines of free blocks and passes full ones to a
// shared depot, from which every thread refills. Slabs are kept for the life of the program.

#include <cstddef>

namespace Ostrel::RegionPointPool {

// The size of every block (a region point's size).
constexpr std::size_t BLOCK_SIZE = 32;
// Blocks a magazine holds, and blocks cut from one slab.
constexpr int MAGAZINE_BLOCKS = 1024;

// An uninitialised block of BLOCK_SIZE bytes, aligned for any object of that size; throws
// std::bad_alloc when no slab can be had.
void* Allocate();
// Gives a block from Allocate back (on any thread).
void Free(void* block) noexcept;

} // namespace Ostrel::RegionPointPool
