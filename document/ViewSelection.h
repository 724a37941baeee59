#pragma once
// What the shell asks of the view's selection. Every change is made at the view's current level
// and tells the selection listeners. GUI thread only.

#include "foundation/UniString.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CLayer;
class CRegion;

class CViewSelection
{
public:
    virtual ~CViewSelection() = default;
    virtual void SelectAll(bool select) = 0;
    // Selects every object of an object level (1 to 4) or empties its selection, whatever level
    // the view shows; nothing without a layout.
    virtual void SelectAllAtLevel(int level, bool select) = 0;
    virtual void SelectObjectById(const CUniString& id, bool scroll, bool flash) = 0;
    // object: borrowed.
    virtual void SetObjectSelected(CRegion* object, bool select) = 0;
    // Selects the objects (borrowed) as SetObjectSelected does one by one; a view tells its
    // listeners once, not once an object.
    virtual void SelectObjects(const std::vector<CRegion*>& objects)
    {
        for (CRegion* object : objects)
            SetObjectSelected(object, true);
    }
    // The selected objects of the current level (borrowed from the layout); null while no
    // layout is loaded.
    virtual std::unique_ptr<std::vector<CRegion*>> GetSelectedRegions() = 0;
    // The layer that limits navigation and receives new regions (null for none); clears the
    // selection.
    virtual void SetCurrentLayer(CLayer* layer) = 0;
};

} // namespace Ostrel
