// The image tools: the name proposed for the black-and-white image and its saving, the pencil
// and eraser brush, the parameter-bar tools run through a real view, and the picked components
// that every replacement of the component set forgets.

#include "ViewFixture.h"

#include "EditingFixture.h"

#include "analysis/ConnectedComponentAnalysis.h"
#include "analysis/PepperNoiseFilter.h"
#include "document/ToolModes.h"
#include "document/undo/OperationHistory.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"
#include "imaging/TiffTestFiles.h"
#include "layout/DocumentLayout.h"
#include "support/FileSizeLimit.h"
#include "support/Screens.h"
#include "view/ImageTools.h"
#include "view/ParameterDlgBar.h"
#include "view/ParameterSlider.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <tiffio.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace Ostrel;

namespace {

// Asks each pixel in turn, so the count is the exact painted area. The dot test relies on that to
// tell a clipped or overlapping square from a whole one.
int BlackPixels(COpenCvImage& image)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += image.IsBlack(x, y) ? 1 : 0;
    return count;
}

// For saving without a real window: the view and document come from the editing fixture, prompts
// are answered from a script and messages are collected. The document starts with a white image of
// 40 x 30 already marked unsaved, so a test can see whether a save clears the mark or leaves it.
class ImageToolsSave : public EditingFixture
{
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        m_Document.SetBiLevelImage(COpenCvBiLevelImage::Create(40, 30, RGBCOLOUR_WHITE));
        // Set by hand, since no edit made this image. The tests of refused and failed saves expect
        // to find the mark still set.
        m_Document.SetBiLevelImageModified(true);
    }

    // Built before SetUp gives the document its image. The commands must therefore look at the
    // document when they are asked, and not at what it held when the tools were made.
    CImageTools m_Tools{m_View, m_Document};
    // The folder and what the tests write into it are removed when the fixture goes.
    QTemporaryDir m_Dir;
};

// Tools 23 and 25 on a real view: a page with a colour image of dark blocks and its
// black-and-white image.
class ImageToolsOnView : public ViewFixture
{
protected:
    // Opens a page whose two images differ on purpose. The page's own black-and-white image has
    // one speck at (1, 1), while the colour image has a block and a speck elsewhere, so the
    // component count tells which image a result was made from. Returns null when the page does
    // not open or its run does not end; callers assert on that.
    CDocumentView* OpenColourPage()
    {
        CDocumentView* view = OpenPage(QStringLiteral("page"), 120, 80);
        if (!view)
            return nullptr;
        CQuilloraDoc* document = view->GetDocument();
        // Opening the page may have started a run. The colour image is set only after it has
        // ended.
        if (!WaitIdle(document))
            return nullptr;
        // The block covers x 10 to 49 and y 10 to 29. The 2 x 2 speck at (80, 50) lies apart from
        // it, so binarising gives two components, of which only the speck is small enough to count
        // as noise.
        COpenCvImage* colour = COpenCvImage::Create(120, 80, 2, RGBCOLOUR_WHITE);
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 50; ++x)
                colour->SetBlack(x, y);
        for (int y = 50; y < 52; ++y)
            for (int x = 80; x < 82; ++x)
                colour->SetBlack(x, y);
        document->SetColourImage(colour);
        return view;
    }

    // Keeps the event loop turning while it waits, which a plain sleep would not, so what a
    // finished run posts to this thread can arrive. After 10 seconds it gives up and returns
    // false.
    static bool WaitIdle(CQuilloraDoc* document)
    {
        return QTest::qWaitFor([document] { return !document->IsAlgorithmRunning(); }, 10000);
    }
};

} // namespace

TEST(ImageTools, TheSaveProposalAndTheTiffExtension)
{
    // A stored name that is not empty is taken as it is. Otherwise the name comes from the image:
    // "Scan.JPG" loses its extension and becomes small letters, "Page" without one keeps its
    // capital, and both get "_B". With neither name the proposal is empty.
    EXPECT_EQ(CImageTools::ProposeBilevelName(nullptr, "Scan.JPG"), QStringLiteral("scan_B"));
    EXPECT_EQ(CImageTools::ProposeBilevelName("own.tif", "Scan.JPG"), QStringLiteral("own.tif"));
    EXPECT_EQ(CImageTools::ProposeBilevelName("", "Page"), QStringLiteral("Page_B"));
    EXPECT_EQ(CImageTools::ProposeBilevelName(nullptr, nullptr), QString());
    // Only the end of the file name counts, in either case of letters and with its spelling kept.
    // Another extension is added to and not replaced, and a ".tif" in the middle of the name or in
    // a folder's name does not spare the file its own.
    const std::pair<const char*, const char*> extensions[] = {
        {"page.Tif", "page.Tif"},
        {"page.TIFF", "page.TIFF"},
        {"page", "page.tif"},
        {"page.png", "page.png.tif"},
        {"scan.tif.bak", "scan.tif.bak.tif"},
        {"/pages/v.tif.d/inner", "/pages/v.tif.d/inner.tif"},
    };
    for (const auto& [chosen, written] : extensions)
        EXPECT_EQ(CImageTools::WithTiffExtension(QString::fromUtf8(chosen)),
                  QString::fromUtf8(written))
            << chosen;
}

// The save dialog opens where the proposed file is: a bare name would be taken from the program's
// working folder.
TEST(ImageTools, TheProposalIsPlacedBesideItsImageOrFromTheLayoutsFolder)
{
    // The rows in order: a proposal naming the image's own file gives that file's path, also when
    // it carries a relative folder; another bare name goes beside the image; without an image the
    // layout's folder is the base; an absolute path stays even if an image of the same name lies
    // elsewhere; with no base at all, or no proposal, the text is returned as it came.
    const struct
    {
        const char* proposal;
        const char* image;
        const char* layout;
        const char* expected;
    } cases[] = {
        {"page_b.tif", "/d/img/page_b.tif", "/d/page.xml", "/d/img/page_b.tif"},
        {"img/page_b.tif", "/d/img/page_b.tif", "/d/page.xml", "/d/img/page_b.tif"},
        {"scan_B", "/d/img/Scan.JPG", "/d/page.xml", "/d/img/scan_B"},
        {"bin/page_b.tif", "", "/d/page.xml", "/d/bin/page_b.tif"},
        {"/e/page_b.tif", "/d/page_b.tif", "/d/page.xml", "/e/page_b.tif"},
        {"page_b.tif", "", "", "page_b.tif"},
        {"", "/d/page.tif", "/d/page.xml", ""},
    };
    for (const auto& test : cases)
        EXPECT_EQ(CImageTools::ProposalPath(CUniString(test.proposal),
                                            QString::fromUtf8(test.image),
                                            QString::fromUtf8(test.layout)),
                  QString::fromUtf8(test.expected))
            << test.proposal << " / " << test.image;
}

// A dot of size n reaches n - 1 pixels from its centre each way, so its side is 2n - 1: size 1
// paints one pixel, size 3 paints 5 x 5.
TEST(ImageTools, APencilDotIsASquareOfSideTwiceTheSizeLessOne)
{
    std::unique_ptr<COpenCvImage> image(COpenCvBiLevelImage::Create(20, 20, RGBCOLOUR_WHITE));
    CImageTools::DrawDot(*image, QPoint(10, 10), 1, true);
    EXPECT_EQ(BlackPixels(*image), 1);
    EXPECT_TRUE(image->IsBlack(10, 10));
    CImageTools::DrawDot(*image, QPoint(10, 10), 3, true);
    // The dot of 25 pixels covers the single pixel painted before it, so the total is 25 and not
    // 26.
    EXPECT_EQ(BlackPixels(*image), 25);
    // At the corner the part outside the image is skipped; the eraser paints white.
    CImageTools::DrawDot(*image, QPoint(0, 0), 3, true);
    // Of the 5 x 5 square around the corner only columns and rows 0 to 2 are in the image, 9
    // pixels. The first dot covers 8 to 12, so nothing overlaps and 25 + 9 = 34.
    EXPECT_EQ(BlackPixels(*image), 34);
    // The eraser of size 2 clears 3 x 3 = 9 black pixels out of the middle of the large dot: 34 -
    // 9 = 25.
    CImageTools::DrawDot(*image, QPoint(10, 10), 2, false);
    EXPECT_EQ(BlackPixels(*image), 25);
    // A stroke paints its end point too. Row 15 is below the dot, whose rows end at 12, so the
    // last column can be black only through the stroke.
    CImageTools::DrawStroke(*image, QPoint(0, 15), QPoint(19, 15), 1, true);
    EXPECT_TRUE(image->IsBlack(19, 15));
}

// Goes through three states of one document: an image alone, every input present, and a run in
// progress. Each time the whole set of enabled commands is compared, so a command enabled too
// early shows as well as one missing.
TEST_F(ImageToolsSave, EachCommandWaitsForItsImageItsInputsAndTheEndOfARun)
{
    const int all[] = {CImageTools::LOAD_COLOUR_IMAGE,
                       CImageTools::LOAD_BILEVEL_IMAGE,
                       CImageTools::SAVE_BILEVEL_IMAGE,
                       CImageTools::MANUAL_BINARISATION,
                       CImageTools::OTSU_BINARISATION,
                       CImageTools::SAUVOLA_BINARISATION,
                       CImageTools::REMOVE_NOISE,
                       CImageTools::REMOVE_COMPONENTS,
                       CImageTools::PENCIL,
                       CImageTools::ERASER,
                       CImageTools::ERASE_BORDER};
    // Asks anew at each call, since the document changes between the checks. The result is a set,
    // so the order of the list above does not matter.
    const auto enabled = [&] {
        std::set<int> ids;
        for (int id : all)
            if (m_Tools.IsEnabled(id))
                ids.insert(id);
        return ids;
    };
    // A black-and-white image alone: no colour, no components, no pick, no border.
    EXPECT_EQ(
        enabled(),
        (std::set<int>{CImageTools::LOAD_COLOUR_IMAGE, CImageTools::LOAD_BILEVEL_IMAGE,
                       CImageTools::SAVE_BILEVEL_IMAGE, CImageTools::PENCIL, CImageTools::ERASER}));

    // One black pixel is enough to give the analysis a component; on the white image there would
    // be nothing for GetCC(0) to pick.
    m_Document.GetBiLevelImage()->SetBlack(5, 5);
    auto* components = new CConnectedComponents();
    ASSERT_TRUE(
        components->CreateFromImage(m_Document.GetBiLevelImage(), true, true, 0, nullptr, nullptr));
    // The pick two lines on must come from the very set that the document holds, so the set is
    // handed over first.
    m_Document.SetConnectedComponents(components);
    m_Document.SetColourImage(COpenCvImage::Create(40, 30, 2, RGBCOLOUR_WHITE));
    m_View.GetSelectedComponents() = {components->GetCC(0)};
    // A border of two points encloses nothing to erase outside of.
    auto* border = new CRegionPointList();
    border->AddPoint(1, 1);
    border->AddPoint(30, 1);
    // The test goes on using its pointer after this call: the third point added below reaches the
    // layout's border because the layout keeps this same object.
    m_Layout->SetBorder(border);
    std::set<int> expected(std::begin(all), std::end(all));
    // Everything but the border command is ready now. The third point turns the border into an
    // area, and from then on that command is offered too.
    expected.erase(CImageTools::ERASE_BORDER);
    EXPECT_EQ(enabled(), expected);
    border->AddPoint(30, 20);
    EXPECT_EQ(enabled(), std::set<int>(std::begin(all), std::end(all)));

    // The flag holds the run open, so the check falls surely within it and does not depend on how
    // fast a run is. It is shared, as the run may look at it from its own thread.
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(m_Document.RunAlgorithmNoUndo(new WaitingAlgorithm(released)));
    EXPECT_TRUE(enabled().empty());
    *released = true;
    ASSERT_TRUE(WaitIdle());
    // The picks refer into the document's component set and are emptied before the fixture is
    // taken down.
    m_View.GetSelectedComponents().clear();
}

TEST_F(ImageToolsSave, SavingAppendsTheExtensionAndClearsTheUnsavedFlag)
{
    // Chosen without an extension: the file written and the name the layout keeps must both be
    // "page.tif", the latter without its folder.
    const QString chosen = m_Dir.path() + QStringLiteral("/page");
    m_Prompts.ExpectSaveFile(chosen);
    EXPECT_TRUE(m_Tools.OnSaveBilevelImage());
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral(".tif")));
    EXPECT_FALSE(m_Document.IsBiLevelImageModified());
    EXPECT_STREQ(m_Layout->GetImageFileNameBW(), "page.tif");
    ASSERT_EQ(m_View.messages.size(), 1u);
    EXPECT_EQ(m_View.messages[0], (std::pair<QString, int>(QStringLiteral("Image saved"), 2)));
}

// The file dialog was given "page", a name that is still free. Adding the extension leads to
// another file, which exists, so the tool has to ask about that one itself. No must leave the
// file, the unsaved mark and the return value as after a save that did not happen.
TEST_F(ImageToolsSave, NoToOverwritingTheNameWithTheAddedExtensionKeepsTheFile)
{
    const QString existing = m_Dir.path() + QStringLiteral("/page.tif");
    {
        // The inner block closes the file, so "keep" is on disk before the save looks at it.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    m_Prompts.ExpectSaveFile(m_Dir.path() + QStringLiteral("/page"));
    m_Prompts.ExpectMessage(PromptAnswer::No);
    EXPECT_FALSE(m_Tools.OnSaveBilevelImage());
    // Two prompts in all: the file dialog, then the question about the name with its extension. An
    // error message after the No would be a third.
    ASSERT_EQ(m_Prompts.Asked().size(), 2u);
    EXPECT_EQ(m_Prompts.Asked()[1].caption, QStringLiteral("Overwrite?"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep"));
    EXPECT_TRUE(m_Document.IsBiLevelImageModified());
}

// Each real failure names the file and the system's reason, keeps the image unsaved and leaves
// no temporary beside the target.
TEST_F(ImageToolsSave, AFailedWriteTellsTheReasonAndKeepsTheUnsavedFlag)
{
    const QString folder = m_Dir.path();
    // An empty file, made by opening it and closed at once by the temporary's end. Used as a
    // folder in a path below, it brings about "Not a directory".
    QFile(folder + QStringLiteral("/file")).open(QIODevice::WriteOnly);
    // A folder bearing the name of an image file: the path can be looked up but not replaced by a
    // file.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("taken.tif")));
    struct Case
    {
        QString path;
        rlim_t sizeLimit; // 0: none
        QString reason;
    };
    // Each row brings about one error of the system: a missing folder, a file used as a folder, a
    // folder in the file's place, a name of 304 characters where common file systems take 255
    // bytes, and a write cut off after 16 bytes.
    const Case cases[] = {
        {folder + QStringLiteral("/missing/folder/page.tif"), 0,
         QStringLiteral("No such file or directory")},
        {folder + QStringLiteral("/file/page.tif"), 0, QStringLiteral("Not a directory")},
        {folder + QStringLiteral("/taken.tif"), 0, QStringLiteral("Is a directory")},
        {folder + QStringLiteral("/") + QString(300, QLatin1Char('n')) + QStringLiteral(".tif"), 0,
         QStringLiteral("File name too long")},
        {folder + QStringLiteral("/limited.tif"), 16, QStringLiteral("File too large")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The list of prompts grows through the loop, so each round counts from where it began:
        // one file dialog and one error message more.
        const std::size_t asked = m_Prompts.Asked().size();
        m_Prompts.ExpectSaveFile(c.path);
        m_Prompts.ExpectMessage();
        if (c.sizeLimit) {
            // The limit belongs to this block and so surrounds the save alone. Left on, it would
            // also stop whatever else the test writes.
            TestSupport::FileSizeLimit limit(c.sizeLimit);
            ASSERT_TRUE(limit.IsSet());
            EXPECT_FALSE(m_Tools.OnSaveBilevelImage());
        } else {
            EXPECT_FALSE(m_Tools.OnSaveBilevelImage());
        }
        ASSERT_EQ(m_Prompts.Asked().size(), asked + 2);
        EXPECT_EQ(m_Prompts.Asked().back().caption, QStringLiteral("Error"));
        EXPECT_EQ(m_Prompts.Asked().back().text,
                  QStringLiteral("The black-and-white image could not be saved to %1.\n\n%2")
                      .arg(c.path, c.reason));
        EXPECT_TRUE(m_Document.IsBiLevelImageModified());
        EXPECT_EQ(m_Layout->GetImageFileNameBW(), nullptr);
        // Just the two entries made above may be there. A temporary file, or the first 16 bytes of
        // "limited.tif", would show up as a third.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList({"file", "taken.tif"}));
    }
}

// The editor shows the first page of a TIFF only: saving over a file of several pages would
// leave the first alone and lose the others, so the save is refused and the file kept.
TEST_F(ImageToolsSave, AFileOfSeveralPagesIsNotReplaced)
{
    const QString book = m_Dir.path() + QStringLiteral("/book.tif");
    TIFF* tiff = TIFFOpen(book.toUtf8().constData(), "w");
    ASSERT_NE(tiff, nullptr);
    // Writes two pages that differ only in the last byte of their rows, so a file that lost or
    // swapped a page would not compare equal to the bytes kept below.
    for (int page = 0; page < 2; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 40u);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 30u);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        // A row of 40 pixels at one bit each takes 5 bytes. 0x80 sets the leftmost pixel, which is
        // black in this photometric; the last byte holds the page number.
        const unsigned char line[5] = {0x80, 0, 0, 0, static_cast<unsigned char>(page)};
        for (std::uint32_t y = 0; y < 30; ++y)
            ASSERT_GE(TIFFWriteScanline(tiff, const_cast<unsigned char*>(line), y, 0), 0);
        // Ends the current page; the fields set in the next round belong to a new one.
        ASSERT_TRUE(TIFFWriteDirectory(tiff));
    }
    TIFFClose(tiff);
    QFile file(book);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is kept as bytes, so a change to a tag or to the second page is noticed as
    // well as one to the first.
    const QByteArray before = file.readAll();
    file.close();

    m_Prompts.ExpectSaveFile(book);
    m_Prompts.ExpectMessage();
    EXPECT_FALSE(m_Tools.OnSaveBilevelImage());
    // The name already ends in ".tif", so no extension is added and no overwrite question comes
    // from the tool: just the dialog and the refusal.
    ASSERT_EQ(m_Prompts.Asked().size(), 2u);
    EXPECT_EQ(m_Prompts.Asked()[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(m_Prompts.Asked()[1].text,
              book
                  + QStringLiteral(" holds 2 pages. Saving the black-and-white image there "
                                   "would replace all of them; choose another name."));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(m_Document.IsBiLevelImageModified());
    EXPECT_EQ(m_Layout->GetImageFileNameBW(), nullptr);
}

// The colour scan of the page exists only in its file: the black-and-white image saved there,
// under any path of it, replaced the scan that the page names, and nothing could write it back.
TEST_F(ImageToolsSave, TheColourImagesFileIsNotReplaced)
{
    const QString scan = m_Dir.path() + QStringLiteral("/scan.tif");
    QFile file(scan);
    // The content is plain text. The refusal must therefore come from the path being that of the
    // colour image and not from what the file holds.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("colour scan");
    file.close();
    // The folder has to exist, since a path through "sub/.." can be followed on disk only if "sub"
    // is there.
    ASSERT_TRUE(QDir(m_Dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(scan, m_Dir.path() + QStringLiteral("/link.tif")));
    COpenCvImage* colour = COpenCvImage::Create(40, 30, 2, RGBCOLOUR_WHITE);
    // Tells the image where it came from, which is what the chosen path is held against.
    colour->SetFilePath(CUniString(scan));
    m_Document.SetColourImage(colour);

    // Three ways to the same file: its own path, a detour through a folder and without the
    // extension, and a link. Comparing the paths as text would catch only the first.
    for (const QString& chosen : {scan, m_Dir.path() + QStringLiteral("/sub/../scan"),
                                  m_Dir.path() + QStringLiteral("/link.tif")}) {
        SCOPED_TRACE(chosen.toStdString());
        m_Prompts.ExpectSaveFile(chosen);
        // The second choice gets its extension added and then names an existing file, so a
        // question comes before the refusal. Yes to it must not be enough to replace the scan.
        if (!chosen.endsWith(QStringLiteral(".tif")))
            m_Prompts.ExpectMessage(PromptAnswer::Yes); // the added extension's overwrite question
        m_Prompts.ExpectMessage();
        EXPECT_FALSE(m_Tools.OnSaveBilevelImage());
        ASSERT_FALSE(m_Prompts.Asked().empty());
        EXPECT_TRUE(m_Prompts.Asked().back().text.contains(
            QStringLiteral(" holds the colour image of this page. Saving the black-and-white image "
                           "there would replace it; choose another name.")))
            << m_Prompts.Asked().back().text.toStdString();
        // Opened again in each round to read what is on disk now, and closed so that the next
        // round can open it.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("colour scan"));
        file.close();
        EXPECT_TRUE(m_Document.IsBiLevelImageModified());
        EXPECT_EQ(m_Layout->GetImageFileNameBW(), nullptr);
    }

    // Beside it, the image is saved.
    m_Prompts.ExpectSaveFile(m_Dir.path() + QStringLiteral("/scan_B"));
    // Same folder and a similar name, yet another file: the refusal goes by the file itself and
    // does not shut out its neighbours.
    EXPECT_TRUE(m_Tools.OnSaveBilevelImage());
    EXPECT_TRUE(QFileInfo::exists(m_Dir.path() + QStringLiteral("/scan_B.tif")));
}

// A black-and-white image read from a file cut short (a JPEG named as a TIFF shows the part it
// lacks grey): the page as shown replaces that file only after the user says Yes; once it has,
// the file holds the whole image and a later save asks nothing.
TEST_F(ImageToolsSave, AFileReadOnlyInPartIsReplacedOnlyOnTheUsersWord)
{
    const QString scan = m_Dir.path() + QStringLiteral("/scan.tif");
    QFile file(scan);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These bytes are not read as an image here. That the file was read in part is stated by the
    // image info below, which the save goes by.
    file.write("a JPEG cut short");
    file.close();
    COpenCvImage* image = m_Document.GetBiLevelImage();
    image->SetFilePath(CUniString(scan));
    ImageFileInfo info;
    // The sentence is repeated in the question to the user after "it ", so it begins with a verb
    // in small letters.
    info.incomplete = "ends before its image data does: the part of the page it lacks is shown "
                      "grey.";
    image->SetImageInfo(&info);

    m_Prompts.ExpectSaveFile(scan);
    m_Prompts.ExpectMessage(PromptAnswer::No);
    EXPECT_FALSE(m_Tools.OnSaveBilevelImage());
    ASSERT_EQ(m_Prompts.Asked().size(), 2u);
    EXPECT_EQ(m_Prompts.Asked()[1].caption, QStringLiteral("Replace Image File?"));
    // No is the default button, so pressing Enter without reading keeps the file.
    EXPECT_EQ(m_Prompts.Asked()[1].defaultButton, PromptAnswer::No);
    EXPECT_EQ(m_Prompts.Asked()[1].text,
              scan
                  + QStringLiteral(" was not read whole: it ends before its image data does: the "
                                   "part of the page it lacks is shown grey.\n\nSaving the "
                                   "black-and-white image there replaces the file with the page "
                                   "as it is shown. Replace it?"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("a JPEG cut short"));
    file.close();
    EXPECT_TRUE(m_Document.IsBiLevelImageModified());

    m_Prompts.ExpectSaveFile(scan);
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    EXPECT_TRUE(m_Tools.OnSaveBilevelImage());
    // Loading the file shows that a real image has taken the place of the text, at the document's
    // width of 40.
    std::unique_ptr<COpenCvImage> saved(LoadOpenCvImage(CUniString(scan)));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetWidth(), 40);

    m_Prompts.ExpectSaveFile(scan);
    EXPECT_TRUE(m_Tools.OnSaveBilevelImage());
    // Two prompts for the save refused, two for the one confirmed and one for the last: 2 + 2 + 1
    // = 5. A sixth would mean that the question still came after the file was whole.
    EXPECT_EQ(m_Prompts.Asked().size(), 5u);
}

// Follows one binarisation from the command to the redo: the tool opens its bar, the run replaces
// image and components in one undo step, closing asks about the unsaved image, and undo brings
// back the image, its components and its saved state together.
TEST_F(ImageToolsOnView, TheThresholdToolReplacesImageAndComponentsAndUndoRestoresThem)
{
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    // Kept only to compare the address later: the run must put in another image and not paint over
    // this one.
    COpenCvImage* before = document->GetBiLevelImage();
    ASSERT_EQ(document->GetConnectedComponents()->GetCcCount(), 1);
    view->OnAlgorithmCommand(CImageTools::MANUAL_BINARISATION);
    EXPECT_EQ(view->GetToolMode(), CImageTools::TOOL_THRESHOLD_BINARIZATION);
    CParameterDlgBar* bar = view->GetParameterBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // The bar names its controls by the position of the parameter, so "value_0" is the slider of
    // the tool's first value.
    auto* slider = bar->findChild<CParameterSlider*>(QStringLiteral("value_0"));
    ASSERT_NE(slider, nullptr);
    slider->setValue(100);
    TestSupport::SaveGrab(bar, QStringLiteral("ThresholdParameterBar"));
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(document));

    EXPECT_NE(document->GetBiLevelImage(), before);
    // One component before, the speck of the page; two now, the block and the speck of the colour
    // image. The count shows that the components were rebuilt along with the image.
    EXPECT_EQ(document->GetConnectedComponents()->GetCcCount(), 2);
    EXPECT_FALSE(view->IsShowingColourImage());
    EXPECT_TRUE(document->IsBiLevelImageModified());
    // Once the run is done the view falls back to its default tool, and the bar goes away with the
    // tool it belonged to.
    EXPECT_EQ(view->GetToolMode(), view->GetDefaultToolMode());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(document->GetOperationHistory()->GetSize(), 1);

    // The bar's place is kept with the view settings.
    bar->move(40, 30);
    view->SaveViewSettings();
    // The two settings hold the place set above, the x of 40 under 11001 and the y of 30 under
    // 11002. Different numbers are used so that a swap would be noticed.
    for (const auto& [id, value] : {std::pair{11001, 40}, std::pair{11002, 30}}) {
        auto* stored = dynamic_cast<CIntParameter*>(m_Host.GetUserSettings()->GetParamForId(id));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetValue(), value);
    }

    // Closing asks to save the new image; a save that does not happen keeps the document open.
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    // An empty name stands for a file dialog that was cancelled. The user said Yes to saving, but
    // nothing was written, so SaveModified must return false and the mark must stay.
    m_Prompts.ExpectSaveFile(QString());
    EXPECT_FALSE(document->SaveModified());
    const auto asked = m_Prompts.Asked();
    ASSERT_GE(asked.size(), 2u);
    // The question is the last prompt but one, as the cancelled file dialog came after it.
    // Counting from the end keeps earlier prompts out of the way.
    EXPECT_EQ(asked[asked.size() - 2].text,
              QStringLiteral("Save changes to black-and-white image of document page.xml"));
    EXPECT_TRUE(document->IsBiLevelImageModified());

    // Undo rebuilds the components: picks into the old set must not survive it.
    view->GetSelectedComponents().push_back(document->GetConnectedComponents()->GetCC(0));
    document->OnEditUndo();
    EXPECT_EQ(document->GetConnectedComponents()->GetCcCount(), 1);
    // The speck at (1, 1) is in the page's own image and not in the binarised one, so it proves
    // which image is back.
    EXPECT_TRUE(document->GetBiLevelImage()->IsBlack(1, 1));
    EXPECT_TRUE(view->GetSelectedComponents().empty());
    // The image is the one of the file again, and a redo changes it once more.
    EXPECT_FALSE(document->IsBiLevelImageModified());
    document->OnEditRedo();
    EXPECT_TRUE(document->IsBiLevelImageModified());
    // Paints at once and not at some later event, so anything the view still held of the replaced
    // components would be used here, within the test.
    view->viewport()->repaint();
}

// With "select only" on, the same run marks the noise and leaves the image alone. The speck ends
// up as the one pick, and with no pixel changed there is neither an undo step nor an unsaved mark.
TEST_F(ImageToolsOnView, NoiseSelectionPicksComponentsAndRecordsNothing)
{
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    view->OnAlgorithmCommand(CImageTools::REMOVE_NOISE);
    ASSERT_EQ(view->GetToolMode(), CImageTools::TOOL_PEPPER_NOISE_FILTER);
    auto* selectOnly =
        dynamic_cast<CBoolParameter*>(document->GetToolAlgorithm()->GetParams()->GetParamForId(
            CPepperNoiseFilter::PARAM_SELECT_ONLY));
    ASSERT_NE(selectOnly, nullptr);
    // Set on the tool's own parameters, which the run reads, so it has to be done before the click
    // on Run.
    selectOnly->SetValue(true);
    QTest::mouseClick(view->GetParameterBar()->findChild<QPushButton*>(QStringLiteral("run")),
                      Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(document));
    EXPECT_EQ(view->GetToolMode(), 2);
    EXPECT_EQ(view->GetSelectedComponents().size(), 1u);
    EXPECT_EQ(document->GetOperationHistory()->GetSize(), 0);
    EXPECT_FALSE(document->IsBiLevelImageModified());
}

// A click on "Select only" while the removal runs would make the finished run count as a
// selection: the image it changed would keep neither an undo step nor the unsaved mark.
TEST_F(ImageToolsOnView, TheBarsValuesCannotChangeWhileItsToolRuns)
{
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    view->OnAlgorithmCommand(CImageTools::REMOVE_NOISE);
    ASSERT_EQ(view->GetToolMode(), CImageTools::TOOL_PEPPER_NOISE_FILTER);
    CParameterDlgBar* bar = view->GetParameterBar();
    // These pointers turn null should the bar delete its controls, so a later use would not reach
    // a freed widget.
    QPointer<QCheckBox> selectOnly = bar->findChild<QCheckBox*>(QStringLiteral("value_1"));
    QPointer<CParameterSlider> threshold =
        bar->findChild<CParameterSlider*>(QStringLiteral("value_0"));
    ASSERT_TRUE(selectOnly && threshold);
    const int thresholdBefore = threshold->value();

    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
    // Confirms that the click returned while the run was still going. Were it over already, the
    // checks below would say nothing about a running tool.
    ASSERT_TRUE(document->IsAlgorithmRunning());
    EXPECT_FALSE(selectOnly->isEnabled());
    EXPECT_FALSE(threshold->isEnabled());
    // Aimed at the box at the left edge, 8 pixels in, where a click would toggle it if it were
    // enabled.
    QTest::mouseClick(selectOnly, Qt::LeftButton, {}, QPoint(8, selectOnly->height() / 2));
    // End would take the slider to the end of its range, a move that could not be missed in the
    // value compared next.
    QTest::keyClick(threshold, Qt::Key_End);
    EXPECT_EQ(threshold->value(), thresholdBefore);
    ASSERT_TRUE(WaitIdle(document));

    // The speck is gone, marked unsaved and recorded as one step: the run counted as the removal
    // it was started as, and the click in between did not turn it into a selection.
    EXPECT_FALSE(document->GetBiLevelImage()->IsBlack(1, 1));
    EXPECT_TRUE(document->IsBiLevelImageModified());
    EXPECT_EQ(document->GetOperationHistory()->GetSize(), 1);
}

TEST_F(ImageToolsOnView, ARefusedReplacementOrAnEmptyPickRunsNothing)
{
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    COpenCvImage* colour = document->GetColourImage();
    // Opening the page may have asked something already, so the prompts are counted from here.
    const std::size_t asked = m_Prompts.Asked().size();
    // No file dialog is expected: one after the No would fail the test.
    m_Prompts.ExpectMessage(PromptAnswer::No);
    view->OnAlgorithmCommand(CImageTools::LOAD_COLOUR_IMAGE);
    ASSERT_EQ(m_Prompts.Asked().size(), asked + 1);
    EXPECT_EQ(m_Prompts.Asked().back().caption, QStringLiteral("Confirm to Replace Image"));
    EXPECT_EQ(m_Prompts.Asked().back().defaultButton, PromptAnswer::No);
    EXPECT_EQ(m_Prompts.Asked().back().text,
              QStringLiteral("This will replace the current colour or grey scale image. "
                             "Continue?"));
    // The same object as before: after the No, the image was not even replaced by an equal one.
    EXPECT_EQ(document->GetColourImage(), colour);

    view->GetSelectedComponents().clear();
    view->OnAlgorithmCommand(CImageTools::REMOVE_COMPONENTS);
    // Checked without waiting, directly after the command: with no component picked, no run may
    // have been started at all.
    EXPECT_FALSE(document->IsAlgorithmRunning());
    EXPECT_EQ(document->GetOperationHistory()->GetSize(), 0);
}

TEST_F(ImageToolsOnView, LeavingPencilStrokesAsksOnlyForAToolWithoutThem)
{
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    view->OnAlgorithmCommand(CImageTools::PENCIL);
    ASSERT_EQ(view->GetToolMode(), CImageTools::TOOL_PENCIL);
    // A press paints a dot, a drag a stroke, on the working copy only. Size 2 covers the pixel
    // a client point maps to, give or take one.
    dynamic_cast<CIntParameter*>(view->GetDocument()->GetToolAlgorithm()->GetParameter(0))
        ->SetValue(2);
    // The points are given on the page and mapped to the view, as the mouse events take client
    // positions while the checks read image pixels.
    const QPoint from = view->PageToClient(QPoint(60, 40));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), view->PageToClient(QPoint(70, 40)));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, view->PageToClient(QPoint(70, 40)));
    EXPECT_TRUE(view->GetDocument()->GetEditImage()->IsBlack(60, 40));
    // Size 2 reaches one pixel from the centre, so the dots at x 60 and 70 leave 65 white. Only a
    // stroke drawn between them makes it black.
    EXPECT_TRUE(view->GetDocument()->GetEditImage()->IsBlack(65, 40));
    // The strokes are on the working copy; the document's own image stays as it was until they are
    // applied.
    EXPECT_FALSE(view->GetDocument()->GetBiLevelImage()->IsBlack(60, 40));
    // The eraser works on the same copy without a question.
    const std::size_t before = m_Prompts.Asked().size();
    view->OnAlgorithmCommand(CImageTools::ERASER);
    EXPECT_EQ(view->GetToolMode(), CImageTools::TOOL_ERASER);
    EXPECT_TRUE(view->GetDocument()->GetEditImage()->IsBlack(60, 40));
    EXPECT_EQ(m_Prompts.Asked().size(), before);
    // Any other tool asks, whether an image tool or a view tool such as the zoom; No keeps the
    // eraser and the strokes, Yes drops them.
    const auto leave = [&](const std::function<void()>& choose, PromptAnswer answer) {
        // Runs one way of leaving the tool with the answer given, and checks that it asked exactly
        // once and about the changes. A way that asks twice finds no second answer prepared.
        const std::size_t asked = m_Prompts.Asked().size();
        m_Prompts.ExpectMessage(answer);
        choose();
        ASSERT_EQ(m_Prompts.Asked().size(), asked + 1);
        EXPECT_EQ(m_Prompts.Asked().back().caption, QStringLiteral("Discard Changes?"));
    };
    leave([&] { view->OnAlgorithmCommand(CImageTools::MANUAL_BINARISATION); }, PromptAnswer::No);
    EXPECT_EQ(view->GetToolMode(), CImageTools::TOOL_ERASER);
    // A new level asks once; refused, it changes the level but keeps the tool.
    leave([&] { view->OnDisplayModeCommand(CDisplayMode::TEXTLINES); }, PromptAnswer::No);
    // Compared by address, as the display modes are fixed objects, one for each level.
    EXPECT_EQ(&view->GetDisplayMode(), &CDisplayMode::TEXTLINES);
    EXPECT_EQ(view->GetToolMode(), CImageTools::TOOL_ERASER);
    // Command 33240 picks the zoom, as the Yes below shows. With No the eraser stays and the
    // working copy must still hold the stroke.
    leave([&] { Trigger(33240); }, PromptAnswer::No);
    EXPECT_EQ(view->GetToolMode(), CImageTools::TOOL_ERASER);
    ASSERT_TRUE(view->GetDocument()->HasEditImage());
    EXPECT_TRUE(view->GetDocument()->GetEditImage()->IsBlack(60, 40));
    leave([&] { Trigger(33240); }, PromptAnswer::Yes);
    EXPECT_EQ(view->GetToolMode(), TOOL_MODE_ZOOM);
    // Yes drops the working copy. The pixel is white in the document's image, so the strokes were
    // thrown away and not applied on the way out.
    EXPECT_FALSE(view->GetDocument()->HasEditImage());
    EXPECT_FALSE(view->GetDocument()->GetBiLevelImage()->IsBlack(60, 40));
}

// The click alone picks the region and starts the run, without a parameter bar or a prior
// selection. Unlike the threshold tool, this one stays on afterwards, so the next region can be
// clicked at once.
TEST_F(ImageToolsOnView, AClickWithTheLineToolSegmentsTheTextRegionUnderIt)
{
    CDocumentView* view =
        OpenPage(QStringLiteral("lines"), 120, 80,
                 QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion>").arg(Box(10, 10, 110, 70)));
    ASSERT_NE(view, nullptr);
    view->SetToolMode(TOOL_MODE_DETECTTEXTLINES, true);
    // The middle of the region, which spans (10, 10) to (110, 70).
    const QPoint inside = view->PageToClient(QPoint(60, 40));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, inside);
    ASSERT_TRUE(WaitIdle(view->GetDocument()));
    EXPECT_EQ(view->GetDocument()->GetOperationHistory()->GetSize(), 1);
    EXPECT_EQ(view->GetToolMode(), TOOL_MODE_DETECTTEXTLINES);
}

TEST_F(ImageToolsOnView, PicksOfAReplacedComponentSetAreForgottenWhateverReplacedIt)
{
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    // Takes the first component of the set that is current at the time of the call. It is called
    // anew before each replacement, since the last one has emptied the picks and changed the set.
    const auto pick = [&] {
        view->GetSelectedComponents().assign(1, document->GetConnectedComponents()->GetCC(0));
    };
    // Each path ends with the picks empty and a paint that would draw any left over.
    const auto forgotten = [&](const char* path) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(WaitIdle(document));
        EXPECT_TRUE(view->GetSelectedComponents().empty());
        view->viewport()->repaint();
    };

    view->OnAlgorithmCommand(CImageTools::MANUAL_BINARISATION);
    pick();
    QTest::mouseClick(view->GetParameterBar()->findChild<QPushButton*>(QStringLiteral("run")),
                      Qt::LeftButton);
    forgotten("image tool");

    // The size is that of the page, since an image of another size would be refused. Its one black
    // pixel shows that it was loaded and gives the next pick a component to take.
    std::unique_ptr<COpenCvImage> other(COpenCvBiLevelImage::Create(120, 80, RGBCOLOUR_WHITE));
    other->SetBlack(60, 60);
    ASSERT_TRUE(SaveOpenCvImage(other.get(), CUniString(Path(QStringLiteral("other.tif")))));
    pick();
    // The answer to the question whether the present image may be replaced; the file dialog comes
    // after it.
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectOpenFiles({Path(QStringLiteral("other.tif"))});
    view->OnAlgorithmCommand(CImageTools::LOAD_BILEVEL_IMAGE);
    forgotten("image load");
    EXPECT_TRUE(document->GetBiLevelImage()->IsBlack(60, 60));

    pick();
    // The third path changes no image and records no step: a bare analysis puts in a new component
    // set. The picks must go all the same, as they belong to the old one.
    ASSERT_TRUE(
        document->RunAlgorithmNoUndo(new CConnectedComponentAnalysis(document->GetBiLevelImage())));
    forgotten("component analysis");
}

// A pencil's working copy keeps Undo and Redo off: a step may replace the image it was made of.
TEST_F(ImageToolsOnView, UndoAndRedoWaitForThePencilsWorkingCopy)
{
    // The binarisation provides a step to undo. The test then paints a dot twice, once with an
    // undo waiting and once with a redo waiting, and each time checks both that the command is off
    // and that calling it directly changes nothing.
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    view->OnAlgorithmCommand(CImageTools::MANUAL_BINARISATION);
    QTest::mouseClick(view->GetParameterBar()->findChild<QPushButton*>(QStringLiteral("run")),
                      Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(document));
    ASSERT_TRUE(document->IsUndoAllowed());
    // A press and a release paint one dot, which is enough to create the working copy that blocks
    // the history.
    const auto dot = [&] {
        view->OnAlgorithmCommand(CImageTools::PENCIL);
        const QPoint at = view->PageToClient(QPoint(100, 70));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(document->HasEditImage());
    };
    // Leaving with Yes throws the dot away. The question must be prepared before the tool is
    // changed.
    const auto leavePencil = [&] {
        m_Prompts.ExpectMessage(PromptAnswer::Yes);
        view->SetToolMode(view->GetDefaultToolMode(), true);
    };

    dot();
    EXPECT_FALSE(document->IsUndoAllowed());
    COpenCvImage* image = document->GetBiLevelImage();
    // Called directly, past any disabled menu entry, so the handler itself must refuse. The image
    // being the same object shows that it did.
    document->OnEditUndo();
    EXPECT_EQ(document->GetBiLevelImage(), image);
    leavePencil();
    EXPECT_TRUE(document->IsUndoAllowed());
    // With the working copy gone the same call takes effect, and so provides the redo for the
    // second half.
    document->OnEditUndo();
    ASSERT_TRUE(document->IsRedoAllowed());

    dot();
    EXPECT_FALSE(document->IsRedoAllowed());
    // Read again, because the undo has put another image in place since the first half.
    image = document->GetBiLevelImage();
    document->OnEditRedo();
    EXPECT_EQ(document->GetBiLevelImage(), image);
    leavePencil();
    EXPECT_TRUE(document->IsRedoAllowed());
}

// The noise tool chosen before an undo that replaces image and components runs on the new ones
// (the sanitizer build catches a read of the freed ones).
TEST_F(ImageToolsOnView, ANoiseToolChosenBeforeAnUndoRunsOnTheImageTheUndoPutBack)
{
    // The order is the point here: the tool is chosen while the binarised image is current, the
    // undo then replaces image and components, and only after that does Run start. The tool must
    // take its inputs at the start of the run and not at the choice.
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    view->OnAlgorithmCommand(CImageTools::MANUAL_BINARISATION);
    QTest::mouseClick(view->GetParameterBar()->findChild<QPushButton*>(QStringLiteral("run")),
                      Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(document));
    ASSERT_EQ(document->GetConnectedComponents()->GetCcCount(), 2);

    view->OnAlgorithmCommand(CImageTools::REMOVE_NOISE);
    ASSERT_EQ(view->GetToolMode(), CImageTools::TOOL_PEPPER_NOISE_FILTER);
    document->OnEditUndo();
    // No current operation means that the only step is undone and the page is back at its
    // beginning.
    ASSERT_EQ(document->GetOperationHistory()->GetCurrentOperation(), nullptr);
    // The page's own image again: its one speck at (1, 1) is noise.
    ASSERT_TRUE(document->GetBiLevelImage()->IsBlack(1, 1));
    QTest::mouseClick(view->GetParameterBar()->findChild<QPushButton*>(QStringLiteral("run")),
                      Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(document));
    // The speck at (1, 1) belongs to the image that the undo put back, so its removal shows which
    // image the run worked on.
    EXPECT_FALSE(document->GetBiLevelImage()->IsBlack(1, 1));
    EXPECT_TRUE(document->IsBiLevelImageModified());
}

TEST_F(ImageToolsOnView, ALoadedImageOfAnotherSizeIsRefusedWithANote)
{
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    COpenCvImage* bilevel = document->GetBiLevelImage();
    // Half the page's size each way, 60 x 40 against 120 x 80.
    std::unique_ptr<COpenCvImage> small(COpenCvBiLevelImage::Create(60, 40, RGBCOLOUR_WHITE));
    ASSERT_TRUE(SaveOpenCvImage(small.get(), CUniString(Path(QStringLiteral("small.tif")))));
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectOpenFiles({Path(QStringLiteral("small.tif"))});
    view->OnAlgorithmCommand(CImageTools::LOAD_BILEVEL_IMAGE);
    ASSERT_TRUE(WaitIdle(document));
    // The user agreed to the replacement before the file was chosen, yet the size check after
    // loading still keeps the old image, the same object as before.
    EXPECT_EQ(document->GetBiLevelImage(), bilevel);
    EXPECT_EQ(view->GetMessage(),
              QStringLiteral("The selected image has not the same dimensions as the colour "
                             "image."));
}

// The outlines of a page belong to an image of the page's size: a colour image of another size
// loaded into a page without a black-and-white image was taken, and the page was then saved
// naming it with the old size. One of the page's size is taken.
TEST_F(ImageToolsOnView, ALoadedImageOfAnotherSizeThanThePageIsRefused)
{
    QImage scan(120, 80, QImage::Format_RGB32);
    scan.fill(QColor(250, 240, 200));
    ASSERT_TRUE(scan.save(Path(QStringLiteral("scan.png"))));
    ASSERT_TRUE(scan.scaled(200, 100).save(Path(QStringLiteral("large.png"))));
    // The same picture under another name: with equal pixels, only the path can show that the
    // image was exchanged.
    ASSERT_TRUE(scan.save(Path(QStringLiteral("same.png"))));
    // The page names the colour PNG as its only image and has no content of its own.
    CDocumentView* view = OpenLayout(
        WritePage(QStringLiteral("scan.xml"), QStringLiteral("scan.png"), 120, 80, QString()));
    ASSERT_TRUE(WaitReady(view) && WaitForRun(view));
    CQuilloraDoc* document = view->GetDocument();
    // Without a black-and-white image there is none to measure against, so the size must be
    // checked against that of the page.
    ASSERT_EQ(document->GetBiLevelImage(), nullptr);
    const COpenCvImage* before = document->GetColourImage();
    ASSERT_NE(before, nullptr);

    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectOpenFiles({Path(QStringLiteral("large.png"))});
    view->OnAlgorithmCommand(CImageTools::LOAD_COLOUR_IMAGE);
    ASSERT_TRUE(WaitIdle(document));
    EXPECT_EQ(document->GetColourImage(), before);
    EXPECT_EQ(view->GetMessage(), QStringLiteral("The selected image has not the same dimensions "
                                                 "as the page (120 x 80 pixels)."));
    // A refused image leaves the page as it was, so closing must not ask to save it.
    EXPECT_FALSE(document->IsModified());

    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectOpenFiles({Path(QStringLiteral("same.png"))});
    view->OnAlgorithmCommand(CImageTools::LOAD_COLOUR_IMAGE);
    ASSERT_TRUE(WaitIdle(document));
    ASSERT_NE(document->GetColourImage(), before);
    EXPECT_EQ(document->GetColourImage()->GetFilePath(), Path(QStringLiteral("same.png")));
    EXPECT_TRUE(document->IsModified());
}

// A loaded image that the page file will name from its next save on is a change to the page: the
// document asks to be saved, where closing it went without a question and the page kept naming
// the old image. An image the page file does not name (the black-and-white image beside a
// colour image) changes nothing in it.
TEST_F(ImageToolsOnView, ALoadedImageThatThePageFileNamesMarksThePageChanged)
{
    // The name says what is loaded into which page. What decides is whether the page file will
    // name the loaded image: a colour image in both cases, a black-and-white one only where the
    // page names no colour image.
    struct Case
    {
        const char* name;
        int command;
        bool named; // the page names a colour image
        bool modified;
    };
    for (const Case& c :
         {Case{"colour for a black-and-white page", CImageTools::LOAD_COLOUR_IMAGE, false, true},
          Case{"another colour image", CImageTools::LOAD_COLOUR_IMAGE, true, true},
          Case{"black-and-white image alone", CImageTools::LOAD_BILEVEL_IMAGE, false, true},
          Case{"black-and-white beside colour", CImageTools::LOAD_BILEVEL_IMAGE, true, false}}) {
        SCOPED_TRACE(c.name);
        // A page opened afresh for each case, so that the changed mark of one case does not carry
        // over to the next.
        CDocumentView* view = OpenPage(QStringLiteral("page"), 120, 80);
        ASSERT_NE(view, nullptr);
        CQuilloraDoc* document = view->GetDocument();
        // Changes only the name in the layout; no colour image is loaded by it. The assertion
        // after it makes sure that this preparation has not marked the page changed.
        if (c.named)
            document->GetDocumentLayout()->SetImageFileNameCol("page.png");
        ASSERT_FALSE(document->IsModified());
        const QString file = c.command == CImageTools::LOAD_COLOUR_IMAGE
                                 ? WriteColourImage(QStringLiteral("other.png"), 120, 80)
                                 : WriteBiLevelImage(QStringLiteral("other.tif"), 120, 80);
        // Only the black-and-white image is there to be replaced. Loading a colour image finds
        // none, even where the page names one, and so asks nothing.
        if (c.command == CImageTools::LOAD_BILEVEL_IMAGE)
            m_Prompts.ExpectMessage(PromptAnswer::Yes); // replace the black-and-white image
        m_Prompts.ExpectOpenFiles({file});
        view->OnAlgorithmCommand(c.command);
        ASSERT_TRUE(WaitIdle(document));
        // Lets events still waiting be handled before the mark is read, as the end of a load may
        // reach the document through the event loop.
        QCoreApplication::processEvents();
        // Makes sure that the load took place, without which the case expecting an unchanged page
        // would pass for the wrong reason.
        EXPECT_EQ(QString(c.command == CImageTools::LOAD_COLOUR_IMAGE
                              ? document->GetColourImage()->GetFilePath()
                              : document->GetBiLevelImage()->GetFilePath()),
                  file);
        EXPECT_EQ(document->IsModified(), c.modified);
    }
}

// A page of a black-and-white image alone names the file its image is saved to: a new name
// changes the page, saving over its own file does not.
TEST_F(ImageToolsOnView, SavingTheOnlyImageUnderANewNameMarksThePageChanged)
{
    CDocumentView* view = OpenPage(QStringLiteral("page"), 120, 80);
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    // First the file the page already names, so the page file would read the same after the save
    // and must stay unchanged.
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("page.tif")));
    view->OnAlgorithmCommand(CImageTools::SAVE_BILEVEL_IMAGE);
    EXPECT_FALSE(document->IsModified());
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("clean.tif")));
    view->OnAlgorithmCommand(CImageTools::SAVE_BILEVEL_IMAGE);
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("clean.tif"))));
    EXPECT_TRUE(document->IsModified());
}

TEST_F(ImageToolsOnView, ClosingTheBarLeavesItsTool)
{
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    view->OnAlgorithmCommand(CImageTools::MANUAL_BINARISATION);
    ASSERT_EQ(view->GetToolMode(), CImageTools::TOOL_THRESHOLD_BINARIZATION);
    // Closing the bar by its own window counts as giving up the tool: the view returns to its
    // default tool and the document drops the algorithm that was waiting for Run.
    ASSERT_TRUE(view->GetParameterBar()->close());
    EXPECT_EQ(view->GetToolMode(), view->GetDefaultToolMode());
    EXPECT_EQ(view->GetDocument()->GetToolAlgorithm(), nullptr);
}

// A settings file may hold other bounds than the tool's own (edited by hand, or written by
// another version): the stored values are taken within the tool's bounds.
TEST_F(ImageToolsOnView, StoredValuesAreTakenWithinTheToolsOwnBounds)
{
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    // The value and bounds as a settings file might hold them, and the value the tool should end
    // up with.
    struct Stored
    {
        int command;
        int id;
        int value, min, max;
        int taken;
    } cases[] = {
        {CImageTools::MANUAL_BINARISATION, 4041, -5, -10, 300, 0},
        {CImageTools::MANUAL_BINARISATION, 4041, 400, -10, 300, 255},
        // Unbounded in the file; the pencil is left last, as leaving it asks about its strokes.
        {CImageTools::PENCIL, 4071, 100000, 0, 0, 10},
    };
    for (const Stored& stored : cases) {
        // Whatever is stored under the id goes first, so that the lookup by id finds the value
        // added next.
        m_Host.GetUserSettings()->RemoveParamWithId(stored.id, true);
        m_Host.GetUserSettings()->Add(
            new CIntParameter(stored.id, "stored", "", stored.value, stored.min, stored.max, 0));
        // Choosing the tool is what reads the stored value, so the setting has to be in place
        // before.
        view->OnAlgorithmCommand(stored.command);
        auto* parameter = dynamic_cast<CIntParameter*>(
            view->GetDocument()->GetToolAlgorithm()->GetParams()->GetParamForId(stored.id));
        ASSERT_NE(parameter, nullptr) << stored.value;
        EXPECT_EQ(parameter->GetValue(), stored.taken) << stored.value;
        auto* slider =
            view->GetParameterBar()->findChild<CParameterSlider*>(QStringLiteral("value_0"));
        ASSERT_NE(slider, nullptr) << stored.value;
        // The slider must agree with the parameter. A bar showing another number than the one the
        // run uses would mislead the user.
        EXPECT_EQ(slider->value(), stored.taken) << stored.value;
        // The first two cases use the same tool. Leaving it makes the second choice read the
        // settings again.
        if (stored.command != CImageTools::PENCIL)
            view->SetToolMode(view->GetDefaultToolMode(), true);
    }
}

TEST_F(ImageToolsOnView, ResettingTheWindowPositionsFloatsTheBarBelowTheFramesCorner)
{
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    view->OnAlgorithmCommand(CImageTools::MANUAL_BINARISATION);
    CParameterDlgBar* bar = view->GetParameterBar();
    ASSERT_NE(bar, nullptr);
    // Moved well away first, so that a reset that does nothing cannot pass by chance.
    bar->move(400, 300);
    view->ResetParameterBarPosition();
    // Measured from the corner of the window's frame, title bar included: 50 to the right and 150
    // down, wherever the window is on the screen.
    EXPECT_EQ(bar->pos(), view->window()->frameGeometry().topLeft() + QPoint(50, 150));
}

// Saving the black-and-white image of a page: the dialog proposes the image's own file, and the
// frame's title then names the file the image went to.
TEST_F(ImageToolsOnView, SavingProposesTheImagesOwnFileAndTheTitleNamesTheNewOne)
{
    CDocumentView* view = OpenPage(QStringLiteral("page"), 60, 40);
    ASSERT_NE(view, nullptr);
    // The folder must be there beforehand; a save into a missing folder fails.
    ASSERT_TRUE(QDir(m_Pages.path()).mkdir(QStringLiteral("out")));
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("out/edited")));
    view->OnAlgorithmCommand(CImageTools::SAVE_BILEVEL_IMAGE);
    ASSERT_FALSE(m_Prompts.Asked().empty());
    // For a file dialog the recorded text is the path it proposed: here the image's own file,
    // although the user then chose another folder and name.
    EXPECT_EQ(m_Prompts.Asked().back().text, Path(QStringLiteral("page.tif")));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("out/edited.tif"))));
    EXPECT_TRUE(view->windowTitle().contains(QStringLiteral("B/W Image: edited.tif)")))
        << view->windowTitle().toStdString();
}

// A binarised image has no file yet: the title says so until it is saved, and then names it.
TEST_F(ImageToolsOnView, AfterABinarisationTheTitleSaysTheImageIsNotSaved)
{
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    view->OnAlgorithmCommand(CImageTools::OTSU_BINARISATION);
    // Unlike the threshold tool, this command starts its run at once, so there is no bar to click
    // and only the end to wait for.
    ASSERT_TRUE(WaitIdle(view->GetDocument()));
    EXPECT_TRUE(view->windowTitle().contains(QStringLiteral("B/W Image: not saved)")))
        << view->windowTitle().toStdString();
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("binarised")));
    view->OnAlgorithmCommand(CImageTools::SAVE_BILEVEL_IMAGE);
    EXPECT_TRUE(view->windowTitle().contains(QStringLiteral("B/W Image: binarised.tif)")))
        << view->windowTitle().toStdString();
}

// The black-and-white image saved keeps what its file stated: a G4 page in centimetres came back
// uncompressed and in inches, and lost its orientation tag. A page binarised from a colour PNG
// came back at 0 dpi, its PNG's resolution never read.
TEST_F(ImageToolsOnView, TheSavedBlackAndWhiteImageKeepsTheResolutionAndTagsOfItsSource)
{
    // The source file is a G4 page in centimetres with two further tags, values that differ from
    // what a plain save would write, so each one found in the saved file must have been carried
    // over.
    TiffTestFiles::Spec spec;
    spec.width = 120;
    spec.height = 80;
    spec.bitsPerSample = 1;
    spec.photometric = PHOTOMETRIC_MINISWHITE;
    spec.compression = COMPRESSION_CCITTFAX4;
    spec.resolutionUnit = RESUNIT_CENTIMETER;
    spec.xResolution = 118.0f;
    spec.yResolution = 118.0f;
    // A row of 120 pixels has 15 bytes. Bytes 3 to 5 of rows 21 to 39 are set, a black block from
    // x 24 to 47 that makes a loss of pixels visible.
    spec.byte = [](std::uint32_t y, std::size_t i) {
        return static_cast<unsigned char>(y > 20 && y < 40 && i > 2 && i < 6 ? 0xFF : 0);
    };
    spec.moreTags = [](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_LEFTBOT);
        TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, "Folio 3");
    };
    ASSERT_TRUE(TiffTestFiles::Write(Path(QStringLiteral("scan.tif")).toStdString(), spec));
    CDocumentView* view = OpenLayout(
        WritePage(QStringLiteral("scan.xml"), QStringLiteral("scan.tif"), 120, 80, QString()));
    ASSERT_TRUE(WaitReady(view) && WaitForRun(view));
    CQuilloraDoc* document = view->GetDocument();

    // Reads the tags back with the TIFF library itself and not through the program's loader, which
    // might hide what is missing. It returns a value, so it cannot use the ASSERT macros and
    // reports a file that does not open with an empty map instead.
    const auto written = [&](const QString& name) {
        std::map<std::string, std::string> tags;
        TIFF* tiff = TIFFOpen(Path(name).toUtf8().constData(), "r");
        EXPECT_NE(tiff, nullptr);
        if (!tiff)
            return tags;
        // The types must be exactly those the library stores for each tag, since TIFFGetField
        // writes through untyped arguments.
        std::uint16_t compression = 0, unit = 0, orientation = 0;
        float x = 0.0f;
        const char* description = "";
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x);
        TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation);
        TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description);
        // The resolution is rounded to hundredths, so that 118.11 reads as "11811". The
        // description points into memory of the open file and is copied into the map before the
        // file is closed.
        tags = {{"compression", std::to_string(compression)},
                {"unit", std::to_string(unit)},
                {"x", std::to_string(qRound(x * 100))},
                {"orientation", std::to_string(orientation)},
                {"description", description}};
        TIFFClose(tiff);
        return tags;
    };

    m_Prompts.ExpectSaveFile(Path(QStringLiteral("saved.tif")));
    view->OnAlgorithmCommand(CImageTools::SAVE_BILEVEL_IMAGE);
    // As the numbers of the TIFF tags, 4 is G4 compression, 3 is centimetres and 8 is the
    // orientation set above; 118 dots per centimetre times 100 gives 11800.
    EXPECT_EQ(written(QStringLiteral("saved.tif")),
              (std::map<std::string, std::string>{{"compression", "4"},
                                                  {"unit", "3"},
                                                  {"x", "11800"},
                                                  {"orientation", "8"},
                                                  {"description", "Folio 3"}}));
    std::unique_ptr<COpenCvImage> saved(
        LoadOpenCvImage(CUniString(Path(QStringLiteral("saved.tif")))));
    ASSERT_NE(saved, nullptr);
    // The largest difference of any pixel; 0 means that the saved page equals the one in memory
    // throughout.
    EXPECT_EQ(cv::norm(saved->GetMat(), document->GetBiLevelImage()->GetMat(), cv::NORM_INF), 0.0);

    // A colour page of 300 dpi binarised with the threshold tool.
    QImage colour(120, 80, QImage::Format_RGB32);
    colour.fill(QColor(250, 240, 200));
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 50; ++x)
            colour.setPixel(x, y, qRgb(20, 20, 60));
    // QImage counts dots per metre: 300 dpi / 0.0254 is about 11811, that is 118.11 per
    // centimetre, and "11811" is expected in the saved file below.
    colour.setDotsPerMeterX(11811);
    colour.setDotsPerMeterY(11811);
    ASSERT_TRUE(colour.save(Path(QStringLiteral("scan.png"))));
    m_Prompts.ExpectOpenFiles({Path(QStringLiteral("scan.png"))});
    view->OnAlgorithmCommand(CImageTools::LOAD_COLOUR_IMAGE);
    ASSERT_TRUE(WaitIdle(document));
    view->OnAlgorithmCommand(CImageTools::MANUAL_BINARISATION);
    CParameterDlgBar* bar = view->GetParameterBar();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(document));
    ASSERT_TRUE(document->IsBiLevelImageModified());
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("binarised.tif")));
    view->OnAlgorithmCommand(CImageTools::SAVE_BILEVEL_IMAGE);
    // The new image takes its resolution from the colour page it was made of. Only the tags common
    // to both are checked, as the PNG states no orientation or description here.
    const auto binarised = written(QStringLiteral("binarised.tif"));
    EXPECT_EQ(binarised.at("compression"), "4");
    EXPECT_EQ(binarised.at("unit"), "3");
    EXPECT_EQ(binarised.at("x"), "11811");
    std::unique_ptr<COpenCvImage> reloaded(
        LoadOpenCvImage(CUniString(Path(QStringLiteral("binarised.tif")))));
    ASSERT_NE(reloaded, nullptr);
    // (20, 20) is in the dark block and (80, 60) in the paper, so the file holds the binarised
    // page the right way round and not inverted.
    EXPECT_TRUE(reloaded->IsBlack(20, 20));
    EXPECT_TRUE(reloaded->IsWhite(80, 60));
    TestSupport::SaveGrab(view, QStringLiteral("SavedBinarisedPage"));
}

// Undo and redo of an image step give back the pixels bit for bit, and the undone image is again
// the one of its file: the title names it, and a run reads that file while nothing is unsaved.
TEST_F(ImageToolsOnView, UndoingAnImageStepGivesBackTheImageOfItsFile)
{
    // Of the three black squares only the one at (40, 40) lies within the border from (20, 20) to
    // (90, 70). Erasing outside it must change the other two, which gives the undo pixels to
    // restore.
    CDocumentView* view = OpenPage(QStringLiteral("page"), 120, 80,
                                   QStringLiteral("<Border>%1</Border>").arg(Box(20, 20, 90, 70)),
                                   {QRect(5, 5, 6, 6), QRect(40, 40, 5, 5), QRect(100, 60, 8, 8)});
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    // A copy of the pixels is needed, since a cv::Mat assigned without clone shares them with the
    // image and would change or go with it.
    const cv::Mat original = document->GetBiLevelImage()->GetMat().clone();
    view->OnAlgorithmCommand(CImageTools::ERASE_BORDER);
    ASSERT_TRUE(WaitIdle(document));
    const cv::Mat erased = document->GetBiLevelImage()->GetMat().clone();
    // Were nothing erased, the comparisons in the loop would hold even if undo and redo did
    // nothing.
    ASSERT_NE(cv::norm(original, erased, cv::NORM_INF), 0.0);
    ASSERT_TRUE(document->IsBiLevelImageModified());

    // The second round starts from an image that a redo has made, which shows that the steps can
    // be repeated without pixels drifting.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        document->OnEditUndo();
        EXPECT_EQ(cv::norm(original, document->GetBiLevelImage()->GetMat(), cv::NORM_INF), 0.0);
        // Back at the file's image, the unsaved mark goes and the path and title name that file
        // again. The redo sets the mark anew, since its result is in no file.
        EXPECT_FALSE(document->IsBiLevelImageModified());
        EXPECT_EQ(document->GetBiLevelImage()->GetFilePath(), Path(QStringLiteral("page.tif")));
        EXPECT_TRUE(view->windowTitle().contains(QStringLiteral("B/W Image: page.tif)")))
            << view->windowTitle().toStdString();
        document->OnEditRedo();
        EXPECT_EQ(cv::norm(erased, document->GetBiLevelImage()->GetMat(), cv::NORM_INF), 0.0);
        EXPECT_TRUE(document->IsBiLevelImageModified());
    }
}

// Commands that change or replace the image under pencil strokes not applied ask first: the run's
// end dropped the strokes without a question, and an Apply after a loaded image put the old image
// back over it. No keeps the strokes and runs nothing.
TEST_F(ImageToolsOnView, ImageCommandsAskBeforeDroppingPencilStrokes)
{
    CDocumentView* view = OpenColourPage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    view->OnAlgorithmCommand(CImageTools::PENCIL);
    dynamic_cast<CIntParameter*>(document->GetToolAlgorithm()->GetParameter(0))->SetValue(2);
    const QPoint at = view->PageToClient(QPoint(60, 40));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(document->GetEditImage()->IsBlack(60, 40));
    // Kept to show by address that a refused command has not exchanged the image.
    COpenCvImage* image = document->GetBiLevelImage();

    // One command that runs an algorithm and one that loads a file, since both would end with
    // another image under the strokes. After the No neither goes on: no second question, no file
    // dialog and no run.
    for (int id : {CImageTools::OTSU_BINARISATION, CImageTools::LOAD_BILEVEL_IMAGE}) {
        SCOPED_TRACE(id);
        const std::size_t asked = m_Prompts.Asked().size();
        m_Prompts.ExpectMessage(PromptAnswer::No);
        view->OnAlgorithmCommand(id);
        ASSERT_TRUE(WaitIdle(document));
        ASSERT_EQ(m_Prompts.Asked().size(), asked + 1);
        EXPECT_EQ(m_Prompts.Asked().back().caption, QStringLiteral("Discard Changes?"));
        EXPECT_EQ(document->GetBiLevelImage(), image);
        EXPECT_EQ(view->GetToolMode(), CImageTools::TOOL_PENCIL);
        ASSERT_TRUE(document->HasEditImage());
        // The dot is still on the working copy, so the user can go on painting or apply it.
        EXPECT_TRUE(document->GetEditImage()->IsBlack(60, 40));
    }

    std::unique_ptr<COpenCvImage> other(COpenCvBiLevelImage::Create(120, 80, RGBCOLOUR_WHITE));
    other->SetBlack(10, 10);
    ASSERT_TRUE(SaveOpenCvImage(other.get(), CUniString(Path(QStringLiteral("other.tif")))));
    // Two answers are needed, in this order: dropping the strokes, then replacing the
    // black-and-white image. The file dialog follows them.
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectOpenFiles({Path(QStringLiteral("other.tif"))});
    view->OnAlgorithmCommand(CImageTools::LOAD_BILEVEL_IMAGE);
    ASSERT_TRUE(WaitIdle(document));
    EXPECT_FALSE(document->HasEditImage());
    EXPECT_NE(view->GetToolMode(), CImageTools::TOOL_PENCIL);
    // The pixel at (10, 10) comes from the loaded file, and the dot at (60, 40) is gone: the
    // strokes were neither applied nor carried over to the new image.
    EXPECT_TRUE(document->GetBiLevelImage()->IsBlack(10, 10));
    EXPECT_FALSE(document->GetBiLevelImage()->IsBlack(60, 40));
}
