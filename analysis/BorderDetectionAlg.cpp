#include "analysis/BorderDetectionAlg.h"

#include "analysis/GreyLevelBorderDetector.h"

namespace Ostrel {

namespace {

// A shared pointer to an object that belongs to someone else: the extra reference keeps every
// copy from deleting the object, and the count and lock, which only the pointers use, are
// freed here once the last copy is gone. Copies must not outlive this holder.
template <class T>
class CBorrowedPointer
{
public:
    explicit CBorrowedPointer(T* object) : m_Pointer(object)
    {
        m_Pointer._UnsafeIncreaseReferenceCount();
        m_Count = m_Pointer._UnsafeGetReferenceCount();
        m_Lock = m_Pointer._UnsafeGetCriticalSection();
    }
    ~CBorrowedPointer()
    {
        m_Pointer = SmartPtr<T>();
        delete m_Count;
        delete m_Lock;
    }
    CBorrowedPointer(const CBorrowedPointer&) = delete;
    CBorrowedPointer& operator=(const CBorrowedPointer&) = delete;

    const SmartPtr<T>& Get() const { return m_Pointer; }

private:
    SmartPtr<T> m_Pointer;
    int* m_Count = nullptr;
    CCriticalSection* m_Lock = nullptr;
};

} // namespace

CBorderDetectionAlg::CBorderDetectionAlg(COpenCvImage* image, CDocumentLayout* layout)
    : CAlgorithm(u"GreyLevelBorderDetector", u""), m_Image(image), m_Layout(layout)
{
}

void CBorderDetectionAlg::DoRun()
{
    const CBorrowedPointer<COpenCvImage> image(m_Image);
    const CBorrowedPointer<CDocumentLayout> layout(m_Layout);
    CGreyLevelBorderDetector detector;
    detector.SetImage(image.Get());
    detector.SetDocumentLayout(layout.Get());
    detector.SetProgressMonitor(this);
    SetSuccess(detector.DetectBorder());
}

} // namespace Ostrel
