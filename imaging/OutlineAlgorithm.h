#pragma once
// COutlineAlgorithm: the common part of the algorithms that rewrite the outlines of selected
// layout objects (the component and the bounding-box outline algorithms). It holds the outlines,
// borrowed and switched to synchronised mode while held, since the view may draw them while the
// algorithm thread changes them. Made with an outline look-up, it holds the objects' outlines only
// from the start of a run until its take-over: an undo or a delete in between may free them.

#include "foundation/Algorithm.h"

#include <functional>
#include <utility>
#include <vector>

namespace Ostrel {

class CConnectedComponents;
class CRegionPointList;

class COutlineAlgorithm : public CAlgorithm
{
public:
    // Outlines still held stay in synchronised mode.
    ~COutlineAlgorithm() override = default;

    // Releases every held outline (synchronised mode off) and, with a non-null outline, holds
    // that one alone. The document calls it with null when it takes the result over.
    void SetCoords(CRegionPointList* outline);

    // Finds the outlines of the objects to work on as the layout is now.
    using OutlineLookup = std::function<std::vector<CRegionPointList*>()>;
    void SetOutlineLookup(OutlineLookup lookup) { m_Lookup = std::move(lookup); }
    // With no outline held (none drawn for this run), holds the looked-up ones.
    void HoldLookedUpOutlines();

    bool CanRun() override { return !m_Outlines.empty() || (m_Lookup && !m_Lookup().empty()); }
    bool IsStoppable() override { return true; }

    const std::vector<CRegionPointList*>& GetOutlines() const { return m_Outlines; }
    // The components of the next run (not owned).
    void SetComponents(CConnectedComponents* components) { m_Components = components; }

protected:
    // The given objects' outlines (null entries are skipped) are held in order.
    COutlineAlgorithm(CConnectedComponents* components,
                      const std::vector<CRegionPointList*>& outlines);

    // Success of a run over the held outlines: the last result with fewer than two outlines
    // (false with none), true with two or more.
    bool RunOverOutlines(const std::function<bool(CRegionPointList*)>& generate);

    CConnectedComponents* m_Components;
    std::vector<CRegionPointList*> m_Outlines;

private:
    void Hold(const std::vector<CRegionPointList*>& outlines);

    OutlineLookup m_Lookup;
};

} // namespace Ostrel
