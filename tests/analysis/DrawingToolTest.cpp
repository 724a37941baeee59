#include "analysis/DrawingTool.h"

#include "analysis/ToolTestSupport.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/RowImages.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using ToolTestSupport::Rows;

namespace {

std::unique_ptr<COpenCvImage> FromMat(int kind, const cv::Mat& pixels)
{
    return std::unique_ptr<COpenCvImage>(COpenCvImage::CreateFromMat(kind, pixels, false));
}

TEST(DrawingToolTest, CopiesTheEditCopyAsBlackAndWhiteIntoTheImage)
{
    // Channel 0 of the edit copy decides; a three-channel image gets all channels. Grey that a
    // page classed black and white still holds goes to the nearer of the two: dark ink (7, 1,
    // 126) untouched by any stroke stays black, light grey (127, 128) becomes white.
    const cv::Mat copyPixels = (cv::Mat_<unsigned char>(2, 4) << 0, 7, 255, 126, 1, 127, 0, 128);
    const std::vector<std::string> expected = {"##.#", "#.#."};
    for (const int channels : {1, 3}) {
        SCOPED_TRACE(channels);
        auto editCopy = FromMat(COpenCvImage::KIND_BILEVEL, copyPixels);
        auto image = FromMat(COpenCvImage::KIND_BILEVEL,
                             cv::Mat(2, 4, CV_8UC(channels), cv::Scalar::all(255)));
        image->SetBlack(2, 0);
        CDrawingTool tool(image.get(), editCopy.get());
        tool.Run();

        EXPECT_TRUE(tool.IsSuccess());
        EXPECT_EQ(Rows(*image), expected);
        std::unique_ptr<CConnectedComponents> components(tool.GetConnectedComponents());
        EXPECT_EQ(components->GetCcCount(), 3);
        EXPECT_EQ(image->GetMat().at<unsigned char>(1, 2 * channels + channels - 1), 0);
    }
}

TEST(DrawingToolTest, AnEditCopyOfAnotherSizeChangesNothing)
{
    auto image = RowImages::Image({"#..", "..."});
    auto editCopy = RowImages::Image({"...", "...", "..."});
    CDrawingTool tool(image.get(), editCopy.get());
    tool.Run();

    EXPECT_FALSE(tool.IsSuccess());
    EXPECT_EQ(Rows(*image), (std::vector<std::string>{"#..", "..."}));
    EXPECT_EQ(tool.GetConnectedComponents(), nullptr);
}

} // namespace
