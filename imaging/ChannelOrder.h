#pragma once
// Pixels of three bytes turned from red, green, blue order into blue, green, red in place, on
// the calling thread alone; with the processor's byte shuffles where it has them.

#include <cstddef>

namespace Ostrel {

// Swaps the first and third byte of each of count pixels of three bytes.
void SwapRedAndBlue(unsigned char* pixels, std::size_t count);

} // namespace Ostrel
