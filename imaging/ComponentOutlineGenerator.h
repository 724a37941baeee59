#pragma once
// CComponentOutlineGenerator: one outline around a group of connected components. It paints the
// components into a region map, joins them by smearing with a growing threshold until they form
// one shape, restricts the result to a shrinking area (normally the outline the object had
// before), removes the background around the joined shape and traces what is left into the
// caller's outline. The generator keeps nothing between calls but its last error.
//
// The components are borrowed; the outline is changed in place (also by the overloads that build
// the shrinking area from it, which make it isothetic first). The monitor's progress (0 ... 100)
// is written directly and the stop algorithm's signal polled between the steps; a stop returns
// false with the outline unchanged, except after the trace.

#include <vector>

namespace Ostrel {

class CAlgorithm;
class CConnectedComponent;
class CConnectedComponents;
class CIntervalRepresentation;
class CProgressMonitor;
class CRegionMap;
class CRegionPointList;

class CComponentOutlineGenerator
{
public:
    static constexpr int ERROR_NONE = 0;
    // The component collection was empty.
    static constexpr int ERROR_NO_CONNECTED_COMPONENTS = 1;
    // The components could not be joined into one shape; only the largest part was used.
    static constexpr int ERROR_SMEARING_NOT_SUCCESSFUL = 2;

    using ComponentVector = std::vector<CConnectedComponent*>;
    using AreaVector = std::vector<CIntervalRepresentation*>;

    CComponentOutlineGenerator() = default;

    // True when the outline was replaced. onOutline: points on the outline count as inside it
    // where the area has to be tested pixel by pixel. Smear start and increment default to 100.
    bool Generate(CConnectedComponents* components, CRegionPointList* outline, bool onOutline);
    bool Generate(CConnectedComponents* components, CRegionPointList* outline,
                  const ComponentVector* excluded, bool onOutline);
    bool Generate(CConnectedComponents* components, CRegionPointList* outline,
                  CProgressMonitor* monitor, int smearStart, int smearIncrement, bool onOutline,
                  CAlgorithm* stop);
    // The shrinking area is the outline itself when it has points (made isothetic with its loops
    // removed first); without points the whole box of the components may be enclosed.
    bool Generate(CConnectedComponents* components, CRegionPointList* outline,
                  const ComponentVector* excluded, CProgressMonitor* monitor, int smearStart,
                  int smearIncrement, bool onOutline, CAlgorithm* stop);
    bool Generate(CConnectedComponents* components, CRegionPointList* outline,
                  CIntervalRepresentation* area, const ComponentVector* excluded,
                  CProgressMonitor* monitor, int smearStart, int smearIncrement, bool onOutline,
                  bool secondPassAllowed, CAlgorithm* stop);
    // The full form: excluded components and excluded areas are cut out of the area; a second
    // pass (when allowed) outlines again the components inside a result that had to drop parts.
    bool Generate(CConnectedComponents* components, CRegionPointList* outline,
                  CIntervalRepresentation* area, const ComponentVector* excluded,
                  const AreaVector* excludedAreas, CProgressMonitor* monitor, int smearStart,
                  int smearIncrement, bool onOutline, bool secondPassAllowed, CAlgorithm* stop);

    // Outlines the components of `all` that lie in the outline (entirelyInside: both ends of every
    // run inside or on it; otherwise one end of one run), the outline being made isothetic with
    // its loops removed first when it has more than two points.
    bool GenerateSubset(CConnectedComponents* all, CRegionPointList* outline, bool entirelyInside);
    bool GenerateSubset(CConnectedComponents* all, CRegionPointList* outline,
                        CProgressMonitor* monitor, int smearStart, int smearIncrement,
                        bool entirelyInside, CAlgorithm* stop);

    int GetLastError() const { return m_LastError; }

private:
    // Smears the map along columns, rows and columns until it holds at most one component or the
    // threshold reaches the map's larger side; then, when needed, from each other component
    // towards the largest. False when memory runs out.
    bool JoinBySmearing(CRegionMap& smear, int smearStart, int smearIncrement, bool& joined,
                        bool& directed);
    static void FillArea(CRegionMap& area, const CRegionMap& smear,
                         CIntervalRepresentation* representation, const CRegionPointList* outline,
                         bool onOutline, CProgressMonitor* monitor);
    static void CutExcluded(CRegionMap& area, const ComponentVector* excluded,
                            const AreaVector* excludedAreas);
    // Clears the area outside the smeared shape: from the map's border in to the shape, then
    // every area pixel outside the shape that an unset pixel reaches through such pixels.
    static void RemoveBackground(CRegionMap& area, const CRegionMap& smear);

    int m_LastError = ERROR_NONE;
};

} // namespace Ostrel
