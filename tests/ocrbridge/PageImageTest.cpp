// Reading the page image for the engine: the pixels must be those the editor shows, whatever
// orientation a TIFF file declares, and a file of several pages is reported.

#include "OcrivaneRun.h"
#include "imaging/ImageFiles.h"
#include "imaging/PageImageLoading.h"
#include "imaging/TiffFile.h"
#include "ocrbridge/PageImage.h"
#include "support/TempFolder.h"

#include <QFile>

#include <allheaders.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

using namespace OcrivaneTest;
using namespace Ostrel;
using TestSupport::TempFolder;

namespace {

// Width and height differ, so a page turned a quarter fails the size checks. The width also stays
// within 8, because WriteTiff stores a bi-level row as a single byte.
constexpr int kWidth = 6;
constexpr int kHeight = 4;

// The two numbers drive everything the writers do: 1 bit means bi-level, 2 samples mean grey with
// alpha, 3 samples mean RGB. The text only names the case in a failure trace.
struct Layout
{
    const char* what;
    int bitsPerSample;
    int samples;
};

// The fields of a page of the size in the layout: white-is-zero bi-level, RGB, grey or grey with
// alpha.
void SetPageFields(TIFF* tiff, const Layout& layout, int width, int height, std::uint16_t planar)
{
    const bool bilevel = layout.bitsPerSample == 1;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    // This choice fixes what the writers must fill a white page with: in bi-level a 0 bit is white
    // and a set bit black, while in grey and RGB 255 is white and 0 black.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 bilevel               ? PHOTOMETRIC_MINISWHITE
                 : layout.samples == 3 ? PHOTOMETRIC_RGB
                                       : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, planar);
    // A second sample beside grey is an extra one in TIFF terms, so it is declared as alpha that
    // the grey value was not multiplied by. The field takes a count and a pointer, and libtiff
    // copies the array, so a local is enough.
    if (layout.samples == 2) {
        const std::uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    }
}

// A white page of kWidth x kHeight pixels per page, with one black pixel stored in row 0,
// column 1, declaring the orientation. mode is libtiff's ("w" or "w8" for BigTIFF).
bool WriteTiff(const QString& path, const Layout& layout, int orientation, int pages = 1,
               const char* mode = "w")
{
    CTiffFile file(path.toUtf8().constData(), mode);
    if (!file.IsOpen())
        return false;
    TIFF* tiff = file.Get();
    const bool bilevel = layout.bitsPerSample == 1;
    for (int page = 0; page < pages; ++page) {
        // TIFFWriteDirectory at the end of the loop body starts a fresh directory with default
        // fields, so every page has to set all of its fields again.
        SetPageFields(tiff, layout, kWidth, kHeight, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
        // Samples of 8 or 16 bits; the alpha of grey with alpha stays opaque.
        const int sampleBytes = layout.bitsPerSample / 8;
        const int pixelBytes = layout.samples * sampleBytes;
        // For grey with alpha in 16 bits a pixel takes 2 * 2 = 4 bytes, of which 2 are colour.
        // Column 1 then starts at byte 4 of the row: bytes 4 and 5 become 0, while the alpha in
        // bytes 6 and 7 keeps 255. In bi-level these sizes come out as 0 and the row is replaced
        // below.
        const int colourBytes = (layout.samples == 2 ? 1 : layout.samples) * sampleBytes;
        for (int y = 0; y < kHeight; ++y) {
            std::vector<unsigned char> row(std::size_t(kWidth * pixelBytes), 255);
            if (bilevel) {
                // The leftmost pixel is the highest bit of the byte, so 0x40 (binary 01000000)
                // sets column 1 alone. The remaining rows are 0, which is white here.
                row.assign(1, y == 0 ? 0x40 : 0x00);
            } else if (y == 0) {
                for (int b = 0; b < colourBytes; ++b)
                    row[std::size_t(pixelBytes + b)] = 0;
            }
            if (TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0) < 0)
                return false;
        }
        if (!TIFFWriteDirectory(tiff))
            return false;
    }
    return file.Close();
}

struct PixDeleter
{
    // pixDestroy wants the address of the pointer because it also clears it. Here it clears the
    // parameter, a copy, which is enough since the unique_ptr is giving the image up.
    void operator()(Pix* image) const { pixDestroy(&image); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// The places of the dark pixels, as (x, y) in rows from the top.
std::vector<std::pair<int, int>> DarkPixels(Pix* image)
{
    // Conversion to 8 bits brings bi-level, grey and colour images to one scale where black is 0,
    // although a black pixel of a 1-bit Pix has the value 1. If the conversion fails, the list
    // stays empty and a comparison with expected places fails.
    PixPtr grey(pixConvertTo8(image, 0));
    std::vector<std::pair<int, int>> dark;
    for (int y = 0; grey && y < int(pixGetHeight(grey.get())); ++y)
        for (int x = 0; x < int(pixGetWidth(grey.get())); ++x) {
            l_uint32 value = 0;
            pixGetPixel(grey.get(), x, y, &value);
            if (value < 128)
                dark.emplace_back(x, y);
        }
    return dark;
}

// Writes each combination of classic or BigTIFF, four layouts and the eight orientation values to
// the same path, then reads it back. The expected size and dark pixel are the same for all of
// them, since the declared orientation must have no effect on the pixels handed to the engine.
TEST(PageImageTest, TiffRowsAreReadAsStoredWhateverTheOrientation)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    // Grey with alpha in 16 bits is a layout the engine's image library does not decode.
    const Layout layouts[] = {{"bi-level", 1, 1},
                              {"grey", 8, 1},
                              {"colour", 8, 3},
                              {"grey with alpha in 16 bits", 16, 2}};
    // A reader that applied the orientation would move this pixel: mirrored left to right, for
    // example, it would land at (4, 0) in a row of 6. A quarter turn would also make the image 4 x
    // 6.
    const std::vector<std::pair<int, int>> stored = {{1, 0}};
    for (const char* mode : {"w", "w8"}) {
        for (const Layout& layout : layouts) {
            for (int orientation = ORIENTATION_TOPLEFT; orientation <= ORIENTATION_LEFTBOT;
                 ++orientation) {
                SCOPED_TRACE(testing::Message()
                             << mode << " " << layout.what << " orientation " << orientation);
                const QString path = folder.QPath("page.tif");
                ASSERT_TRUE(WriteTiff(path, layout, orientation, 1, mode));
                CUniString error;
                PixPtr image(ReadPageImage(CUniString(path), error));
                // The loop stops here on failure because the checks below dereference the image.
                ASSERT_TRUE(image) << error.toStdString();
                EXPECT_EQ(pixGetWidth(image.get()), kWidth);
                EXPECT_EQ(pixGetHeight(image.get()), kHeight);
                EXPECT_EQ(DarkPixels(image.get()), stored);
            }
        }
    }
}

// A turned page would give a result of swapped size whose objects lie off the page shown.
TEST(PageImageTest, ATurnedTiffPageIsRecognisedWhereItIsStored)
{
    // Runs the whole program on a page whose pixels are upright but whose orientation field claims
    // a turn. The result must have the stored size and the words in their usual order, which shows
    // that neither the size nor the recognition followed the field.
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(RenderTestPage(folder.QPath("page.png"), true));
    CUniString error;
    PixPtr page(ReadPageImage(CUniString(folder.QPath("page.png")), error));
    ASSERT_TRUE(page) << error.toStdString();
    // Declared as turned a quarter to the right.
    ASSERT_EQ(pixWriteTiff(folder.Path("turned.tif").c_str(), page.get(), IFF_TIFF_ZIP, "w"), 0);
    {
        // Only the directory is changed and rewritten, so the pixel data stays as it was written
        // above. The block ends the use of the file before the program, a separate process, opens
        // it.
        CTiffFile tiff(folder.Path("turned.tif").c_str(), "r+");
        ASSERT_TRUE(tiff.IsOpen());
        ASSERT_TRUE(TIFFSetField(tiff.Get(), TIFFTAG_ORIENTATION, ORIENTATION_RIGHTTOP));
        ASSERT_TRUE(TIFFRewriteDirectory(tiff.Get()));
        ASSERT_TRUE(tiff.Close());
    }
    const QString result = folder.QPath("turned.xml");
    const Outcome outcome = RunOcrivane(
        {"-inp-img", folder.QPath("turned.tif"), "-out-xml", result, "-rec-mode", "ocr-lines"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    DocPtr doc = ParseFile(result);
    xmlNode* pageElement = Elements(doc.get(), "Page").at(0);
    // A turned page would give 1100 x 1400 here instead of 1400 x 1100.
    EXPECT_EQ(Attribute(pageElement, "imageWidth"), QString::number(TestPage::kWidth));
    EXPECT_EQ(Attribute(pageElement, "imageHeight"), QString::number(TestPage::kHeight));
    QStringList lines;
    for (xmlNode* line : Elements(doc.get(), "TextLine"))
        lines += TextOf(line);
    // The count has to match before the loop, which indexes the recognised lines by the position
    // of the expected ones.
    ASSERT_EQ(lines.size(), int(TestPage::Lines().size()));
    for (std::size_t i = 0; i < TestPage::Lines().size(); ++i)
        EXPECT_EQ(lines[int(i)], TestPage::Lines()[i].join(u' '));
}

// A white page of 40 x 20 pixels at 300 dpi with two black pixels, in tiles of 16 x 16 or, in
// colour, with its planes apart: layouts the engine's image library does not decode.
const std::vector<std::pair<int, int>> kDarkApart = {{17, 3}, {35, 18}};

bool WriteTiffStoredApart(const QString& path, const Layout& layout, bool tiled)
{
    constexpr int width = 40;
    constexpr int height = 20;
    CTiffFile file(path.toUtf8().constData(), "w");
    if (!file.IsOpen())
        return false;
    TIFF* tiff = file.Get();
    const bool bilevel = layout.bitsPerSample == 1;
    SetPageFields(tiff, layout, width, height, tiled ? PLANARCONFIG_CONTIG : PLANARCONFIG_SEPARATE);
    // The resolution is set so that the test can see it arrive in the image too, as 300 in both
    // directions.
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    const auto dark = [](int x, int y) {
        return std::find(kDarkApart.begin(), kDarkApart.end(), std::make_pair(x, y))
               != kDarkApart.end();
    };
    if (!tiled) {
        // One strip a plane, each holding one sample of every pixel.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
        // With one strip a plane, the strip number equals the sample number. The same buffer
        // serves all planes, because a black or white pixel has equal samples. It holds one byte a
        // pixel, so this branch suits samples of 8 bits only.
        std::vector<unsigned char> plane(std::size_t(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                plane[std::size_t(y * width + x)] = dark(x, y) ? 0 : 255;
        for (int sample = 0; sample < layout.samples; ++sample)
            if (TIFFWriteEncodedStrip(tiff, std::uint32_t(sample), plane.data(),
                                      tmsize_t(plane.size()))
                < 0)
                return false;
        return TIFFWriteDirectory(tiff) && file.Close();
    }
    constexpr int side = 16;
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, side);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, side);
    // Bytes in one tile row: 16 / 8 = 2 in bi-level, 16 in grey, 48 in colour.
    const int rowBytes = bilevel ? side / 8 : side * layout.samples;
    // Tiles keep their full size at the edges, so 40 x 20 pixels take three tiles across and two
    // down, and the part beyond the page stays white. Pixel (17, 3) falls in the tile at (16, 0)
    // as (1, 3), and (35, 18) in the tile at (32, 16) as (3, 2).
    for (int y0 = 0; y0 < height; y0 += side) {
        for (int x0 = 0; x0 < width; x0 += side) {
            std::vector<unsigned char> tile(std::size_t(rowBytes * side), bilevel ? 0 : 255);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    if (!dark(x0 + x, y0 + y))
                        continue;
                    // Eight bi-level pixels share a byte, so the bit is added with OR. For (3, 2)
                    // within a tile this is byte 2 * 2 + 0 = 4 and bit 0x80 >> 3 = 0x10.
                    if (bilevel)
                        tile[std::size_t(y * rowBytes + x / 8)] |= 0x80 >> (x % 8);
                    else
                        for (int s = 0; s < layout.samples; ++s)
                            tile[std::size_t(y * rowBytes + x * layout.samples + s)] = 0;
                }
            if (TIFFWriteTile(tiff, tile.data(), std::uint32_t(x0), std::uint32_t(y0), 0, 0) < 0)
                return false;
        }
    }
    return TIFFWriteDirectory(tiff) && file.Close();
}

TEST(PageImageTest, TiledAndPlanarTiffPagesAreReadAsTheEditorShowsThem)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const struct
    {
        Layout layout;
        bool tiled;
    } cases[] = {
        {{"bi-level in tiles", 1, 1}, true},
        {{"grey in tiles", 8, 1}, true},
        {{"colour in tiles", 8, 3}, true},
        {{"colour planes apart", 8, 3}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.what);
        const QString path = folder.QPath("apart.tif");
        ASSERT_TRUE(WriteTiffStoredApart(path, c.layout, c.tiled));
        CUniString error;
        PixPtr image(ReadPageImage(CUniString(path), error));
        ASSERT_TRUE(image) << error.toStdString();
        EXPECT_EQ(pixGetWidth(image.get()), 40);
        EXPECT_EQ(pixGetHeight(image.get()), 20);
        // No more bits a pixel than the page's own.
        EXPECT_EQ(pixGetDepth(image.get()), c.layout.bitsPerSample == 1 ? 1
                                            : c.layout.samples == 1   ? 8
                                                                      : 32);
        EXPECT_EQ(pixGetXRes(image.get()), 300);
        EXPECT_EQ(pixGetYRes(image.get()), 300);
        // DarkPixels lists places row by row, so the expected places must be kept in that order
        // for the lists to be equal.
        EXPECT_EQ(DarkPixels(image.get()), kDarkApart);
    }
}

// A 1-bit page that does not say which value is black: a fax page (CCITT coded) is white-is-zero
// by convention, any other black-is-zero. The editor showed fax pages as their negative while
// the engine read them as pages.
TEST(PageImageTest, AOneBitPageWithoutPhotometricIsReadAsTheEditorShowsIt)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const struct
    {
        std::uint16_t compression;
        bool fax;
    } cases[] = {
        {COMPRESSION_NONE, false},    {COMPRESSION_LZW, false},      {COMPRESSION_PACKBITS, false},
        {COMPRESSION_CCITTRLE, true}, {COMPRESSION_CCITTFAX3, true}, {COMPRESSION_CCITTFAX4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "compression " << c.compression);
        const QString path = folder.QPath("fax.tif");
        {
            CTiffFile file(path.toUtf8().constData(), "w");
            ASSERT_TRUE(file.IsOpen());
            TIFF* tiff = file.Get();
            TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 16);
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            // The photometric field is deliberately left unset after this: which value is black
            // must follow from the compression alone.
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, c.compression);
            const unsigned char row[2] = {0x40, 0x00}; // one pixel of value 1, at column 1
            for (std::uint32_t y = 0; y < 2; ++y)
                ASSERT_GE(TIFFWriteScanline(tiff, const_cast<unsigned char*>(row), y, 0), 0);
        }
        CUniString error;
        PixPtr engine(ReadPageImage(CUniString(path), error));
        ASSERT_TRUE(engine) << error.toStdString();
        std::unique_ptr<COpenCvImage> editor(LoadPageImage(CUniString(path), 1, nullptr));
        ASSERT_TRUE(editor);
        // Filled row by row like the list of DarkPixels, so the two can be compared directly.
        std::vector<std::pair<int, int>> shown;
        for (int y = 0; y < editor->GetHeight(); ++y)
            for (int x = 0; x < editor->GetWidth(); ++x)
                if (editor->IsBlack(x, y))
                    shown.emplace_back(x, y);
        EXPECT_EQ(DarkPixels(engine.get()), shown);
        // Comparing the readers with each other would not notice both showing the negative, so the
        // count is checked as well. Of the 16 * 2 = 32 pixels two have the value 1: these are the
        // black ones in a fax page, and the other 30 are in any other page.
        EXPECT_EQ(shown.size(), c.fax ? 2u : 30u);
    }
}

// PNM pages whose maximum sample value is not 255: the engine's image library swapped the bytes
// of a 16-bit grey page, misread a 16-bit colour page in text form and refused or read otherwise
// other maxima, so the engine recognised another page than the editor shows, or none.
TEST(PageImageTest, APnmPageOfAnyMaximumIsReadAsTheEditorShowsIt)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    // A gradient with a dark block, so that a swapped or scaled sample shows.
    const auto body = [](int maximum, int channels, bool text) {
        QByteArray bytes;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                for (int c = 0; c < channels; ++c) {
                    // For a maximum of 65535 the first channel of the block is 65535 / 9 = 7281,
                    // or 0x1C71, which would read as 0x711C = 28956 with its bytes swapped. The
                    // channels get different values, so mixed-up channels show too.
                    const int sample = x < 4 && y < 4 ? (c + 1) * maximum / 9
                                                      : (x * 16 + y + c * 7) * maximum / 255;
                    if (text)
                        bytes.append(QByteArray::number(sample)).append(' ');
                    else if (maximum > 255)
                        bytes.append(char(sample >> 8)).append(char(sample & 0xFF));
                    else
                        bytes.append(char(sample));
                }
        return bytes;
    };
    const struct
    {
        const char* name;
        const char* magic;
        int maximum;
        int channels;
        bool text;
    } cases[] = {
        {"sixteen.pgm", "P5", 65535, 1, false}, {"sixteen.ppm", "P3", 65535, 3, true},
        {"ten.pgm", "P5", 1023, 1, false},      {"twelve.ppm", "P6", 4095, 3, false},
        {"four.pgm", "P5", 15, 1, false},       {"hundred.ppm", "P6", 100, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.QPath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The size in the header has to match the loops of body. In the raw forms a single white
        // space separates the maximum from the samples; another one would be taken as pixel data
        // and shift the page.
        file.write(QByteArray(c.magic) + " 16 8 " + QByteArray::number(c.maximum) + "\n"
                   + body(c.maximum, c.channels, c.text));
        // Closing flushes the buffered bytes before the two readers open the path.
        file.close();
        CUniString error;
        PixPtr engine(ReadPageImage(CUniString(path), error));
        ASSERT_TRUE(engine) << error.toStdString();
        std::unique_ptr<COpenCvImage> editor(LoadOpenCvImage(CUniString(path)));
        ASSERT_TRUE(editor);
        // The engine's image may be grey or colour; as 32-bit colour both can be compared with the
        // editor's RGB values, grey having three equal parts.
        PixPtr colour(pixConvertTo32(engine.get()));
        ASSERT_TRUE(colour);
        for (int y = 0; y < editor->GetHeight(); ++y)
            for (int x = 0; x < editor->GetWidth(); ++x) {
                l_int32 red = 0;
                l_int32 green = 0;
                l_int32 blue = 0;
                pixGetRGBPixel(colour.get(), x, y, &red, &green, &blue);
                const RGBCOLOUR shown = editor->GetRGBColor(x, y);
                // Stops at the first differing pixel, as a misread page would otherwise report up
                // to 128 of them.
                ASSERT_EQ(std::make_tuple(red, green, blue),
                          std::make_tuple(int(shown.red), int(shown.green), int(shown.blue)))
                    << x << "," << y;
            }
    }
}

TEST(PageImageTest, OnlyTheFirstPageOfAFileIsRecognisedAndThatIsReported)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const Layout grey{"grey", 8, 1};
    struct Case
    {
        int pages;
        bool reported;
    };
    // The single page is the counter-check: the notice must be absent there. Both runs must exit
    // with 0, so further pages lead to a notice on the error stream and not to a failure.
    for (const Case c : {Case{1, false}, Case{3, true}}) {
        SCOPED_TRACE(c.pages);
        const QString image = folder.QPath("pages.tif");
        ASSERT_TRUE(WriteTiff(image, grey, ORIENTATION_TOPLEFT, c.pages));
        const Outcome outcome = RunOcrivane(
            {"-inp-img", image, "-out-xml", folder.QPath("pages.xml"), "-rec-mode", "layout"});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        EXPECT_EQ(outcome.err.contains(image.toUtf8()
                                       + " holds 3 pages: only the first was "
                                         "recognised.\n"),
                  c.reported)
            << outcome.err.toStdString();
    }
}

} // namespace
