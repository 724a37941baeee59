/*
 * Checks the TIFF reader and writer together and apart. Images of four classes are written, read
 * back and compared; files made with libtiff or the TiffTestFiles helper test the reader alone,
 * and a page rewritten with its source's tags shows which ICC profile wins. The fixture supplies a
 * temporary folder for the files, and RoundTrip holds the checks common to the image classes,
 * leaving the pixels to its caller. Files that cannot be read must give nullptr, and images that
 * cannot be written false, with nothing on standard error.
 */
#include "imaging/BiLevelImage.h"
#include "imaging/GreyScaleImage.h"
#include "imaging/HiColorImage.h"
#include "imaging/LoColorImage.h"
#include "imaging/TiffImageReader.h"
#include "imaging/TiffImageWriter.h"
#include "imaging/TiffPageTags.h"

#include "imaging/TiffTestFiles.h"
#include "support/DiagnosticsCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

using namespace Ostrel;

namespace {

// GoogleTest builds a new fixture for each test, so each has a folder of its own and file names
// can be reused between tests.
class TiffImageTest : public ::testing::Test
{
protected:
    // Returns by value: Path(...).c_str() is valid only until the end of the full expression,
    // which is enough for a call argument.
    std::string Path(const char* name) const { return (m_Dir.path() + "/" + name).toStdString(); }

    // Takes ownership of the image the reader returns; the result is empty when the file could not
    // be read.
    std::unique_ptr<CImage> Read(const std::string& path)
    {
        return std::unique_ptr<CImage>(CTiffImageReader().ReadImage(path.c_str()));
    }

    // Writes, reads back and checks class, size, resolution and ICC profile.
    std::unique_ptr<CImage> RoundTrip(CImage& image, const char* name)
    {
        // The last byte is above 127, so a mix-up of signed and unsigned char would show.
        const unsigned char profile[] = {1, 2, 3, 4, 5, 250};
        // Grey images get no profile here, and the checks below expect neither a profile nor a
        // message for them. typeid compares the exact class, so a derived class would not match.
        if (typeid(image) != typeid(CGreyScaleImage))
            image.SetICCProfile(sizeof profile, profile);
        // The two values differ so that swapped axes are noticed.
        image.SetResolution(300.0, 150.0);
        const std::string path = Path(name);
        std::string printed;
        {
            // The block ends the capture before the reader runs, so only what the writer prints is
            // compared.
            TestSupport::DiagnosticsCapture capture;
            EXPECT_TRUE(CTiffImageWriter().WriteImage(&image, path.c_str()));
            printed = capture.Output();
        }
        std::unique_ptr<CImage> read = Read(path);
        // ASSERT cannot be used in a function that returns a value, so this records the failure
        // and hands the null back. The callers assert on it before touching pixels.
        EXPECT_NE(read, nullptr);
        if (!read)
            return read;
        EXPECT_EQ(typeid(*read), typeid(image));
        EXPECT_EQ(read->GetWidth(), image.GetWidth());
        EXPECT_EQ(read->GetHeight(), image.GetHeight());
        EXPECT_DOUBLE_EQ(read->GetXRes(), 300.0);
        EXPECT_DOUBLE_EQ(read->GetYRes(), 150.0);
        EXPECT_EQ(read->GetFilePath(), QString::fromStdString(path));
        if (typeid(image) == typeid(CGreyScaleImage)) {
            EXPECT_EQ(read->GetIccLength(), 0u);
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_EQ(printed, "Setting ICC Tag Succeeded\n");
            EXPECT_EQ(read->GetIccLength(), sizeof profile);
            // Keeps std::equal from reading past the end of a profile that came back shorter.
            if (read->GetIccLength() == sizeof profile) {
                EXPECT_TRUE(std::equal(profile, profile + sizeof profile, read->GetIccProfile()));
            }
        }
        return read;
    }

    // Deletes the folder and the files in it when the fixture is destroyed.
    QTemporaryDir m_Dir;
};

} // namespace

TEST_F(TiffImageTest, BiLevelRoundTripKeepsEveryPixel)
{
    CBiLevelImage image;
    image.Create(10, 7, RGBCOLOUR_WHITE, "page", false);
    // Ten columns leave six spare bits in the second byte of a row. Column 9 is black throughout,
    // so the last bit before the padding is tested in each row.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            if ((x * 3 + y) % 4 == 0 || x == 9)
                image.SetBlack(x, y);
    auto read = RoundTrip(image, "bilevel.tif");
    ASSERT_TRUE(read);
    auto* biLevel = static_cast<CBiLevelImage*>(read.get());
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(biLevel->IsBlack(x, y), image.IsBlack(x, y)) << x << "," << y;
    EXPECT_EQ(biLevel->GetBitsPerPixel(), 1);
}

TEST_F(TiffImageTest, BiLevelScanlinesArePackedBlackIsOne)
{
    CBiLevelImage image;
    image.Create(10, 1, RGBCOLOUR_WHITE, nullptr, false);
    // Pixel 0 is the top bit of the first byte, 0x80. Pixel 9 is the second bit of the second
    // byte, 0x40.
    image.SetBlack(0, 0);
    image.SetBlack(9, 0);
    const std::string path = Path("packed.tif");
    ASSERT_TRUE(CTiffImageWriter().WriteImage(&image, path.c_str()));
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    // If the tag were missing, TIFFGetField would leave the 99 in place and the check below would
    // fail.
    std::uint16_t photometric = 99;
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    // With this setting a 0 bit is white, so the black pixels are the 1 bits in the line read
    // below.
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISWHITE);
    ASSERT_EQ(TIFFScanlineSize(tiff), 2);
    unsigned char line[2] = {};
    ASSERT_GE(TIFFReadScanline(tiff, line, 0, 0), 0);
    TIFFClose(tiff);
    EXPECT_EQ(line[0], 0x80);
    EXPECT_EQ(line[1], 0x40); // the last six bits are padding, zero
}

TEST_F(TiffImageTest, GreyPaletteAndTrueColourRoundTrips)
{
    CGreyScaleImage grey;
    grey.Create(5, 3, RGBCOLOUR_BLACK, nullptr, false);
    // The levels run from 0 to 4 * 50 + 2 = 202 and are all different, so a pixel read from the
    // wrong place shows.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            grey.SetGreyLevel(x, y, x * 50 + y);
    auto readGrey = RoundTrip(grey, "grey.tif");
    ASSERT_TRUE(readGrey);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(static_cast<CGreyScaleImage*>(readGrey.get())->GetGreyLevel(x, y),
                      x * 50 + y);

    CLoColorImage palette;
    palette.Create(5, 3, RGBCOLOUR_BLACK, nullptr, false);
    RGBCOLOUR entries[256] = {};
    // Red rises while green falls, which makes all 256 entries different and reveals swapped
    // channels.
    for (int i = 0; i < 256; ++i)
        entries[i] =
            RGBCOLOUR{static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i), 7, 255};
    palette.SetPalette(entries);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            palette.SetPaletteColor(x, y, 17 * x + y);
    auto readPalette = RoundTrip(palette, "palette.tif");
    ASSERT_TRUE(readPalette);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // The index and the colour are both checked: a renumbered palette could keep the
            // colours, and a damaged one could keep the indices.
            EXPECT_EQ(static_cast<CLoColorImage*>(readPalette.get())->GetPaletteColor(x, y),
                      17 * x + y);
            EXPECT_EQ(readPalette->GetRGBColor(x, y), palette.GetRGBColor(x, y));
        }

    // Alpha survives only at 32 bits: the 128 of pixel (1, 0) comes back as 255 from the 24-bit
    // file. The image read has 32 bits per pixel either way.
    for (unsigned short bits : {32, 24}) {
        CHiColorImage colour;
        colour.Create(4, 3, RGBCOLOUR_WHITE, nullptr, false);
        colour.SetBitsPerPixel(bits);
        colour.SetRGBColor(0, 0, RGBCOLOUR{255, 0, 0, 255});
        colour.SetRGBColor(1, 0, RGBCOLOUR{0, 0, 255, 128});
        colour.SetRGBColor(3, 2, RGBCOLOUR{10, 20, 30, 255});
        auto read = RoundTrip(colour, bits == 32 ? "rgba.tif" : "rgb.tif");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetBitsPerPixel(), 32);
        EXPECT_EQ(read->GetRGBColor(0, 0), (RGBCOLOUR{255, 0, 0, 255}));
        EXPECT_EQ(read->GetRGBColor(1, 0),
                  (RGBCOLOUR{0, 0, 255, static_cast<unsigned char>(bits == 32 ? 128 : 255)}));
        EXPECT_EQ(read->GetRGBColor(3, 2), (RGBCOLOUR{10, 20, 30, 255}));
        // This pixel was not set, so it must still have the colour given to Create.
        EXPECT_EQ(read->GetRGBColor(2, 1), RGBCOLOUR_WHITE);
    }
}

TEST_F(TiffImageTest, BiLevelWithoutProfileWritesNoTagAndPrintsNothing)
{
    CBiLevelImage image;
    image.Create(3, 3, RGBCOLOUR_WHITE, nullptr, false);
    const std::string path = Path("noicc.tif");
    {
        // Without a profile the writer must leave out the success message that RoundTrip expects
        // for images that have one.
        TestSupport::DiagnosticsCapture printed;
        ASSERT_TRUE(CTiffImageWriter().WriteImage(&image, path.c_str()));
        EXPECT_EQ(printed.Output(), "");
    }
    auto read = Read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetIccLength(), 0u);
}

// A 1-bit page written again with the tags of the page it came from holds one profile: the one
// the source gave, whatever profile the image carries; a source without one gives the image's.
TEST_F(TiffImageTest, ARewrittenPageHoldsOneProfileTheSourcesFirst)
{
    using Bytes = std::vector<unsigned char>;
    // One row of the table: source is the profile put into the first file, empty for none, and
    // written is the one expected in the rewritten file.
    struct Case
    {
        const char* name;
        Bytes source;
        Bytes image; // empty: the profile the image was read with
        Bytes written;
    };
    // Each profile opens with its own length as a big-endian 32-bit number, 8 and 9, as ICC
    // profiles do.
    const Bytes source = {0, 0, 0, 8, 's', 'r', 'c', '1'};
    const Bytes other = {0, 0, 0, 9, 'o', 't', 'h', 'e', 'r'};
    const Case cases[] = {
        {"read-with-it", source, {}, source},
        {"image-has-another", source, other, source},
        {"source-has-none", {}, other, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sourcePath = Path("source.tif");
        TiffTestFiles::Spec spec;
        spec.bitsPerSample = 1;
        spec.photometric = PHOTOMETRIC_MINISWHITE;
        // Captures c by reference, which holds because spec does not outlive this pass of the
        // loop.
        spec.moreTags = [&](TIFF* tiff) {
            if (!c.source.empty())
                TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(c.source.size()),
                             c.source.data());
        };
        ASSERT_TRUE(TiffTestFiles::Write(sourcePath, spec));
        std::unique_ptr<CImage> image = Read(sourcePath);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(typeid(*image), typeid(CBiLevelImage));
        // Replaces the profile the image was read with, so that image and source disagree.
        if (!c.image.empty())
            image->SetICCProfile(static_cast<unsigned long>(c.image.size()), c.image.data());
        // The page tags are read from a libtiff handle, so the source is opened a second time. It
        // is closed before the page is written.
        TIFF* opened = TIFFOpen(sourcePath.c_str(), "r");
        ASSERT_NE(opened, nullptr);
        CTiffImageWriter writer;
        writer.KeepFromSource(RESUNIT_INCH, CTiffPageTags::Read(opened));
        TIFFClose(opened);

        const std::string path = Path("rewritten.tif");
        ASSERT_TRUE(writer.WriteImage(image.get(), path.c_str()));
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        // Counts the entries in the raw bytes, because reading the image back yields one profile
        // even if the directory held two.
        EXPECT_EQ(TiffTestFiles::EntriesOf(bytes, TIFFTAG_ICCPROFILE).size(), 1u);
        std::unique_ptr<CImage> written = Read(path);
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(
            Bytes(written->GetIccProfile(), written->GetIccProfile() + written->GetIccLength()),
            c.written);
    }
}

TEST_F(TiffImageTest, ReadsFilesOfOtherWriters)
{
    using TiffTestFiles::Spec;
    // Min-is-white grey is inverted; 1-bit min-is-black keeps 1 as white.
    Spec whiteIsZero;
    whiteIsZero.photometric = PHOTOMETRIC_MINISWHITE;
    // Column 3 is stored as 3 * 10 = 30 and is read as 255 - 30 = 225.
    whiteIsZero.byte = [](std::uint32_t, std::size_t i) {
        return static_cast<unsigned char>(i * 10);
    };
    ASSERT_TRUE(TiffTestFiles::Write(Path("miniswhite.tif"), whiteIsZero));
    auto grey = Read(Path("miniswhite.tif"));
    ASSERT_TRUE(grey);
    ASSERT_EQ(typeid(*grey), typeid(CGreyScaleImage));
    EXPECT_EQ(static_cast<CGreyScaleImage*>(grey.get())->GetGreyLevel(3, 1), 255 - 30);

    Spec blackIsZero;
    blackIsZero.bitsPerSample = 1;
    // 0xF0 is four 1 bits and then four 0 bits: pixels 0 to 3 are white and pixels 4 to 7 black.
    blackIsZero.byte = [](std::uint32_t, std::size_t) { return static_cast<unsigned char>(0xF0); };
    ASSERT_TRUE(TiffTestFiles::Write(Path("minisblack.tif"), blackIsZero));
    auto biLevel = Read(Path("minisblack.tif"));
    ASSERT_TRUE(biLevel);
    ASSERT_EQ(typeid(*biLevel), typeid(CBiLevelImage));
    EXPECT_FALSE(static_cast<CBiLevelImage*>(biLevel.get())->IsBlack(0, 0));
    EXPECT_TRUE(static_cast<CBiLevelImage*>(biLevel.get())->IsBlack(4, 0));

    // RGB bytes are red, green, blue in the file; the image returns them as such.
    Spec rgb;
    rgb.photometric = PHOTOMETRIC_RGB;
    rgb.samplesPerPixel = 3;
    // Only the first byte of each triple is set; a reader that swapped red and blue would return
    // blue.
    rgb.byte = [](std::uint32_t, std::size_t i) {
        return static_cast<unsigned char>(i % 3 == 0 ? 255 : 0);
    };
    ASSERT_TRUE(TiffTestFiles::Write(Path("red.tif"), rgb));
    auto red = Read(Path("red.tif"));
    ASSERT_TRUE(red);
    ASSERT_EQ(typeid(*red), typeid(CHiColorImage));
    EXPECT_EQ(red->GetRGBColor(2, 2), (RGBCOLOUR{255, 0, 0, 255}));
    EXPECT_EQ(static_cast<CHiColorImage*>(red.get())->GetR(2, 2), 255);
    EXPECT_EQ(static_cast<CHiColorImage*>(red.get())->GetB(2, 2), 0);

    // An 8-bit palette takes the high bytes of the colour map.
    Spec palette;
    palette.photometric = PHOTOMETRIC_PALETTE;
    // The index depends only on the row: row 2 holds 200, and the colour expected for it is 200 in
    // each channel.
    palette.byte = [](std::uint32_t y, std::size_t) { return static_cast<unsigned char>(y * 100); };
    ASSERT_TRUE(TiffTestFiles::Write(Path("palette8.tif"), palette));
    auto lo = Read(Path("palette8.tif"));
    ASSERT_TRUE(lo);
    ASSERT_EQ(typeid(*lo), typeid(CLoColorImage));
    EXPECT_EQ(lo->GetRGBColor(0, 2), (RGBCOLOUR{200, 200, 200, 255}));
}

TEST_F(TiffImageTest, ResolutionUnits)
{
    struct Case
    {
        int unit;
        double expected;
    };
    // The image gives dots per inch, so 300 per centimetre becomes 762. The unit -1 is expected to
    // count as inches, and RESUNIT_NONE, which gives no physical size, as 0.
    for (const Case& c : {Case{RESUNIT_INCH, 300.0}, Case{RESUNIT_CENTIMETER, 300.0f * 2.54f},
                          Case{-1, 300.0}, Case{RESUNIT_NONE, 0.0}}) {
        TiffTestFiles::Spec spec;
        spec.resolutionUnit = c.unit;
        ASSERT_TRUE(TiffTestFiles::Write(Path("unit.tif"), spec));
        auto image = Read(Path("unit.tif"));
        ASSERT_TRUE(image) << c.unit;
        // The tolerance allows for single-precision arithmetic in the conversion.
        EXPECT_NEAR(image->GetXRes(), c.expected, 1e-3) << c.unit;
        EXPECT_NEAR(image->GetYRes(), c.expected, 1e-3) << c.unit;
    }
}

TEST_F(TiffImageTest, MalformedAndUnsupportedFilesGiveNoImageSilently)
{
    using TiffTestFiles::Spec;
    Spec cmyk;
    cmyk.photometric = PHOTOMETRIC_SEPARATED;
    cmyk.samplesPerPixel = 4;
    // Palettes of 8 bits are read, as the test of other writers' files shows; 4 bits are not.
    Spec palette4;
    palette4.photometric = PHOTOMETRIC_PALETTE;
    palette4.bitsPerSample = 4;
    Spec grey16;
    grey16.bitsPerSample = 16;
    Spec planar2;
    planar2.photometric = PHOTOMETRIC_RGB;
    planar2.samplesPerPixel = 3;
    // The samples are stored in separate planes; the same RGB layout with interleaved samples is
    // readable.
    planar2.planar = PLANARCONFIG_SEPARATE;
    Spec greyAlpha;
    greyAlpha.samplesPerPixel = 2;
    Spec absurd;
    absurd.width = 200000;
    absurd.height = 200000;
    absurd.bitsPerSample = 1;
    Spec truncated;
    truncated.width = 400;
    truncated.height = 300;
    truncated.byte = [](std::uint32_t y, std::size_t i) {
        return static_cast<unsigned char>(y + i);
    };
    // A copy, so it keeps the size and the byte pattern and changes only the sample layout.
    Spec truncatedRgb = truncated;
    truncatedRgb.photometric = PHOTOMETRIC_RGB;
    truncatedRgb.samplesPerPixel = 3;

    struct Case
    {
        const char* name;
        Spec spec;
    };
    const Case cases[] = {{"cmyk.tif", cmyk},
                          {"palette4.tif", palette4},
                          {"grey16.tif", grey16},
                          {"planar2.tif", planar2},
                          {"greyalpha.tif", greyAlpha},
                          {"truncated.tif", truncated},
                          {"truncatedrgb.tif", truncatedRgb}};
    for (const Case& c : cases)
        ASSERT_TRUE(TiffTestFiles::Write(Path(c.name), c.spec)) << c.name;
    // Only the header of the absurd file is written: its pixels would not fit any machine.
    {
        TIFF* tiff = TIFFOpen(Path("absurd.tif").c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, absurd.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, absurd.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
        // One row of 200000 one-bit pixels takes 200000 / 8 = 25000 bytes. A single row is
        // written, while the tags announce 200000 of them, about 5 GB.
        unsigned char line[25000] = {};
        TIFFWriteScanline(tiff, line, 0, 0);
        TIFFClose(tiff);
    }
    // Uncompressed, the pixels take 400 * 300 = 120000 bytes in grey and 360000 in RGB, more than
    // the lengths given here.
    TiffTestFiles::Truncate(Path("truncated.tif"), 20000);
    TiffTestFiles::Truncate(Path("truncatedrgb.tif"), 200000);
    // Opening for writing creates the file, and closing it at once leaves it with no bytes.
    QFile empty(QString::fromStdString(Path("empty.tif")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    ::testing::internal::CaptureStderr();
    // missing.tif is not created anywhere in this test, so it stands for a path without a file.
    for (const char* name :
         {"cmyk.tif", "palette4.tif", "grey16.tif", "planar2.tif", "greyalpha.tif", "truncated.tif",
          "truncatedrgb.tif", "absurd.tif", "empty.tif", "missing.tif"})
        EXPECT_EQ(Read(Path(name)), nullptr) << name;
    EXPECT_EQ(CTiffImageReader().ReadImage(nullptr), nullptr);
    // libtiff's default handlers print errors and warnings to standard error, so an empty capture
    // shows that none of them got through. The call also ends the capture.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(TiffImageTest, WriterReportsFailures)
{
    CBiLevelImage image;
    image.Create(3, 3, RGBCOLOUR_WHITE, nullptr, false);
    // An image without pixels, to be refused even though its path can be written.
    CBiLevelImage empty;
    empty.Create(0, 0, RGBCOLOUR_WHITE, nullptr, false);
    ::testing::internal::CaptureStderr();
    // Here the image is good and only the folder is missing.
    EXPECT_FALSE(CTiffImageWriter().WriteImage(
        &image, (m_Dir.path() + "/no/such/folder/x.tif").toUtf8().constData()));
    EXPECT_FALSE(CTiffImageWriter().WriteImage(&empty, Path("empty.tif").c_str()));
    EXPECT_FALSE(
        CTiffImageWriter().WriteImage(static_cast<CImage*>(nullptr), Path("null.tif").c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}
