#pragma once
// COutlineAlgorithm: the common part of the algorithms that rewrite the outlines of selected
// layout objects (the component and the bounding-box outline algorithms). It holds the outlines,
// borrowed and switched to synchronised mode while held, since the view may draw them while the
// algorithm thread changes them.

#include "foundation/Algorithm.h"

#include <functional>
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

    bool CanRun() override { return !m_Outlines.empty(); }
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
};

} // namespace Ostrel
