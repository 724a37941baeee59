/*
 * Scales dialog units to pixels through one helper that rounds halves away from zero: 3 units
 * across are 4.5, so 5 pixels.
 */
#include "platform/gui/DialogUnits.h"

#include <cmath>

namespace Ostrel {

namespace {

constexpr int BASE_WIDTH = 6;
constexpr int BASE_HEIGHT = 13;

int Scale(int units, int base, int divisor)
{
    return static_cast<int>(std::lround(static_cast<double>(units) * base / divisor));
}

} // namespace

int CDialogUnits::ToPixelsX(int units)
{
    return Scale(units, BASE_WIDTH, 4);
}

int CDialogUnits::ToPixelsY(int units)
{
    return Scale(units, BASE_HEIGHT, 8);
}

QRect CDialogUnits::ToPixels(int x, int y, int width, int height)
{
    const int left = ToPixelsX(x);
    const int top = ToPixelsY(y);
    // The size is the distance between rounded edges: x 1 and width 1 give edges 2 and 3, so 1
    // pixel, where ToPixelsX(1) is 2.
    return {left, top, ToPixelsX(x + width) - left, ToPixelsY(y + height) - top};
}

QSize CDialogUnits::ToPixels(int width, int height)
{
    return {ToPixelsX(width), ToPixelsY(height)};
}

} // namespace Ostrel
