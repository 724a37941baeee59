#include "analysis/DrawingTool.h"

#include "foundation/Parameter.h"
#include "imaging/OpenCvImage.h"

#include <opencv2/core.hpp>

namespace Ostrel {

namespace {

// Every channel of each pixel of `target` becomes 0 where channel 0 of `copy` is darker than half
// the white value, else white. A page classed black and white by sampling may hold grey pixels
// the sampling missed: they go to the nearer of black and white, as a save writes them, so that
// dark ink nowhere near a stroke is not whitened.
template <typename T, typename U>
void CopyBlackAndWhite(const cv::Mat& copy, cv::Mat& target, int white)
{
    const int threshold = white / 2;
    const int copyChannels = copy.channels();
    const int channels = target.channels();
    for (int y = 0; y < target.rows; ++y) {
        const U* from = copy.ptr<U>(y);
        T* to = target.ptr<T>(y);
        for (int x = 0; x < target.cols; ++x, from += copyChannels, to += channels) {
            const T value = static_cast<T>(from[0] < threshold ? 0 : white);
            for (int c = 0; c < channels; ++c)
                to[c] = value;
        }
    }
}

template <typename T>
void CopyInto(const cv::Mat& copy, cv::Mat& target, int white)
{
    if (copy.depth() == CV_8U)
        CopyBlackAndWhite<T, unsigned char>(copy, target, white);
    else
        CopyBlackAndWhite<T, unsigned short>(copy, target, white);
}

} // namespace

CDrawingTool::CDrawingTool(COpenCvImage* image, COpenCvImage* editCopy)
    : CBilevelImageModifier(nullptr, image, true), m_EditCopy(editCopy)
{
    auto* size = new CIntParameter(PARAM_SIZE, "Size", "Drawing tool size (radius)", 1, 1, 10, 0);
    size->SetSet(true);
    AddParameter(size);
}

CUniString CDrawingTool::GetLogMessage()
{
    CUniString message("DrawingTool ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

void CDrawingTool::DoRun()
{
    // What an earlier run left belongs to the caller.
    m_Components = nullptr;
    if (m_BilevelImage == nullptr || m_EditCopy == nullptr
        || m_EditCopy->GetWidth() != m_BilevelImage->GetWidth()
        || m_EditCopy->GetHeight() != m_BilevelImage->GetHeight())
        return;
    SetProgress(10);
    cv::Mat target = m_BilevelImage->GetMat();
    const cv::Mat copy = m_EditCopy->GetMat();
    if (target.depth() == CV_8U)
        CopyInto<unsigned char>(copy, target, m_BilevelImage->GetWhiteValue());
    else
        CopyInto<unsigned short>(copy, target, m_BilevelImage->GetWhiteValue());
    m_BilevelImage->ReleaseBitmapBits();
    SetProgress(20);
    const bool labelled = Relabel(m_BilevelImage);
    SetProgress(100);
    SetSuccess(labelled);
}

} // namespace Ostrel
