#pragma once
// The reading order of objects of one level that are merged into one: the merged text follows
// it and the first object in it is the one kept. Objects are read line by line: rows of
// horizontal text, columns of vertical text. Objects that share rows (columns) are pieces of one
// line, also when they share it only through others, and read in the reading direction; the
// lines follow the text line order of their region: rows from the top (or from the bottom),
// columns from the right (or from the left).
//
// The reading direction is the one that the objects' lines set, when they agree; else that of
// their regions, when they agree; else left to right. The line order is that of the objects'
// regions, when they agree and it runs across the reading direction; else rows from the top and
// columns from the right. Neither depends on the order in which the objects are listed.

#include <vector>

namespace Ostrel {

class CRegion;

// Sorts the objects, each with an outline, into their reading order; objects with the same box
// follow their ids. True when they are read from the right.
bool SortInMergeReadingOrder(std::vector<CRegion*>* objects);

} // namespace Ostrel
