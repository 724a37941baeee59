// What a page image's file states besides its pixels: the resolution read from TIFF, PNG and
// JPEG files, and what a 1-bit TIFF written from a loaded page keeps of its file (resolution and
// unit, compression, orientation and the other descriptive tags).

#include "imaging/ImageFiles.h"

#include "imaging/TiffTestFiles.h"

#include <opencv2/imgcodecs.hpp>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Ostrel;

namespace {

class ImageFileMetadataTest : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return m_Dir.path() + "/" + name; }
    std::string Narrow(const char* name) const { return Path(name).toStdString(); }

    std::unique_ptr<COpenCvImage> Load(const char* name) const
    {
        return std::unique_ptr<COpenCvImage>(LoadOpenCvImage(CUniString(Path(name))));
    }

    // A 1-bit white-is-zero page of 37 x 23 pixels: black where (x + 2y) % 7 == 0.
    static TiffTestFiles::Spec BiLevelSpec(std::uint16_t compression, int unit)
    {
        TiffTestFiles::Spec spec;
        spec.width = 37;
        spec.height = 23;
        spec.bitsPerSample = 1;
        spec.photometric = PHOTOMETRIC_MINISWHITE;
        spec.compression = compression;
        spec.resolutionUnit = unit;
        spec.xResolution = 118.0f;
        spec.yResolution = 236.0f;
        spec.byte = [](std::uint32_t y, std::size_t i) {
            unsigned char byte = 0;
            for (int bit = 0; bit < 8; ++bit)
                if ((i * 8 + bit + 2 * y) % 7 == 0)
                    byte |= static_cast<unsigned char>(0x80 >> bit);
            return byte;
        };
        return spec;
    }

    // Adds a chunk of the type right after the header chunk.
    void InsertPngChunk(const char* name, const char* type, const QByteArray& body) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const auto bigEndian = [](QByteArray& to, std::uint32_t value) {
            for (int shift = 24; shift >= 0; shift -= 8)
                to.append(char((value >> shift) & 0xFF));
        };
        const QByteArray chunk = QByteArray(type) + body;
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const char byte : chunk) {
            crc ^= static_cast<unsigned char>(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        QByteArray whole;
        bigEndian(whole, std::uint32_t(body.size()));
        whole.append(chunk);
        bigEndian(whole, ~crc);
        bytes.insert(33, whole); // signature and header chunk
        file.seek(0);
        file.write(bytes);
    }

    // Adds a pHYs chunk of pixels per metre right after the header chunk.
    void InsertPngResolution(const char* name, std::uint32_t x, std::uint32_t y) const
    {
        QByteArray body;
        for (const std::uint32_t value : {x, y})
            for (int shift = 24; shift >= 0; shift -= 8)
                body.append(char((value >> shift) & 0xFF));
        body.append(char(1)); // metres
        InsertPngChunk(name, "pHYs", body);
    }

    // Sets the density of the image library's JFIF segment, which it writes as an aspect only.
    void SetJfifDensity(const char* name, int unit, int x, int y) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        ASSERT_EQ(bytes.mid(6, 5), QByteArray("JFIF\0", 5));
        bytes[13] = char(unit);
        bytes[14] = char(x >> 8);
        bytes[15] = char(x & 0xFF);
        bytes[16] = char(y >> 8);
        bytes[17] = char(y & 0xFF);
        file.seek(0);
        file.write(bytes);
    }

    // Adds a JPEG segment (marker, then its body) right after the start of image.
    void InsertJpegSegment(const char* name, unsigned char marker, const QByteArray& body) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        QByteArray segment;
        segment.append(char(0xFF)).append(char(marker));
        const int length = body.size() + 2;
        segment.append(char(length >> 8)).append(char(length & 0xFF)).append(body);
        bytes.insert(2, segment);
        file.seek(0);
        file.write(bytes);
    }

    QTemporaryDir m_Dir;
};

// What a written TIFF file states.
struct WrittenTiff
{
    std::uint16_t compression = 0;
    std::uint16_t unit = 0;
    float x = 0.0f;
    float y = 0.0f;
    std::uint16_t orientation = 0;
    std::string description;
    std::string software;
    std::uint32_t iccLength = 0;

    static WrittenTiff Of(const std::string& path)
    {
        WrittenTiff written;
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        EXPECT_NE(tiff, nullptr) << path;
        if (!tiff)
            return written;
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &written.compression);
        TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &written.unit);
        TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &written.x);
        TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &written.y);
        TIFFGetField(tiff, TIFFTAG_ORIENTATION, &written.orientation);
        const char* text = nullptr;
        if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &text))
            written.description = text;
        if (TIFFGetField(tiff, TIFFTAG_SOFTWARE, &text))
            written.software = text;
        void* profile = nullptr;
        TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &written.iccLength, &profile);
        TIFFClose(tiff);
        return written;
    }
};

// A colour profile of 128 bytes whose header names the colour space ("RGB ", "GRAY").
std::string Profile(const char* space)
{
    std::string profile(128, '\0');
    profile[3] = char(128);
    profile.replace(16, 4, space);
    return profile;
}

} // namespace

// A 1-bit page saved again keeps what its file stated: a G4 page in centimetres came back
// uncompressed, in inches, and without its orientation, so a page stored rotated came back
// upright.
TEST_F(ImageFileMetadataTest, ARewrittenOneBitPageKeepsItsUnitCompressionAndTags)
{
    struct Case
    {
        const char* name;
        std::uint16_t compression;
        int unit;
        std::uint16_t writtenUnit;
    };
    const Case cases[] = {
        {"g4-cm.tif", COMPRESSION_CCITTFAX4, RESUNIT_CENTIMETER, RESUNIT_CENTIMETER},
        {"lzw-inch.tif", COMPRESSION_LZW, RESUNIT_INCH, RESUNIT_INCH},
        {"packbits-no-unit.tif", COMPRESSION_PACKBITS, -1, RESUNIT_INCH},
        {"plain-cm.tif", COMPRESSION_NONE, RESUNIT_CENTIMETER, RESUNIT_CENTIMETER},
        {"g3-unitless.tif", COMPRESSION_CCITTFAX3, RESUNIT_NONE, RESUNIT_NONE},
    };
    const unsigned char profile[] = {0, 0, 0, 8, 'a', 'b', 'c', 'd'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiffTestFiles::Spec spec = BiLevelSpec(c.compression, c.unit);
        spec.moreTags = [&](TIFF* tiff) {
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_RIGHTTOP);
            TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, "Folio 12 recto");
            TIFFSetField(tiff, TIFFTAG_SOFTWARE, "Scanner 2.1");
            TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(sizeof profile), profile);
        };
        ASSERT_TRUE(TiffTestFiles::Write(Narrow(c.name), spec));
        const WrittenTiff source = WrittenTiff::Of(Narrow(c.name));
        auto image = Load(c.name);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(typeid(*image), typeid(COpenCvBiLevelImage));

        ASSERT_TRUE(SaveOpenCvImage(image.get(), CUniString(Path("saved.tif"))));
        const WrittenTiff saved = WrittenTiff::Of(Narrow("saved.tif"));
        EXPECT_EQ(saved.compression, c.compression);
        EXPECT_EQ(saved.unit, c.writtenUnit);
        EXPECT_FLOAT_EQ(saved.x, source.x);
        EXPECT_FLOAT_EQ(saved.y, source.y);
        EXPECT_EQ(saved.orientation, ORIENTATION_RIGHTTOP);
        EXPECT_EQ(saved.description, "Folio 12 recto");
        EXPECT_EQ(saved.software, "Scanner 2.1");
        EXPECT_EQ(saved.iccLength, sizeof profile);
        auto reloaded = Load("saved.tif");
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(cv::norm(reloaded->GetMat(), image->GetMat(), cv::NORM_INF), 0.0);
        EXPECT_FLOAT_EQ(reloaded->GetImageInfo()->xResolution, image->GetImageInfo()->xResolution);
    }
}

// A page that was no 1-bit TIFF (a binarised colour page, one made in memory) is written with
// CCITT Group 4; a binarised page keeps the unit and the tags of its colour page.
TEST_F(ImageFileMetadataTest, APageOfNoOneBitFileIsWrittenWithGroupFour)
{
    TiffTestFiles::Spec colourSpec;
    colourSpec.width = 20;
    colourSpec.height = 10;
    colourSpec.samplesPerPixel = 3;
    colourSpec.photometric = PHOTOMETRIC_RGB;
    colourSpec.compression = COMPRESSION_LZW;
    colourSpec.resolutionUnit = RESUNIT_CENTIMETER;
    colourSpec.xResolution = 160.0f;
    colourSpec.yResolution = 160.0f;
    colourSpec.moreTags = [](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_BOTRIGHT);
        const std::string profile = Profile("RGB ");
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(profile.size()), profile.data());
    };
    ASSERT_TRUE(TiffTestFiles::Write(Narrow("colour.tif"), colourSpec));
    auto colour = Load("colour.tif");
    ASSERT_NE(colour, nullptr);
    std::unique_ptr<COpenCvBiLevelImage> binarised(
        COpenCvBiLevelImage::Create(20, 10, RGBCOLOUR_WHITE));
    binarised->SetBlack(3, 4);
    binarised->SetImageInfo(colour->GetImageInfo());
    ASSERT_TRUE(SaveOpenCvImage(binarised.get(), CUniString(Path("binarised.tif"))));
    const WrittenTiff saved = WrittenTiff::Of(Narrow("binarised.tif"));
    EXPECT_EQ(saved.compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(saved.unit, RESUNIT_CENTIMETER);
    EXPECT_FLOAT_EQ(saved.x, 160.0f);
    EXPECT_EQ(saved.orientation, ORIENTATION_BOTRIGHT);
    // The colour page's profile describes no 1-bit page; a grey page's profile does.
    EXPECT_EQ(saved.iccLength, 0u);
    auto reloaded = Load("binarised.tif");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->IsBlack(3, 4));
    EXPECT_TRUE(reloaded->IsWhite(4, 4));

    TiffTestFiles::Spec greySpec = colourSpec;
    greySpec.samplesPerPixel = 1;
    greySpec.photometric = PHOTOMETRIC_MINISBLACK;
    greySpec.moreTags = [](TIFF* tiff) {
        const std::string profile = Profile("GRAY");
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(profile.size()), profile.data());
    };
    ASSERT_TRUE(TiffTestFiles::Write(Narrow("grey.tif"), greySpec));
    auto grey = Load("grey.tif");
    ASSERT_NE(grey, nullptr);
    binarised->SetImageInfo(grey->GetImageInfo());
    ASSERT_TRUE(SaveOpenCvImage(binarised.get(), CUniString(Path("binarised-grey.tif"))));
    EXPECT_EQ(WrittenTiff::Of(Narrow("binarised-grey.tif")).iccLength, 128u);

    std::unique_ptr<COpenCvBiLevelImage> fresh(COpenCvBiLevelImage::Create(9, 9, RGBCOLOUR_WHITE));
    ASSERT_TRUE(SaveOpenCvImage(fresh.get(), CUniString(Path("fresh.tif"))));
    EXPECT_EQ(WrittenTiff::Of(Narrow("fresh.tif")).compression, COMPRESSION_CCITTFAX4);
}

// The EXIF and GPS directories and the IPTC block of a page, as a camera or scanner writes them.
struct PageRecords
{
    std::string taken;
    float exposure = 0.0f; // libtiff holds this rational as a float
    std::vector<std::uint16_t> speeds;
    std::vector<unsigned char> comment;
    std::string latitudeRef;
    std::vector<double> latitude;
    std::vector<unsigned char> iptc;
    tdir_t directories = 0;

    // Writes the records into the file being written, whose page directory is written already.
    static void Write(TIFF* tiff)
    {
        std::uint64_t exif = 0;
        std::uint64_t gps = 0;
        const std::uint16_t speeds[] = {200, 400};
        const unsigned char comment[] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'f', '.', ' ', '1', '2'};
        const double latitude[] = {52.0, 6.0, 30.5};
        ASSERT_EQ(TIFFCreateEXIFDirectory(tiff), 0);
        TIFFSetField(tiff, EXIFTAG_DATETIMEORIGINAL, "2021:05:06 07:08:09");
        TIFFSetField(tiff, EXIFTAG_EXPOSURETIME, 0.25);
        TIFFSetField(tiff, EXIFTAG_ISOSPEEDRATINGS, 2, speeds);
        TIFFSetField(tiff, EXIFTAG_USERCOMMENT, std::uint32_t(sizeof comment), comment);
        ASSERT_TRUE(TIFFWriteCustomDirectory(tiff, &exif));
        ASSERT_EQ(TIFFCreateGPSDirectory(tiff), 0);
        TIFFSetField(tiff, GPSTAG_LATITUDEREF, "N");
        TIFFSetField(tiff, GPSTAG_LATITUDE, latitude);
        ASSERT_TRUE(TIFFWriteCustomDirectory(tiff, &gps));
        ASSERT_TRUE(TIFFSetDirectory(tiff, 0));
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, exif);
        TIFFSetField(tiff, TIFFTAG_GPSIFD, gps);
        const unsigned char iptc[] = {0x1C, 0x02, 0x78, 0x00, 0x04, 'P', 'a', 'g', 'e', 0, 0, 0};
        TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, std::uint32_t(sizeof iptc), iptc);
    }

    static PageRecords Of(const std::string& path)
    {
        PageRecords records;
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        EXPECT_NE(tiff, nullptr) << path;
        if (!tiff)
            return records;
        records.directories = TIFFNumberOfDirectories(tiff);
        std::uint32_t length = 0;
        const unsigned char* bytes = nullptr;
        if (TIFFGetField(tiff, TIFFTAG_RICHTIFFIPTC, &length, &bytes))
            records.iptc.assign(bytes, bytes + length);
        toff_t exif = 0;
        toff_t gps = 0;
        TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exif);
        TIFFGetField(tiff, TIFFTAG_GPSIFD, &gps);
        const char* text = nullptr;
        if (exif != 0 && TIFFReadEXIFDirectory(tiff, exif)) {
            if (TIFFGetField(tiff, EXIFTAG_DATETIMEORIGINAL, &text))
                records.taken = text;
            TIFFGetField(tiff, EXIFTAG_EXPOSURETIME, &records.exposure);
            std::uint16_t count = 0;
            const std::uint16_t* speeds = nullptr;
            if (TIFFGetField(tiff, EXIFTAG_ISOSPEEDRATINGS, &count, &speeds))
                records.speeds.assign(speeds, speeds + count);
            if (TIFFGetField(tiff, EXIFTAG_USERCOMMENT, &length, &bytes))
                records.comment.assign(bytes, bytes + length);
        }
        if (gps != 0 && TIFFReadGPSDirectory(tiff, gps)) {
            if (TIFFGetField(tiff, GPSTAG_LATITUDEREF, &text))
                records.latitudeRef = text;
            const double* latitude = nullptr;
            if (TIFFGetField(tiff, GPSTAG_LATITUDE, &latitude))
                records.latitude.assign(latitude, latitude + 3);
        }
        TIFFClose(tiff);
        return records;
    }
};

// A saved page keeps the EXIF and GPS directories and the IPTC block of its file, the 1-bit page
// it was read from or the colour page it was binarised from: they were dropped. A page whose
// EXIF link leads nowhere loads and saves as before, without them.
TEST_F(ImageFileMetadataTest, ASavedPageKeepsTheExifGpsAndIptcRecordsOfItsFile)
{
    TiffTestFiles::Spec bilevel = BiLevelSpec(COMPRESSION_CCITTFAX4, RESUNIT_INCH);
    bilevel.afterPage = &PageRecords::Write;
    ASSERT_TRUE(TiffTestFiles::Write(Narrow("camera.tif"), bilevel));
    const PageRecords source = PageRecords::Of(Narrow("camera.tif"));
    ASSERT_EQ(source.taken, "2021:05:06 07:08:09");
    ASSERT_EQ(source.latitude.size(), 3u);
    ASSERT_FALSE(source.iptc.empty());

    auto page = Load("camera.tif");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(SaveOpenCvImage(page.get(), CUniString(Path("saved.tif"))));
    auto reloaded = Load("saved.tif");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(cv::norm(reloaded->GetMat(), page->GetMat(), cv::NORM_INF), 0.0);

    TiffTestFiles::Spec colour;
    colour.width = 20;
    colour.height = 10;
    colour.samplesPerPixel = 3;
    colour.photometric = PHOTOMETRIC_RGB;
    colour.afterPage = &PageRecords::Write;
    ASSERT_TRUE(TiffTestFiles::Write(Narrow("colour.tif"), colour));
    auto colourPage = Load("colour.tif");
    ASSERT_NE(colourPage, nullptr);
    std::unique_ptr<COpenCvBiLevelImage> binarised(
        COpenCvBiLevelImage::Create(20, 10, RGBCOLOUR_WHITE));
    binarised->SetImageInfo(colourPage->GetImageInfo());
    ASSERT_TRUE(SaveOpenCvImage(binarised.get(), CUniString(Path("binarised.tif"))));

    for (const char* name : {"saved.tif", "binarised.tif"}) {
        SCOPED_TRACE(name);
        const PageRecords saved = PageRecords::Of(Narrow(name));
        EXPECT_EQ(saved.directories, 1);
        EXPECT_EQ(saved.taken, source.taken);
        EXPECT_FLOAT_EQ(saved.exposure, 0.25f);
        EXPECT_EQ(saved.speeds, (std::vector<std::uint16_t>{200, 400}));
        EXPECT_EQ(saved.comment, source.comment);
        EXPECT_EQ(saved.latitudeRef, "N");
        EXPECT_EQ(saved.latitude, source.latitude);
        EXPECT_EQ(saved.iptc, source.iptc);
    }

    // The EXIF link points past the end of the file.
    TiffTestFiles::Spec broken = BiLevelSpec(COMPRESSION_NONE, RESUNIT_INCH);
    broken.moreTags = [](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, std::uint64_t(1) << 30);
    };
    ASSERT_TRUE(TiffTestFiles::Write(Narrow("broken.tif"), broken));
    auto brokenPage = Load("broken.tif");
    ASSERT_NE(brokenPage, nullptr);
    ASSERT_TRUE(SaveOpenCvImage(brokenPage.get(), CUniString(Path("broken-saved.tif"))));
    const PageRecords brokenSaved = PageRecords::Of(Narrow("broken-saved.tif"));
    EXPECT_EQ(brokenSaved.directories, 1);
    EXPECT_TRUE(brokenSaved.taken.empty());
    auto brokenReloaded = Load("broken-saved.tif");
    ASSERT_NE(brokenReloaded, nullptr);
    EXPECT_EQ(cv::norm(brokenReloaded->GetMat(), brokenPage->GetMat(), cv::NORM_INF), 0.0);
}

// The resolution a file states in a real unit is read, whatever the format; a unit of "none"
// (only a pixel aspect) gives no resolution, which the editor then takes as 300 dpi like any
// page that states none.
TEST_F(ImageFileMetadataTest, TheResolutionIsReadFromTiffPngAndJpegFiles)
{
    TiffTestFiles::Spec unitless;
    unitless.resolutionUnit = RESUNIT_NONE;
    ASSERT_TRUE(TiffTestFiles::Write(Narrow("unitless.tif"), unitless));

    const cv::Mat pixels(8, 16, CV_8UC3, cv::Scalar(255, 255, 255));
    for (const char* name :
         {"phys.png", "plain.png", "jfif.jpg", "plain.jpg", "exif-inch.jpg", "exif-cm.jpg"})
        ASSERT_TRUE(cv::imwrite(Narrow(name), pixels)) << name;
    InsertPngResolution("phys.png", 11811, 23622); // 300 and 600 dpi
    SetJfifDensity("jfif.jpg", 1, 300, 600);
    // EXIF blocks beside the image library's JFIF segment, which gives an aspect only.
    // Little-endian: XResolution 400/1, YResolution 800/2, no unit (inches).
    const unsigned char exifInch[] = {
        'E', 'x', 'i', 'f', 0,    0, 'I', 'I', 42,   0, 8, 0, 0,    0, 2, 0, 0x1A, 1, 5, 0,
        1,   0,   0,   0,   38,   0, 0,   0,   0x1B, 1, 5, 0, 1,    0, 0, 0, 46,   0, 0, 0,
        0,   0,   0,   0,   0x90, 1, 0,   0,   1,    0, 0, 0, 0x20, 3, 0, 0, 2,    0, 0, 0};
    // Big-endian: XResolution and YResolution 118/1, ResolutionUnit 3 (centimetres).
    const unsigned char exifCm[] = {
        'E', 'x', 'i', 'f', 0, 0,  'M', 'M',  0, 42, 0, 0, 0, 8, 0, 3,   1, 0x1A, 0, 5,    0, 0,
        0,   1,   0,   0,   0, 50, 1,   0x1B, 0, 5,  0, 0, 0, 1, 0, 0,   0, 50,   1, 0x28, 0, 3,
        0,   0,   0,   1,   0, 3,  0,   0,    0, 0,  0, 0, 0, 0, 0, 118, 0, 0,    0, 1};
    InsertJpegSegment("exif-inch.jpg", 0xE1,
                      QByteArray(reinterpret_cast<const char*>(exifInch), sizeof exifInch));
    InsertJpegSegment("exif-cm.jpg", 0xE1,
                      QByteArray(reinterpret_cast<const char*>(exifCm), sizeof exifCm));

    struct Case
    {
        const char* name;
        float x;
        float y;
        int unit;
    };
    const Case cases[] = {
        {"unitless.tif", 0.0f, 0.0f, RESUNIT_NONE},
        {"phys.png", 300.0f, 600.0f, RESUNIT_CENTIMETER},
        {"plain.png", 0.0f, 0.0f, 0},
        {"jfif.jpg", 300.0f, 600.0f, RESUNIT_INCH},
        {"plain.jpg", 0.0f, 0.0f, 0},
        {"exif-inch.jpg", 400.0f, 400.0f, RESUNIT_INCH},
        {"exif-cm.jpg", 118.0f * 2.54f, 118.0f * 2.54f, RESUNIT_CENTIMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Load(c.name);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->GetImageInfo(), nullptr);
        EXPECT_NEAR(image->GetImageInfo()->xResolution, c.x, 0.05);
        EXPECT_NEAR(image->GetImageInfo()->yResolution, c.y, 0.05);
        EXPECT_EQ(image->GetImageInfo()->resolutionUnit, c.unit);
    }
}

// A black-and-white PNG (read with three channels and classed by sampling) written as the 1-bit
// page: its resolution came out as 0 dpi, and dark grey pixels on the rows the sampling skips
// came out white.
TEST_F(ImageFileMetadataTest, ABlackAndWhitePngWrittenAsOneBitKeepsResolutionAndDarkPixels)
{
    cv::Mat page(12, 24, CV_8UC3, cv::Scalar(255, 255, 255));
    for (int x = 2; x < 10; ++x)
        page.at<cv::Vec3b>(4, x) = cv::Vec3b(0, 0, 0);
    // Odd rows are not sampled. Blue, green, red.
    page.at<cv::Vec3b>(7, 5) = cv::Vec3b(60, 60, 60);
    page.at<cv::Vec3b>(7, 6) = cv::Vec3b(200, 30, 20);
    page.at<cv::Vec3b>(7, 7) = cv::Vec3b(200, 200, 200);
    ASSERT_TRUE(cv::imwrite(Narrow("page.png"), page));
    InsertPngResolution("page.png", 15748, 15748); // 400 dpi
    auto image = Load("page.png");
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(typeid(*image), typeid(COpenCvBiLevelImage));

    ASSERT_TRUE(SaveOpenCvImage(image.get(), CUniString(Path("page.tif"))));
    const WrittenTiff saved = WrittenTiff::Of(Narrow("page.tif"));
    EXPECT_EQ(saved.unit, RESUNIT_CENTIMETER);
    EXPECT_NEAR(saved.x, 157.48f, 0.01);
    auto reloaded = Load("page.tif");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NEAR(reloaded->GetImageInfo()->xResolution, 400.0f, 0.05);
    for (int x = 2; x < 10; ++x)
        EXPECT_TRUE(reloaded->IsBlack(x, 4)) << x;
    EXPECT_TRUE(reloaded->IsBlack(5, 7));
    EXPECT_TRUE(reloaded->IsBlack(6, 7));
    EXPECT_TRUE(reloaded->IsWhite(7, 7));
    EXPECT_TRUE(reloaded->IsWhite(0, 0));
}

// A JPEG or PNG page binarised and saved as the 1-bit TIFF page keeps what its EXIF block states:
// names, orientation, and the EXIF and GPS directories were dropped.
TEST_F(ImageFileMetadataTest, AJpegOrPngPageSavedAsTiffKeepsItsExifBlock)
{
    // The block is a TIFF file's bytes, as cameras and scanners write it.
    TiffTestFiles::Spec block = BiLevelSpec(COMPRESSION_NONE, RESUNIT_INCH);
    block.moreTags = [](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_MAKE, "Scanner Co");
        TIFFSetField(tiff, TIFFTAG_ARTIST, "A. Reader");
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_BOTRIGHT);
    };
    block.afterPage = &PageRecords::Write;
    ASSERT_TRUE(TiffTestFiles::Write(Narrow("block.tif"), block));
    QFile blockFile(Path("block.tif"));
    ASSERT_TRUE(blockFile.open(QIODevice::ReadOnly));
    const QByteArray exif = blockFile.readAll();
    const PageRecords source = PageRecords::Of(Narrow("block.tif"));

    const cv::Mat page(12, 24, CV_8UC3, cv::Scalar(255, 255, 255));
    ASSERT_TRUE(cv::imwrite(Narrow("page.jpg"), page));
    InsertJpegSegment("page.jpg", 0xE1, QByteArray("Exif\0\0", 6) + exif);
    ASSERT_TRUE(cv::imwrite(Narrow("page.png"), page));
    InsertPngChunk("page.png", "eXIf", exif);

    for (const char* name : {"page.jpg", "page.png"}) {
        SCOPED_TRACE(name);
        auto loaded = Load(name);
        ASSERT_NE(loaded, nullptr);
        std::unique_ptr<COpenCvBiLevelImage> binarised(
            COpenCvBiLevelImage::Create(24, 12, RGBCOLOUR_WHITE));
        binarised->SetImageInfo(loaded->GetImageInfo());
        const QString saved = Path(name) + QStringLiteral(".tif");
        ASSERT_TRUE(SaveOpenCvImage(binarised.get(), CUniString(saved)));

        const PageRecords records = PageRecords::Of(saved.toStdString());
        EXPECT_EQ(records.taken, source.taken);
        EXPECT_EQ(records.speeds, (std::vector<std::uint16_t>{200, 400}));
        EXPECT_EQ(records.comment, source.comment);
        EXPECT_EQ(records.latitudeRef, "N");
        EXPECT_EQ(records.latitude, source.latitude);
        EXPECT_EQ(WrittenTiff::Of(saved.toStdString()).orientation, ORIENTATION_BOTRIGHT);
        TIFF* tiff = TIFFOpen(saved.toUtf8().constData(), "r");
        ASSERT_NE(tiff, nullptr);
        const char* make = nullptr;
        const char* artist = nullptr;
        EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_MAKE, &make));
        EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_ARTIST, &artist));
        EXPECT_STREQ(make, "Scanner Co");
        EXPECT_STREQ(artist, "A. Reader");
        TIFFClose(tiff);
    }

    // A block cut short, its links leading past its end, opens and saves the page without what
    // it lacks.
    for (const qsizetype length : {qsizetype(8), qsizetype(40), exif.size() / 2, exif.size() - 1}) {
        SCOPED_TRACE(length);
        ASSERT_TRUE(cv::imwrite(Narrow("cut.jpg"), page));
        InsertJpegSegment("cut.jpg", 0xE1, QByteArray("Exif\0\0", 6) + exif.left(length));
        auto loaded = Load("cut.jpg");
        ASSERT_NE(loaded, nullptr);
        std::unique_ptr<COpenCvBiLevelImage> binarised(
            COpenCvBiLevelImage::Create(24, 12, RGBCOLOUR_WHITE));
        binarised->SetImageInfo(loaded->GetImageInfo());
        EXPECT_TRUE(SaveOpenCvImage(binarised.get(), CUniString(Path("cut.tif"))));
    }
}
