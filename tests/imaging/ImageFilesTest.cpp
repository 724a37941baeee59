#include "imaging/ImageFiles.h"

#include "imaging/TiffTestFiles.h"

#include <opencv2/imgcodecs.hpp>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <typeinfo>

using namespace Ostrel;

namespace {

class ImageFilesTest : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return m_Dir.path() + "/" + name; }
    std::string Narrow(const char* name) const { return Path(name).toStdString(); }

    static std::unique_ptr<COpenCvImage> Load(const QString& path)
    {
        return std::unique_ptr<COpenCvImage>(LoadOpenCvImage(CUniString(path)));
    }

    // A 1-bit min-is-white page: black where (x + y) % 5 == 0.
    void WriteBiLevelTiff(const char* name, int unit = RESUNIT_INCH)
    {
        TiffTestFiles::Spec spec;
        spec.width = 21;
        spec.height = 9;
        spec.bitsPerSample = 1;
        spec.photometric = PHOTOMETRIC_MINISWHITE;
        spec.resolutionUnit = unit;
        spec.byte = [](std::uint32_t y, std::size_t i) {
            unsigned char byte = 0;
            for (int bit = 0; bit < 8; ++bit)
                if ((i * 8 + bit + y) % 5 == 0)
                    byte |= static_cast<unsigned char>(0x80 >> bit);
            return byte;
        };
        ASSERT_TRUE(TiffTestFiles::Write(Narrow(name), spec));
    }

    // Names left in the folder, to see that no temporary file stays behind.
    QStringList Entries() const { return QDir(m_Dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_Dir;
};

} // namespace

TEST_F(ImageFilesTest, OneBitTiffLoadsAsBiLevelWithOneChannel)
{
    WriteBiLevelTiff("page.TIF");
    auto image = Load(Path("page.TIF"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(typeid(*image), typeid(COpenCvBiLevelImage));
    EXPECT_EQ(image->GetMat().channels(), 1);
    EXPECT_EQ(image->GetWidth(), 21);
    EXPECT_TRUE(image->IsBlack(4, 1));
    EXPECT_TRUE(image->IsWhite(5, 1));
    ASSERT_NE(image->GetImageInfo(), nullptr);
    EXPECT_EQ(image->GetImageInfo()->bitsPerPixel, 1);
    EXPECT_EQ(image->GetImageInfo()->xResolution, 300.0f);
    EXPECT_EQ(image->GetFileName(), QStringLiteral("page.TIF"));
    EXPECT_EQ(image->GetFilePath(), Path("page.TIF"));

    // The same page as PNG is read in colour and classed by sampling.
    ASSERT_TRUE(SaveOpenCvImage(image.get(), CUniString(Path("page.png"))));
    auto png = Load(Path("page.png"));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(typeid(*png), typeid(COpenCvBiLevelImage));
    EXPECT_EQ(png->GetMat().channels(), 3);
    EXPECT_EQ(png->GetImageInfo()->xResolution, 0.0f);
}

TEST_F(ImageFilesTest, ColourAndGreyFilesLoadAsTheirClass)
{
    cv::Mat colour(40, 60, CV_8UC3, cv::Scalar(255, 255, 255));
    colour(cv::Rect(0, 0, 60, 20)).setTo(cv::Scalar(200, 30, 10));
    cv::Mat grey(40, 60, CV_8UC1, cv::Scalar(128));
    ASSERT_TRUE(cv::imwrite(Narrow("colour.jpg"), colour));
    ASSERT_TRUE(cv::imwrite(Narrow("grey.png"), grey));
    ASSERT_TRUE(cv::imwrite(Narrow("colour.tiff"), colour));
    struct Case { const char* name; const std::type_info& kind; int bitsPerPixel; };
    for (const Case& c : {Case{"colour.jpg", typeid(COpenCvColourImage), 0},
                          Case{"grey.png", typeid(COpenCvGreyScaleImage), 0},
                          Case{"colour.tiff", typeid(COpenCvColourImage), 24}}) {
        auto image = Load(Path(c.name));
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(typeid(*image), c.kind) << c.name;
        EXPECT_EQ(image->GetMat().type(), CV_8UC3) << c.name;
        EXPECT_EQ(image->GetImageInfo()->bitsPerPixel, c.bitsPerPixel) << c.name;
    }
    auto tiff = Load(Path("colour.tiff"));
    EXPECT_EQ(tiff->GetRGBColor(0, 0), (RGBCOLOUR{10, 30, 200, 0}));

    struct Mode { int mode; const std::type_info& kind; int channels; };
    for (const Mode& m : {Mode{2, typeid(COpenCvColourImage), 3}, Mode{3, typeid(COpenCvGreyScaleImage), 1},
                          Mode{4, typeid(COpenCvBiLevelImage), 1}}) {
        std::unique_ptr<COpenCvImage> image(LoadOpenCvImage(CUniString(Path("grey.png")), m.mode));
        ASSERT_NE(image, nullptr) << m.mode;
        EXPECT_EQ(typeid(*image), m.kind) << m.mode;
        EXPECT_EQ(image->GetMat().channels(), m.channels) << m.mode;
    }
    std::unique_ptr<COpenCvImage> binarised(LoadOpenCvImage(CUniString(Path("grey.png")), 4));
    EXPECT_TRUE(binarised->IsWhite(0, 0)); // 128 is above the threshold 127
    EXPECT_EQ(LoadOpenCvImage(CUniString(Path("grey.png")), 5), nullptr);
}

TEST_F(ImageFilesTest, TiffInfo)
{
    struct Case { const char* name; int unit; std::uint16_t photometric; std::uint16_t bits; std::uint16_t samples;
                  float resolution; int bitsPerPixel; };
    const Case cases[] = {
        {"inch.tif", RESUNIT_INCH, PHOTOMETRIC_MINISBLACK, 8, 1, 300.0f, 8},
        {"cm.tiff", RESUNIT_CENTIMETER, PHOTOMETRIC_MINISBLACK, 8, 1, 300.0f * 2.54f, 8},
        {"nounit.TIFF", -1, PHOTOMETRIC_MINISBLACK, 1, 1, 300.0f, 1},
        {"rgb.tif", RESUNIT_INCH, PHOTOMETRIC_RGB, 8, 3, 300.0f, 24},
        {"palette.tif", RESUNIT_INCH, PHOTOMETRIC_PALETTE, 8, 1, 300.0f, 8},
        {"cmyk.tif", RESUNIT_INCH, PHOTOMETRIC_SEPARATED, 8, 4, 300.0f, 0},
        {"other.png", RESUNIT_INCH, PHOTOMETRIC_MINISBLACK, 8, 1, 0.0f, 0},
    };
    for (const Case& c : cases) {
        TiffTestFiles::Spec spec;
        spec.resolutionUnit = c.unit;
        spec.photometric = c.photometric;
        spec.bitsPerSample = c.bits;
        spec.samplesPerPixel = c.samples;
        ASSERT_TRUE(TiffTestFiles::Write(Narrow(c.name), spec)) << c.name;
        const std::unique_ptr<ImageFileInfo> info = ReadTiffImageInfo(CUniString(Path(c.name)));
        ASSERT_NE(info, nullptr);
        EXPECT_FLOAT_EQ(info->xResolution, c.resolution) << c.name;
        EXPECT_FLOAT_EQ(info->yResolution, c.resolution) << c.name;
        EXPECT_EQ(info->bitsPerPixel, c.bitsPerPixel) << c.name;
    }
    for (const QString& path : {Path("missing.tif"), QString()})
        EXPECT_EQ(ReadTiffImageInfo(CUniString(path))->bitsPerPixel, 0);
}

TEST_F(ImageFilesTest, BadFilesGiveNoImageAndNoCrash)
{
    WriteBiLevelTiff("truncated.tif");
    TiffTestFiles::Truncate(Narrow("truncated.tif"), 40);
    cv::Mat page(200, 300, CV_8UC3, cv::Scalar(10, 200, 30));
    ASSERT_TRUE(cv::imwrite(Narrow("truncated.png"), page));
    TiffTestFiles::Truncate(Narrow("truncated.png"), 60);
    ASSERT_TRUE(cv::imwrite(Narrow("truncated.jpg"), page));
    TiffTestFiles::Truncate(Narrow("truncated.jpg"), 300);
    QFile(Path("empty.png")).open(QIODevice::WriteOnly);
    QFile(Path("empty.tif")).open(QIODevice::WriteOnly);
    {
        QFile text(Path("text.jpg"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not an image at all");
    }
    // Headers that declare pages far beyond the limits: nothing may be allocated for them.
    {
        QFile png(Path("absurd.png"));
        ASSERT_TRUE(png.open(QIODevice::WriteOnly));
        const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                        0, 0x01, 0x86, 0xA0, 0, 0x01, 0x86, 0xA0, 8, 2, 0, 0, 0, 0, 0, 0, 0};
        png.write(reinterpret_cast<const char*>(header), sizeof header);
        QFile jpeg(Path("absurd.jpg"));
        ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
        const unsigned char frame[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0xFF, 0xF0,
                                       0xFF, 0xF0, 1, 1, 0x11, 0, 0xFF, 0xD9};
        jpeg.write(reinterpret_cast<const char*>(frame), sizeof frame);
    }
    {
        TIFF* tiff = TIFFOpen(Narrow("absurd.tif").c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 300000u);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 300000u);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
        std::vector<unsigned char> line(300000);
        TIFFWriteScanline(tiff, line.data(), 0, 0);
        TIFFClose(tiff);
    }
    for (const char* name : {"missing.tif", "truncated.tif", "truncated.png", "truncated.jpg", "empty.png",
                             "empty.tif", "text.jpg", "absurd.png", "absurd.jpg", "absurd.tif"}) {
        std::unique_ptr<COpenCvImage> image(LoadOpenCvImage(CUniString(Path(name))));
        // A truncated JPEG still decodes what it has, grey where data is missing; all others fail.
        if (std::string(name) != "truncated.jpg") {
            EXPECT_EQ(image, nullptr) << name;
        }
    }
}

TEST_F(ImageFilesTest, BiLevelTiffSaveReloadsIdenticalWithResolution)
{
    WriteBiLevelTiff("source.tif", RESUNIT_CENTIMETER);
    auto image = Load(Path("source.tif"));
    ASSERT_NE(image, nullptr);
    const QString target = Path("Saved.TIFF");
    ASSERT_TRUE(SaveOpenCvImage(image.get(), CUniString(target)));
    ASSERT_TRUE(QFile::exists(target));
    const std::unique_ptr<ImageFileInfo> info = ReadTiffImageInfo(CUniString(target));
    EXPECT_EQ(info->bitsPerPixel, 1);
    EXPECT_FLOAT_EQ(info->xResolution, 300.0f * 2.54f);
    auto reloaded = Load(target);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(typeid(*reloaded), typeid(COpenCvBiLevelImage));
    EXPECT_EQ(cv::norm(reloaded->GetMat(), image->GetMat(), cv::NORM_INF), 0.0);
    EXPECT_EQ(Entries(), (QStringList{"Saved.TIFF", "source.tif"}));

    // A grey image to a .tif path goes through the image library with 8 bits.
    cv::Mat grey(5, 5, CV_8UC1, cv::Scalar(90));
    std::unique_ptr<COpenCvImage> greyImage(COpenCvImage::CreateFromMat(COpenCvImage::KIND_GREY, grey, false));
    ASSERT_TRUE(SaveOpenCvImage(greyImage.get(), CUniString(Path("grey.tif"))));
    EXPECT_EQ(ReadTiffImageInfo(CUniString(Path("grey.tif")))->bitsPerPixel, 8);
}

TEST_F(ImageFilesTest, FailedSaveKeepsThePreviousFileAndReportsFalse)
{
    WriteBiLevelTiff("page.tif");
    const QByteArray before = [&] {
        QFile file(Path("page.tif"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    ASSERT_TRUE(QFile::setPermissions(Path("page.tif"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    std::unique_ptr<COpenCvImage> empty(
        COpenCvImage::CreateFromMat(COpenCvImage::KIND_BILEVEL, cv::Mat(0, 0, CV_8UC1), false));
    ASSERT_NE(empty, nullptr);
    std::unique_ptr<COpenCvBiLevelImage> page(COpenCvBiLevelImage::Create(4, 4, RGBCOLOUR_BLACK));
    ASSERT_TRUE(QDir(m_Dir.path()).mkdir("folder.tif"));

    EXPECT_FALSE(SaveOpenCvImage(empty.get(), CUniString(Path("page.tif"))));
    EXPECT_FALSE(SaveOpenCvImage(page.get(), CUniString(Path("no/such/folder/page.tif"))));
    EXPECT_FALSE(SaveOpenCvImage(page.get(), CUniString(Path("folder.tif"))));
    EXPECT_FALSE(SaveOpenCvImage(page.get(), CUniString(Path("page.unknownformat"))));
    EXPECT_FALSE(SaveOpenCvImage(nullptr, CUniString(Path("x.tif"))));
    EXPECT_FALSE(SaveOpenCvImage(page.get(), CUniString()));

    QFile file(Path("page.tif"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(Entries(), QStringList{"page.tif"});

    // A successful save replaces the file and keeps its permissions.
    ASSERT_TRUE(SaveOpenCvImage(page.get(), CUniString(Path("page.tif"))));
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(Narrow("page.tif")).permissions(),
              perms::owner_read | perms::owner_write | perms::group_read);
    auto reloaded = Load(Path("page.tif"));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->IsBlack(3, 3));
}
