#pragma once
// The line stepping shared by the array-backed images: visits the pixels of the line from
// (x1, y1) to (x2, y2) and hands each one to plot, which skips positions outside its image.

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Ostrel {

// Axis-parallel lines visit the pixels between the ends that lie inside width x height. Other lines
// step one pixel at a time along the longer axis, from the end with the smaller coordinate, the
// other coordinate being start + (int)(ratio x step). With thick, whenever the other coordinate
// changes, the pixel one step back at the new coordinate is visited as well, so the line has no
// diagonal gaps.
template <typename Plot>
void ForEachLinePixel(int x1, int y1, int x2, int y2, bool thick, int width, int height, Plot plot)
{
    if (x1 == x2) {
        if (x1 < 0 || x1 >= width)
            return;
        for (int y = std::max(std::min(y1, y2), 0); y <= std::min(std::max(y1, y2), height - 1);
             ++y)
            plot(x1, y);
        return;
    }
    if (y1 == y2) {
        if (y1 < 0 || y1 >= height)
            return;
        for (int x = std::max(std::min(x1, x2), 0); x <= std::min(std::max(x1, x2), width - 1); ++x)
            plot(x, y1);
        return;
    }
    const bool alongX = std::abs(x2 - x1) >= std::abs(y2 - y1);
    if ((alongX && x1 > x2) || (!alongX && y1 > y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int steps = alongX ? x2 - x1 : y2 - y1;
    const double ratio = alongX ? double(y2 - y1) / steps : double(x2 - x1) / steps;
    int previous = alongX ? y1 : x1;
    for (int step = 0; step <= steps; ++step) {
        const int other = (alongX ? y1 : x1) + static_cast<int>(ratio * step);
        if (alongX) {
            plot(x1 + step, other);
            if (thick && other != previous)
                plot(x1 + step - 1, other);
        } else {
            plot(other, y1 + step);
            if (thick && other != previous)
                plot(other, y1 + step - 1);
        }
        previous = other;
    }
}

} // namespace Ostrel
