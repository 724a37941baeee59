#pragma once
// CDrawObjectTool: the drawing tool modes. The rectangle, polygon and isothetic gestures turn
// the view's temporary points into an outline over one or more releases; the outline then
// becomes a new object of the current level (manual tools 5, 6, 7), an object shrunk to the
// connected components inside it (fine contour, 3 and 4), a layout region with a bounding
// outline (coarse contour, 9 and 10), or the page border or print space (bounds, 20 and 21).

#include "view/MouseTool.h"

#include <optional>
#include <vector>

namespace Ostrel {

class CRegion;
class CRegionPointList;

class CDrawObjectTool : public CMouseTool
{
public:
    explicit CDrawObjectTool(int mode);

    void OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left) override;

    enum class Gesture { Rectangle, Polygon, Isothetic };
    Gesture GetGesture() const;

private:
    // The closed outline once the release completes the gesture; none while it goes on.
    std::optional<std::vector<QPoint>> TrackGesture(CViewMouseHandler& handler, QPoint point,
                                                    bool left);
    std::optional<std::vector<QPoint>> TrackRectangle(CViewMouseHandler& handler, QPoint point,
                                                      bool left);
    std::optional<std::vector<QPoint>> TrackPolygon(CViewMouseHandler& handler, QPoint point,
                                                    bool left);
    std::optional<std::vector<QPoint>> TrackIsothetic(CViewMouseHandler& handler, QPoint point,
                                                      bool left);

    void CreateManualObject(CViewMouseHandler& handler, const std::vector<QPoint>& outline);
    void CreateFineContourObject(CViewMouseHandler& handler, const std::vector<QPoint>& outline);
    void CreateCoarseContourRegion(CViewMouseHandler& handler, const std::vector<QPoint>& outline);
    void SetBounds(CViewMouseHandler& handler, const std::vector<QPoint>& outline);
    // Hands the outline to the document's algorithm of the current tool and runs it.
    static void RunContourAlgorithm(CViewMouseHandler& handler, CRegionPointList* outline);
    static void ResetToolUnlessKept(CViewMouseHandler& handler);
};

} // namespace Ostrel
