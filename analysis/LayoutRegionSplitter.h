#pragma once
// CLayoutRegionSplitter: splits the layout region that a drawn polyline crosses most. The
// region's outline is rasterised, the line is drawn across it in the background colour, and
// every four-connected piece left becomes a new region with the old region's type, attributes
// and own text. The old region goes; its text lines are handed to the region reassigner, which
// moves each one into the new region under its centre (lines it cannot place stay in the
// layout's temporary text region).
//
// A split needs at least two pieces: a line that cuts nothing fails and leaves the layout as it
// was. New regions join the layer of the old one. Run on the algorithm thread under the
// document lock; the new regions belong to the layout.

#include "foundation/Algorithm.h"
#include "geometry/RegionPoint.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CLayer;
class CLayoutRegion;
class CRegion;
class CRegionPointList;

class CLayoutRegionSplitter : public CAlgorithm
{
public:
    // The splitter owns the line (page coordinates, drawing order). With a layer only regions of
    // that layer can be split.
    CLayoutRegionSplitter(std::unique_ptr<std::vector<CRegionPoint>> splitLine,
                          CDocumentLayout* layout, CLayer* layer);
    ~CLayoutRegionSplitter() override;

    bool IsStoppable() override { return true; }
    CUniString GetLogMessage() override;

    // The regions the split created, in piece order (by the first pixel of each piece, row by
    // row).
    const std::vector<CRegion*>& GetNewRegions() const { return m_NewRegions; }
    // False when a text line of the old region could not be moved to a new region.
    bool AreAllTextLinesReassigned() const { return m_AllTextLinesReassigned; }
    // Why the split failed; empty after success and after a stop.
    CUniString GetMessage() const { return m_Message; }

protected:
    void DoRun() override;

private:
    using PartVector = std::vector<std::unique_ptr<CRegionPointList>>;

    // The outlines of the pieces of region, in page coordinates; empty when stopped.
    PartVector SplitPolygon(CLayoutRegion* region);
    // One new region per part, copied from region without its children.
    void CreateRegions(CLayoutRegion* region, PartVector& parts);
    // Gives each region nested in region to the new region that holds its centre, the first new
    // region when none does: they would go with region.
    void MoveNestedRegions(CLayoutRegion* region);
    // Puts the new regions, in part order, right after region's entry in the reading order, so
    // that they hold its place once region's deletion takes the entry out.
    void TakeReadingOrderPlace(const CLayoutRegion* region);

    CDocumentLayout* m_Layout;
    std::unique_ptr<std::vector<CRegionPoint>> m_SplitLine;
    std::vector<CRegion*> m_NewRegions;
    bool m_AllTextLinesReassigned = true;
    CUniString m_Message;
    CLayer* m_Layer;
};

} // namespace Ostrel
