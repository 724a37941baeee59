/*
 * Checks a loader that reads an image file either as black-and-white or as grey or colour, and
 * hands back the image, with connected components for the black-and-white kind. The fixture writes
 * good, damaged and oversized samples into a temporary folder; a loader is then built on one path,
 * run, and asked for its results. The tests cover the accepted kinds, the failure messages, a
 * stopped load and a second run on the same loader.
 */
#include "analysis/LoadNewImage.h"

#include "analysis/ToolTestSupport.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/ImageFiles.h"
#include "imaging/RowImages.h"
#include "support/TempFolder.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

using namespace Ostrel;

namespace {

class LoadNewImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.IsValid());
        const cv::Mat grey(4, 6, CV_8UC1, cv::Scalar(180));
        ASSERT_TRUE(cv::imwrite(m_Folder.Path("grey.png"), grey));
        const cv::Mat colour(4, 6, CV_8UC3, cv::Scalar(200, 30, 10));
        ASSERT_TRUE(cv::imwrite(m_Folder.Path("colour.png"), colour));
        auto page = RowImages::Image({"#....#", "#.....", "..##..", "......"});
        ASSERT_TRUE(SaveOpenCvImage(page.get(), m_Folder.QPath("page.tif")));
        m_Folder.Write("broken.png", "not an image at all");
        // A PNG head that declares a page of 20000 x 30000 pixels.
        const QByteArray huge = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"
                                                    "00004e20000075300802000000000000");
        m_Folder.Write("huge.png", huge.toStdString());
    }

    // GoogleTest builds a new fixture for each test, so a test may delete a file here without
    // touching the others.
    TestSupport::TempFolder m_Folder;
};

TEST_F(LoadNewImageTest, LoadsTheRequestedKindOrSaysWhyNot)
{
    struct Case
    {
        const char* file;
        bool biLevel;
        const std::type_info* kind; // null: the load fails
        const char* message;
        int components;
    };
    // A file of the wrong kind is refused, not converted: page.tif fails as colour, and grey.png
    // fails as black-and-white. The three components of page.tif are the two-pixel column at the
    // left, the lone pixel at the top right and the pair in the third row.
    const Case cases[] = {
        {"grey.png", false, &typeid(COpenCvGreyScaleImage), "", 0},
        {"colour.png", false, &typeid(COpenCvColourImage), "", 0},
        {"page.tif", true, &typeid(COpenCvBiLevelImage), "", 3},
        {"page.tif", false, nullptr, "The selected image is not a colour or grey-level image!", 0},
        {"colour.png", true, nullptr, "The selected image is not a black-and-white image!", 0},
        {"grey.png", true, nullptr, "The selected image is not a black-and-white image!", 0},
        {"broken.png", true, nullptr,
         "Image could not be loaded.\n(the file is not of an image format that is read)", 0},
        {"huge.png", false, nullptr,
         "Image could not be loaded.\n(the declared size 20000 x 30000 is beyond the accepted "
         "limits)",
         0},
        {"missing.png", false, nullptr, "The selected image file does not exist.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.biLevel ? " as black-and-white" : " as colour"));
        CLoadNewImage loader(c.biLevel, CUniString(m_Folder.QPath(c.file)));
        loader.Run();

        // The getters give raw pointers; these owners free them at the end of each turn of the
        // loop.
        const std::unique_ptr<COpenCvImage> image(loader.GetImage());
        const std::unique_ptr<CConnectedComponents> components(loader.GetConnectedComponents());
        EXPECT_EQ(loader.GetProgress(), 100);
        EXPECT_EQ(loader.GetErrorMessage().toStdString(), c.message);
        EXPECT_EQ(loader.IsSuccess(), c.kind != nullptr);
        if (c.kind == nullptr) {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(components, nullptr);
            continue;
        }
        // A fatal check, since typeid on a dereferenced null pointer throws. The comparison below
        // is of the exact dynamic type, so a derived class would not pass.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(typeid(*image), *c.kind);
        EXPECT_EQ(image->GetWidth(), 6);
        if (c.biLevel) {
            ASSERT_NE(components, nullptr);
            EXPECT_EQ(components->GetCcCount(), c.components);
        } else {
            EXPECT_EQ(components, nullptr);
        }
    }
}

TEST_F(LoadNewImageTest, AStoppedLoadKeepsNoImage)
{
    // The same file and kind load in the case table, so the missing results come from the stop,
    // which also leaves no error message.
    ToolTestSupport::CStoppedRun<CLoadNewImage> loader(true,
                                                       CUniString(m_Folder.QPath("page.tif")));
    loader.RunStopped();

    EXPECT_FALSE(loader.IsSuccess());
    EXPECT_EQ(loader.GetImage(), nullptr);
    EXPECT_EQ(loader.GetConnectedComponents(), nullptr);
    EXPECT_TRUE(loader.GetErrorMessage().isEmpty());
}

TEST_F(LoadNewImageTest, AFailedRunHandsBackNothingOfTheRunBefore)
{
    CLoadNewImage loader(true, CUniString(m_Folder.QPath("page.tif")));
    loader.Run();
    ASSERT_TRUE(loader.IsSuccess());
    const std::unique_ptr<COpenCvImage> image(loader.GetImage());
    const std::unique_ptr<CConnectedComponents> components(loader.GetConnectedComponents());

    // The loader keeps its path, so the second run fails on the missing file, and the first run's
    // results must not be offered again.
    ASSERT_TRUE(QFile::remove(m_Folder.QPath("page.tif")));
    loader.Run();
    EXPECT_EQ(loader.GetImage(), nullptr);
    EXPECT_EQ(loader.GetConnectedComponents(), nullptr);
}

} // namespace
