// A black-and-white image made in the program and saved beside its colour page: the file keeps
// the page's pixels and resolution, the page file keeps naming the colour image, and the page
// opens again with the saved image as its partner.

#include "DocumentFixture.h"

#include "imaging/ImageFiles.h"
#include "imaging/TiffTestFiles.h"
#include "support/Screens.h"
#include "view/ImageTools.h"

#include <QFile>

namespace {

using BlackAndWhiteImageRoundTrip = DocumentFixture;

// Black wherever the two images' first channel is 0, the same in both.
bool SamePixels(Ostrel::COpenCvImage& a, Ostrel::COpenCvImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.IsBlack(x, y) != b.IsBlack(x, y))
                return false;
    return true;
}

} // namespace

TEST_F(BlackAndWhiteImageRoundTrip, BinarisedSavedAndOpenedAgainWithItsColourPage)
{
    StartApp();
    // A colour scan in centimetre units, 300 by 150 dots per inch: dark stripes on paper.
    TiffTestFiles::Spec colour;
    colour.width = 120;
    colour.height = 90;
    colour.samplesPerPixel = 3;
    colour.photometric = PHOTOMETRIC_RGB;
    colour.resolutionUnit = RESUNIT_CENTIMETER;
    colour.xResolution = 300.0f / 2.54f;
    colour.yResolution = 150.0f / 2.54f;
    colour.byte = [](std::uint32_t y, std::size_t i) {
        static const unsigned char stripe[] = {30, 60, 90};
        return y % 8 < 3 && i / 3 % 10 < 7 ? stripe[i % 3] : static_cast<unsigned char>(240);
    };
    ASSERT_TRUE(TiffTestFiles::Write(Path(QStringLiteral("scan.tif")).toStdString(), colour));
    const QString page =
        WritePage(QStringLiteral("scan.xml"), QStringLiteral("scan.tif"), 120, 90, QString());
    m_Prompts.ExpectChoice(0); // continue without a black-and-white image
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(page)));
    ASSERT_TRUE(WaitReady(ActiveView()));

    Command(Ostrel::CImageTools::OTSU_BINARISATION);
    WaitIdle();
    Ostrel::COpenCvImage* made = Document()->GetBiLevelImage();
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(Document()->IsBiLevelImageModified());
    // The layout is as read, but the title marks the changed image the close question asks about.
    ASSERT_FALSE(Document()->IsModified());
    EXPECT_TRUE(ActiveChild()->windowTitle().endsWith(QStringLiteral(" *")))
        << ActiveChild()->windowTitle().toStdString();

    m_Prompts.ExpectSaveFile(Path(QStringLiteral("scan_B")));
    Command(Ostrel::CImageTools::SAVE_BILEVEL_IMAGE);
    const QString saved = Path(QStringLiteral("scan_B.tif"));
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_FALSE(Document()->IsBiLevelImageModified());
    EXPECT_FALSE(ActiveChild()->windowTitle().endsWith(QStringLiteral(" *")))
        << ActiveChild()->windowTitle().toStdString();
    const std::unique_ptr<Ostrel::ImageFileInfo> info =
        Ostrel::ReadTiffImageInfo(Ostrel::CUniString(saved));
    EXPECT_EQ(info->bitsPerPixel, 1);
    EXPECT_NEAR(info->xResolution, 300.0, 0.01);
    EXPECT_NEAR(info->yResolution, 150.0, 0.01);
    std::unique_ptr<Ostrel::COpenCvImage> written(
        Ostrel::LoadOpenCvImage(Ostrel::CUniString(saved)));
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(SamePixels(*written, *made));
    EXPECT_TRUE(written->IsBlack(0, 0));
    EXPECT_TRUE(written->IsWhite(0, 4));
    TestSupport::SaveGrab(Window(), QStringLiteral("BlackAndWhiteImageRoundTrip_Saved"));

    // The page's own save, written anew, keeps naming the colour image.
    const auto read = [&] {
        QFile file(page);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = read();
    Key(Qt::Key_S, Qt::ControlModifier);
    const QByteArray after = read();
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains("imageFilename=\"scan.tif\""));
    ActiveChild()->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return WindowCount() == 0; }, 5000));

    // Opened again, the saved image is the partner found and offered.
    m_Prompts.ExpectChoice(0);
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(page)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    EXPECT_TRUE(m_Prompts.Asked().back().text.contains(QStringLiteral("[Use  scan_B.tif|")));
    Ostrel::COpenCvImage* partner = Document()->GetBiLevelImage();
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->GetFilePath(), saved);
    EXPECT_TRUE(SamePixels(*partner, *written));
    EXPECT_FALSE(Document()->IsBiLevelImageModified());
    EXPECT_FALSE(Document()->IsModified());
}
