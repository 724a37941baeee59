/*
 * Checks the loading and saving of page images by writing real files to a temporary folder and
 * passing them to the loader and saver. Inputs come from libtiff, OpenCV or bytes laid out by
 * hand, so a test can state exactly what a file holds or where it is broken. Loads are judged by
 * the class, size, pixels and file info of the image, refusals by the reason given back or printed
 * to stderr, and saves also by what is left in the folder. The fixture owns the folder that its
 * path, byte and load helpers share. A file must be closed before it is loaded, because its
 * writers may still hold buffered data.
 */
#include "imaging/ImageFiles.h"

#include "imaging/TiffTestFiles.h"

#include "platform/FileNameBytes.h"
#include "platform/FilePaths.h"
#include "support/ForeignNames.h"
#include "support/ManyScanJpeg.h"
#include "support/MemoryBound.h"
#include "support/SmallFileSystem.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <typeinfo>
#include <utility>

using namespace Ostrel;

namespace {

// GoogleTest builds a fresh fixture for each test, so every test starts with an empty folder and
// file names may be reused from one test to another.
class ImageFilesTest : public ::testing::Test
{
protected:
    // Path gives the QString that the loader and Qt take, Narrow the same path as bytes for
    // libtiff, OpenCV and the POSIX calls. Narrow returns a temporary, so its c_str() may be used
    // within the calling expression but must not be kept.
    QString Path(const char* name) const { return m_Dir.path() + "/" + name; }
    std::string Narrow(const char* name) const { return Path(name).toStdString(); }

    // Takes ownership of the raw pointer the loader returns and leaves the mode at its default. A
    // test that needs another mode or the reason for a refusal calls LoadOpenCvImage itself and
    // has to wrap the result in the same way.
    static std::unique_ptr<COpenCvImage> Load(const QString& path)
    {
        return std::unique_ptr<COpenCvImage>(LoadOpenCvImage(CUniString(path)));
    }

    // A file that cannot be opened gives the same empty array as an empty file, so a wrong name
    // shows up later, in the lengths or contents a test builds from the result.
    QByteArray BytesOf(const char* name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The ASSERT macros return from this helper alone: after a failure the test is marked as
    // failed but its body runs on. The file is closed when the helper returns, so its bytes can be
    // loaded straight afterwards.
    void WriteBytes(const char* name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A 1-bit min-is-white page: black where (x + y) % 5 == 0.
    void WriteBiLevelTiff(const char* name, int unit = RESUNIT_INCH)
    {
        TiffTestFiles::Spec spec;
        // A row of 21 pixels takes three bytes and leaves three bits unused, so the last byte of a
        // row also covers columns that are not part of the page.
        spec.width = 21;
        spec.height = 9;
        spec.bitsPerSample = 1;
        spec.photometric = PHOTOMETRIC_MINISWHITE;
        spec.resolutionUnit = unit;
        // Bit 0 of the loop is the leftmost pixel, hence the mask that shifts down from 0x80, and
        // x is i * 8 + bit. In row 1 the pixel x = 4 gives (4 + 1) % 5 = 0, so its bit is set,
        // which is black in a min-is-white page.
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
    // The extension in capitals shows that the letter case of a name does not keep a file from
    // being read as TIFF.
    WriteBiLevelTiff("page.TIF");
    auto image = Load(Path("page.TIF"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(typeid(*image), typeid(COpenCvBiLevelImage));
    EXPECT_EQ(image->GetMat().channels(), 1);
    EXPECT_EQ(image->GetWidth(), 21);
    // In row 1 the pixel at x = 4 has the sum 5 and is black, its neighbour at x = 5 has the sum 6
    // and is white. Testing both catches swapped polarity as well as a shift by one pixel.
    EXPECT_TRUE(image->IsBlack(4, 1));
    EXPECT_TRUE(image->IsWhite(5, 1));
    ASSERT_NE(image->GetImageInfo(), nullptr);
    EXPECT_EQ(image->GetImageInfo()->bitsPerPixel, 1);
    EXPECT_EQ(image->GetImageInfo()->xResolution, 300.0f);
    EXPECT_EQ(image->GetFileName(), QStringLiteral("page.TIF"));
    EXPECT_EQ(image->GetFilePath(), Path("page.TIF"));

    // The same page as PNG is read in colour and classed by sampling.
    ASSERT_TRUE(SaveOpenCvImage(image.get(), CUniString(Path("page.png"))));
    // The class and the storage are separate matters: this page has three channels and is still
    // bi-level, while the TIFF above has one. Its resolution is 0 although the saved image had
    // 300, so 0 has to be taken as unknown.
    auto png = Load(Path("page.png"));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(typeid(*png), typeid(COpenCvBiLevelImage));
    EXPECT_EQ(png->GetMat().channels(), 3);
    EXPECT_EQ(png->GetImageInfo()->xResolution, 0.0f);
}

// A 1-bit page whose two colours are not black and white (a palette of dark blue ink on yellow
// paper) still loads as pixels of 0 and 255: ink read as a grey of 15 was neither black nor
// white, gave no components and was written white by a save of the page.
TEST_F(ImageFilesTest, OneBitPaletteOfOtherColoursLoadsAsBlackAndWhite)
{
    // Both the writer and the final check use this one rule, so they cannot drift apart. The
    // factor 2 for y moves the pattern from row to row: ink lies at x = 0, 3, 6 in row 0 and at x
    // = 1, 4, 7 in row 1.
    const auto ink = [](int x, int y) { return (x + 2 * y) % 3 == 0; };
    {
        TIFF* tiff = TIFFOpen(Narrow("palette.tif").c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 13u);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 5u);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // Entry 0 is the yellow paper and entry 1 the blue ink, so a set bit means ink. The 16-bit
        // blue of 32768 is 128 in 8 bits, and 0.114 * 128 gives the grey of about 15 that lies
        // between black and white.
        std::uint16_t red[2] = {65535, 0};
        std::uint16_t green[2] = {65535, 0};
        std::uint16_t blue[2] = {0, 32768};
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red, green, blue);
        for (int y = 0; y < 5; ++y) {
            // Thirteen pixels need two bytes. Pixel 8 is the first of the second byte: 8 / 8 = 1
            // picks the byte and 0x80 >> 0 the bit.
            unsigned char line[2] = {0, 0};
            for (int x = 0; x < 13; ++x)
                if (ink(x, y))
                    line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            ASSERT_GE(TIFFWriteScanline(tiff, line, static_cast<std::uint32_t>(y), 0), 0);
        }
        TIFFClose(tiff);
    }
    auto image = Load(Path("palette.tif"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(typeid(*image), typeid(COpenCvBiLevelImage));
    ASSERT_TRUE(SaveOpenCvImage(image.get(), CUniString(Path("saved.tif"))));
    auto reloaded = Load(Path("saved.tif"));
    ASSERT_NE(reloaded, nullptr);
    // The reloaded page is checked along with the first one, since a wrong grey could look right
    // in memory and change when the save packs it to one bit.
    for (const COpenCvImage* page : {image.get(), reloaded.get()})
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(page->GetValue(x, y), ink(x, y) ? 0 : 255) << x << ", " << y;
}

TEST_F(ImageFilesTest, ColourAndGreyFilesLoadAsTheirClass)
{
    cv::Mat colour(40, 60, CV_8UC3, cv::Scalar(255, 255, 255));
    // OpenCV keeps the channels as blue, green, red, so this band has blue 200 and red 10. It
    // covers the upper 20 of 40 rows and gives the pages real colour, without which they could be
    // classed as grey.
    colour(cv::Rect(0, 0, 60, 20)).setTo(cv::Scalar(200, 30, 10));
    cv::Mat grey(40, 60, CV_8UC1, cv::Scalar(128));
    ASSERT_TRUE(cv::imwrite(Narrow("colour.jpg"), colour));
    ASSERT_TRUE(cv::imwrite(Narrow("grey.png"), grey));
    ASSERT_TRUE(cv::imwrite(Narrow("colour.tiff"), colour));
    struct Case
    {
        const char* name;
        // A std::type_info cannot be copied, so the case holds a reference. The objects that
        // typeid yields live until the program ends, which keeps the reference valid.
        const std::type_info& kind;
        int bitsPerPixel;
    };
    // The bits per pixel are 0 for the JPEG and the PNG because the loader reports them for TIFF
    // files here; the colour TIFF has 3 samples of 8 bits, so 24.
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
    // The colour accessor gives red first, so the stored blue, green, red of 200, 30, 10 comes
    // back as 10, 30, 200. The uncompressed comparison is made on the TIFF, as JPEG would change
    // the values a little.
    EXPECT_EQ(tiff->GetRGBColor(0, 0), (RGBCOLOUR{10, 30, 200, 0}));

    struct Mode
    {
        int mode;
        const std::type_info& kind;
        int channels;
    };
    // The mode overrides the classing by content: the same grey file becomes a colour image of
    // three channels with 2, a grey one of one channel with 3 and a bi-level one with 4.
    for (const Mode& m :
         {Mode{2, typeid(COpenCvColourImage), 3}, Mode{3, typeid(COpenCvGreyScaleImage), 1},
          Mode{4, typeid(COpenCvBiLevelImage), 1}}) {
        std::unique_ptr<COpenCvImage> image(LoadOpenCvImage(CUniString(Path("grey.png")), m.mode));
        ASSERT_NE(image, nullptr) << m.mode;
        EXPECT_EQ(typeid(*image), m.kind) << m.mode;
        EXPECT_EQ(image->GetMat().channels(), m.channels) << m.mode;
    }
    std::unique_ptr<COpenCvImage> binarised(LoadOpenCvImage(CUniString(Path("grey.png")), 4));
    EXPECT_TRUE(binarised->IsWhite(0, 0)); // 128 is above the threshold 127
    // A mode outside the known range gives a null pointer and not some default kind, so callers
    // have to check the result even for a file that is fine.
    EXPECT_EQ(LoadOpenCvImage(CUniString(Path("grey.png")), 5), nullptr);
}

TEST_F(ImageFilesTest, TiffInfo)
{
    struct Case
    {
        const char* name;
        int unit;
        std::uint16_t photometric;
        std::uint16_t bits;
        std::uint16_t samples;
        float resolution;
        int bitsPerPixel;
    };
    // Resolutions are reported per inch, so 300 per centimetre becomes 300 * 2.54 = 762, while the
    // case without a unit is taken as inches. Bits per pixel are bits times samples, but the CMYK
    // page gives 0 and not 32. The last case is a TIFF by content with a PNG name: the name
    // decides, and its info stays at 0.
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
    // A missing file and an empty path still give an info object with zeros, which is why the
    // result is used here without a test for null.
    for (const QString& path : {Path("missing.tif"), QString()})
        EXPECT_EQ(ReadTiffImageInfo(CUniString(path))->bitsPerPixel, 0);
}

TEST_F(ImageFilesTest, BadFilesGiveNoImageAndSayWhy)
{
    WriteBiLevelTiff("truncated.tif");
    TiffTestFiles::Truncate(Narrow("truncated.tif"), 40);
    cv::Mat page(200, 300, CV_8UC3, cv::Scalar(10, 200, 30));
    ASSERT_TRUE(cv::imwrite(Narrow("truncated.png"), page));
    TiffTestFiles::Truncate(Narrow("truncated.png"), 60);
    ASSERT_TRUE(cv::imwrite(Narrow("truncated.jpg"), page));
    TiffTestFiles::Truncate(Narrow("truncated.jpg"), 300);
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, which leaves a file of zero bytes.
    QFile(Path("empty.png")).open(QIODevice::WriteOnly);
    QFile(Path("empty.tif")).open(QIODevice::WriteOnly);
    {
        QFile text(Path("text.jpg"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not an image at all");
    }
    // Headers that declare pages far beyond the limits: nothing may be allocated for them.
    {
        // The block ends before any load, so both QFile objects flush and close their files first.
        // The declared sides are 0x000186A0 = 100000 for the PNG and 0xFFF0 = 65520 for the JPEG,
        // the numbers that the expected reasons repeat.
        QFile png(Path("absurd.png"));
        ASSERT_TRUE(png.open(QIODevice::WriteOnly));
        const unsigned char header[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0, 0,
                                        13,   'I',  'H', 'D', 'R',  0,    0x01, 0x86, 0xA0, 0, 0x01,
                                        0x86, 0xA0, 8,   2,   0,    0,    0,    0,    0,    0, 0};
        png.write(reinterpret_cast<const char*>(header), sizeof header);
        QFile jpeg(Path("absurd.jpg"));
        ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
        const unsigned char frame[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0,    0, 0xFF, 0xC0, 0, 11, 8,
                                       0xFF, 0xF0, 0xFF, 0xF0, 1, 1, 0x11, 0, 0xFF, 0xD9};
        jpeg.write(reinterpret_cast<const char*>(frame), sizeof frame);
    }
    {
        TIFF* tiff = TIFFOpen(Narrow("absurd.tif").c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 300000u);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 300000u);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        // With one row to a strip, writing row 0 completes a strip and the other 299999 rows can
        // be left out. The file stays small while its directory still declares the full page.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
        std::vector<unsigned char> line(300000);
        TIFFWriteScanline(tiff, line.data(), 0, 0);
        TIFFClose(tiff);
    }
    // A PNG whose head is whole but whose image data is noise.
    QByteArray scrambled = BytesOf("truncated.png");
    for (qsizetype i = 60; i < scrambled.size(); ++i)
        scrambled[i] = char(i * 7);
    WriteBytes("scrambled.png", scrambled);
    // Samples of 32 bits, which libtiff turns into no pixels.
    TiffTestFiles::Spec deep;
    deep.bitsPerSample = 32;
    ASSERT_TRUE(TiffTestFiles::Write(Narrow("deep.tif"), deep));
    ASSERT_TRUE(QDir(m_Dir.path()).mkdir(QStringLiteral("folder.tif")));
    // Without a writer, opening it would wait for ever.
    ASSERT_EQ(::mkfifo(Narrow("pipe.png").c_str(), 0600), 0);
    // A link to a device has to be judged by its target: reading this one would go on without end.
    // The link below points to itself, so it has no target to judge and needs a reason of its own.
    ASSERT_EQ(::symlink("/dev/zero", Narrow("device.png").c_str()), 0);
    ASSERT_EQ(::symlink("loop.png", Narrow("loop.png").c_str()), 0);
    // 116 bytes whose text chunk declares 2 GB: the decoder would set them aside.
    {
        // The first 33 bytes are the 8 of the PNG signature and the 25 of the IHDR chunk, so the
        // crafted chunk follows a valid head.
        QByteArray png = BytesOf("truncated.png").left(33);
        const char text[] = "\x7F\xFF\xFF\xFFtEXtComment\0a crafted text chunk.";
        // The array holds a NUL inside the text, so the length comes from sizeof, less the closing
        // NUL. That makes 37 bytes and 70 so far; 34 bytes of filler and the 12 of the IEND chunk
        // bring the file to 116.
        png.append(text, sizeof text - 1);
        png.append(QByteArray(116 - png.size() - 12, 'x'));
        png.append(QByteArray("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
        ASSERT_EQ(png.size(), 116);
        WriteBytes("huge-text.png", png);
    }

    const std::string undecoded = "the image data could not be decoded: the file is damaged, cut "
                                  "short or of a kind that is not read";
    const std::string cut = "the file is damaged or cut short: its IDAT chunk declares ";
    // Each text is the start of the reason, as some go on with a decoder's own words. For
    // huge-text.png the chunk data starts at byte 41 of 116, which leaves 75 bytes, and 4 of these
    // are the checksum: hence the 71.
    const std::pair<const char*, std::string> cases[] = {
        {"missing.tif", "the file does not exist"},
        {"folder.tif", "it is a folder"},
        {"pipe.png", "it is not a file"},
        {"device.png", "it is not a file"},
        {"loop.png", "its symbolic links lead round in a loop"},
        {"huge-text.png", "the file is damaged or cut short: its tEXt chunk declares 2147483647 "
                          "bytes, more than the 71 left in the file"},
        {"empty.png", "the file is empty"},
        {"empty.tif", "the file is empty"},
        {"text.jpg", "the file is not of an image format that is read"},
        {"truncated.tif", "the TIFF file could not be opened ("},
        {"truncated.png", cut},
        {"truncated.jpg", undecoded},
        {"scrambled.png", cut},
        {"deep.tif", "this kind of TIFF file is not read (Sorry, can not handle images with 32-bit "
                     "samples)"},
        {"absurd.png", "the declared size 100000 x 100000 is beyond the accepted limits"},
        {"absurd.jpg", "the declared size 65520 x 65520 is beyond the accepted limits"},
        {"absurd.tif", "the declared size 300000 x 300000 is beyond the accepted limits"},
    };
    for (const auto& [name, reason] : cases) {
        // The text set beforehand matches none of the reasons, so a refusal that forgets to fill
        // in the reason fails the check.
        std::string told = "not set";
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadOpenCvImage(CUniString(Path(name)), 1, &told), nullptr) << name;
        const std::string printed = testing::internal::GetCapturedStderr();
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the reason begins with the expected text. The printed output is searched as a whole
        // instead, since a decoder may print lines of its own before the loader's.
        EXPECT_EQ(told.rfind(reason, 0), 0u) << name << ": " << told;
        EXPECT_NE(printed.find(Narrow(name) + ": " + told), std::string::npos) << printed;
    }
}

TEST_F(ImageFilesTest, BiLevelTiffSaveReloadsIdenticalWithResolution)
{
    // The centimetre unit makes the check below stronger: a save that kept the number 300 but lost
    // or changed the unit would give 300 per inch, not 762.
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
    // The largest difference over all pixels is 0 only if every pixel is equal, so this one number
    // compares the whole pages.
    EXPECT_EQ(cv::norm(reloaded->GetMat(), image->GetMat(), cv::NORM_INF), 0.0);
    EXPECT_EQ(Entries(), (QStringList{"Saved.TIFF", "source.tif"}));

    // A grey image to a .tif path goes through the image library with 8 bits.
    cv::Mat grey(5, 5, CV_8UC1, cv::Scalar(90));
    std::unique_ptr<COpenCvImage> greyImage(
        COpenCvImage::CreateFromMat(COpenCvImage::KIND_GREY, grey, false));
    ASSERT_TRUE(SaveOpenCvImage(greyImage.get(), CUniString(Path("grey.tif"))));
    EXPECT_EQ(ReadTiffImageInfo(CUniString(Path("grey.tif")))->bitsPerPixel, 8);
}

// A folder and names written in Latin-1, whose bytes are no UTF-8: black-and-white TIFF and PNG
// pages are saved there under their own names, saved again over themselves, and read back, with
// nothing left beside them.
TEST_F(ImageFilesTest, PagesAreSavedUnderNamesThatAreNoUtf8)
{
    WriteBiLevelTiff("source.tif", RESUNIT_INCH);
    auto image = Load(Path("source.tif"));
    ASSERT_NE(image, nullptr);
    // The byte 0xE9 opens a longer sequence in UTF-8 but ends the name here, and the 0xE2 in the
    // file names is followed by a plain g. Neither can be decoded, so a path that passes through
    // UTF-8 on its way to the disk would name a different file.
    const TestSupport::ForeignFolder folder(QFile::encodeName(Path("caf")) + "\xe9");
    for (const char* name : {"/p\xe2ge.tif", "/p\xe2ge.png"}) {
        SCOPED_TRACE(name);
        const CUniString path(FileNameFromBytes(folder.Path() + name));
        // The first round creates the file and the second replaces it, which are different cases
        // for a save that writes a temporary file and moves it into place.
        for (int time = 0; time < 2; ++time) {
            QString reason;
            ASSERT_TRUE(SaveOpenCvImage(image.get(), path, &reason)) << reason.toStdString();
        }
        auto reloaded = Load(path);
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(reloaded->GetWidth(), image->GetWidth());
        EXPECT_EQ(reloaded->GetHeight(), image->GetHeight());
    }
    // A save cut short leaves its temporary, which the next save of that file takes away.
    const QByteArray leftover = folder.Path() + "/.~p\xe2ge.tif.123.tif";
    ASSERT_TRUE(TestSupport::WriteFileByBytes(leftover, "x"));
    ASSERT_TRUE(SaveOpenCvImage(image.get(),
                                CUniString(FileNameFromBytes(folder.Path() + "/p\xe2ge.tif"))));
    EXPECT_EQ(FolderEntries(FileNameFromBytes(folder.Path())).size(), 2);
}

TEST_F(ImageFilesTest, FailedSaveKeepsThePreviousFileAndReportsFalse)
{
    WriteBiLevelTiff("page.tif");
    // The contents are taken before any save is tried, as the refused saves below are judged by
    // comparing the file with these bytes.
    const QByteArray before = [&] {
        QFile file(Path("page.tif"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // Read and write for the owner and read for the group is 0640, while a new file under the
    // usual umask of 022 gets 0644. A save that did not carry the permissions over would therefore
    // show.
    ASSERT_TRUE(QFile::setPermissions(Path("page.tif"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    std::unique_ptr<COpenCvImage> empty(
        COpenCvImage::CreateFromMat(COpenCvImage::KIND_BILEVEL, cv::Mat(0, 0, CV_8UC1), false));
    ASSERT_NE(empty, nullptr);
    std::unique_ptr<COpenCvBiLevelImage> page(COpenCvBiLevelImage::Create(4, 4, RGBCOLOUR_BLACK));
    ASSERT_TRUE(QDir(m_Dir.path()).mkdir("folder.tif"));

    // The refusals are, in order: an image without pixels, a missing folder, a target that is
    // itself a folder, an extension with no known format, no image, and an empty path. They stand
    // before the successful save, which replaces the page they are compared with.
    EXPECT_FALSE(SaveOpenCvImage(empty.get(), CUniString(Path("page.tif"))));
    EXPECT_FALSE(SaveOpenCvImage(page.get(), CUniString(Path("no/such/folder/page.tif"))));
    EXPECT_FALSE(SaveOpenCvImage(page.get(), CUniString(Path("folder.tif"))));
    EXPECT_FALSE(SaveOpenCvImage(page.get(), CUniString(Path("page.unknownformat"))));
    EXPECT_FALSE(SaveOpenCvImage(nullptr, CUniString(Path("x.tif"))));
    EXPECT_FALSE(SaveOpenCvImage(page.get(), CUniString()));

    QFile file(Path("page.tif"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The folder named folder.tif is still there but is not listed, because Entries asks for
    // files. Hidden files are included, so a leftover temporary file with a leading dot would
    // show.
    EXPECT_EQ(Entries(), QStringList{"page.tif"});

    // A successful save replaces the file and keeps its permissions.
    ASSERT_TRUE(SaveOpenCvImage(page.get(), CUniString(Path("page.tif"))));
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(Narrow("page.tif")).permissions(),
              perms::owner_read | perms::owner_write | perms::group_read);
    auto reloaded = Load(Path("page.tif"));
    ASSERT_NE(reloaded, nullptr);
    // In the earlier page the pixel (3, 3) has the sum 6 and is white, so black here proves that
    // the new page was read and not the old one.
    EXPECT_TRUE(reloaded->IsBlack(3, 3));
}

// A disk that fills up during the write and a file system that turned read-only: each save says
// so with the system's reason and leaves the page written before whole, with no temporary file
// beside it.
TEST_F(ImageFilesTest, SavesMeetingAFullOrReadOnlyDiskKeepThePreviousPage)
{
    TestSupport::SmallFileSystem disk(600);
    // Where mounting is not allowed the test is skipped and not failed, so a run without that
    // right says nothing about full disks.
    if (!disk.IsMounted())
        GTEST_SKIP() << "mounting a small file system needs the right to mount";
    std::unique_ptr<COpenCvBiLevelImage> small(
        COpenCvBiLevelImage::Create(40, 30, RGBCOLOUR_WHITE));
    small->SetBlack(3, 4);
    cv::Mat colour(700, 700, CV_8UC3);
    // Random colours hardly compress: 700 * 700 * 3 bytes are about 1.47 million, so the PNG
    // cannot shrink to fit. A plain page of the same size would compress to very little and be
    // saved without trouble.
    cv::randu(colour, cv::Scalar::all(0), cv::Scalar::all(255));
    std::unique_ptr<COpenCvImage> noise(
        COpenCvImage::CreateFromMat(COpenCvImage::KIND_COLOUR, colour, false));
    // Noise, which no compression shrinks: packed eight pixels to a byte it needs a megabyte.
    std::unique_ptr<COpenCvBiLevelImage> large(
        COpenCvBiLevelImage::Create(3000, 3000, RGBCOLOUR_BLACK));
    // The test relies on this cv::Mat sharing its pixels with the page, as copies of a cv::Mat
    // header do, because it is large itself that is saved. The upper bound of randu is exclusive,
    // so the values are 0 and 1, and the multiplication in place turns them into 0 and 255.
    cv::Mat largePixels = large->GetMat();
    cv::randu(largePixels, cv::Scalar(0), cv::Scalar(2));
    largePixels *= 255;
    const QStringList names{"page.tif", "page.png"};
    std::map<QString, QByteArray> before;
    for (const QString& name : names) {
        // The small page must fit on the disk in both formats, as these files are the previous
        // pages that the failing saves have to leave whole.
        ASSERT_TRUE(SaveOpenCvImage(small.get(), CUniString(disk.Path(name))))
            << name.toStdString();
        QFile file(disk.Path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        before[name] = file.readAll();
    }
    // Run after each kind of failure, this compares both files byte for byte and lists the folder
    // with hidden files. A truncated page and a forgotten temporary file are thus both caught, and
    // the text passed in tells which phase did it.
    const auto unchanged = [&](const char* when) {
        for (const QString& name : names) {
            QFile file(disk.Path(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before[name]) << when << " " << name.toStdString();
        }
        EXPECT_EQ(QDir(disk.Path(QString())).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"page.png", "page.tif"}))
            << when;
    };
    QString reason;
    EXPECT_FALSE(SaveOpenCvImage(large.get(), CUniString(disk.Path("page.tif")), &reason));
    EXPECT_EQ(reason, QStringLiteral("No space left on device"));
    // The reason is emptied before the next save, so that the message of the previous failure
    // cannot pass for the new one.
    reason.clear();
    EXPECT_FALSE(SaveOpenCvImage(noise.get(), CUniString(disk.Path("page.png")), &reason));
    EXPECT_EQ(reason, QStringLiteral("No space left on device"));
    unchanged("full during the write");
    // This comes last because no page can be written afterwards. Even the small page, which fitted
    // before, must now fail, and with the reason of the read-only system and not that of a full
    // disk.
    ASSERT_TRUE(disk.MakeReadOnly());
    for (const QString& name : names) {
        reason.clear();
        EXPECT_FALSE(SaveOpenCvImage(small.get(), CUniString(disk.Path(name)), &reason))
            << name.toStdString();
        EXPECT_EQ(reason, QStringLiteral("Read-only file system")) << name.toStdString();
    }
    unchanged("read-only");
}

namespace {

// A page of the kind with a pattern in every byte, so that bit order, channel order and row order
// all show.
TiffTestFiles::Spec PatternSpec(std::uint16_t bits, std::uint16_t samples,
                                std::uint16_t photometric,
                                std::uint16_t compression = COMPRESSION_NONE)
{
    TiffTestFiles::Spec spec;
    // The width is no multiple of 8 on purpose: a 1-bit row of 37 pixels takes five bytes and
    // leaves three bits over. A decoder that unpacks whole bytes would run past the end of the
    // row.
    spec.width = 37;
    spec.height = 11;
    spec.bitsPerSample = bits;
    spec.samplesPerPixel = samples;
    spec.photometric = photometric;
    spec.compression = compression;
    // Neighbouring bytes differ by 37 and rows by 101, and the exclusive or breaks up the regular
    // steps. For row 1, byte 4 it gives (148 + 101) ^ 1 = 248. The cast keeps the low eight bits.
    spec.byte = [](std::uint32_t y, std::size_t i) {
        return static_cast<unsigned char>((i * 37 + y * 101) ^ (i >> 2));
    };
    return spec;
}

} // namespace

TEST_F(ImageFilesTest, TiffPagesDecodeAsTheImageLibraryReadsThem)
{
    struct Case
    {
        const char* name;
        TiffTestFiles::Spec spec;
    };
    TiffTestFiles::Spec separate = PatternSpec(8, 3, PHOTOMETRIC_RGB);
    separate.planar = PLANARCONFIG_SEPARATE;
    // Strips of a few rows, the last one shorter, and a page wide enough for whole vector steps
    // of unpacked bits besides the odd pixels at the end of each row.
    const auto striped = [](TiffTestFiles::Spec spec, std::uint32_t rows) {
        spec.moreTags = [rows](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows); };
        return spec;
    };
    TiffTestFiles::Spec wide = striped(PatternSpec(1, 1, PHOTOMETRIC_MINISBLACK), 4);
    // At 203 pixels a row has 25 whole bytes and 3 pixels more, so both the fast path and the
    // remainder of an unpacking loop take part.
    wide.width = 203;
    const Case cases[] = {
        {"white-is-zero.tif", PatternSpec(1, 1, PHOTOMETRIC_MINISWHITE)},
        {"black-is-zero-lzw.tif", PatternSpec(1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW)},
        {"g4.tif", PatternSpec(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4)},
        {"grey.tif", PatternSpec(8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW)},
        {"grey-white-is-zero.tif", PatternSpec(8, 1, PHOTOMETRIC_MINISWHITE)},
        {"grey16.tif", PatternSpec(16, 1, PHOTOMETRIC_MINISBLACK)},
        {"rgb.tif", PatternSpec(8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE)},
        {"rgba.tif", PatternSpec(8, 4, PHOTOMETRIC_RGB)},
        {"separate.tif", separate},
        {"palette.tif", PatternSpec(8, 1, PHOTOMETRIC_PALETTE)},
        {"rgb-named.png", PatternSpec(8, 3, PHOTOMETRIC_RGB)},
        {"grey-strips.tif", striped(PatternSpec(8, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW), 3)},
        {"rgb-strips.tif", striped(PatternSpec(8, 3, PHOTOMETRIC_RGB), 4)},
        {"wide-black-is-zero.tif", wide},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(TiffTestFiles::Write(Narrow(c.name), c.spec)) << c.name;
    // A colour page compressed with JPEG (YCbCr, subsampled), and one in tiles.
    cv::Mat colour(40, 70, CV_8UC3);
    cv::randu(colour, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::GaussianBlur(colour, colour, cv::Size(7, 7), 0);
    // The rows are handed to libtiff in OpenCV's blue, green, red order although the tags say RGB.
    // That does no harm, because the expected pixels are read back from the same file and not
    // taken from this matrix.
    for (const bool jpeg : {true, false}) {
        TIFF* tiff = TIFFOpen(Narrow(jpeg ? "jpeg.tif" : "tiled.tif").c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 70u);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 40u);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        if (jpeg) {
            // The compression is set before the colour mode because libtiff knows the JPEG tags
            // only once that codec is chosen. With the RGB mode libtiff converts the rows to YCbCr
            // itself. Strips of 16 rows fit the blocks of subsampled colour, and the 40 rows make
            // strips of 16, 16 and 8.
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
            for (int y = 0; y < colour.rows; ++y)
                ASSERT_GE(TIFFWriteScanline(tiff, colour.ptr(y), static_cast<std::uint32_t>(y), 0),
                          0);
        } else {
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 32u);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16u);
            std::vector<unsigned char> tile(static_cast<std::size_t>(TIFFTileSize(tiff)), 0);
            // The page of 70 x 40 needs three columns of tiles and three rows of them. The inner
            // loops stop at the page's edge: the last column starts at x = 64 and copies 6 pixels
            // to a row. The rest of the buffer keeps bytes of the tile before, which lie outside
            // the page and do not show.
            for (int y0 = 0; y0 < colour.rows; y0 += 16)
                for (int x0 = 0; x0 < colour.cols; x0 += 32) {
                    for (int y = 0; y < 16 && y0 + y < colour.rows; ++y)
                        for (int x = 0; x < 32 && x0 + x < colour.cols; ++x)
                            std::memcpy(&tile[(static_cast<std::size_t>(y) * 32 + x) * 3],
                                        colour.ptr(y0 + y) + (x0 + x) * 3, 3);
                    ASSERT_GE(TIFFWriteTile(tiff, tile.data(), static_cast<std::uint32_t>(x0),
                                            static_cast<std::uint32_t>(y0), 0, 0),
                              0);
                }
        }
        TIFFClose(tiff);
    }
    std::vector<const char*> names;
    for (const Case& c : cases)
        names.push_back(c.name);
    names.push_back("jpeg.tif");
    names.push_back("tiled.tif");
    for (const char* name : names) {
        for (int mode : {1, 2, 3}) {
            std::unique_ptr<COpenCvImage> image(LoadOpenCvImage(CUniString(Path(name)), mode));
            ASSERT_NE(image, nullptr) << name << " mode " << mode;
            // Mode 3 asks for grey outright, while mode 1 gives a single channel just for pages
            // whose file info says one bit. The info of rgb-named.png is 0 because of its name, so
            // that page is compared in colour, as it should be.
            const bool grey =
                mode == 3
                || (mode == 1 && ReadTiffImageInfo(CUniString(Path(name)))->bitsPerPixel == 1);
            const cv::Mat expected =
                cv::imread(Narrow(name), (grey ? cv::IMREAD_GRAYSCALE : cv::IMREAD_COLOR)
                                             | cv::IMREAD_IGNORE_ORIENTATION);
            // Type and size are compared first, with assertions that end the test, because
            // cv::norm throws when the two matrices do not match in these.
            ASSERT_EQ(image->GetMat().type(), expected.type()) << name << " mode " << mode;
            ASSERT_EQ(image->GetMat().size(), expected.size()) << name << " mode " << mode;
            EXPECT_EQ(cv::norm(image->GetMat(), expected, cv::NORM_INF), 0.0)
                << name << " mode " << mode;
        }
    }
}

namespace {

// Writes the low count bytes, lowest first: 18000 is 0x4650 and becomes 50 46 00 00 with a count
// of 4. A value too large for the count loses its upper bytes without notice, and the vector must
// already be long enough, as nothing is checked.
void PutLittle(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// The counterpart with the highest byte first: 300000 is 0x000493E0 and becomes 00 04 93 E0 with a
// count of 4. The same preconditions hold as for PutLittle.
void PutBig(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + static_cast<std::size_t>(i)] =
            static_cast<unsigned char>(value >> (8 * (count - 1 - i)));
}

// A 64-byte run-length BMP the image library decodes to a page of the declared size: file
// header, info header, a palette of one entry and a run that ends the bitmap at once.
std::vector<unsigned char> RunLengthBmp(std::uint32_t width, std::int32_t height,
                                        std::uint32_t infoSize = 40)
{
    std::vector<unsigned char> bytes(64, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLittle(bytes, 2, 64, 4);
    // The pixel data starts at 58: 14 bytes of file header, 40 of info header and 4 for the single
    // palette entry. Byte 58 stays 0 and, with the 1 at byte 59, forms the end mark of the
    // run-length data.
    PutLittle(bytes, 10, 58, 4);
    PutLittle(bytes, 14, infoSize, 4);
    // The old header of 12 bytes has sides of two bytes each, so 65535 is the largest that fits.
    // The function returns early because the fields below belong to the longer header and would
    // lie elsewhere.
    if (infoSize == 12) {
        PutLittle(bytes, 18, width, 2);
        PutLittle(bytes, 20, static_cast<std::uint32_t>(height), 2);
        return bytes;
    }
    PutLittle(bytes, 18, width, 4);
    // The height is signed, and a negative one means that the rows run from top to bottom. The
    // cast keeps the bit pattern, so -18000 is stored as it must be and a reader has to take its
    // absolute value.
    PutLittle(bytes, 22, static_cast<std::uint32_t>(height), 4);
    PutLittle(bytes, 26, 1, 2);
    PutLittle(bytes, 28, 8, 2);
    PutLittle(bytes, 30, 1, 4); // run-length 8-bit
    PutLittle(bytes, 34, 2, 4);
    PutLittle(bytes, 46, 1, 4); // colours used
    PutLittle(bytes, 54, 0x00FFFFFF, 4);
    bytes[59] = 1; // end of bitmap
    return bytes;
}

std::vector<unsigned char> Jp2(std::uint32_t width, std::uint32_t height)
{
    std::vector<unsigned char> bytes = {
        0,   0,   0,   12,  'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n', 0,   0,   0,   20,
        'f', 't', 'y', 'p', 'j', 'p', '2', ' ', 0,    0,    0,    0,    'j', 'p', '2', ' ',
        0,   0,   0,   45,  'j', 'p', '2', 'h', 0,    0,    0,    22,   'i', 'h', 'd', 'r'};
    // The boxes above end at byte 48, where the 14 bytes of the image header's contents begin. The
    // height comes before the width in this format, the reverse of the other headers here. The
    // file stops there, with no image data behind it.
    bytes.resize(bytes.size() + 14, 0);
    PutBig(bytes, 48, height, 4);
    PutBig(bytes, 52, width, 4);
    return bytes;
}

std::vector<unsigned char> Codestream(std::uint32_t width, std::uint32_t height)
{
    std::vector<unsigned char> bytes = {0xFF, 0x4F, 0xFF, 0x51, 0, 41, 0, 0};
    bytes.resize(60, 0);
    // The two markers, the segment length and the capability field fill bytes 0 to 7, so the sides
    // start at 8, this time with the width first.
    PutBig(bytes, 8, width, 4);
    PutBig(bytes, 12, height, 4);
    return bytes;
}

std::vector<unsigned char> WebPExtended(std::uint32_t width, std::uint32_t height)
{
    std::vector<unsigned char> bytes = {'R', 'I', 'F', 'F', 30,  0,   0,  0, 'W', 'E',
                                        'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0,   0};
    bytes.resize(40, 0);
    // The format stores each side less one in three bytes, so 1 << 20 is written as 0x0FFFFF. A
    // side of 0 must not be passed, as it would wrap round to the largest value.
    PutLittle(bytes, 24, width - 1, 3);
    PutLittle(bytes, 27, height - 1, 3);
    return bytes;
}

std::vector<unsigned char> SunRaster(std::uint32_t width, std::uint32_t height)
{
    std::vector<unsigned char> bytes(32, 0);
    PutBig(bytes, 0, 0x59A66A95, 4);
    PutBig(bytes, 4, width, 4);
    PutBig(bytes, 8, height, 4);
    PutBig(bytes, 12, 8, 4);
    return bytes;
}

std::vector<unsigned char> Text(const char* text)
{
    // The length comes from strlen, so the closing NUL is left out and text with a NUL inside
    // would be cut there.
    return std::vector<unsigned char>(text, text + std::strlen(text));
}

} // namespace

TEST_F(ImageFilesTest, RunLengthBmpDeclaringAHugePageAllocatesNothing)
{
    const std::vector<unsigned char> bmp = RunLengthBmp(18000, 18000);
    ASSERT_EQ(bmp.size(), 64u);
    QFile file(Path("huge.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bmp.data()), static_cast<qint64>(bmp.size()));
    // The file object lives on to the end of the test, so it is closed by hand; without that the
    // 64 bytes might still sit in its buffer when the loader opens the file.
    file.close();
    // 0: no image and the resident memory grew by less than 64 MB; 1: an image was made; 2: no
    // image, but memory near the 972 MB of the page was taken. The address-space bound is above
    // the page's size, so that an attempt to decode it shows in the resident memory.
    const int result = TestSupport::RunWithinMemoryBound(2048ull << 20, [&] {
        const long before = TestSupport::ResidentKilobytes();
        std::unique_ptr<COpenCvImage> image(LoadOpenCvImage(CUniString(Path("huge.bmp"))));
        // On Linux ru_maxrss is the peak in kilobytes, which is why it is compared with 64 * 1024.
        // Being a peak, it also shows a page that was allocated and given back before the loader
        // returned, which the current memory use would not.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        if (image)
            return 1;
        return usage.ru_maxrss - before < 64 * 1024 ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
}

TEST_F(ImageFilesTest, EveryFormatHasItsDeclaredSizeChecked)
{
    {
        TIFF* tiff = TIFFOpen(Narrow("huge-page.tif").c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 18000u);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 18000u);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
        std::vector<unsigned char> line(18000);
        TIFFWriteScanline(tiff, line.data(), 0, 0);
        TIFFClose(tiff);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(Path("huge-page.tif")), nullptr);
    // The whole output is compared, not just a part, so this also shows that no decoder printed a
    // message and that the line was written once.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Image not loaded: " + Narrow("huge-page.tif")
                  + ": the declared size 18000 x 18000 is beyond the accepted limits\n");
    // All but the last two files declare a page far too large, each in the header of its own
    // format. The last two break off before the size is complete, and a size that cannot be read
    // has to lead to a refusal as well.
    const struct
    {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"huge.tif", RunLengthBmp(18000, 18000)}, // a BMP named as TIFF
        {"top-down.bmp", RunLengthBmp(18000, -18000)},
        {"core.bmp", RunLengthBmp(65535, 65535, 12)},
        {"huge.jp2", Jp2(300000, 300000)},
        {"huge.j2k", Codestream(300000, 300000)},
        {"huge.pgm", Text("P5\n# a comment\n300000 300000\n255\n")},
        {"huge.pbm", Text("P4 300000 300000\n")},
        {"huge.webp", WebPExtended(1 << 20, 1 << 20)},
        {"huge.ras", SunRaster(300000, 300000)},
        {"no-size.bmp", Text("BM")},
        {"no-size.pgm", Text("P5 300")},
    };
    for (const auto& c : cases) {
        QFile file(Path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<qint64>(c.bytes.size()));
        file.close();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Load(Path(c.name)), nullptr) << c.name;
        EXPECT_NE(
            testing::internal::GetCapturedStderr().find("Image not loaded: " + Narrow(c.name)),
            std::string::npos)
            << c.name;
    }

    // Pages of a sane size in each of these formats load with their size.
    cv::Mat page(64, 96, CV_8UC3, cv::Scalar(40, 120, 200));
    page(cv::Rect(0, 0, 25, 15)).setTo(cv::Scalar(0, 0, 0));
    cv::Mat grey;
    cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
    for (const char* name : {"page.bmp", "page.jp2", "page.pgm", "page.ppm", "page.pbm",
                             "page.webp", "page.ras", "page.png", "page.jpg"}) {
        const std::string extension = QString(name).section('.', 1).toStdString();
        // The PGM and PBM formats hold a single channel, so they get the grey version of the page,
        // the others the colour one.
        ASSERT_TRUE(
            cv::imwrite(Narrow(name), extension == "pgm" || extension == "pbm" ? grey : page))
            << name;
        auto image = Load(Path(name));
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->GetWidth(), 96) << name;
        EXPECT_EQ(image->GetHeight(), 64) << name;
    }
    // The bare codestream inside the JP2 file's last box.
    QFile jp2(Path("page.jp2"));
    ASSERT_TRUE(jp2.open(QIODevice::ReadOnly));
    const QByteArray boxes = jp2.readAll();
    // The box type is followed at once by the box contents, so the codestream begins four bytes
    // after the match. The assertion covers both a missing box, for which indexOf gives -1, and a
    // match at the very start.
    const qsizetype codestream = boxes.indexOf("jp2c");
    ASSERT_GT(codestream, 0);
    QFile j2k(Path("page.j2k"));
    ASSERT_TRUE(j2k.open(QIODevice::WriteOnly));
    j2k.write(boxes.mid(codestream + 4));
    j2k.close();
    auto bare = Load(Path("page.j2k"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetWidth(), 96);
    EXPECT_EQ(bare->GetHeight(), 64);
    // Lossless WebP as well as the lossy kind written above.
    ASSERT_TRUE(cv::imwrite(Narrow("lossless.webp"), page, {cv::IMWRITE_WEBP_QUALITY, 101}));
    auto lossless = Load(Path("lossless.webp"));
    ASSERT_NE(lossless, nullptr);
    EXPECT_EQ(lossless->GetWidth(), 96);
}

// The scans are counted before the decoder sees the file: it would go over the page once for
// each of them.
TEST_F(ImageFilesTest, AJpegOfMoreScansThanEncodersWriteIsRefused)
{
    // The argument is one less than the scans in the file: 99 makes the 100 that are still
    // accepted, 100 makes the 101 named in the reason. The two files therefore stand on either
    // side of the limit.
    WriteBytes("hundred.jpg", TestSupport::ManyScanJpeg(99));
    WriteBytes("too-many.jpg", TestSupport::ManyScanJpeg(100));
    auto hundred = Load(Path("hundred.jpg"));
    ASSERT_NE(hundred, nullptr);
    EXPECT_EQ(hundred->GetWidth(), 64);
    EXPECT_EQ(hundred->GetImageInfo()->incomplete, "");

    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(Path("too-many.jpg")), nullptr);
    const std::string reason = "the JPEG file holds 101 scans, more than the 100 accepted";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Image not loaded: " + Narrow("too-many.jpg") + ": " + reason + "\n");
    // The check can also be asked for directly. It gives the same reason the loader prints, and an
    // empty string for a file it does not object to, so the two must be kept in step.
    EXPECT_EQ(ImageFileRefusal(Narrow("too-many.jpg")), reason);
    EXPECT_EQ(ImageFileRefusal(Narrow("hundred.jpg")), "");
}

TEST_F(ImageFilesTest, FormatsWhoseHeaderIsNotReadAreRefusedByTheirFirstBytes)
{
    cv::Mat page(30, 50, CV_8UC3, cv::Scalar(40, 120, 200));
    cv::Mat floats;
    // The pages are scaled to floating-point samples between 0 and 1, as two of the three formats
    // store those.
    page.convertTo(floats, CV_32FC3, 1.0 / 255);
    ASSERT_TRUE(cv::imwrite(Narrow("page.pam"), page));
    ASSERT_TRUE(cv::imwrite(Narrow("page.pfm"), floats));
    ASSERT_TRUE(cv::imwrite(Narrow("page.hdr"), floats));
    for (const char* name : {"page.pam", "page.pfm", "page.hdr"}) {
        // First it is made sure that OpenCV reads the file. Without this a format missing from the
        // OpenCV build would be refused for that reason, and the test would prove nothing about
        // the loader's own choice.
        ASSERT_FALSE(cv::imread(Narrow(name)).empty()) << "the image library reads " << name;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Load(Path(name)), nullptr) << name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Image not loaded: " + Narrow(name)
                      + ": the file is not of an image format that is read\n");
    }
}

TEST_F(ImageFilesTest, RefusedTiffsSayWhy)
{
    // A little-endian TIFF whose one directory declares a page of 0 x 0 pixels.
    const auto entry = [](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        std::string bytes(12, '\0');
        std::memcpy(&bytes[0], &tag, 2);
        std::memcpy(&bytes[2], &type, 2);
        const std::uint32_t one = 1;
        std::memcpy(&bytes[4], &one, 4);
        std::memcpy(&bytes[8], &value, 4);
        return bytes;
    };
    // The explicit length keeps the NUL bytes, at which the string would otherwise end. The 10
    // bytes are the 8 of the file header and the 2 that announce eight entries, so the list below
    // must hold exactly eight, in rising order of their tags.
    std::string empty("II*\0\x08\0\0\0\x08\0", 10);
    for (const auto& [tag, type, value] : {std::tuple{256, 3, 0},
                                           {257, 3, 0},
                                           {258, 3, 8},
                                           {259, 3, 1},
                                           {262, 3, 1},
                                           {273, 4, 0},
                                           {278, 3, 1},
                                           {279, 4, 0}})
        empty += entry(std::uint16_t(tag), std::uint16_t(type), std::uint32_t(value));
    // Four zero bytes say that no further directory follows.
    empty += std::string(4, '\0');
    QFile zero(Path("zero.tif"));
    ASSERT_TRUE(zero.open(QIODevice::WriteOnly));
    zero.write(empty.data(), qint64(empty.size()));
    zero.close();

    // A bi-level page in one G4 strip that the file ends inside: its byte count reaches beyond
    // the end, as in a file cut short behind its directory.
    {
        TIFF* tiff = TIFFOpen(Narrow("g4.tif").c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 640u);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 400u);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        // All 400 rows go into one strip, so the byte count has a single value and stands in the
        // directory entry itself. With more strips the field would hold an offset to a list, and
        // the change below would hit the wrong thing.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 400u);
        std::vector<unsigned char> line(80);
        for (std::uint32_t y = 0; y < 400; ++y) {
            for (std::size_t i = 0; i < line.size(); ++i)
                line[i] = static_cast<unsigned char>((y * 37 + i * 11) % 251);
            ASSERT_GE(TIFFWriteScanline(tiff, line.data(), y, 0), 0);
        }
        TIFFClose(tiff);
    }
    QFile g4(Path("g4.tif"));
    ASSERT_TRUE(g4.open(QIODevice::ReadWrite));
    QByteArray bytes = g4.readAll();
    char* counts = TiffTestFiles::EntryOf(bytes, TIFFTAG_STRIPBYTECOUNTS);
    ASSERT_NE(counts, nullptr);
    // Twice the file size reaches beyond the end wherever the strip starts. The value field is the
    // last four of the entry's 12 bytes, hence the 8 added to its address.
    const std::uint32_t count = std::uint32_t(bytes.size()) * 2;
    std::memcpy(counts + 8, &count, 4);
    // Reading left the position at the end, so without the seek the changed bytes would be
    // appended and the old directory would stay in force.
    g4.seek(0);
    g4.write(bytes);
    g4.close();

    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        {"zero.tif", "the TIFF file could not be opened ("},
        {"g4.tif", "the image data could not be decoded ("},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Load(Path(c.name)), nullptr) << c.name;
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.rfind("Image not loaded: " + Narrow(c.name) + ": " + c.reason, 0), 0u)
            << printed;
    }
}

// Tiled pages (read through libtiff's RGBA reader) whose last tiles lie beyond the end of the
// file, as in a file cut short: refused like a damaged page in strips, where they were read with
// the missing tiles black.
TEST_F(ImageFilesTest, TiledPagesWithTilesMissingAreRefused)
{
    struct Case
    {
        const char* name;
        std::uint16_t bits;
        std::uint16_t samples;
        std::uint16_t photometric;
    };
    for (const Case& c :
         {Case{"bilevel.tif", 1, 1, PHOTOMETRIC_MINISWHITE}, Case{"rgb.tif", 8, 3, PHOTOMETRIC_RGB},
          Case{"grey16.tif", 16, 1, PHOTOMETRIC_MINISBLACK}}) {
        {
            TIFF* tiff = TIFFOpen(Narrow(c.name).c_str(), "w");
            ASSERT_NE(tiff, nullptr);
            TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 128u);
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 128u);
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, c.bits);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, c.samples);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, c.photometric);
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 64u);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, 64u);
            // Pages of 128 x 128 in tiles of 64 x 64 have four tiles, written along the rows. The
            // last two offsets thus belong to the lower half of the page, and the upper half can
            // still be decoded.
            std::vector<unsigned char> tile(static_cast<std::size_t>(TIFFTileSize(tiff)), 0x55);
            for (std::uint32_t y = 0; y < 128; y += 64)
                for (std::uint32_t x = 0; x < 128; x += 64)
                    ASSERT_GE(TIFFWriteTile(tiff, tile.data(), x, y, 0, 0), 0);
            TIFFClose(tiff);
        }
        // The four tile offsets are stored apart from the directory; the last two are moved
        // beyond the end.
        QFile file(Path(c.name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const char* entry = TiffTestFiles::EntryOf(bytes, TIFFTAG_TILEOFFSETS);
        ASSERT_NE(entry, nullptr) << c.name;
        std::uint32_t offsets = 0;
        // Four offsets do not fit in the entry, so its value field says where the list is. The
        // entries of that list have 4 bytes each, so the third lies at 8 and the fourth at 12.
        std::memcpy(&offsets, entry + 8, 4);
        const std::uint32_t beyond = std::uint32_t(bytes.size()) + 4096;
        std::memcpy(bytes.data() + offsets + 8, &beyond, 4);
        std::memcpy(bytes.data() + offsets + 12, &beyond, 4);
        file.seek(0);
        file.write(bytes);
        file.close();

        for (int mode : {1, 2}) {
            testing::internal::CaptureStderr();
            EXPECT_EQ(
                std::unique_ptr<COpenCvImage>(LoadOpenCvImage(CUniString(Path(c.name)), mode)),
                nullptr)
                << c.name << " mode " << mode;
            const std::string printed = testing::internal::GetCapturedStderr();
            EXPECT_EQ(printed.rfind("Image not loaded: " + Narrow(c.name)
                                        + ": the image data could not be decoded",
                                    0),
                      0u)
                << printed;
        }
    }
}

// PNM pages whose maximum sample value is not 255, as 10-, 12- and 16-bit scanners and pages of
// few grey levels have it, show each sample scaled by the file's maximum: the image library took
// the samples of a binary file as 8- or 16-bit ones and showed a page of maximum 15 or 1023
// nearly black. A 16-bit page stays as the image library reads it.
TEST_F(ImageFilesTest, PnmPagesAreScaledByTheirMaximum)
{
    // Samples above 255 take two bytes in binary PNM files, the high one first: 1023 becomes 03
    // FF.
    const auto bigEndian = [](std::initializer_list<int> samples) {
        QByteArray bytes;
        for (const int sample : samples)
            bytes.append(char(sample >> 8)).append(char(sample & 0xFF));
        return bytes;
    };
    struct Case
    {
        const char* name;
        QByteArray bytes;
        // Channel 0 of the three pixels: blue of a colour page.
        std::vector<int> expected;
    };
    // A sample is scaled by 255 / maximum and rounded: 512 of 1023 gives 127.6 and so 128, 8 of 15
    // gives 136. The 2000 above its maximum is held at 255. With a maximum of 65535 the high byte
    // is taken instead, so 0x00FF gives 0 where rounding would give 1. Binary data with NUL bytes
    // needs its explicit length.
    const Case cases[] = {
        {"ten.pgm", "P5\n3 1\n1023\n" + bigEndian({0, 1023, 512}), {0, 255, 128}},
        {"above.pgm", "P5 3 1 1023\n" + bigEndian({2000, 1, 3}), {255, 0, 1}},
        {"twelve.pgm", "P2\n# scanner\n3 1\n4095\n0 4095\n2048\n", {0, 255, 128}},
        {"sixteen.pgm", "P5\n3 1\n65535\n" + bigEndian({0x8000, 0x00FF, 65535}), {128, 0, 255}},
        {"ten.ppm", "P6\n3 1\n1023\n" + bigEndian({1023, 0, 0, 0, 0, 1023, 0, 0, 0}), {0, 255, 0}},
        {"sixteen.ppm", "P3 3 1 65535\n0 0 65535 65535 0 0 0 0 0\n", {255, 0, 0}},
        {"four.pgm", QByteArray("P5\n3 1\n15\n\x0f\x00\x08", 13), {255, 0, 136}},
        {"hundred.ppm",
         QByteArray("P6 3 1 100\n\x00\x00\x64\x64\x00\x00\x00\x00\x32", 20),
         {255, 0, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(Path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        auto image = Load(Path(c.name));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->GetWidth(), 3);
        ASSERT_EQ(image->GetHeight(), 1);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image->GetValue(x, 0), c.expected[std::size_t(x)]) << x;
        // The two files of 16 bits are also compared with OpenCV's own reading, in all three
        // channels, whereas the table covers channel 0 alone.
        if (std::string(c.name).rfind("sixteen", 0) == 0) {
            const cv::Mat library = cv::imread(Narrow(c.name), cv::IMREAD_COLOR);
            EXPECT_EQ(cv::norm(library, image->GetMat(), cv::NORM_INF), 0.0);
        }
    }
    // A page whose samples end early gives no image.
    QFile cut(Path("cut.pgm"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // A page of 3 x 2 needs six samples, or 12 bytes, and gets 8. The maximum of 1023 sends it
    // through the same scaling as the pages above.
    cut.write("P5\n3 2\n1023\n" + bigEndian({1, 2, 3, 4}));
    cut.close();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(Path("cut.pgm")), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be decoded"),
              std::string::npos);
}

// A PNG file cut short anywhere, and a TIFF page whose strip runs past the end of its file (a file
// cut short behind a directory written first), are refused with the reason: their decoders stop,
// and none of them opens with less than the file held.
TEST_F(ImageFilesTest, APngOrATiffStripCutShortIsRefusedNotOpenedWithLess)
{
    cv::Mat noise(120, 160, CV_8UC3);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::Mat deep(120, 160, CV_16UC1);
    cv::randu(deep, cv::Scalar::all(0), cv::Scalar::all(65535));
    ASSERT_TRUE(cv::imwrite(Narrow("whole.png"), noise));
    ASSERT_TRUE(cv::imwrite(Narrow("deep.png"), deep));
    const QByteArray png = BytesOf("whole.png");
    // The first two cuts fall inside the image data, which is long because noise does not
    // compress. The other two take off the 12 bytes of the end chunk or its 4 of checksum. Their
    // image data is whole, so the check of chunk lengths lets them pass and it is the decoder that
    // refuses them.
    WriteBytes("png-40.png", png.left(png.size() * 4 / 10));
    WriteBytes("png-90.png", png.left(png.size() * 9 / 10));
    WriteBytes("png-no-end.png", png.chopped(12));
    WriteBytes("png-end-cut.png", png.chopped(4));
    const QByteArray deepPng = BytesOf("deep.png");
    WriteBytes("deep-cut.png", deepPng.left(deepPng.size() / 2));

    // The strip is moved to start 64 bytes before the end of the file, its byte count kept.
    struct CutStrip
    {
        const char* name;
        std::uint16_t compression;
        std::uint16_t bitsPerSample;
    };
    for (const auto& [name, compression, bitsPerSample] :
         {CutStrip{"strip.tif", COMPRESSION_NONE, 8},
          {"lzw.tif", COMPRESSION_LZW, 8},
          {"deflate.tif", COMPRESSION_ADOBE_DEFLATE, 8},
          {"bilevel-strip.tif", COMPRESSION_NONE, 1},
          {"bilevel-lzw.tif", COMPRESSION_LZW, 1}}) {
        TiffTestFiles::Spec spec;
        spec.width = 200;
        spec.height = 150;
        spec.bitsPerSample = bitsPerSample;
        spec.compression = compression;
        // All 150 rows share one strip, so the directory entry holds the strip's offset itself and
        // can be overwritten in place, as is done below.
        spec.moreTags = [](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 150u); };
        spec.byte = [](std::uint32_t y, std::size_t i) {
            return static_cast<unsigned char>((y * 131 + i * 17) % 251);
        };
        ASSERT_TRUE(TiffTestFiles::Write(Narrow(name), spec)) << name;
        QByteArray bytes = BytesOf(name);
        char* offsets = TiffTestFiles::EntryOf(bytes, TIFFTAG_STRIPOFFSETS);
        ASSERT_NE(offsets, nullptr) << name;
        // An uncompressed strip of the 8-bit page needs 200 * 150 = 30000 bytes, and that of the
        // 1-bit page 25 * 150 = 3750. With 64 bytes left in the file, most of the page is missing
        // in each case.
        const std::uint32_t nearEnd = std::uint32_t(bytes.size()) - 64;
        std::memcpy(offsets + 8, &nearEnd, 4);
        WriteBytes(name, bytes);
    }

    // A chunk longer than what is left is refused before the decoder sees it.
    const std::string cut = "the file is damaged or cut short: its IDAT chunk declares";
    const std::string undecoded = "the image data could not be decoded";
    for (const auto& [name, reason] : {std::pair<const char*, std::string>{"png-40.png", cut},
                                       {"png-90.png", cut},
                                       {"png-no-end.png", undecoded},
                                       {"png-end-cut.png", undecoded},
                                       {"deep-cut.png", cut},
                                       {"strip.tif", undecoded},
                                       {"lzw.tif", undecoded},
                                       {"deflate.tif", undecoded},
                                       {"bilevel-strip.tif", undecoded},
                                       {"bilevel-lzw.tif", undecoded}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Load(Path(name)), nullptr) << name;
        const std::string printed = testing::internal::GetCapturedStderr();
        // libpng prints its own words first.
        EXPECT_NE(printed.find("Image not loaded: " + Narrow(name) + ": " + reason),
                  std::string::npos)
            << name << ": " << printed;
    }
    // The uncut files are loaded as well, which shows that the cuts and not the kind of PNG led to
    // the refusals.
    for (const char* name : {"whole.png", "deep.png"})
        EXPECT_NE(Load(Path(name)), nullptr) << name;
}

// Decoders tell an allocation that failed as a damaged file: a whole page that memory cannot
// hold is told as such, with its size, for PNG and TIFF alike.
TEST_F(ImageFilesTest, APageTheMemoryCannotHoldIsToldAsSuch)
{
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
    // The page has 10000 * 12000 = 120 million pixels, far more than the bound of 24 MB set below
    // can hold at a byte each. Being plain white it compresses well, so the files stay small. Both
    // are written before the bound applies.
    const cv::Mat page(12000, 10000, CV_8UC1, cv::Scalar(255));
    ASSERT_TRUE(cv::imwrite(Narrow("page.png"), page));
    TiffTestFiles::Spec spec;
    spec.width = 10000;
    spec.height = 12000;
    spec.compression = COMPRESSION_ADOBE_DEFLATE;
    ASSERT_TRUE(TiffTestFiles::Write(Narrow("page.tif"), spec));
    for (const char* name : {"page.png", "page.tif"}) {
        // 0: the memory is told, 1: the page opened, 2: any other reason.
        const int result = TestSupport::RunWithinMemoryBound(24ull << 20, [&] {
            std::string reason;
            std::unique_ptr<COpenCvImage> image(LoadOpenCvImage(CUniString(Path(name)), 1, &reason));
            if (image)
                return 1;
            // The reason is compared in full, so a message about a damaged file counts as a
            // failure, and so does a size with its sides swapped.
            return reason == "there is not enough memory for an image of 10000 x 12000 pixels" ? 0
                                                                                              : 2;
        });
        EXPECT_EQ(result, 0) << name;
    }
}

// A JPEG file cut short opens with what it holds, a TIFF file of several pages with its first
// page; each says what the image lacks of its file. Whole files, also a progressive JPEG and one
// with bytes after its end, say nothing.
TEST_F(ImageFilesTest, AFileOpenedIncompleteSaysWhatTheImageLacks)
{
    cv::Mat noise(120, 160, CV_8UC3);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
    ASSERT_TRUE(cv::imwrite(Narrow("whole.jpg"), noise));
    ASSERT_TRUE(cv::imwrite(Narrow("progressive.jpg"), noise, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}));
    const QByteArray whole = BytesOf("whole.jpg");
    const QByteArray progressive = BytesOf("progressive.jpg");
    // The cases mark the borders of what counts as cut short: bytes after the end marker are
    // ignored, while taking off the two bytes of that marker is enough for the note, even though
    // the image data is complete.
    WriteBytes("trailer.jpg", whole + "appended by a camera");
    WriteBytes("cut.jpg", whole.left(whole.size() * 6 / 10));
    WriteBytes("cut-progressive.jpg", progressive.left(progressive.size() * 6 / 10));
    WriteBytes("no-end.jpg", whole.chopped(2));

    TiffTestFiles::Spec spec;
    ASSERT_TRUE(TiffTestFiles::Write(Narrow("one.tif"), spec));
    TIFF* tiff = TIFFOpen(Narrow("three.tif").c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    for (int page = 0; page < 3; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 8u);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 4u);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        unsigned char line[8] = {};
        for (std::uint32_t y = 0; y < 4; ++y)
            ASSERT_GE(TIFFWriteScanline(tiff, line, y, 0), 0);
        // Each call closes a page and begins the next, so the tags have to be set anew every time
        // round the loop.
        ASSERT_TRUE(TIFFWriteDirectory(tiff));
    }
    TIFFClose(tiff);

    const std::string cutShort =
        "ends before its image data does: the part of the page it lacks is shown grey.";
    const std::pair<const char*, std::string> cases[] = {
        {"whole.jpg", ""},
        {"progressive.jpg", ""},
        {"trailer.jpg", ""},
        {"cut.jpg", cutShort},
        {"cut-progressive.jpg", cutShort},
        {"no-end.jpg", cutShort},
        {"one.tif", ""},
        {"three.tif", "holds 3 pages: only the first one is opened."},
    };
    for (const auto& [name, incomplete] : cases) {
        auto image = Load(Path(name));
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->GetImageInfo()->incomplete, incomplete) << name;
        // The direct check must agree with the note in the image. For the TIFF files the right
        // side is false, so a file of several pages must not be taken for a JPEG cut short.
        EXPECT_EQ(IsJpegCutShort(Narrow(name)), incomplete == cutShort) << name;
    }
}

// Pixels that are not fully opaque lose their transparency in the image: the file info says so,
// which the user is told and asked about before a save replaces the file. An alpha channel that
// is opaque everywhere loses nothing and is not mentioned.
TEST_F(ImageFilesTest, TransparencyThatIsNotKeptIsSaid)
{
    cv::Mat bgra(6, 8, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    ASSERT_TRUE(cv::imwrite(Narrow("opaque.png"), bgra));
    // The indices are row and then column, and the fourth channel is alpha. One clear pixel among
    // 48 has to be enough, so the alpha channel must be looked at throughout.
    bgra.at<cv::Vec4b>(2, 3)[3] = 0;
    ASSERT_TRUE(cv::imwrite(Narrow("clear.png"), bgra));
    cv::Mat greyAlpha(6, 8, CV_16UC4, cv::Scalar(65535, 65535, 65535, 65535));
    // This is one step below opaque in 16 bits. Cut down to 8 bits it would be 255 and look
    // opaque, so the alpha has to be judged at its full depth.
    greyAlpha.at<cv::Vec<unsigned short, 4>>(0, 0)[3] = 65534;
    ASSERT_TRUE(cv::imwrite(Narrow("clear16.png"), greyAlpha));

    const auto writeRgba = [this](const char* name, unsigned char alpha, int pages) {
        TIFF* tiff = TIFFOpen(Narrow(name).c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        for (int page = 0; page < pages; ++page) {
            TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 8u);
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 4u);
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            // The page has four samples where RGB explains three. This tag names the fourth as
            // alpha that has not been multiplied into the colours.
            const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
            std::vector<unsigned char> line(32, 255);
            // A row is 8 pixels of 4 bytes, so index 7 is the alpha of the second pixel. The other
            // bytes are 255, which leaves one column of the page to carry the given alpha.
            line[7] = alpha;
            for (std::uint32_t y = 0; y < 4; ++y)
                ASSERT_GE(TIFFWriteScanline(tiff, line.data(), y, 0), 0);
            ASSERT_TRUE(TIFFWriteDirectory(tiff));
        }
        TIFFClose(tiff);
    };
    writeRgba("opaque.tif", 255, 1);
    writeRgba("clear.tif", 128, 1);
    writeRgba("book.tif", 0, 2);

    const std::string transparent =
        "holds transparent pixels: the image is shown and saved without its transparency.";
    const std::pair<const char*, std::string> cases[] = {
        {"opaque.png", ""},
        {"clear.png", transparent},
        {"clear16.png", transparent},
        {"opaque.tif", ""},
        {"clear.tif", transparent},
        {"book.tif", "holds 2 pages: only the first one is opened. It " + transparent},
    };
    for (const auto& [name, note] : cases) {
        auto image = Load(Path(name));
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->GetImageInfo()->incomplete, note) << name;
        EXPECT_EQ(image->GetMat().channels(), 3) << name;
    }
}

// A name that is a link to /dev/full, black-and-white TIFF and colour PNG alike: the save says
// why it was refused, the link stays and nothing is left beside it.
TEST_F(ImageFilesTest, ASaveThroughALinkToTheFullDeviceIsRefusedAndLeavesTheLink)
{
    std::unique_ptr<COpenCvBiLevelImage> bilevel(
        COpenCvBiLevelImage::Create(40, 30, RGBCOLOUR_WHITE));
    std::unique_ptr<COpenCvImage> colour(COpenCvImage::CreateFromMat(
        COpenCvImage::KIND_COLOUR, cv::Mat(30, 40, CV_8UC3, cv::Scalar::all(200)), false));
    for (const auto& [name, image] :
         {std::pair<const char*, COpenCvImage*>{"page.tif", bilevel.get()},
          {"page.png", colour.get()}}) {
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), Path(name)));
        QString reason;
        EXPECT_FALSE(SaveOpenCvImage(image, CUniString(Path(name)), &reason)) << name;
        // The target is refused for what it is, before anything is written to it: a save that
        // tried would meet the device's own error, which is a lack of space.
        EXPECT_EQ(reason, QStringLiteral("Not a regular file")) << name;
        EXPECT_EQ(QFileInfo(Path(name)).symLinkTarget(), QStringLiteral("/dev/full")) << name;
    }
    // Qt lists a link to a device only when System is asked for. Without that flag the two links
    // would be missing from the list and the comparison would fail.
    EXPECT_EQ(QDir(Path("")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{"page.png", "page.tif"}));
}
