#pragma once
// The reading order of objects of one level that are merged into one: the merged text follows
// it and the first object in it is the one kept. Objects that do not share rows are read top to
// bottom; objects that do (pieces of one line, words side by side) in the reading direction of
// their line or region: left to right, right to left when either says so, and from the top for
// vertical text.

#include <vector>

namespace Ostrel {

class CRegion;

// Sorts the objects, each with an outline, into their reading order. The sort is stable: objects
// in the same place keep their order. True when they are read from the right.
bool SortInMergeReadingOrder(std::vector<CRegion*>* objects);

} // namespace Ostrel
