#pragma once
// The work of the map-based outline algorithms as a running count: every pixel of a region map
// made and every cell of a cell map made or smeared adds one. Tests compare the counts of two
// inputs to show that a step costs what its boxes cost, whatever their span.

#include <cstdint>

namespace Ostrel {

// The count since the program started, over all threads.
std::int64_t MapWork();
void AddMapWork(std::int64_t units);

} // namespace Ostrel
