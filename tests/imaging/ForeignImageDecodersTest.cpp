// The image library picks a decoder by the file's first bytes, whatever format the loader
// identified: a file of a format read here that it would hand to the decoder of another format is
// refused before any decoder runs, within 100 MB and a second, under every name.

#include "imaging/ImageFiles.h"

#include "support/ForeignDecoderFiles.h"
#include "support/TempFolder.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace Ostrel;
using TestSupport::ForeignDecoderFile;

namespace {

// 0: refused with the reason, 1: an image was made, 2: refused for another reason.
int ForeignLoadOutcome(const QString& path, const std::string& expected)
{
    std::string reason;
    const std::unique_ptr<COpenCvImage> image(LoadOpenCvImage(CUniString(path), 1, &reason));
    if (image)
        return 1;
    if (reason != expected) {
        std::fprintf(stderr, "refused for: %s\n", reason.c_str());
        return 2;
    }
    return 0;
}

TEST(ForeignImageDecodersTest, FilesThatWouldReachAnotherFormatsDecoderAreRefused)
{
    TestSupport::TempFolder folder;
    TestSupport::ExpectRefusedUnderEveryName(folder, TestSupport::FilesReachingForeignDecoders(),
                                             ForeignLoadOutcome);

    // The WebP decoder declines these; the signature alone has the image library take them.
    for (const ForeignDecoderFile& file : TestSupport::FilesReachingForeignDecoders()) {
        if (std::string(file.ownExtension) != ".webp")
            continue;
        ASSERT_TRUE(TestSupport::WriteFile(folder.QPath("marked.webp"), file.bytes));
        ASSERT_TRUE(TestSupport::WriteFile(folder.QPath("plain.webp"),
                                           TestSupport::Padded(TestSupport::DeclinedWebP())));
        EXPECT_TRUE(cv::haveImageReader(folder.Path("marked.webp"))) << file.what;
        EXPECT_FALSE(cv::haveImageReader(folder.Path("plain.webp"))) << file.what;
    }
}

TEST(ForeignImageDecodersTest, FilesOfFormatsNotReadAreRefusedByTheirFirstBytes)
{
    TestSupport::TempFolder folder;
    for (const ForeignDecoderFile& file : TestSupport::FilesOfForeignFormats()) {
        ASSERT_TRUE(TestSupport::WriteFile(folder.QPath("page.png"), file.bytes));
        EXPECT_TRUE(cv::haveImageReader(folder.Path("page.png"))) << file.what;
    }
    TestSupport::ExpectRefusedUnderEveryName(folder, TestSupport::FilesOfForeignFormats(),
                                             ForeignLoadOutcome);
}

// A file of a format whose own decoder the image library tries first is read whatever its later
// bytes hold.
TEST(ForeignImageDecodersTest, FilesReachingTheirOwnDecoderFirstLoadWithOtherSignaturesInside)
{
    TestSupport::TempFolder folder;
    cv::Mat page(64, 96, CV_8UC3, cv::Scalar(40, 120, 200));
    cv::Mat grey;
    cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
    for (const char* name : {"page.pgm", "page.bmp", "page.ras"}) {
        ASSERT_TRUE(cv::imwrite(folder.Path(name), std::string(name) == "page.pgm" ? grey : page));
        // Pixels, in each of these files.
        const QByteArray bytes = TestSupport::ReadFile(folder.QPath(name));
        ASSERT_GT(bytes.size(), 200);
        QByteArray marked = bytes;
        marked.replace(128, 4, "DICM").replace(140, 4, "DTED");
        ASSERT_TRUE(TestSupport::WriteFile(folder.QPath(name), marked));
        std::string reason;
        const std::unique_ptr<COpenCvImage> image(
            LoadOpenCvImage(CUniString(folder.QPath(name)), 1, &reason));
        ASSERT_NE(image, nullptr) << name << ": " << reason;
        EXPECT_EQ(image->GetWidth(), 96) << name;
    }
}

} // namespace
