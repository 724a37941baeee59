#pragma once
// CBorderDetectionAlg: the algorithm the document runs for "Detect Border": a grey-level border
// detection with the default settings on the document's image, writing the layout's border.
// Not stoppable. The run is successful when the layout received a new border; when the
// detection ends early or finds no page area the layout keeps the border it had.

#include "foundation/Algorithm.h"

namespace Ostrel {

class CDocumentLayout;
class COpenCvImage;

class CBorderDetectionAlg : public CAlgorithm
{
public:
    // Neither the image nor the layout is owned; both must outlive the run.
    CBorderDetectionAlg(COpenCvImage* image, CDocumentLayout* layout);

protected:
    void DoRun() override;

private:
    COpenCvImage* m_Image;
    CDocumentLayout* m_Layout;
};

} // namespace Ostrel
