// Bi-level TIFF pages as the loader decodes them: fax pages written as runs of pixels, damaged
// ones included, and pages of several megabytes unpacked strip by strip, against the plain
// decoding of every row into one reused row buffer, unpacked bit by bit.

#include "imaging/ImageFiles.h"
#include "imaging/TiffTestFiles.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

class BiLevelTiffRowsTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const
    {
        return (m_Dir.path() + "/" + QString::fromStdString(name)).toStdString();
    }

    static std::unique_ptr<COpenCvImage> Load(const std::string& path)
    {
        return std::unique_ptr<COpenCvImage>(
            LoadOpenCvImage(CUniString(QString::fromStdString(path))));
    }

    // Every row read with libtiff's scanline reader into one row buffer, cleared once, and
    // unpacked bit by bit (a set bit white unless the page is white-is-zero); empty when a row
    // cannot be read.
    static cv::Mat RowBufferPixels(const std::string& path)
    {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        if (!tiff)
            return cv::Mat();
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        cv::Mat pixels(static_cast<int>(height), static_cast<int>(width), CV_8UC1);
        std::vector<unsigned char> row(static_cast<std::size_t>(TIFFScanlineSize64(tiff)), 0);
        for (std::uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tiff, row.data(), y, 0) < 0) {
                TIFFClose(tiff);
                return cv::Mat();
            }
            for (std::uint32_t x = 0; x < width; ++x) {
                const bool set = (row[x / 8] >> (7 - x % 8)) & 1;
                pixels.at<unsigned char>(static_cast<int>(y), static_cast<int>(x)) =
                    set == (photometric != PHOTOMETRIC_MINISWHITE) ? 255 : 0;
            }
        }
        TIFFClose(tiff);
        return pixels;
    }

    QByteArray BytesOf(const std::string& path) const
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void WriteBytes(const std::string& path, const QByteArray& bytes) const
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Bits of a page of text-like strokes: runs of black of a few pixels on white.
    static unsigned char Strokes(std::uint32_t y, std::size_t i)
    {
        if ((y / 9) % 3 == 2)
            return 0;
        const std::size_t seed = (i * 2654435761u) ^ (y / 3 * 40503u);
        return static_cast<unsigned char>((seed >> 7) % 5 == 0 ? (0xF0 >> (seed % 4)) : 0);
    }

private:
    QTemporaryDir m_Dir;
};

} // namespace

// Fax pages whole, cut short (their strip's byte count lowered, so that the decoder ends the
// page early without a failure) and with bytes overwritten in the middle of the data: the loader
// writes the runs as pixels, and every pixel is the one the decoding into one row buffer gives,
// also where the decoder leaves the rest of a row or whole rows as the buffer held them.
TEST_F(BiLevelTiffRowsTest, FaxPagesGiveThePixelsOfARowBufferDamagedOrNot)
{
    enum class Damage { None, Cut, Scrambled };
    struct Case
    {
        const char* name;
        std::uint16_t compression;
        std::uint32_t t4Options;
        std::uint16_t photometric;
        Damage damage;
        bool opens;
    };
    const Case cases[] = {
        {"g4.tif", COMPRESSION_CCITTFAX4, 0, PHOTOMETRIC_MINISWHITE, Damage::None, true},
        {"g4-black-is-zero.tif", COMPRESSION_CCITTFAX4, 0, PHOTOMETRIC_MINISBLACK, Damage::None,
         true},
        {"g3-2d.tif", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, PHOTOMETRIC_MINISWHITE,
         Damage::None, true},
        {"g3-1d.tif", COMPRESSION_CCITTFAX3, 0, PHOTOMETRIC_MINISWHITE, Damage::None, true},
        {"g4-cut.tif", COMPRESSION_CCITTFAX4, 0, PHOTOMETRIC_MINISWHITE, Damage::Cut, true},
        {"g4-cut-black-is-zero.tif", COMPRESSION_CCITTFAX4, 0, PHOTOMETRIC_MINISBLACK, Damage::Cut,
         true},
        {"g4-scrambled.tif", COMPRESSION_CCITTFAX4, 0, PHOTOMETRIC_MINISWHITE, Damage::Scrambled,
         true},
        {"g3-2d-cut.tif", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, PHOTOMETRIC_MINISWHITE,
         Damage::Cut, false},
        {"g3-1d-scrambled.tif", COMPRESSION_CCITTFAX3, 0, PHOTOMETRIC_MINISWHITE, Damage::Scrambled,
         false},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.name);
        TiffTestFiles::Spec spec;
        // Rows of an odd count of pixels, so that each ends inside a byte.
        spec.width = 203;
        spec.height = 151;
        spec.bitsPerSample = 1;
        spec.photometric = c.photometric;
        spec.compression = c.compression;
        spec.byte = &Strokes;
        const std::uint32_t t4Options = c.t4Options;
        spec.moreTags = [&](TIFF* tiff) {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, spec.height);
            if (c.compression == COMPRESSION_CCITTFAX3)
                TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, t4Options);
        };
        ASSERT_TRUE(TiffTestFiles::Write(path, spec)) << c.name;
        if (c.damage != Damage::None) {
            QByteArray bytes = BytesOf(path);
            char* counts = TiffTestFiles::EntryOf(bytes, TIFFTAG_STRIPBYTECOUNTS);
            char* offsets = TiffTestFiles::EntryOf(bytes, TIFFTAG_STRIPOFFSETS);
            ASSERT_TRUE(counts && offsets) << c.name;
            std::uint32_t count = 0;
            std::uint32_t offset = 0;
            std::memcpy(&count, counts + 8, 4);
            std::memcpy(&offset, offsets + 8, 4);
            if (c.damage == Damage::Cut) {
                count = count * 2 / 5;
                std::memcpy(counts + 8, &count, 4);
            } else {
                for (std::uint32_t i = count / 2; i < count / 2 + 24; ++i)
                    bytes[offset + i] = static_cast<char>(0x5A ^ (i * 29));
            }
            WriteBytes(path, bytes);
        }
        const cv::Mat expected = RowBufferPixels(path);
        ASSERT_EQ(expected.empty(), !c.opens) << c.name;
        const std::unique_ptr<COpenCvImage> image = Load(path);
        if (!c.opens) {
            EXPECT_EQ(image, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(image, nullptr) << c.name;
        ASSERT_EQ(image->GetMat().size(), expected.size()) << c.name;
        EXPECT_EQ(cv::norm(image->GetMat(), expected, cv::NORM_INF), 0.0) << c.name;
    }
}

// Pages of several megabytes are unpacked a strip at a time as each is decoded: in one strip; in
// strips of a few rows, the last one shorter; a page whose strip runs past the end of its file
// is refused.
TEST_F(BiLevelTiffRowsTest, LargePagesUnpackedStripByStrip)
{
    struct Case
    {
        const char* name;
        std::uint16_t compression;
        std::uint32_t rowsPerStrip;
        bool cut;
    };
    const Case cases[] = {
        {"one-strip-lzw.tif", COMPRESSION_LZW, 0, false},
        {"strips-lzw.tif", COMPRESSION_LZW, 7, false},
        {"strips.tif", COMPRESSION_NONE, 64, false},
        {"cut-lzw.tif", COMPRESSION_LZW, 0, true},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.name);
        TiffTestFiles::Spec spec;
        // Over four million pixels, an odd count of rows.
        spec.width = 2061;
        spec.height = 2049;
        spec.bitsPerSample = 1;
        spec.photometric = PHOTOMETRIC_MINISBLACK;
        spec.compression = c.compression;
        spec.byte = &Strokes;
        const std::uint32_t rows = c.rowsPerStrip == 0 ? spec.height : c.rowsPerStrip;
        spec.moreTags = [rows](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows); };
        ASSERT_TRUE(TiffTestFiles::Write(path, spec)) << c.name;
        if (c.cut) {
            QByteArray bytes = BytesOf(path);
            char* offsets = TiffTestFiles::EntryOf(bytes, TIFFTAG_STRIPOFFSETS);
            ASSERT_NE(offsets, nullptr);
            const std::uint32_t nearEnd = std::uint32_t(bytes.size()) - 64;
            std::memcpy(offsets + 8, &nearEnd, 4);
            WriteBytes(path, bytes);
            EXPECT_EQ(Load(path), nullptr) << c.name;
            continue;
        }
        const cv::Mat expected = RowBufferPixels(path);
        ASSERT_FALSE(expected.empty()) << c.name;
        const std::unique_ptr<COpenCvImage> image = Load(path);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(cv::norm(image->GetMat(), expected, cv::NORM_INF), 0.0) << c.name;
    }
}
