#pragma once
// Where the view leads for a page element picked in a tool window. The view draws and selects
// only the page's own regions and their lines, words and glyphs; a region nested in another (a
// table's cell) and what it holds are shown by the page's own region around them.

#include "foundation/UniString.h"

namespace Ostrel {

class CDocumentLayout;
class CRegion;

// The object itself, or, for a nested region and what it holds, the page's own region of layout
// that holds it (borrowed). An object the layout does not hold is given back as it is.
CRegion* ShownObject(CDocumentLayout* layout, CRegion* object);

// ShownObject of the object of that level (1 to 4) and id, nested ones included; null when the
// layout holds none.
CRegion* ShownObject(CDocumentLayout* layout, int level, const CUniString& id);

} // namespace Ostrel
