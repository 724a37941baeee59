/*
 * Turns the image made by a binariser into a result with labelled components, or into nothing at
 * all. The new image stays in a local owner until its labelling completes, so a failure frees it.
 */
#include "analysis/BilevelImageModifier.h"

#include "analysis/RelabelBilevelImage.h"
#include "imaging/OpenCvImage.h"

#include <memory>

namespace Ostrel {

CBilevelImageModifier::CBilevelImageModifier(COpenCvImage* sourceImage, COpenCvImage* bilevelImage,
                                             bool inPlace)
    : m_SourceImage(sourceImage), m_BilevelImage(bilevelImage), m_InPlace(inPlace)
{
}

bool CBilevelImageModifier::Relabel(const COpenCvImage* image)
{
    bool complete = false;
    m_Components = RelabelBilevelImage(image, m_MinComponentArea, this, complete).release();
    return complete;
}

void CBilevelImageModifier::RunBinarisation(const std::function<COpenCvImage*()>& binarise)
{
    // What an earlier run left belongs to the caller.
    m_BilevelImage = nullptr;
    m_Components = nullptr;
    SetProgress(10);
    std::unique_ptr<COpenCvImage> result(binarise());
    SetProgress(50);
    if (result && Relabel(result.get())) {
        m_BilevelImage = result.release();
        SetSuccess(true);
    } else {
        // Relabel hands over a collection even when it was stopped, so it is freed here. When no
        // image was made the pointer is still null and the delete does nothing.
        delete m_Components;
        m_Components = nullptr;
    }
    SetProgress(100);
}

} // namespace Ostrel
