#pragma once
// CReassignRegions: moves text lines, words and glyphs to the parent under them: each goes to
// the text region, text line or word that holds the centre of its bounding box. Texts are not
// touched; a moved object is appended to its new parent's children.
//
// The objects belong to the layout; with ownsObjects the reassigner deletes the vector that
// lists them (not the objects). Run on the algorithm thread under the document lock, or
// directly by the splitters.

#include "foundation/Algorithm.h"
#include "geometry/RegionPoint.h"

#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CGlyph;
class CRegion;
class CTextLine;
class CWord;

class CReassignRegions : public CAlgorithm
{
public:
    CReassignRegions(CDocumentLayout* layout, std::vector<CRegion*>* objects, bool ownsObjects);
    ~CReassignRegions() override;
    CReassignRegions(const CReassignRegions&) = delete;
    CReassignRegions& operator=(const CReassignRegions&) = delete;

    CUniString GetLogMessage() override;

    // Objects moved, over every run.
    int GetReassignedCount() const { return m_ReassignedCount; }

protected:
    // Nothing at all without objects; otherwise successful when at least one object found a
    // parent (moved or already there).
    void DoRun() override;

private:
    // Each true when a parent was found for the object.
    bool ReassignTextLine(CTextLine* line);
    bool ReassignWord(CWord* word);
    bool ReassignGlyph(CGlyph* glyph);
    // The centre of the object's outline box; false without an outline.
    static bool GetCenter(const CRegion* object, CRegionPoint& centre);

    bool m_OwnsObjects;
    CDocumentLayout* m_Layout;
    std::vector<CRegion*>* m_Objects;
    int m_ReassignedCount = 0;
};

} // namespace Ostrel
