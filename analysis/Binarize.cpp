#include "analysis/Binarize.h"

#include "geometry/ImageLimits.h"
#include "imaging/OpenCvImage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <exception>
#include <memory>

namespace Ostrel {

namespace {

// The one frame of both: grey input, new bi-level result, cv::threshold from the one into the
// other with the given type.
COpenCvImage* Binarize(const COpenCvImage* source, int threshold, int type)
{
    std::unique_ptr<COpenCvImage> result;
    try {
        const cv::Mat pixels = source->GetMat();
        cv::Mat input;
        if (pixels.channels() == 3) {
            // The result shares the grey matrix and is thresholded in place.
            cv::Mat grey;
            cv::cvtColor(pixels, grey, cv::COLOR_BGR2GRAY);
            result.reset(COpenCvImage::CreateFromMat(COpenCvImage::KIND_BILEVEL, grey, false));
            if (!result)
                return nullptr;
            input = grey;
        } else {
            if (!IsImageSizeSane(pixels.cols, pixels.rows))
                return nullptr;
            // Every pixel is written by the threshold, so the matrix is not filled first.
            result.reset(COpenCvImage::CreateFromMat(
                COpenCvImage::KIND_BILEVEL, cv::Mat(pixels.rows, pixels.cols, CV_8UC1), false));
            input = pixels;
        }
        result->SetImageInfo(source->GetImageInfo());
        const int maximum = result->GetMat().depth() == CV_8U ? 255 : 65535;
        cv::Mat output = result->GetMat();
        cv::threshold(input, output, std::clamp(threshold, 0, maximum), maximum, type);
        result->SetMat(output);
    } catch (const std::exception&) {
        return nullptr;
    }
    return result.release();
}

} // namespace

COpenCvImage* ThresholdBinarize(const COpenCvImage* source, int threshold)
{
    if (source == nullptr || dynamic_cast<const COpenCvBiLevelImage*>(source) != nullptr)
        return nullptr;
    return Binarize(source, threshold, cv::THRESH_BINARY);
}

COpenCvImage* OtsuBinarize(const COpenCvImage* source)
{
    if (source == nullptr)
        return nullptr;
    return Binarize(source, 0, cv::THRESH_BINARY | cv::THRESH_OTSU);
}

} // namespace Ostrel
