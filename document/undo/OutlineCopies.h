#pragma once
// COutlineCopies: copies of the outlines of several objects of one level, each with the
// identifier of its object, in layout order. The multiple-points operations keep them.

#include "foundation/UniString.h"
#include "geometry/PointList.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CRegionPoint;

class COutlineCopies
{
public:
    // The objects of level (1 to 4) whose outline owns one of points (borrowed), walked in
    // layout order. Points without an outline are passed over.
    static COutlineCopies OfSelectedPoints(CDocumentLayout* layout, int level,
                                           const std::vector<CRegionPoint*>& points);
    // The distinct outlines that own one of points, in the order first met.
    static std::vector<CPointList*> OwningOutlines(const std::vector<CRegionPoint*>& points);

    // Keeps a copy of outline (borrowed) for the object id.
    void Add(const CUniString& id, CPointList* outline);
    // The current outlines of the held identifiers whose objects are found.
    COutlineCopies CurrentOutlines(CDocumentLayout* layout, int level) const;
    // Copies each held outline into its object's outline. False, and nothing changed, when any
    // of the objects is gone: a step is never half applied. When memory runs out, std::bad_alloc
    // leaves every outline unchanged too.
    bool Restore(CDocumentLayout* layout, int level) const;
    int GetSize() const { return static_cast<int>(m_Ids.size()); }

private:
    std::vector<CUniString> m_Ids;
    std::vector<std::unique_ptr<CPointList>> m_Copies;
};

} // namespace Ostrel
