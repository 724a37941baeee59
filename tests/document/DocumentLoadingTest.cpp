// Loading a layout file into a document on its loading thread: the image path it derives, older
// versions and what they drop, the reader's messages, imports without a path to save to, and an
// unreadable file that asks the document to be closed.

#include "document/QuilloraDoc.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextRegionInfo.h"
#include "support/EnginePages.h"
#include "support/FailingThreadStart.h"
#include "support/MemoryBound.h"
#include "support/PageFiles.h"
#include "support/StandInHost.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Kind = TestSupport::ScriptedPromptService::Kind;

namespace {

class DocumentLoading : public ::testing::Test, protected TestSupport::PageFiles
{
protected:
    void SetUp() override
    {
        m_Host.UseShippedSettings();
        m_Host.UseShippedSchemas();
    }
    void TearDown() override
    {
        m_Documents.clear();
        EXPECT_TRUE(m_Prompts.AllAnswered());
    }

    // Loads the file into a new document on its loading thread: the loaded document, or null
    // when the document asked to be closed.
    Ostrel::CQuilloraDoc* Load(const QString& path)
    {
        m_Documents.push_back(std::make_unique<Ostrel::CQuilloraDoc>(&m_Host));
        Ostrel::CQuilloraDoc* document = m_Documents.back().get();
        document->SetTitle(Ostrel::CUniString(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)));
        document->SetPathToLoad(Ostrel::CUniString(path));
        document->StartXmlLoadThread();
        const bool ended = QTest::qWaitFor(
            [document] { return document->IsLoaded() || document->IsCloseRequested(); }, 10000);
        EXPECT_TRUE(ended) << path.toStdString();
        return ended && document->IsLoaded() ? document : nullptr;
    }

    // The document open beside one that fails to load: a page whose only region is r1.
    Ostrel::CQuilloraDoc* LoadOtherDocument()
    {
        WriteColourImage(QStringLiteral("open.png"), 64, 48);
        return Load(WritePage(QStringLiteral("open.xml"), QStringLiteral("open.png"), 64, 48,
                              QStringLiteral("<TextRegion id=\"r1\">")
                                  + Coords({{1, 1}, {30, 1}, {30, 20}, {1, 20}})
                                  + "</TextRegion>"));
    }

    // Whether the document from LoadOtherDocument() goes on as it was.
    static bool GoesOnAsLoaded(Ostrel::CQuilloraDoc* other)
    {
        return other->IsLoaded() && other->GetDocumentLayout()->GetRegionCount() == 1
               && other->GetDocumentLayout()->GetRegion(0)->GetId() == QStringLiteral("r1");
    }

    TestSupport::StandInHost m_Host;
    TestSupport::ScriptedPromptService& m_Prompts = m_Host.Prompts();
    std::vector<std::unique_ptr<Ostrel::CQuilloraDoc>> m_Documents;
};

} // namespace

TEST_F(DocumentLoading, DerivesTheImageNameFromTheLayoutFileWhenThePageNamesNone)
{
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
        Ostrel::CQuilloraDoc* document = Load(page);
        ASSERT_NE(document, nullptr) << test.layout;
        EXPECT_EQ(document->GetColourImage()->GetFilePath(), Path(QLatin1String(test.image)));
    }
}

TEST_F(DocumentLoading, OpensOlderPageVersionsAndDropsRegionsWithoutAnOutlineButKeepsSuchTextLines)
{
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
        // Converted to the latest format; the region and the line without outline are left out
        // on saving.
        m_Prompts.ExpectLongMessage();
        Ostrel::CQuilloraDoc* document = Load(page);
        ASSERT_NE(document, nullptr) << version;
        EXPECT_TRUE(m_Prompts.Asked().back().text.contains(
            QStringLiteral("  TextLine (1)\n  TextRegion (1)\n")));
        Ostrel::CDocumentLayout* layout = document->GetDocumentLayout();
        ASSERT_EQ(layout->GetRegionCount(), 1) << version;
        EXPECT_EQ(layout->GetRegion(0)->GetId(), QStringLiteral("r1"));
        auto* text = dynamic_cast<Ostrel::CTextRegionInfo*>(layout->GetRegion(0)->GetRegionInfo());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetTextLineCount(), 1);
    }
}

// A region without outline that holds something (an older version's one-point region with its
// text, an hOCR paragraph with its lines when none of them has a box) is dropped with it: the
// user is told which.
TEST_F(DocumentLoading, DroppedRegionsThatHeldSomethingAreTold)
{
    WriteColourImage(QStringLiteral("p.tif"), 200, 200);
    const QString old = WriteOldPage(
        QStringLiteral("old.xml"), QStringLiteral("2010-03-19"), QStringLiteral("p.tif"), 200, 200,
        QStringLiteral("<TextRegion id=\"kept\">%1</TextRegion>"
                       "<TextRegion id=\"empty\">%2</TextRegion>"
                       "<TextRegion id=\"texted\">%2<TextEquiv><Unicode>words</Unicode>"
                       "</TextEquiv></TextRegion>"
                       "<ImageRegion id=\"holder\">%2<TextRegion id=\"inner\">%1</TextRegion>"
                       "</ImageRegion>")
            .arg(OldCoords({{10, 10}, {190, 10}, {190, 90}, {10, 90}}), OldCoords({{50, 150}})));
    const QString hocr = ProgramFolder::WriteAt(
        Path(QStringLiteral("page.hocr")),
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
        "<div class=\"ocr_page\" title=\"image &quot;p.tif&quot;; bbox 0 0 200 200\">"
        "<div class=\"ocr_carea\">"
        "<p class=\"ocr_par\" id=\"nobox\"><span class=\"ocr_line\" id=\"l1\">"
        "<span class=\"ocrx_word\" id=\"w1\">Hello</span></span></p>"
        "</div></div></body></html>\n");
    const struct
    {
        QString path;
        const char* removed;
        // The PAGE file's warnings, converted and left out on saving, come in one dialog.
        bool severalWarnings;
    } cases[] = {{old, "texted\nholder", true}, {hocr, "nobox", false}};
    for (const auto& c : cases) {
        if (c.severalWarnings)
            m_Prompts.ExpectLongMessage();
        else
            m_Prompts.ExpectMessage(); // read-only
        m_Prompts.ExpectMessage();
        Ostrel::CQuilloraDoc* document = Load(c.path);
        ASSERT_NE(document, nullptr) << c.removed;
        const auto asked = m_Prompts.Asked();
        ASSERT_GE(asked.size(), 2u);
        EXPECT_EQ(asked.back().text,
                  QStringLiteral("These regions have no outline and were left out with all they "
                                 "hold (text lines, text, nested regions); a save does not write "
                                 "them:\n\n")
                      + QLatin1String(c.removed));
    }
}

TEST_F(DocumentLoading, ShowsOneBoxForOneWarningAndOneDialogForSeveral)
{
    WriteColourImage(QStringLiteral("w.tif"), 100, 100);
    // A region beyond the page gives one warning; an older format adds a second.
    WritePage(QStringLiteral("one.xml"), QStringLiteral("w.tif"), 100, 100,
              QStringLiteral("<TextRegion id=\"r\">%1</TextRegion>").arg(Box(10, 10, 150, 50)));
    WriteOldPage(QStringLiteral("two.xml"), QStringLiteral("2010-03-19"), QStringLiteral("w.tif"),
                 100, 100,
                 QStringLiteral("<TextRegion id=\"r\">%1</TextRegion>")
                     .arg(OldCoords({{10, 10}, {150, 10}, {150, 50}, {10, 50}})));

    m_Prompts.ExpectMessage();
    ASSERT_NE(Load(Path(QStringLiteral("one.xml"))), nullptr);
    EXPECT_EQ(m_Prompts.Asked().front().caption, QStringLiteral("Warning for one.xml"));

    m_Prompts.ExpectLongMessage();
    ASSERT_NE(Load(Path(QStringLiteral("two.xml"))), nullptr);
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].kind, Kind::LongMessage);
    EXPECT_EQ(asked[1].caption, QStringLiteral("Warnings for two.xml"));
}

TEST_F(DocumentLoading, AnUnreadableLayoutFileShowsTheReadersErrorAndCloses)
{
    const QString page =
        ProgramFolder::WriteAt(Path(QStringLiteral("broken.xml")), QByteArray("<PcGts"));
    m_Prompts.ExpectMessage();
    EXPECT_EQ(Load(page), nullptr);
    EXPECT_TRUE(m_Documents.back()->IsCloseRequested());
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Error for broken.xml"));
    EXPECT_TRUE(
        asked[0].text.startsWith(QStringLiteral("The selected XML file could not be opened.\n\n")));
}

// Memory may run out anywhere while a layout is read: the document being read closes with the
// reader's memory message, and the document open beside it goes on as it was.
TEST_F(DocumentLoading, ALayoutTheMemoryCannotHoldLeavesTheOtherDocumentWorking)
{
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
    Ostrel::CQuilloraDoc* other = LoadOtherDocument();
    ASSERT_NE(other, nullptr);
    const QString big = ProgramFolder::WriteAt(
        Path(QStringLiteral("engine.xml")),
        QByteArray::fromStdString(TestSupport::EnginePageOfCharacters(200000)));

    // Each number names the first check that failed in the child.
    for (unsigned long long bound : {24ull << 20, 64ull << 20, 128ull << 20}) {
        const int result = TestSupport::RunWithinMemoryBound(bound, [&] {
            m_Prompts.ExpectMessage();
            if (Load(big) != nullptr || !m_Documents.back()->IsCloseRequested())
                return 1;
            const auto asked = m_Prompts.Asked();
            if (asked.size() != 1
                || !asked[0].text.contains(QStringLiteral("There is not enough memory to read it.")))
                return 2;
            if (!GoesOnAsLoaded(other))
                return 3;
            return 0;
        });
        EXPECT_EQ(result, 0) << (bound >> 20) << " MB";
    }
}

// A load whose thread cannot be started (no address space left for its stack): the document
// closes with the memory message, and the document open beside it goes on as it was.
TEST_F(DocumentLoading, ALoadWhoseThreadCannotStartClosesWithTheMemoryMessage)
{
    if (!FailingThreadStart::Available())
        GTEST_SKIP() << "the address sanitizer starts threads through its own pthread_create";
    Ostrel::CQuilloraDoc* other = LoadOtherDocument();
    ASSERT_NE(other, nullptr);
    const QString second =
        WritePage(QStringLiteral("second.xml"), QStringLiteral("open.png"), 64, 48, QString());

    m_Prompts.ExpectMessage();
    FailingThreadStart::Fail(true);
    Ostrel::CQuilloraDoc* failed = Load(second);
    FailingThreadStart::Fail(false);
    EXPECT_EQ(failed, nullptr);
    EXPECT_TRUE(m_Documents.back()->IsCloseRequested());
    const auto asked = m_Prompts.Asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().caption, QStringLiteral("Out of Memory"));
    EXPECT_EQ(asked.back().text,
              QStringLiteral("There is not enough memory to open the document. To solve this "
                             "problem close open documents and try again."));
    EXPECT_TRUE(GoesOnAsLoaded(other));
}

// The imports that have no path of their own: the page opens with its image, and saving will
// ask for a new file.
TEST_F(DocumentLoading, ImportsOpenWithTheirImageWithoutAPathToSaveTo)
{
    struct Import
    {
        const char* layout;
        const char* content; // null: the hOCR fixture
        const char* image;
        bool biLevel;
        int width, height;
        int regions;
        const char* firstRegion; // null: not looked at
    };
    const Import imports[] = {
        {"form.hocr", nullptr, "ledger 1887.png", false, 1000, 600, 3, nullptr},
        {"page.alto.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v4#\">"
         "<Description><MeasurementUnit>pixel</MeasurementUnit><sourceImageInformation>"
         "<fileName>scan 7.png</fileName></sourceImageInformation></Description>"
         "<Layout><Page ID=\"p1\" WIDTH=\"500\" HEIGHT=\"400\"><PrintSpace>"
         "<TextBlock ID=\"b1\" HPOS=\"10\" VPOS=\"10\" WIDTH=\"300\" HEIGHT=\"50\">"
         "<TextLine ID=\"l1\" HPOS=\"10\" VPOS=\"10\" WIDTH=\"300\" HEIGHT=\"50\">"
         "<String ID=\"s1\" HPOS=\"10\" VPOS=\"10\" WIDTH=\"100\" HEIGHT=\"50\" CONTENT=\"Ink\"/>"
         "</TextLine></TextBlock></PrintSpace></Page></Layout></alto>\n",
         "scan 7.png", false, 500, 400, 1, "b1"},
        // No image is named: the layout's own name with .tif, its case kept.
        {"Letter.xml",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<document xmlns=\"http://ocr.example.org/FineReader_xml/FineReader10-schema-v1.xml\" "
         "version=\"1.0\" producer=\"Engine 10\">"
         "<page width=\"500\" height=\"400\" resolution=\"300\" originalCoords=\"1\">"
         "<block blockType=\"Text\"><region><rect l=\"10\" t=\"10\" r=\"300\" b=\"60\"/>"
         "</region></block><block blockType=\"Picture\"><region>"
         "<rect l=\"10\" t=\"100\" r=\"300\" b=\"300\"/></region></block></page>"
         "</document>\n",
         "Letter.tif", true, 500, 400, 2, nullptr},
    };
    for (const Import& import : imports) {
        SCOPED_TRACE(import.layout);
        const QString layout = Path(QLatin1String(import.layout));
        if (import.content)
            ProgramFolder::WriteAt(layout, import.content);
        else
            ASSERT_TRUE(QFile::copy(
                QStringLiteral(OSTREL_TEST_DATA_DIR "/layoutfiles/hocr/tesseract-form.hocr"),
                layout));
        const QString image = QString::fromUtf8(import.image);
        if (import.biLevel)
            WriteBiLevelImage(image, import.width, import.height);
        else
            WriteColourImage(image, import.width, import.height);
        m_Prompts.ExpectMessage(); // the import's read-only warning
        Ostrel::CQuilloraDoc* document = Load(layout);
        ASSERT_NE(document, nullptr);
        EXPECT_TRUE(document->GetPathToLoad().isEmpty());
        EXPECT_TRUE(document->GetXmlFilePath().isEmpty());
        const Ostrel::COpenCvImage* loaded =
            import.biLevel ? document->GetBiLevelImage() : document->GetColourImage();
        EXPECT_EQ(loaded->GetFilePath(), Path(image));
        ASSERT_EQ(document->GetDocumentLayout()->GetRegionCount(), import.regions);
        if (import.firstRegion) {
            EXPECT_EQ(document->GetDocumentLayout()->GetRegion(0)->GetId(),
                      QLatin1String(import.firstRegion));
        }
    }
}
