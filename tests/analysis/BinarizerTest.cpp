/*
 * Puts the threshold, Otsu and Sauvola binarisers through the same steps: construct on a source
 * image, call Run, then ask for success, progress, the new image and its connected components. A
 * table of factories lets one loop drive them all through their common base class. The other cases
 * are a null source and a run that is stopped, after which there must be nothing to fetch.
 */
#include "analysis/OtsuBinarizer.h"
#include "analysis/SauvolaBinarizer.h"
#include "analysis/ThresholdBinarizer.h"

#include "analysis/ToolTestSupport.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

// Dark squares on a light ground: two components for every binariser.
std::unique_ptr<COpenCvImage> Page()
{
    cv::Mat pixels(40, 60, CV_8UC3, cv::Scalar(210, 220, 230));
    // The dark areas cover columns 10 to 17 and 35 to 46, so they cannot touch and must be
    // labelled as two components.
    pixels(cv::Rect(10, 10, 8, 8)).setTo(cv::Scalar(20, 30, 40));
    pixels(cv::Rect(35, 20, 12, 6)).setTo(cv::Scalar(20, 30, 40));
    return std::unique_ptr<COpenCvImage>(
        COpenCvImage::CreateFromMat(COpenCvImage::KIND_COLOUR, pixels, false));
}

struct Binarizer
{
    const char* name;
    // Takes the source as a plain pointer; the tests keep the page alive for longer than the
    // binariser made from it.
    std::function<std::unique_ptr<CBilevelImageModifier>(COpenCvImage*)> make;
};

const Binarizer kBinarizers[] = {
    {"threshold", [](COpenCvImage* s) { return std::make_unique<CThresholdBinarizer>(s); }},
    {"Otsu", [](COpenCvImage* s) { return std::make_unique<COtsuBinarizer>(s); }},
    {"Sauvola", [](COpenCvImage* s) { return std::make_unique<CSauvolaBinarizer>(s); }},
};

TEST(BinarizerTest, MakesANewImageWithItsComponents)
{
    const auto page = Page();
    for (const Binarizer& b : kBinarizers) {
        SCOPED_TRACE(b.name);
        const auto binarizer = b.make(page.get());
        binarizer->Run();

        EXPECT_TRUE(binarizer->IsSuccess());
        EXPECT_FALSE(binarizer->IsInPlace());
        EXPECT_EQ(binarizer->GetProgress(), 100);
        // The image and the components are handed over to the caller, so each getter is called
        // once and its pointer owned here.
        const std::unique_ptr<COpenCvImage> result(binarizer->GetResultImage());
        const std::unique_ptr<CConnectedComponents> components(binarizer->GetConnectedComponents());
        ASSERT_NE(dynamic_cast<COpenCvBiLevelImage*>(result.get()), nullptr);
        EXPECT_EQ(result->GetWidth(), 60);
        ASSERT_NE(components, nullptr);
        EXPECT_EQ(components->GetCcCount(), 2);
    }
}

TEST(BinarizerTest, WithoutASourceOrWhenTheLabellingIsStoppedThereIsNoResult)
{
    const auto page = Page();
    for (const Binarizer& b : kBinarizers) {
        SCOPED_TRACE(b.name);
        // Even with nothing to work on, Run has to end at progress 100, with success false and
        // both getters null.
        const auto withoutSource = b.make(nullptr);
        withoutSource->Run();
        EXPECT_FALSE(withoutSource->IsSuccess());
        EXPECT_EQ(withoutSource->GetProgress(), 100);
        EXPECT_EQ(withoutSource->GetResultImage(), nullptr);
        EXPECT_EQ(withoutSource->GetConnectedComponents(), nullptr);
    }
    // Here the source is valid, so the missing result can only come from the stop.
    ToolTestSupport::CStoppedRun<CThresholdBinarizer> threshold(page.get());
    threshold.RunStopped();
    EXPECT_FALSE(threshold.IsSuccess());
    EXPECT_EQ(threshold.GetResultImage(), nullptr);
    EXPECT_EQ(threshold.GetConnectedComponents(), nullptr);

    ToolTestSupport::CStoppedRun<CSauvolaBinarizer> sauvola(page.get());
    sauvola.RunStopped();
    EXPECT_FALSE(sauvola.IsSuccess());
    EXPECT_EQ(sauvola.GetResultImage(), nullptr);
}

} // namespace
