#pragma once
// Test support: a region map's pixels as rows of text, one character a pixel.

#include "geometry/RegionMap.h"

#include <string>
#include <vector>

namespace TestSupport {

// Each row of the map as a string: `set` for a set pixel, '.' for a clear one.
inline std::vector<std::string> MapRows(const Ostrel::CRegionMap& map, char set = '#')
{
    std::vector<std::string> rows;
    for (int y = 0; y < map.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < map.GetWidth(); ++x)
            row += map.GetValueDirect(x, y) ? set : '.';
        rows.push_back(row);
    }
    return rows;
}

} // namespace TestSupport
