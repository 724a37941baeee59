/*
 * Copies the outlines of several objects and puts them back later, finding each object again by
 * level and identifier instead of keeping its pointer. OfSelectedPoints builds a set from selected
 * points, CurrentOutlines builds a second set for the same identifiers from the layout as it
 * stands, and Restore writes a set back. Add fills both vectors together, so one index names an
 * identifier and its copy.
 */
#include "document/undo/OutlineCopies.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"

#include <algorithm>

namespace Ostrel {

std::vector<CPointList*> COutlineCopies::OwningOutlines(const std::vector<CRegionPoint*>& points)
{
    std::vector<CPointList*> outlines;
    for (CRegionPoint* point : points) {
        // Three points whose outlines are A, B and A give just A and B.
        CPointList* outline = point ? point->GetParentList() : nullptr;
        if (outline && std::find(outlines.begin(), outlines.end(), outline) == outlines.end())
            outlines.push_back(outline);
    }
    return outlines;
}

COutlineCopies COutlineCopies::OfSelectedPoints(CDocumentLayout* layout, int level,
                                                const std::vector<CRegionPoint*>& points)
{
    COutlineCopies copies;
    const std::vector<CPointList*> outlines = OwningOutlines(points);
    std::unique_ptr<CRegionIterator> iterator(
        layout ? CRegionIterator::GetRegionIterator(layout, level, -1, nullptr) : nullptr);
    while (iterator && iterator->HasNext()) {
        CRegion* object = iterator->Next();
        CPointList* outline = object->GetCoords();
        if (outline && std::find(outlines.begin(), outlines.end(), outline) != outlines.end())
            copies.Add(object->GetId(), outline);
    }
    return copies;
}

void COutlineCopies::Add(const CUniString& id, CPointList* outline)
{
    m_Ids.push_back(id);
    m_Copies.emplace_back(outline->CloneWithMark());
}

COutlineCopies COutlineCopies::CurrentOutlines(CDocumentLayout* layout, int level) const
{
    COutlineCopies current;
    for (const CUniString& id : m_Ids) {
        // An object no longer found is skipped, so the result can be shorter: three identifiers
        // with one object gone give two copies.
        CRegion* object = layout ? layout->FindRegion(level, id) : nullptr;
        if (object && object->GetCoords())
            current.Add(id, object->GetCoords());
    }
    return current;
}

bool COutlineCopies::Restore(CDocumentLayout* layout, int level) const
{
    if (!layout)
        return false;
    std::vector<CPointList*> targets;
    for (const CUniString& id : m_Ids) {
        CRegion* object = layout->FindRegion(level, id);
        if (!object || !object->GetCoords())
            return false;
        // A missing object has already ended the call, so targets[i] belongs to m_Copies[i].
        targets.push_back(object->GetCoords());
    }
    // Every copy is made before the first outline changes: running out of memory half-way
    // would leave some outlines put back and some not.
    std::vector<std::unique_ptr<CPointList>> restored;
    for (const std::unique_ptr<CPointList>& copy : m_Copies)
        restored.emplace_back(copy->CloneWithMark());
    for (size_t i = 0; i < targets.size(); ++i) {
        // Read before TakePoints, which gets the copy as a non-const reference and may change it.
        const bool modified = restored[i]->IsModified();
        targets[i]->TakePoints(*restored[i]);
        if (!modified)
            targets[i]->ResetModified();
    }
    return true;
}

} // namespace Ostrel
