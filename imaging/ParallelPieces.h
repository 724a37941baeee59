#pragma once
// How finely work shared out over the image library's worker threads is cut: a few pieces for
// each thread, so that a piece that takes longer leaves the others little to wait for, and no
// piece smaller than a least amount of work, so that handing it out costs little beside doing it.

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cstdint>

namespace Ostrel {

// The pieces to cut units of work into, each of at least leastUnits (above zero) where there
// are that many; at least one.
inline int ParallelPieceCount(std::int64_t units, std::int64_t leastUnits)
{
    const std::int64_t most = 4 * std::max(cv::getNumThreads(), 1);
    return static_cast<int>(std::clamp<std::int64_t>(units / leastUnits, 1, most));
}

// The first unit of piece (0 to pieces; pieces gives the end) when units are cut into pieces of
// sizes as even as whole units allow.
inline std::int64_t ParallelPieceStart(std::int64_t units, int piece, int pieces)
{
    return units * piece / pieces;
}

} // namespace Ostrel
