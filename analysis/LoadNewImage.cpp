/*
 * Loads an image file and, for a black-and-white load, labels it into components. DoRun checks
 * that the file exists, decodes it, checks its kind and then labels, and it hands out results only
 * at the end. Until then local owners hold them, so an early return frees whatever was made. Fail
 * records a message, while a stop returns without one; neither path calls SetSuccess.
 */
#include "analysis/LoadNewImage.h"

#include "analysis/RelabelBilevelImage.h"
#include "foundation/ExtraFileHelper.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"

#include <memory>
#include <string>

namespace Ostrel {

CLoadNewImage::CLoadNewImage(bool biLevel, const CUniString& filePath)
    : m_FilePath(filePath), m_BiLevel(biLevel)
{
}

CUniString CLoadNewImage::GetLogMessage()
{
    CUniString message("LoadNewImage ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

void CLoadNewImage::Fail(const char* message)
{
    m_ErrorMessage.Append(message);
    SetProgress(100);
}

void CLoadNewImage::DoRun()
{
    // What an earlier run left belongs to the caller.
    m_Image = nullptr;
    m_Components = nullptr;
    if (!CExtraFileHelper::FileExists(m_FilePath)) {
        Fail("The selected image file does not exist.");
        return;
    }
    SetProgress(10);
    std::string reason;
    std::unique_ptr<COpenCvImage> image(LoadOpenCvImage(m_FilePath, 1, &reason));
    if (!image) {
        Fail("Image could not be loaded.");
        // Fail has already appended the general message, so the loader's reason follows it on a
        // second line.
        m_ErrorMessage.Append(QStringLiteral("\n(") + QString::fromStdString(reason)
                              + QLatin1Char(')'));
        return;
    }
    COpenCvImage* loaded = image.get();
    // Either kind serves a load with m_BiLevel false, so a grey scan is accepted there.
    const bool colourOrGrey = dynamic_cast<COpenCvColourImage*>(loaded) != nullptr
                              || dynamic_cast<COpenCvGreyScaleImage*>(loaded) != nullptr;
    const bool rightKind =
        m_BiLevel ? dynamic_cast<COpenCvBiLevelImage*>(loaded) != nullptr : colourOrGrey;
    if (!rightKind) {
        Fail(m_BiLevel ? "The selected image is not a black-and-white image!"
                       : "The selected image is not a colour or grey-level image!");
        return;
    }
    if (HasStopSignal()) {
        SetProgress(100);
        return;
    }
    if (m_BiLevel) {
        SetProgress(50);
        bool complete = false;
        std::unique_ptr<CConnectedComponents> components =
            RelabelBilevelImage(loaded, m_MinComponentArea, this, complete);
        // An incomplete labelling is dropped together with the image, so the caller gets both or
        // neither.
        if (!complete) {
            SetProgress(100);
            return;
        }
        m_Components = components.release();
    }
    m_Image = image.release();
    SetSuccess(true);
    SetProgress(100);
}

} // namespace Ostrel
