#include "analysis/ConnectedComponentAnalysis.h"

#include "analysis/RelabelBilevelImage.h"

namespace Ostrel {

CConnectedComponentAnalysis::CConnectedComponentAnalysis(COpenCvImage* image) : m_Image(image) {}

void CConnectedComponentAnalysis::DoRun()
{
    // What an earlier run left belongs to the caller.
    m_Components = nullptr;
    if (m_Image == nullptr)
        return;
    bool complete = false;
    m_Components = RelabelBilevelImage(m_Image, m_MinComponentArea, this, complete).release();
    SetSuccess(complete);
}

} // namespace Ostrel
