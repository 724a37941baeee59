#pragma once
// The largest image either image family accepts. Page scans reach about 7000 x 10000 pixels;
// anything far beyond is a damaged or hostile file, refused before any pixel memory is taken.

#include <cstdint>

namespace Ostrel {

inline constexpr std::int64_t MAX_IMAGE_SIDE = 1 << 18;
inline constexpr std::int64_t MAX_IMAGE_PIXELS = std::int64_t(1) << 28;

// True when a width x height image may be allocated (both sides positive).
inline bool IsImageSizeSane(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE
           && width * height <= MAX_IMAGE_PIXELS;
}

} // namespace Ostrel
