// Opening layout files and images: the loading thread, the image paths it derives, the reader's
// messages, failures that close the document, and the application object's opening rules.

#include "DocumentFixture.h"

#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextRegionInfo.h"
#include "support/Screens.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QSignalSpy>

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

TEST_F(DocumentFixture, DerivesTheImageNameFromTheLayoutFileWhenThePageNamesNone)
{
    StartApp();
    struct Case
    {
        const char* layout;
        const char* image;
    };
    // Paths keep their case, so an upper-case extension is matched without it.
    for (const Case& test : {Case{"scan.xml", "scan.tif"}, Case{"a.xml.xml", "a.tif.tif"},
                             Case{"Page1.XML", "Page1.tif"}}) {
        WriteColourImage(QLatin1String(test.image), 64, 48);
        const QString page = WritePage(QLatin1String(test.layout), QString(), 64, 48, QString());
        m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
        ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(page)));
        Ostrel::CDocumentView* view = ActiveView();
        ASSERT_TRUE(WaitReady(view)) << test.layout;
        EXPECT_EQ(view->GetDocument()->GetColourImage()->GetFilePath(),
                  Path(QLatin1String(test.image)));
    }
}

TEST_F(DocumentFixture, OpensOlderPageVersionsAndDropsRegionsWithoutAnOutlineButKeepsSuchTextLines)
{
    StartApp();
    WriteColourImage(QStringLiteral("p.tif"), 200, 200);
    const QString body =
        QStringLiteral("<TextRegion id=\"r1\">%1<TextLine id=\"l1\">%2</TextLine></TextRegion>"
                       "<TextRegion id=\"r2\">%3</TextRegion>")
            .arg(OldCoords({{10, 10}, {190, 10}, {190, 90}, {10, 90}}), OldCoords({{20, 20}}),
                 OldCoords({{50, 150}}));
    for (const char* version : {"2010-01-12", "2010-03-19"}) {
        const QString page =
            WriteOldPage(QStringLiteral("p%1.xml").arg(QLatin1String(version)),
                         QLatin1String(version), QStringLiteral("p.tif"), 200, 200, body);
        m_Prompts.ExpectMessage(); // converted to the latest format
        m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
        ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(page)));
        ASSERT_TRUE(WaitReady(ActiveView())) << version;
        Ostrel::CDocumentLayout* layout = ActiveView()->GetDocument()->GetDocumentLayout();
        ASSERT_EQ(layout->GetRegionCount(), 1) << version;
        EXPECT_EQ(layout->GetRegion(0)->GetId(), QStringLiteral("r1"));
        auto* text = dynamic_cast<Ostrel::CTextRegionInfo*>(layout->GetRegion(0)->GetRegionInfo());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetTextLineCount(), 1);
    }
}

TEST_F(DocumentFixture, ShowsOneBoxForOneWarningAndOneDialogForSeveral)
{
    StartApp();
    WriteColourImage(QStringLiteral("w.tif"), 100, 100);
    // A region beyond the page gives one warning; an older format adds a second.
    WritePage(QStringLiteral("one.xml"), QStringLiteral("w.tif"), 100, 100,
              QStringLiteral("<TextRegion id=\"r\">%1</TextRegion>").arg(Box(10, 10, 150, 50)));
    WriteOldPage(QStringLiteral("two.xml"), QStringLiteral("2010-03-19"), QStringLiteral("w.tif"),
                 100, 100,
                 QStringLiteral("<TextRegion id=\"r\">%1</TextRegion>")
                     .arg(OldCoords({{10, 10}, {150, 10}, {150, 50}, {10, 50}})));

    m_Prompts.ExpectMessage();
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(Path(QStringLiteral("one.xml")))));
    ASSERT_TRUE(WaitReady(ActiveView()));
    EXPECT_EQ(m_Prompts.Asked().front().caption, QStringLiteral("Warning for one.xml"));

    m_Prompts.ExpectLongMessage();
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(Path(QStringLiteral("two.xml")))));
    ASSERT_TRUE(WaitReady(ActiveView()));
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[2].kind, Kind::LongMessage);
    EXPECT_EQ(asked[2].caption, QStringLiteral("Warnings for two.xml"));
}

TEST_F(DocumentFixture, AnUnreadableImageAsksAndACancelClosesTheDocumentOnTheNextCloseTick)
{
    StartApp();
    ProgramFolder::WriteAt(Path(QStringLiteral("bad.tif")), QByteArray("not an image"));
    const QString page =
        WritePage(QStringLiteral("bad.xml"), QStringLiteral("bad.tif"), 100, 100, QString());
    QSignalSpy ticks(m_Frame.get(), &Ostrel::CMainFrame::CloseTimerTicked);
    m_Prompts.ExpectChoice(1); // Cancel, after "Select an image file"
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(page)));
    EXPECT_EQ(WindowCount(), 1);
    ASSERT_TRUE(ticks.wait(5000));
    EXPECT_EQ(WindowCount(), 0);
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("Could not open file ")
                                         + Path(QStringLiteral("bad.tif"))));
    EXPECT_EQ(asked[0].picture, Ostrel::CImageQuestion::PICTURE_IMAGE_FAILED);
}

TEST_F(DocumentFixture, AnUnreadableLayoutFileShowsTheReadersErrorAndCloses)
{
    StartApp();
    const QString page =
        ProgramFolder::WriteAt(Path(QStringLiteral("broken.xml")), QByteArray("<PcGts"));
    QSignalSpy ticks(m_Frame.get(), &Ostrel::CMainFrame::CloseTimerTicked);
    m_Prompts.ExpectMessage();
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(page)));
    ASSERT_TRUE(ticks.wait(5000));
    EXPECT_EQ(WindowCount(), 0);
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Error for broken.xml"));
    EXPECT_TRUE(
        asked[0].text.startsWith(QStringLiteral("The selected XML file could not be opened.\n\n")));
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

TEST_F(DocumentFixture, AnHocrFileIsImportedWithoutAPathToSaveTo)
{
    StartApp();
    const QString hocr = Path(QStringLiteral("form.hocr"));
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(OSTREL_TEST_DATA_DIR "/layoutfiles/hocr/tesseract-form.hocr"), hocr));
    WriteColourImage(QStringLiteral("ledger 1887.png"), 1000, 600);
    m_Prompts.ExpectMessage(); // the import's read-only warning
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(hocr)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    Ostrel::CQuilloraDoc* document = ActiveView()->GetDocument();
    EXPECT_TRUE(document->GetPathToLoad().isEmpty());
    EXPECT_TRUE(document->GetXmlFilePath().isEmpty());
    EXPECT_EQ(document->GetColourImage()->GetFilePath(), Path(QStringLiteral("ledger 1887.png")));
    EXPECT_GT(document->GetDocumentLayout()->GetRegionCount(), 0);
}

// The imports that have no path of their own: the page opens with its image, and saving will
// ask for a new file.
TEST_F(DocumentFixture, AnAltoFileIsImportedWithoutAPathToSaveTo)
{
    StartApp();
    const QString alto = ProgramFolder::WriteAt(
        Path(QStringLiteral("page.alto.xml")),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v4#\">"
        "<Description><MeasurementUnit>pixel</MeasurementUnit><sourceImageInformation>"
        "<fileName>scan 7.png</fileName></sourceImageInformation></Description>"
        "<Layout><Page ID=\"p1\" WIDTH=\"500\" HEIGHT=\"400\"><PrintSpace>"
        "<TextBlock ID=\"b1\" HPOS=\"10\" VPOS=\"10\" WIDTH=\"300\" HEIGHT=\"50\">"
        "<TextLine ID=\"l1\" HPOS=\"10\" VPOS=\"10\" WIDTH=\"300\" HEIGHT=\"50\">"
        "<String ID=\"s1\" HPOS=\"10\" VPOS=\"10\" WIDTH=\"100\" HEIGHT=\"50\" CONTENT=\"Ink\"/>"
        "</TextLine></TextBlock></PrintSpace></Page></Layout></alto>\n");
    WriteColourImage(QStringLiteral("scan 7.png"), 500, 400);
    m_Prompts.ExpectMessage(); // the import's read-only warning
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(alto)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    Ostrel::CQuilloraDoc* document = ActiveView()->GetDocument();
    EXPECT_TRUE(document->GetPathToLoad().isEmpty());
    EXPECT_TRUE(document->GetXmlFilePath().isEmpty());
    EXPECT_EQ(document->GetColourImage()->GetFilePath(), Path(QStringLiteral("scan 7.png")));
    ASSERT_EQ(document->GetDocumentLayout()->GetRegionCount(), 1);
    EXPECT_EQ(document->GetDocumentLayout()->GetRegion(0)->GetId(), QStringLiteral("b1"));
}

TEST_F(DocumentFixture, AFineReaderFileIsImportedWithoutAPathToSaveTo)
{
    StartApp();
    const QString xml = ProgramFolder::WriteAt(
        Path(QStringLiteral("Letter.xml")),
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<document xmlns=\"http://ocr.example.org/FineReader_xml/FineReader10-schema-v1.xml\" "
        "version=\"1.0\" producer=\"Engine 10\">"
        "<page width=\"500\" height=\"400\" resolution=\"300\" originalCoords=\"1\">"
        "<block blockType=\"Text\"><region><rect l=\"10\" t=\"10\" r=\"300\" b=\"60\"/>"
        "</region></block><block blockType=\"Picture\"><region>"
        "<rect l=\"10\" t=\"100\" r=\"300\" b=\"300\"/></region></block></page>"
        "</document>\n");
    // No image is named: the layout's own name with .tif, its case kept.
    WriteBiLevelImage(QStringLiteral("Letter.tif"), 500, 400);
    m_Prompts.ExpectMessage(); // the import's read-only warning
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(xml)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    Ostrel::CQuilloraDoc* document = ActiveView()->GetDocument();
    EXPECT_TRUE(document->GetPathToLoad().isEmpty());
    EXPECT_TRUE(document->GetXmlFilePath().isEmpty());
    EXPECT_EQ(document->GetBiLevelImage()->GetFilePath(), Path(QStringLiteral("Letter.tif")));
    EXPECT_EQ(document->GetDocumentLayout()->GetRegionCount(), 2);
}
