/*
 * Climbs from an element to its nearest enclosing region, then looks through the tree of each page
 * region for it, so that something nested is answered by the page region around it.
 */
#include "document/ShownObject.h"

#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"

#include <algorithm>
#include <vector>

namespace Ostrel {

CRegion* ShownObject(CDocumentLayout* layout, CRegion* object)
{
    // Lines, words and glyphs know their parents; nested regions do not know theirs.
    CRegion* region = object;
    while (region != nullptr && region->GetTypeId() != CRegion::TYPE_LAYOUT_REGION)
        region = region->GetParent();
    for (int i = 0; layout != nullptr && region != nullptr && i < layout->GetRegionCount(); ++i) {
        CLayoutRegion* own = layout->GetRegion(i);
        // A region that is the page's own ends the search, and the object comes back as given, so
        // a line keeps its own selection.
        if (own == region)
            break;
        if (own->GetRegionCount() == 0)
            continue;
        const std::vector<CLayoutRegion*> tree = own->GetRegionTree();
        if (std::find(tree.begin(), tree.end(), region) != tree.end())
            return own;
    }
    return object;
}

CRegion* ShownObject(CDocumentLayout* layout, int level, const CUniString& id)
{
    CRegion* object = layout != nullptr ? layout->FindRegionOrNested(level, id) : nullptr;
    return object != nullptr ? ShownObject(layout, object) : nullptr;
}

} // namespace Ostrel
