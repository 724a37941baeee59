#pragma once
// The length unit image files may state their resolution in besides the inch, for converting
// between dots per centimetre and the dots per inch that images carry.

namespace Ostrel {

inline constexpr double CENTIMETRES_PER_INCH = 2.54;

} // namespace Ostrel
