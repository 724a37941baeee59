// Clipping: a run with a clipping polygon recognises only what lies inside the polygon's
// bounding box and reports it in page coordinates; the pixels outside the polygon become
// background in every kind of image.

#include "OcrivaneRun.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "ocrbridge/ClippingPolygonFile.h"
#include "ocrbridge/PageImage.h"
#include "ocrbridge/PolygonMask.h"
#include "support/BoundedRun.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <allheaders.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>

using namespace OcrivaneTest;
using namespace Ostrel;
using TestSupport::TempFolder;

namespace {

TEST(ClippingTest, ResultsStayInsideThePolygonsBoundingBox)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(RenderTestPage(folder.QPath("page.png"), true));
    // Around the second block; the blank lines and the final line end add no points (a point
    // at the origin would take the first block in). The box reaches past the image's right edge.
    folder.Write("polygon.txt", "60,600\r\n\r\n1500,600\r\n1500,830\r\n60,830\r\n\r\n");
    const QString result = folder.QPath("clip.xml");
    const Outcome outcome =
        RunOcrivane({"-inp-img", folder.QPath("page.png"), "-out-xml", result, "-rec-mode",
                     "ocr-words", "-clippingPolygon", folder.QPath("polygon.txt")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(SchemaErrors(result), "");
    DocPtr doc = ParseFile(result);
    xmlNode* page = Elements(doc.get(), "Page").at(0);
    EXPECT_EQ(Attribute(page, "imageWidth"), "1400");
    EXPECT_EQ(Attribute(page, "imageHeight"), "1100");

    QStringList words;
    for (const char* level : {"TextRegion", "TextLine", "Word"})
        for (xmlNode* object : Elements(doc.get(), level)) {
            const OcrivaneTest::Box box = CoordsBox(object);
            EXPECT_GE(box.left, 60) << level;
            EXPECT_GE(box.top, 600) << level;
            EXPECT_LE(box.right, 1400) << level;
            EXPECT_LE(box.bottom, 830) << level;
            if (std::string(level) == "Word")
                words += TextOf(object);
        }
    EXPECT_EQ(words, TestPage::Lines()[2] + TestPage::Lines()[3]);
}

struct PixDeleter
{
    void operator()(Pix* image) const { pixDestroy(&image); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

TEST(ClippingTest, PixelsOutsideThePolygonBecomeWhite)
{
    // A triangle over a 10 x 10 image whose pixel (0, 0) lies at page (100, 200).
    CRegionPointList triangle;
    triangle.AddPoint(100, 200);
    triangle.AddPoint(109, 200);
    triangle.AddPoint(100, 209);
    struct Case
    {
        int depth;
        l_uint32 dark;
        l_uint32 white;
    };
    const Case cases[] = {{1, 1, 0}, {8, 0, 255}, {32, 0x10203000, 0xffffff00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        PixPtr image(pixCreate(10, 10, c.depth));
        ASSERT_NE(image, nullptr);
        pixSetAllArbitrary(image.get(), c.dark);
        ASSERT_TRUE(ClearPixelsOutsidePolygon(&triangle, image.get(), 100, 200));
        for (const auto& [x, y, inside] : {std::tuple{0, 0, true},
                                           {9, 0, true},
                                           {0, 9, true},
                                           {4, 4, true},
                                           {9, 9, false},
                                           {6, 6, false}}) {
            l_uint32 value = 0;
            pixGetPixel(image.get(), x, y, &value);
            EXPECT_EQ(value, inside ? c.dark : c.white) << x << "," << y;
        }
    }

    CRegionPointList corner;
    corner.AddPoint(0, 0);
    corner.AddPoint(1, 0);
    corner.AddPoint(1, 1);
    corner.AddPoint(0, 1);
    // Colour-mapped images with room for white in the map and with a full map without white.
    for (const int colourCount : {1, 256}) {
        SCOPED_TRACE(colourCount);
        PixPtr mapped(pixCreate(4, 4, 8));
        PIXCMAP* colours = pixcmapCreate(8);
        for (int i = 0; i < colourCount; ++i)
            pixcmapAddColor(colours, i, i, 0);
        pixSetColormap(mapped.get(), colours);
        ASSERT_TRUE(ClearPixelsOutsidePolygon(&corner, mapped.get(), 0, 0));
        // The colour of a pixel, as one number, through the map when the image keeps one.
        const auto colourAt = [&mapped](int x, int y) {
            l_uint32 value = 0;
            pixGetPixel(mapped.get(), x, y, &value);
            l_int32 red = 0;
            l_int32 green = 0;
            l_int32 blue = 0;
            if (PIXCMAP* map = pixGetColormap(mapped.get()))
                pixcmapGetColor(map, static_cast<l_int32>(value), &red, &green, &blue);
            else
                extractRGBValues(value, &red, &green, &blue);
            return (red << 16) | (green << 8) | blue;
        };
        EXPECT_EQ(colourAt(3, 3), 0xffffff);
        EXPECT_EQ(colourAt(1, 1), 0);
        EXPECT_EQ(colourAt(1, 2), 0xffffff);
    }

    PixPtr image(pixCreate(4, 4, 8));
    CRegionPointList empty;
    EXPECT_FALSE(ClearPixelsOutsidePolygon(&empty, image.get(), 0, 0));
}

// A polygon that reaches far beyond the image, too far for a mask of its whole box, clears the
// same pixels as one with the same edges on the image that ends just beyond it.
TEST(ClippingTest, APolygonFarBeyondTheImageClearsWhatItsPartOnTheImageDoes)
{
    using Points = std::vector<std::pair<int, int>>;
    constexpr int far = 1000000000;
    struct Case
    {
        const char* what;
        Points polygon;
        // With the same edges on the image; empty: every pixel is cleared.
        Points reference;
    };
    // The image's pixel (0, 0) lies at page (100, 200); it is 10 x 10 pixels.
    const Case cases[] = {
        {"covering the image",
         {{-far, -far}, {far, -far}, {far, far}, {-far, far}},
         {{99, 199}, {110, 199}, {110, 210}, {99, 210}}},
        {"a diagonal across the image",
         {{-far, -far}, {far + 310, -far}, {-far, far + 310}},
         {{99, 199}, {111, 199}, {99, 211}}},
        {"a notch into the image",
         {{-far, -far},
          {103, -far},
          {103, 206},
          {106, 206},
          {106, -far},
          {far, -far},
          {far, far},
          {-far, far}},
         {{99, 199},
          {103, 199},
          {103, 206},
          {106, 206},
          {106, 199},
          {110, 199},
          {110, 210},
          {99, 210}}},
        {"passing beside the image", {{-far, 190}, {far, 190}, {far, 195}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cleared = [](const Points& points) {
            PixPtr image(pixCreate(10, 10, 8));
            pixSetAllArbitrary(image.get(), 0);
            CRegionPointList polygon;
            for (const auto& [x, y] : points)
                polygon.AddPoint(x, y);
            if (points.empty())
                pixSetAllArbitrary(image.get(), 255);
            else
                EXPECT_TRUE(ClearPixelsOutsidePolygon(&polygon, image.get(), 100, 200));
            return image;
        };
        const PixPtr image = cleared(c.polygon);
        const PixPtr reference = cleared(c.reference);
        int same = 0;
        EXPECT_EQ(pixEqual(image.get(), reference.get(), &same), 0);
        EXPECT_TRUE(same);
    }
}

TEST(ClippingTest, ThePolygonMaskMatchesTheOutlinesImageMap)
{
    // The mask is drawn without the image library; its edge pixels must be the same as those of
    // the outline's map, which draws with it: shallow, steep, diagonal and backward edges,
    // concave and degenerate outlines, and negative coordinates.
    using Points = std::vector<std::pair<int, int>>;
    const Points polygons[] = {
        {{100, 200}, {109, 200}, {100, 209}},
        {{0, 0}, {37, 5}, {41, 29}, {3, 17}},
        {{5, 0}, {8, 40}, {0, 33}},
        {{0, 0}, {20, 0}, {20, 20}, {10, 5}, {0, 20}},
        {{-7, -3}, {12, -9}, {30, 14}, {-2, 25}, {6, 8}},
        {{0, 0}, {13, 4}, {26, 8}},
        {{3, 3}},
        {{0, 0}, {30, 1}, {29, 30}, {1, 29}, {15, 15}, {0, 31}},
    };
    for (const Points& points : polygons) {
        SCOPED_TRACE(::testing::PrintToString(points));
        CRegionPointList polygon;
        for (const auto& [x, y] : points)
            polygon.AddPoint(x, y);
        PolygonMask mask;
        ASSERT_TRUE(MakePolygonMask(polygon, mask));
        std::unique_ptr<COpenCvBiLevelImage> map(polygon.CreateMap());
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(mask.width, map->GetWidth());
        ASSERT_EQ(mask.height, map->GetHeight());
        int differences = 0;
        for (int y = -1; y <= mask.height; ++y)
            for (int x = -1; x <= mask.width; ++x) {
                const bool reference =
                    x >= 0 && y >= 0 && x < mask.width && y < mask.height && !map->IsWhite(x, y);
                differences += mask.Contains(mask.left + x, mask.top + y) != reference;
            }
        EXPECT_EQ(differences, 0);
    }
    CRegionPointList empty;
    PolygonMask mask;
    EXPECT_FALSE(MakePolygonMask(empty, mask));
    CRegionPointList huge;
    huge.AddPoint(0, 0);
    huge.AddPoint(1 << 20, 1 << 20);
    EXPECT_FALSE(MakePolygonMask(huge, mask));
}

// Only the first line may begin with a byte order mark; after it the mark is no point.
TEST(ClippingTest, APolygonFileMayBeginWithAByteOrderMark)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    struct Case
    {
        const char* what;
        std::string text;
        int points;
    };
    const Case cases[] = {
        {"mark on the first line",
         "\xEF\xBB\xBF"
         "60,600\r\n1500,600\r\n1500,830\r\n",
         3},
        {"mark on a later line",
         "60,600\r\n\xEF\xBB\xBF"
         "1500,600\r\n1500,830\r\n",
         0},
    };
    for (const Case& c : cases) {
        const std::string path = folder.Write("polygon.txt", c.text);
        CUniString error;
        std::unique_ptr<CRegionPointList> polygon =
            ReadClippingPolygon(CUniString(QString::fromStdString(path)), error);
        EXPECT_EQ(polygon ? polygon->GetNoPoints() : 0, c.points)
            << c.what << ": " << error.toStdString();
        if (polygon) {
            EXPECT_EQ(polygon->GetBBX1(), 60) << c.what;
            EXPECT_EQ(polygon->GetBBY1(), 600) << c.what;
        }
    }
}

// What is no plain file, or a file beyond the bound, is refused without being read: /dev/zero
// gave bytes until memory ran out, and a named pipe without a writer kept the run waiting for
// ever. The run ends with exit code 4 in a bounded address space, its result path untouched.
TEST(ClippingTest, APolygonFileThatIsNoPlainFileOrTooLargeIsRefused)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(RenderEdgePage(folder.QPath("page.tif")));
    const QString pipe = folder.QPath("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString large = folder.QPath("large.txt");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("10,10\n800,10\n800,90\n");
        ASSERT_TRUE(file.resize(MAX_CLIPPING_POLYGON_FILE_BYTES + 1));
    }
    const struct
    {
        QString path;
        const char* why;
    } cases[] = {
        {QStringLiteral("/dev/zero"), "it is not a file"},
        {pipe, "it is not a file"},
        {QFileInfo(pipe).path(), ""}, // a folder
        {large, "it is larger than 16 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString result = folder.QPath("result.xml");
        const TestSupport::BoundedRun run = TestSupport::RunBounded(
            OSTREL_PROGRAM_DIR "/ocrivane",
            {"-inp-img", folder.Path("page.tif"), "-out-xml", result.toStdString(), "-rec-mode",
             "layout", "-clippingPolygon", c.path.toStdString()},
            512ull << 20);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exitCode, 4);
        EXPECT_NE(run.err.indexOf(QByteArray("The clipping polygon file cannot be read: ")
                                  + c.path.toUtf8() + ": " + c.why),
                  -1)
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(result));
    }
    // The bound is stated where the option is.
    const Outcome usage = RunOcrivane({});
    EXPECT_TRUE(usage.out.contains("A plain file of at most 16 MB."));
}

TEST(ClippingTest, TheClipRectangleIsCutToTheImage)
{
    struct Case
    {
        ClipRectangle rectangle;
        bool overlaps;
        ClipRectangle expected;
    };
    const Case cases[] = {
        {{-5, -5, 20, 30}, true, {0, 0, 20, 30}},
        {{50, 60, 500, 600}, true, {50, 60, 100, 80}},
        {{100, 0, 120, 10}, false, {100, 0, 120, 10}},
        {{10, 10, 10, 20}, false, {10, 10, 10, 20}},
    };
    for (const Case& c : cases) {
        ClipRectangle rectangle = c.rectangle;
        EXPECT_EQ(IntersectWithImage(rectangle, 100, 80), c.overlaps);
        EXPECT_EQ(rectangle.left, c.expected.left);
        EXPECT_EQ(rectangle.top, c.expected.top);
        EXPECT_EQ(rectangle.right, c.expected.right);
        EXPECT_EQ(rectangle.bottom, c.expected.bottom);
    }
}

} // namespace
