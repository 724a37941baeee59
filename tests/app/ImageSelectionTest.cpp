// Pairing a page's colour and black-and-white images as a page opens in the program: the choices
// the user gets, the checks of a partner's kind and size, and the image resolution that converts a
// page given in physical units.

#include "DocumentFixture.h"

#include <QImage>
#include <QSignalSpy>

#include "geometry/RegionPointList.h"
#include "imaging/TiffTestFiles.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "support/PointLists.h"
#include "support/ProgramFolder.h"

using Kind = TestSupport::ScriptedPromptService::Kind;

namespace {

// A page of one inch square in tenths of millimetres on the image of that name, with the block b1
// from 5 to about 8.3 mm on both axes.
void WriteInchPageInTenthsOfMillimetres(const QString& path, const QString& imageName)
{
    ProgramFolder::WriteAt(
        path, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v4#\">"
                             "<Description><MeasurementUnit>mm10</MeasurementUnit>"
                             "<sourceImageInformation><fileName>%1</fileName>"
                             "</sourceImageInformation></Description>"
                             "<Layout><Page ID=\"p1\" WIDTH=\"254\" HEIGHT=\"254\">"
                             "<PrintSpace><TextBlock ID=\"b1\" HPOS=\"127\" VPOS=\"127\" "
                             "WIDTH=\"85\" HEIGHT=\"85\"/></PrintSpace></Page></Layout>"
                             "</alto>\n")
                  .arg(imageName)
                  .toUtf8());
}

} // namespace

TEST_F(DocumentFixture, OffersTheFoundPartnerAndUsesIt)
{
    StartApp();
    WriteColourImage(QStringLiteral("page.tif"), 120, 90);
    WriteBiLevelImage(QStringLiteral("page_b.tif"), 120, 90);
    const QString layout =
        WritePage(QStringLiteral("page.xml"), QStringLiteral("page.tif"), 120, 90, QString());
    m_Prompts.ExpectChoice(0);
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(layout)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Document Images for page.xml (page.tif)"));
    EXPECT_EQ(asked[0].picture, Ostrel::CImageQuestion::PICTURE_BILEVEL_WANTED);
    EXPECT_TRUE(asked[0].text.contains(
        QStringLiteral("[Use  page_b.tif|Continue without black-and-white image|"
                       "Select an image file|Cancel]")));
    Ostrel::CQuilloraDoc* document = ActiveView()->GetDocument();
    ASSERT_NE(document->GetBiLevelImage(), nullptr);
    EXPECT_EQ(QString::fromUtf8(document->GetDocumentLayout()->GetImageFileNameBW()),
              QStringLiteral("page_b.tif"));
    EXPECT_EQ(ActiveChild()->windowTitle(),
              QStringLiteral("page.xml   (Colour Image: page.tif,  B/W Image: page_b.tif)"));
}

TEST_F(DocumentFixture, CancelInThePartnerQuestionOpensNothing)
{
    StartApp();
    WriteColourImage(QStringLiteral("c.tif"), 60, 40);
    const QString layout =
        WritePage(QStringLiteral("c.xml"), QStringLiteral("c.tif"), 60, 40, QString());
    QSignalSpy ticks(m_Frame.get(), &Ostrel::CMainFrame::CloseTimerTicked);
    m_Prompts.ExpectChoice(2); // Continue, Select, Cancel
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(layout)));
    ASSERT_TRUE(ticks.wait(5000));
    EXPECT_EQ(WindowCount(), 0);
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.contains(
        QStringLiteral("[Continue without black-and-white image|Select an image file|Cancel]")));
}

// A page whose image holds only part of its file opens with what could be read, and the user is
// told which file and what the page lacks: a JPEG cut short (its decoder shows the rest grey), a
// TIFF file of several pages (the first one is shown), a PNG whose transparency is dropped.
TEST_F(DocumentFixture, AnImageReadOnlyInPartIsToldAsThePageOpens)
{
    StartApp();
    WriteColourImage(QStringLiteral("cut.jpg"), 160, 120);
    QFile cut(Path(QStringLiteral("cut.jpg")));
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    TIFF* tiff = TIFFOpen(Path(QStringLiteral("book.tif")).toUtf8().constData(), "w");
    ASSERT_NE(tiff, nullptr);
    for (int page = 0; page < 2; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 160u);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 120u);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        unsigned char line[20] = {0x80};
        for (std::uint32_t y = 0; y < 120; ++y)
            ASSERT_GE(TIFFWriteScanline(tiff, line, y, 0), 0);
        ASSERT_TRUE(TIFFWriteDirectory(tiff));
    }
    TIFFClose(tiff);
    QImage clear(160, 120, QImage::Format_ARGB32);
    clear.fill(Qt::white);
    for (int x = 0; x < 40; ++x)
        clear.setPixel(x, 0, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(clear.save(Path(QStringLiteral("clear.png"))));
    const std::pair<const char*, QString> cases[] = {
        {"cut.jpg", QStringLiteral("ends before its image data does: the part of the page it "
                                   "lacks is shown grey.")},
        {"book.tif", QStringLiteral("holds 2 pages: only the first one is opened.")},
        {"clear.png", QStringLiteral("holds transparent pixels: the image is shown and saved "
                                     "without its transparency.")},
    };
    for (const auto& [image, note] : cases) {
        SCOPED_TRACE(image);
        const QString layout = WritePage(QStringLiteral("%1.xml").arg(QLatin1String(image)),
                                         QLatin1String(image), 160, 120, QString());
        m_Prompts.ExpectChoice(0); // continue without the other image
        m_Prompts.ExpectMessage();
        ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(layout)));
        ASSERT_TRUE(WaitReady(ActiveView()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_Prompts.AllAnswered(); }, 5000));
        const auto told = m_Prompts.Asked().back();
        EXPECT_EQ(told.kind, Kind::Message);
        EXPECT_EQ(told.caption, QStringLiteral("Image Incomplete"));
        EXPECT_EQ(told.text, QStringLiteral("The image file\n") + Path(QLatin1String(image))
                                 + QLatin1Char('\n') + note);
        delete ActiveChild();
    }
}

TEST_F(DocumentFixture, AGivenPartnerIsCheckedForKindAndSize)
{
    StartApp();
    WriteColourImage(QStringLiteral("col.tif"), 60, 40);
    WriteColourImage(QStringLiteral("other.tif"), 60, 40);
    WriteBiLevelImage(QStringLiteral("small.tif"), 30, 20);
    const QString layout = WritePage(QStringLiteral("g.xml"), QString(), 60, 40, QString());
    struct Case
    {
        const char* partner;
        QString message;
    };
    const Case cases[] = {
        {"other.tif", QStringLiteral("The selected image is no black-and-white image! ")
                          + Path(QStringLiteral("other.tif"))},
        {"small.tif",
         QStringLiteral("Colour and black-and-white image don't have the same dimensions!")},
    };
    int asked = 0;
    for (const Case& test : cases) {
        m_Prompts.ExpectChoice(0); // continue without
        ASSERT_TRUE(m_App->OpenLayoutDocumentWithImages(
            Ostrel::CUniString(layout), Ostrel::CUniString(Path(QStringLiteral("col.tif"))),
            Ostrel::CUniString(Path(QLatin1String(test.partner)))));
        ASSERT_TRUE(WaitReady(ActiveView()));
        EXPECT_EQ(ActiveView()->GetDocument()->GetBiLevelImage(), nullptr);
        const auto questions = m_Prompts.Asked();
        ASSERT_EQ(static_cast<int>(questions.size()), ++asked);
        EXPECT_TRUE(questions.back().text.startsWith(test.message))
            << questions.back().text.toStdString();
        delete ActiveChild();
    }
}

TEST_F(DocumentFixture, APageSizeOtherThanTheImagesIsReportedAndCorrected)
{
    StartApp();
    WriteBiLevelImage(QStringLiteral("bw.tif"), 64, 32);
    const QString layout =
        WritePage(QStringLiteral("d.xml"), QStringLiteral("bw.tif"), 100, 50, QString());
    m_Prompts.ExpectChoice(0);
    m_Prompts.ExpectMessage();
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(layout)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].picture, Ostrel::CImageQuestion::PICTURE_COLOUR_WANTED);
    EXPECT_EQ(asked[1].caption, QStringLiteral("Wrong Image Dimensions"));
    EXPECT_TRUE(
        asked[1].text.contains(QStringLiteral("    XML: 100 x 50 pixel\n  Image: 64 x 32 pixel")));
    EXPECT_EQ(ActiveView()->GetDocument()->GetDocumentLayout()->GetWidth(), 64);
}

// A page in tenths of millimetres is converted with its image's resolution. An image that carries
// the resolution of one axis only converts both axes with it: the other axis must not become a
// line at 0, which made every object flat and the page 0 pixels high.
TEST_F(DocumentFixture, AnImageWithTheResolutionOfOneAxisConvertsBothAxes)
{
    StartApp();
    const struct
    {
        float x, y;
    } resolutions[] = {{300, 300}, {300, 0}, {0, 300}};
    int file = 0;
    for (const auto& resolution : resolutions) {
        SCOPED_TRACE(testing::Message() << resolution.x << " x " << resolution.y);
        const QString name = QStringLiteral("scan%1").arg(++file);
        TiffTestFiles::Spec image;
        image.width = image.height = 300; // one inch at 300 dots per inch
        image.bitsPerSample = 1;
        image.photometric = PHOTOMETRIC_MINISWHITE;
        image.xResolution = resolution.x;
        image.yResolution = resolution.y;
        ASSERT_TRUE(TiffTestFiles::Write(Path(name + QStringLiteral(".tif")).toStdString(), image));
        const QString layout = Path(name + QStringLiteral(".alto.xml"));
        WriteInchPageInTenthsOfMillimetres(layout, name + QStringLiteral(".tif"));
        m_Prompts.ExpectMessage(); // read-only format
        m_Prompts.ExpectChoice(0); // continue without a colour image
        ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(layout)));
        ASSERT_TRUE(WaitReady(ActiveView()));
        Ostrel::CDocumentLayout* page = ActiveView()->GetDocument()->GetDocumentLayout();
        EXPECT_EQ(page->GetHeight(), 300);
        Ostrel::CLayoutRegion* block = page->GetRegionById(Ostrel::CUniString("b1"));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(TestSupport::ToPoints(*block->GetCoords()),
                  (TestSupport::Points{{150, 150}, {249, 150}, {249, 249}, {150, 249}}));
        EXPECT_TRUE(m_Prompts.AllAnswered());
    }
}

// The resolution that converts a page in physical units, and the page's stored resolution, come
// from what the image file states in a real unit: a PNG's pHYs chunk was not read, so a 600 dpi
// page was converted at 300 dpi; a TIFF whose unit is "none" (values that give only the pixels'
// aspect) was taken as dots per inch. Without a known resolution the page is converted at 300 dpi.
TEST_F(DocumentFixture, APageInPhysicalUnitsIsConvertedWithTheResolutionItsImageStates)
{
    StartApp();
    QImage png(600, 600, QImage::Format_RGB32);
    png.fill(Qt::white);
    png.setDotsPerMeterX(23622); // 600 dpi, stored as 599.9988
    png.setDotsPerMeterY(23622);
    ASSERT_TRUE(png.save(Path(QStringLiteral("scan600.png"))));
    TiffTestFiles::Spec unitless;
    unitless.width = unitless.height = 300;
    unitless.bitsPerSample = 1;
    unitless.photometric = PHOTOMETRIC_MINISWHITE;
    unitless.xResolution = unitless.yResolution = 150.0f;
    unitless.resolutionUnit = RESUNIT_NONE;
    ASSERT_TRUE(TiffTestFiles::Write(Path(QStringLiteral("unitless.tif")).toStdString(), unitless));

    struct Case
    {
        const char* image;
        int dpi;  // the page's stored resolution
        int left; // the block at 5 mm
    };
    for (const Case& c : {Case{"scan600.png", 600, 300}, Case{"unitless.tif", 0, 150}}) {
        SCOPED_TRACE(c.image);
        const QString layout = Path(QStringLiteral("%1.alto.xml").arg(QLatin1String(c.image)));
        WriteInchPageInTenthsOfMillimetres(layout, QLatin1String(c.image));
        m_Prompts.ExpectMessage(); // read-only format
        m_Prompts.ExpectChoice(0); // continue without a colour image
        ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(layout)));
        ASSERT_TRUE(WaitReady(ActiveView()));
        Ostrel::CDocumentLayout* page = ActiveView()->GetDocument()->GetDocumentLayout();
        EXPECT_EQ(page->GetDpiX(), c.dpi);
        EXPECT_EQ(page->GetDpiY(), c.dpi);
        Ostrel::CLayoutRegion* block = page->GetRegionById(Ostrel::CUniString("b1"));
        ASSERT_NE(block, nullptr);
        const TestSupport::Points points = TestSupport::ToPoints(*block->GetCoords());
        ASSERT_FALSE(points.empty());
        EXPECT_NEAR(points.front().first, c.left, 1);
        EXPECT_TRUE(m_Prompts.AllAnswered());
    }
}

// An image that states no resolution: the page's own size in tenths of millimetres gives it when
// page and image have the same proportions. Taken as 300 dpi, a one-inch page on a 600-pixel scan
// put every object at half its place and the page was "corrected" to the image's size. Of other
// proportions, the page tells nothing and 300 dpi stays, with the size warning.
TEST_F(DocumentFixture, APageInPhysicalUnitsWithoutAStatedResolutionFitsItsImage)
{
    StartApp();
    const struct
    {
        const char* name;
        std::uint32_t width, height;
        int left; // the block at 5 mm
        bool sizeWarning;
    } cases[] = {{"square600", 600, 600, 300, false}, {"wide", 600, 300, 150, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiffTestFiles::Spec image;
        image.width = c.width;
        image.height = c.height;
        image.bitsPerSample = 1;
        image.photometric = PHOTOMETRIC_MINISWHITE;
        image.resolutionUnit = RESUNIT_NONE; // only the pixels' aspect, no resolution
        const QString imageName = QLatin1String(c.name) + QStringLiteral(".tif");
        ASSERT_TRUE(TiffTestFiles::Write(Path(imageName).toStdString(), image));
        const QString layout = Path(QLatin1String(c.name) + QStringLiteral(".alto.xml"));
        WriteInchPageInTenthsOfMillimetres(layout, imageName);
        m_Prompts.ExpectMessage(); // read-only format
        m_Prompts.ExpectChoice(0); // continue without a colour image
        if (c.sizeWarning)
            m_Prompts.ExpectMessage();
        ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(layout)));
        ASSERT_TRUE(WaitReady(ActiveView()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_Prompts.AllAnswered(); }, 5000));
        EXPECT_EQ(m_Prompts.Asked().back().caption == QStringLiteral("Wrong Image Dimensions"),
                  c.sizeWarning);
        Ostrel::CDocumentLayout* page = ActiveView()->GetDocument()->GetDocumentLayout();
        EXPECT_EQ(page->GetWidth(), static_cast<int>(c.width));
        Ostrel::CLayoutRegion* block = page->GetRegionById(Ostrel::CUniString("b1"));
        ASSERT_NE(block, nullptr);
        const TestSupport::Points points = TestSupport::ToPoints(*block->GetCoords());
        ASSERT_FALSE(points.empty());
        EXPECT_EQ(points.front().first, c.left);
    }
}
