#pragma once
// CBorderDetector: finds the page border of a scan and makes it the layout's border. The
// detector shares the image and the layout through smart pointers and reports its progress to
// a monitor it does not own.

#include "foundation/SmartPtr.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"

namespace Ostrel {

class CProgressMonitor;

class CBorderDetector
{
public:
    // While set, the detectors print why a detection ended early to standard output.
    static bool IS_DEBUG;

    CBorderDetector() = default;
    // Copies share the image and the layout and report to the same monitor.
    CBorderDetector(const CBorderDetector&) = default;
    CBorderDetector& operator=(const CBorderDetector&) = default;
    virtual ~CBorderDetector() = default;

    // True when the layout received a new border; otherwise the layout is untouched.
    virtual bool DetectBorder() = 0;

    void SetImage(SmartPtr<COpenCvImage> image) { m_Image = image; }
    void SetDocumentLayout(SmartPtr<CDocumentLayout> layout) { m_Layout = layout; }
    SmartPtr<CDocumentLayout> GetDocumentLayout() const { return m_Layout; }
    // Null for none. Written without the algorithm's lock while the GUI thread reads it.
    void SetProgressMonitor(CProgressMonitor* monitor) { m_ProgressMonitor = monitor; }

protected:
    void SetProgress(int progress);

    SmartPtr<CDocumentLayout> m_Layout;
    SmartPtr<COpenCvImage> m_Image;
    CProgressMonitor* m_ProgressMonitor = nullptr;
};

} // namespace Ostrel
