/*
 * Builds outlines in page coordinates, either from the four sides of a rectangle or from a mask
 * image whose top left pixel lies at a given page position. For a mask, a pixel counts as
 * foreground unless its colour is pure white. A plain one-bit mask is foreground throughout and
 * mostly takes a short cut to its rectangle; other masks are copied into a region map, which is
 * then traced. The caller owns each outline returned.
 */
#include "ocrbridge/EngineOutlines.h"

#include "geometry/CreateRegionFromPixelMap.h"
#include "geometry/RegionMap.h"
#include "geometry/RegionPointList.h"
#include "ocrbridge/DebugOutput.h"

#include <allheaders.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace Ostrel {

namespace {

// A new outline through the corners in order (caller owns).
CRegionPointList* OutlineThrough(std::initializer_list<std::pair<int, int>> corners)
{
    auto* outline = new CRegionPointList();
    for (const auto& [x, y] : corners)
        outline->AddPoint(x, y);
    return outline;
}

// The colour of a pixel value as the mask's colour map, its depth or the RGB layout gives it.
void PixelColour(PIXCMAP* colourMap, int depth, l_uint32 value, l_int32& red, l_int32& green,
                 l_int32& blue)
{
    if (colourMap != nullptr) {
        // An index outside the colour map gives black, which counts as foreground.
        if (pixcmapGetColor(colourMap, static_cast<l_int32>(value), &red, &green, &blue) != 0)
            red = green = blue = 0;
    } else if (depth == 8) {
        red = green = blue = static_cast<l_int32>(value);
    } else {
        // The colours are taken from the upper three bytes: 0xFFFFFF00 is white, while the values
        // 0 and 1 of a one-bit mask both give black.
        extractRGBValues(value, &red, &green, &blue);
    }
}

} // namespace

CRegionPointList* CreateRectangleOutline(int left, int top, int right, int bottom)
{
    return OutlineThrough({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

CRegionPointList* CreateOutlineFromMask(Pix* mask, int left, int top)
{
    // Null is returned for a missing mask, a size the region map does not allow, a map that cannot
    // be created, or too little foreground.
    if (mask == nullptr)
        return nullptr;
    const int width = pixGetWidth(mask);
    const int height = pixGetHeight(mask);
    const int depth = pixGetDepth(mask);
    PIXCMAP* colourMap = pixGetColormap(mask);
    if (width <= 0 || height <= 0 || !CRegionMap::IsSizeAllowed(width, height))
        return nullptr;
    DebugPrint(colourMap != nullptr ? " using color map, " : " not using color map, ");
    DebugPrint("image depth: %d\n", depth);

    // Whether the mask's pixel is foreground: any colour but white.
    const auto isForeground = [&](int x, int y, bool showFirst) {
        l_uint32 value = 0;
        const bool read = pixGetPixel(mask, x, y, &value) == 0;
        if (!read)
            value = 0;
        l_int32 red = 0;
        l_int32 green = 0;
        l_int32 blue = 0;
        PixelColour(colourMap, depth, value, red, green, blue);
        if (showFirst) {
            if (read)
                DebugPrint("  first pixel: val=%d\n", static_cast<int>(value));
            else
                DebugPrint("  first pixel invalid\n");
            if (colourMap == nullptr && depth != 8)
                DebugPrint("  first pixel: r=%d g=%d b=%d\n", red, green, blue);
        }
        return !(red == 255 && green == 255 && blue == 255);
    };
    // Called only for its debug prints; the result is not needed.
    isForeground(0, 0, true);

    // The engine's masks: one bit without colour map, both values read as black. The whole mask
    // is foreground, and its trace is the mask's rectangle, clockwise from the top right.
    if (depth == 1 && colourMap == nullptr && width >= 2 && height >= 2) {
        DebugPrint("  %lld out of %lld pixels are foreground\n",
                   static_cast<long long>(width) * height, static_cast<long long>(width) * height);
        // The corners are pixels inside the mask, hence the - 1: left 10 and width 5 give right
        // 14.
        const int right = left + width - 1;
        const int bottom = top + height - 1;
        return OutlineThrough({{right, top}, {right, bottom}, {left, bottom}, {left, top}});
    }

    CRegionMap map;
    if (!map.Create(width, height, 0, 0))
        return nullptr;
    std::int64_t foreground = 0;
    // Only one-bit masks a single pixel wide or high get here, as larger ones returned above.
    if (depth == 1 && colourMap == nullptr) {
        map.SetAll(true);
        foreground = std::int64_t(width) * height;
    } else {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool set = isForeground(x, y, false);
                map.SetValueDirect(x, y, set);
                foreground += set ? 1 : 0;
            }
        }
    }
    const std::int64_t pixels = std::int64_t(width) * height;
    DebugPrint("  %lld out of %lld pixels are foreground\n", static_cast<long long>(foreground),
               static_cast<long long>(pixels));
    // At least a tenth must be foreground, rounded down: of 105 pixels, 10 are enough and 9 are
    // not. Below ten pixels the limit is 0 and nothing is refused.
    if (foreground < pixels / 10)
        return nullptr;

    auto* outline = new CRegionPointList();
    // The map counts from the mask's own corner, so the page position is handed over here.
    CCreateRegionFromPixelMap(&map, outline, left, top).Run();
    return outline;
}

} // namespace Ostrel
