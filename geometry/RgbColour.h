#pragma once
// RGBCOLOUR: a colour as four bytes, red, green, blue, alpha, passed by value. White is all
// four bytes 255; black is red, green and blue 0 with alpha 255.

namespace Ostrel {

struct RGBCOLOUR
{
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    unsigned char alpha = 0;

    friend bool operator==(const RGBCOLOUR&, const RGBCOLOUR&) = default;
};

inline constexpr RGBCOLOUR RGBCOLOUR_WHITE{255, 255, 255, 255};
inline constexpr RGBCOLOUR RGBCOLOUR_BLACK{0, 0, 0, 255};

} // namespace Ostrel
