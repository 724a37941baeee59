#pragma once
// What the shell asks of the view's zoom and scrolling. GUI thread only.

namespace Ostrel {

class CViewZoom
{
public:
    virtual ~CViewZoom() = default;
    // Zoom so that the image width fills the client width (at least 6 %), kept as the last zoom.
    virtual void ZoomToPageWidth() = 0;
    // The largest zoom that shows the whole page.
    virtual void ZoomToFullPage() = 0;
    // One step (4/3 or 3/4) about the zoom anchor; the commands first set the anchor to the
    // client centre.
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void OnZoom100() = 0;
    virtual bool CanZoomIn() const = 0;
    virtual bool CanZoomOut() const = 0;
    virtual void SetZoomAnchorToCentre() = 0;
    virtual void UpdateZoomAnchor() = 0;
    virtual void UpdateScrollSizes() = 0;
    // The client size of the document window after it changed.
    virtual void SetMargins(int cx, int cy) = 0;
};

} // namespace Ostrel
