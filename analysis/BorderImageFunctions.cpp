/*
 * Prepares page images for border detection: conversion to one 8-bit grey channel, resizing, and a
 * 3 x 3 cross filter. The grey conversion splits bi-level pixels by equality with white and weighs
 * the channels of others. Both filters share one helper that writes into a clone, so their input
 * stays unchanged.
 */
#include "analysis/BorderImageFunctions.h"

#include "imaging/OpenCvImage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <memory>

namespace Ostrel {

namespace {

// Colour pixels to grey with the weights of the detection, as GetRGBColor reads them: one
// channel stands for red, green and blue alike; 16-bit values are taken shifted by 8.
template <typename T>
void WeighColours(const cv::Mat& source, cv::Mat& grey, int shift)
{
    const int channels = source.channels();
    for (int y = 0; y < source.rows; ++y) {
        const T* in = source.ptr<T>(y);
        unsigned char* out = grey.ptr<unsigned char>(y);
        for (int x = 0; x < source.cols; ++x, in += channels) {
            const int blue = in[0] >> shift;
            const int green = in[channels == 3 ? 1 : 0] >> shift;
            const int red = in[channels == 3 ? 2 : 0] >> shift;
            // Green 100, red 50 and blue 200 give 58.7 + 14.95 + 22.8 = 96.45, stored as 96.
            const double value = 0.587 * green + 0.299 * red + 0.114 * blue;
            out[x] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
        }
    }
}

// Only the exact white value counts as white: with white 255, a pixel of 254 becomes 0. The first
// channel alone is read.
template <typename T>
void SplitWhite(const cv::Mat& source, cv::Mat& grey, int white)
{
    const int channels = source.channels();
    for (int y = 0; y < source.rows; ++y) {
        const T* in = source.ptr<T>(y);
        unsigned char* out = grey.ptr<unsigned char>(y);
        for (int x = 0; x < source.cols; ++x, in += channels)
            out[x] = in[0] == white ? 255 : 0;
    }
}

COpenCvGreyScaleImage* Filter(COpenCvGreyScaleImage* image, bool minimum)
{
    if (image == nullptr)
        return nullptr;
    COpenCvGreyScaleImage* result = image->Clone();
    // Neighbours outside the image take no part: the default border of both operations is the
    // value that never wins.
    const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
    // This header shares the clone's pixels. Size and type already match, so OpenCV writes into
    // them instead of allocating a new matrix, and the result needs no SetMat.
    cv::Mat target = result->GetMat();
    if (minimum)
        cv::erode(image->GetMat(), target, cross);
    else
        cv::dilate(image->GetMat(), target, cross);
    return result;
}

} // namespace

COpenCvGreyScaleImage* ConvertToGreyScale(COpenCvImage* image)
{
    if (image == nullptr)
        return nullptr;
    // The caller must compare the result with its argument before freeing it, or it would free the
    // page image itself.
    if (auto* grey = dynamic_cast<COpenCvGreyScaleImage*>(image))
        return grey;
    std::unique_ptr<COpenCvImage> created(COpenCvImage::Create(
        image->GetWidth(), image->GetHeight(), COpenCvImage::KIND_GREY, RGBCOLOUR_WHITE));
    if (created == nullptr)
        return nullptr;
    const cv::Mat source = image->GetMat();
    cv::Mat target = created->GetMat();
    const bool deep = source.depth() == CV_16U;
    if (dynamic_cast<COpenCvBiLevelImage*>(image) != nullptr) {
        if (deep)
            SplitWhite<unsigned short>(source, target, image->GetWhiteValue());
        else
            SplitWhite<unsigned char>(source, target, image->GetWhiteValue());
    } else if (deep) {
        WeighColours<unsigned short>(source, target, 8);
    } else {
        WeighColours<unsigned char>(source, target, 0);
    }
    created->SetImageInfo(image->GetImageInfo());
    return static_cast<COpenCvGreyScaleImage*>(created.release());
}

COpenCvImage* DownsampleImage(const COpenCvImage* image, int height, int width)
{
    if (image == nullptr || image->GetMat().empty() || height < 1 || width < 1)
        return nullptr;
    cv::Mat resized;
    // The parameters give height first, while cv::Size takes width first. Interpolating a bi-level
    // image yields values between black and white, which ConvertToGreyScale would then turn to 0.
    cv::resize(image->GetMat(), resized, cv::Size(width, height), 0.0, 0.0, cv::INTER_LINEAR);
    int kind = COpenCvImage::KIND_COLOUR;
    if (dynamic_cast<const COpenCvBiLevelImage*>(image) != nullptr)
        kind = COpenCvImage::KIND_BILEVEL;
    else if (dynamic_cast<const COpenCvGreyScaleImage*>(image) != nullptr)
        kind = COpenCvImage::KIND_GREY;
    return COpenCvImage::CreateFromMat(kind, resized, false);
}

COpenCvGreyScaleImage* MinimumFilter(COpenCvGreyScaleImage* image)
{
    return Filter(image, true);
}

COpenCvGreyScaleImage* MaximumFilter(COpenCvGreyScaleImage* image)
{
    return Filter(image, false);
}

} // namespace Ostrel
