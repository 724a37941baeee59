/*
 * Runs a grey-level border detector once over the image and layout, with the algorithm itself as
 * progress monitor.
 */
#include "analysis/BorderDetectionAlg.h"

#include "analysis/GreyLevelBorderDetector.h"
#include "foundation/BorrowedPointer.h"

namespace Ostrel {

CBorderDetectionAlg::CBorderDetectionAlg(COpenCvImage* image, CDocumentLayout* layout)
    : CAlgorithm(u"GreyLevelBorderDetector", u""), m_Image(image), m_Layout(layout)
{
}

void CBorderDetectionAlg::DoRun()
{
    // The detector takes smart pointers but both objects belong to others, hence the borrowed
    // wrappers around them.
    const CBorrowedPointer<COpenCvImage> image(m_Image);
    const CBorrowedPointer<CDocumentLayout> layout(m_Layout);
    CGreyLevelBorderDetector detector;
    detector.SetImage(image.Get());
    detector.SetDocumentLayout(layout.Get());
    detector.SetProgressMonitor(this);
    SetSuccess(detector.DetectBorder());
}

} // namespace Ostrel
