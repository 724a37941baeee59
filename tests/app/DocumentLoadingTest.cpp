// Opening layout files and images in the program: the page drawn while it loads, the image
// question, an image that fails and closes the window, and the application object's opening
// rules. Loading itself is tested on the document (tests/document).

#include "DocumentFixture.h"

#include "support/Screens.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

using Kind = TestSupport::ScriptedPromptService::Kind;

namespace {

constexpr int CONTINUE_WITHOUT_PARTNER = 0; // the first button while no partner was found

} // namespace

TEST_F(DocumentFixture, OpensPageFileWithItsImageAndShowsThePage)
{
    StartApp();
    WriteColourImage(QStringLiteral("scan.png"), 400, 300);
    const QString page = WritePage(
        QStringLiteral("page.xml"), QStringLiteral("scan.png"), 400, 300,
        QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion>").arg(Box(20, 20, 380, 120)));
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    EXPECT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(page)));
    Ostrel::CDocumentView* view = ActiveView();
    // While its question waits for this thread the document is loading: only the word in the
    // corner is drawn, on white.
    ASSERT_FALSE(view->GetDocument()->IsLoaded());
    const QImage loading = view->viewport()->grab().toImage();
    const QRect text(10, 10, 290, 40);
    int inkInText = 0;
    int inkElsewhere = 0;
    for (int y = 0; y < loading.height(); ++y)
        for (int x = 0; x < loading.width(); ++x)
            if (loading.pixelColor(x, y) != QColor(Qt::white))
                ++(text.contains(x, y) ? inkInText : inkElsewhere);
    EXPECT_GT(inkInText, 40);
    EXPECT_EQ(inkElsewhere, 0);
    ASSERT_TRUE(WaitReady(view));
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    ASSERT_NE(document->GetColourImage(), nullptr);
    EXPECT_EQ(document->GetBiLevelImage(), nullptr);
    EXPECT_EQ(document->GetXmlFilePath(), QStringLiteral("page.xml"));
    EXPECT_EQ(ActiveChild()->windowTitle(),
              QStringLiteral("page.xml   (Colour Image: scan.png,  B/W Image: -)"));
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.startsWith(
        QStringLiteral("Select black-and-white image\n[Continue without black-and-white image|")));
    TestSupport::SaveGrab(Window(), QStringLiteral("DocumentLoading_PageWithImage"));
}

TEST_F(DocumentFixture, AnUnreadableImageAsksWhyAndACancelClosesTheDocumentOnTheNextCloseTick)
{
    StartApp();
    // A PNG head that declares a page of 20000 x 30000 pixels.
    const QByteArray hugePng = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"
                                                   "00004e20000075300802000000000000");
    // A pipe, a device and a loop of symbolic links are there: not "File not found", but why
    // they are no image.
    ASSERT_EQ(::mkfifo(Path(QStringLiteral("pipe.png")).toUtf8().constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", Path(QStringLiteral("device.png")).toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("loop.png", Path(QStringLiteral("loop.png")).toUtf8().constData()), 0);
    const struct
    {
        const char* name;
        QByteArray bytes; // null: the file made above
        const char* reason;
    } cases[] = {
        {"pipe.png", QByteArray(), "\n(it is not a file)"},
        {"device.png", QByteArray(), "\n(it is not a file)"},
        {"loop.png", QByteArray(), "\n(its symbolic links lead round in a loop)"},
        {"bad.tif", "not an image", "\n(the file is not of an image format that is read)"},
        {"huge.png", hugePng, "\n(the declared size 20000 x 30000 is beyond the accepted limits)"},
        {"cut.png", hugePng.left(16), "\n(the image header does not give the size)"},
        // A head of 100 x 100 pixels followed by no image data.
        {"noise.png",
         QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000064000000640802000000")
             + QByteArray(64, 'x'),
         "\n(the file is damaged or cut short: its xxxx chunk declares 2021161080 bytes, more "
         "than the 48 left in the file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        if (!c.bytes.isNull())
            ProgramFolder::WriteAt(Path(name), c.bytes);
        const QString page = WritePage(name + QStringLiteral(".xml"), name, 100, 100, QString());
        QSignalSpy ticks(m_Frame.get(), &Ostrel::CMainFrame::CloseTimerTicked);
        const std::size_t before = m_Prompts.Asked().size();
        m_Prompts.ExpectChoice(1); // Cancel, after "Select an image file"
        ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(page)));
        EXPECT_EQ(WindowCount(), 1);
        // The image is read on a thread: on a busy machine a close tick may come before the
        // question. A tick after the answer closes the window.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_Prompts.AllAnswered(); }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([this] { return WindowCount() == 0; }, 5000));
        EXPECT_GE(ticks.count(), 1);
        const auto asked = m_Prompts.Asked();
        ASSERT_EQ(asked.size(), before + 1);
        EXPECT_TRUE(asked[before].text.startsWith(QStringLiteral("Could not open file ")
                                                  + Path(name) + QString::fromLatin1(c.reason)
                                                  + QStringLiteral("\n[")))
            << asked[before].text.toStdString();
        EXPECT_EQ(asked[before].picture, Ostrel::CImageQuestion::PICTURE_IMAGE_FAILED);
    }
}

// The image an hOCR file names (looked for beside it), or for one that names none its own name as a
// TIFF, is the one the question names: never the hOCR file itself.
TEST_F(DocumentFixture, AnHocrFileWhoseImageIsMissingNamesTheImage)
{
    StartApp();
    const struct
    {
        const char* page;
        const char* title;
        const char* image;
    } cases[] = {{"named.hocr", "image &quot;/scans/scan 3.png&quot;; bbox 0 0 200 100",
                  "scan 3.png"},
                 {"unnamed.hocr", "bbox 0 0 200 100", "unnamed.tif"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const QString page = ProgramFolder::WriteAt(
            Path(QLatin1String(c.page)),
            QByteArrayLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
                              "<div class=\"ocr_page\" title=\"")
                + c.title
                + "\"><div class=\"ocr_carea\" title=\"bbox 10 10 90 90\"></div></div>"
                  "</body></html>\n");
        const std::size_t before = m_Prompts.Asked().size();
        m_Prompts.ExpectMessage(); // the import's read-only warning
        m_Prompts.ExpectChoice(1); // Cancel
        ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(page)));
        ASSERT_TRUE(QTest::qWaitFor([this] { return WindowCount() == 0; }, 5000));
        const auto asked = m_Prompts.Asked();
        ASSERT_EQ(asked.size(), before + 2);
        EXPECT_TRUE(asked[before + 1].text.startsWith(QStringLiteral("File not found ")
                                                      + Path(QLatin1String(c.image))
                                                      + QStringLiteral("\n[")))
            << asked[before + 1].text.toStdString();
    }
}

TEST_F(DocumentFixture, CommandLineKeepsTheCaseOfPathsAndRefusesOtherTypes)
{
    StartApp();
    WriteBiLevelImage(QStringLiteral("Scan.TIF"), 80, 60);
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    m_App->OpenCommandLineFile(Ostrel::CUniString(Path(QStringLiteral("Scan.TIF"))));
    ASSERT_TRUE(WaitReady(ActiveView()));
    EXPECT_EQ(ActiveView()->GetDocument()->GetBiLevelImage()->GetFilePath(),
              Path(QStringLiteral("Scan.TIF")));

    WriteColourImage(QStringLiteral("Page1.tif"), 80, 60);
    WritePage(QStringLiteral("Page1.XML"), QStringLiteral("Page1.tif"), 80, 60, QString());
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    m_App->OpenCommandLineFile(Ostrel::CUniString(Path(QStringLiteral("Page1.XML"))));
    ASSERT_TRUE(WaitReady(ActiveView()));
    EXPECT_EQ(ActiveView()->GetDocument()->GetXmlFilePath(), QStringLiteral("Page1.XML"));

    m_Prompts.ExpectMessage();
    m_App->OpenCommandLineFile(Ostrel::CUniString(Path(QStringLiteral("notes.txt"))));
    const auto asked = m_Prompts.Asked();
    EXPECT_EQ(asked.back().caption, QStringLiteral("File Type not Supported"));
    EXPECT_EQ(
        asked.back().text,
        QStringLiteral("Quillora does not support this type of file.\nPlease use an image file "
                       "(TIFF, PNG or JPG) or PAGE XML file."));
    EXPECT_EQ(WindowCount(), 2);
}

// Several files of types the editor does not open, handed over by other instances one after the
// other, are named in one box, not one modal box each.
TEST_F(DocumentFixture, UnsupportedFilesHandedOverTogetherAreToldInOneBox)
{
    StartApp();
    const QStringList files = {Path(QStringLiteral("notes.txt")), Path(QStringLiteral("scan.pdf")),
                               Path(QStringLiteral("page.docx"))};
    m_Prompts.ExpectMessage();
    for (const QString& file : files)
        m_Frame->OnFileHandedOver(Ostrel::CUniString(file));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Prompts.Asked().empty(); }, 5000));
    QTest::qWait(700);
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("File Type not Supported"));
    EXPECT_EQ(asked[0].text,
              QStringLiteral("Quillora does not support the type of these files:\n\n%1\n\nPlease "
                             "use an image (TIF, PNG, JPG) or PAGE XML file.")
                  .arg(files.join(QLatin1Char('\n'))));
    EXPECT_EQ(WindowCount(), 0);
}

TEST_F(DocumentFixture, AnOpenFileIsOnlyActivatedAndNewMakesOneDocumentPerImage)
{
    StartApp();
    WriteColourImage(QStringLiteral("o.tif"), 50, 50);
    const QString page =
        WritePage(QStringLiteral("o.xml"), QStringLiteral("o.tif"), 50, 50, QString());
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(page)));
    Ostrel::CChildFrame* first = ActiveChild();
    // Still loading (its question waits for this thread): a second open must not start a
    // second loading thread on the same document.
    ASSERT_FALSE(ActiveView()->GetDocument()->IsLoaded());
    EXPECT_FALSE(m_App->OpenLayoutDocument(Ostrel::CUniString(page)));
    EXPECT_EQ(ActiveChild(), first);
    EXPECT_EQ(WindowCount(), 1);
    ASSERT_TRUE(WaitReady(ActiveView()));

    QStringList images;
    for (const char* name : {"n1.tif", "n2.tif", "n3.tif"})
        images << WriteBiLevelImage(QLatin1String(name), 40, 40);
    m_Prompts.ExpectOpenFiles(images);
    for (int i = 0; i < 3; ++i)
        m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    m_Frame->GetCommands()->Get(57600)->trigger();
    EXPECT_EQ(WindowCount(), 4);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Prompts.AllAnswered(); }, 10000));

    EXPECT_FALSE(m_App->OpenLayoutDocument(Ostrel::CUniString(page)));
    EXPECT_EQ(ActiveChild(), first);
    EXPECT_EQ(WindowCount(), 4);
}

TEST_F(DocumentFixture, TwentyDocumentsLoadWhileTheirViewsPaint)
{
    StartApp();
    WriteColourImage(QStringLiteral("many.tif"), 300, 200);
    WriteBiLevelImage(QStringLiteral("manyb.tif"), 300, 200);
    const QString body =
        QStringLiteral("<TextRegion id=\"r\">%1</TextRegion>").arg(Box(10, 10, 290, 190));
    std::vector<QPointer<Ostrel::CDocumentView>> views;
    for (int i = 0; i < 20; ++i) {
        const QString page = WritePage(QStringLiteral("many%1.xml").arg(i),
                                       QStringLiteral("many.tif"), 300, 200, body);
        ASSERT_TRUE(m_App->OpenLayoutDocumentWithImages(
            Ostrel::CUniString(page), Ostrel::CUniString(Path(QStringLiteral("many.tif"))),
            Ostrel::CUniString(Path(QStringLiteral("manyb.tif")))));
        views.emplace_back(ActiveView());
        views.back()->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
        views.back()->viewport()->repaint();
    }
    for (const auto& view : views) {
        ASSERT_TRUE(WaitReady(view));
        view->viewport()->repaint();
        EXPECT_NE(view->GetDocument()->GetBiLevelImage(), nullptr);
    }
    EXPECT_TRUE(m_Prompts.Asked().empty());
}

// A page file may give outlines any int, up to the ends of the range: the page is shown, and a
// save writes the coordinates as they were read.
TEST_F(DocumentFixture, APageWithCoordinatesAtTheEndsOfTheIntRangeIsShownAndSavedAsRead)
{
    StartApp();
    const QString far =
        QStringLiteral("points=\"0,0 2147483647,0 2147483647,2147483647 0,2147483647\"");
    const QString whole = QStringLiteral("points=\"-2147483648,-2147483648 2147483647,-2147483648 "
                                         "2147483647,2147483647 -2147483648,2147483647\"");
    const QString body = QStringLiteral("<TextRegion id=\"r1\"><Coords %1/></TextRegion>"
                                        "<TextRegion id=\"r2\"><Coords %2/></TextRegion>"
                                        "<SeparatorRegion id=\"r3\">%3</SeparatorRegion>")
                             .arg(far, whole, Box(20, 20, 180, 40));
    m_Prompts.ExpectMessage(); // the regions out of the page's bounds
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("ends"), 200, 150, body);
    ASSERT_NE(view, nullptr);
    ShownForEditing(view);
    // The regions' outlines drawn.
    QApplication::setActiveWindow(Window());
    QTest::keyClick(view->viewport(), Qt::Key_F6);
    const QImage shown = view->viewport()->grab().toImage();
    EXPECT_FALSE(shown.isNull());
    TestSupport::SaveGrab(Window(), QStringLiteral("DocumentLoading_CoordinatesAtTheEnds"));

    Ostrel::CQuilloraDoc* document = view->GetDocument();
    document->SetModifiedFlag(true);
    document->OnFileSave();
    EXPECT_FALSE(document->IsModified());
    QFile saved(Path(QStringLiteral("ends.xml")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.contains(far)) << text.toStdString();
    EXPECT_TRUE(text.contains(whole)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("points=\"20,20 180,20 180,40 20,40\"")))
        << text.toStdString();
}
