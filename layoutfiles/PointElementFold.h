#pragma once
// The outlines of PAGE versions before 2013-07-15 are lists of Point elements, most of the
// elements of such a file. Before the document is validated and read, FoldPointElements
// replaces each list of a Coords or Baseline element whose Points are all plain (in the
// document's namespace, with the integer attributes x and y of at most nine digits and nothing
// else, which the older schemas accept wherever they stand) by one attribute of the reader's own
// namespace on that element, "x,y x,y ..." in the list's order. The verdict of the older schemas
// stays the same (the attribute is one of any namespace, which they allow), and the handler reads
// the outline from the attribute (FoldedPoints) as it would have read the Points; a list with
// any other Point is left as it is. Validating, reading and freeing the document then touch a
// fraction of the nodes.

#include <libxml/tree.h>

namespace Ostrel::PointElementFold {

// root: the document's root element; the PAGE namespace is its namespace.
void FoldPointElements(xmlNodePtr root);

// The attribute FoldPointElements gave element, or null.
xmlAttrPtr FoldedPoints(xmlNodePtr element);

} // namespace Ostrel::PointElementFold
