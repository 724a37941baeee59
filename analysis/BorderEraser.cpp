#include "analysis/BorderEraser.h"

#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"

#include <opencv2/core.hpp>

#include <memory>

namespace Ostrel {

namespace {

// Pixel (x, y) of the image becomes white unless it lies inside the box at (left, top) of the
// mask's size and the mask is black at (x - left, y - top).
template <typename T>
void WhitenOutside(cv::Mat& image, int white, const cv::Mat& mask, int left, int top)
{
    const int channels = image.channels();
    for (int y = 0; y < image.rows; ++y) {
        T* row = image.ptr<T>(y);
        const int maskY = y - top;
        const unsigned char* maskRow =
            maskY >= 0 && maskY < mask.rows ? mask.ptr<unsigned char>(maskY) : nullptr;
        for (int x = 0; x < image.cols; ++x) {
            const int maskX = x - left;
            if (maskRow != nullptr && maskX >= 0 && maskX < mask.cols && maskRow[maskX] == 0)
                continue;
            T* pixel = row + static_cast<std::size_t>(x) * channels;
            for (int c = 0; c < channels; ++c)
                pixel[c] = static_cast<T>(white);
        }
    }
}

} // namespace

CBorderEraser::CBorderEraser(COpenCvImage* image, CRegionPointList* border)
    : CBilevelImageModifier(nullptr, image, true), m_Border(border)
{
}

CUniString CBorderEraser::GetLogMessage()
{
    CUniString message("BorderEraser ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

void CBorderEraser::DoRun()
{
    // What an earlier run left belongs to the caller.
    m_Components = nullptr;
    if (m_Border == nullptr || m_Border->GetNoPoints() <= 2 || m_BilevelImage == nullptr)
        return;
    const std::unique_ptr<COpenCvBiLevelImage> mask(m_Border->CreateMap());
    if (!mask)
        return;
    SetProgress(10);
    cv::Mat pixels = m_BilevelImage->GetMat();
    const int white = m_BilevelImage->GetWhiteValue();
    const int left = m_Border->GetBBX1();
    const int top = m_Border->GetBBY1();
    if (pixels.depth() == CV_8U)
        WhitenOutside<unsigned char>(pixels, white, mask->GetMat(), left, top);
    else
        WhitenOutside<unsigned short>(pixels, white, mask->GetMat(), left, top);
    m_BilevelImage->ReleaseBitmapBits();
    SetProgress(20);
    const bool labelled = Relabel(m_BilevelImage);
    SetProgress(100);
    SetSuccess(labelled);
}

} // namespace Ostrel
