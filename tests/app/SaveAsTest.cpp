// Save As of an opened page: into another folder, onto itself, into places that cannot take the
// file, and what the document, its recent-documents entry and its backup record keep afterwards;
// the first save of a document made from an image alone and of an imported file.

#include "DocumentFixture.h"

#include "app/RecentDocumentEntry.h"
#include "app/RecentDocuments.h"
#include "document/BackupEngine.h"
#include "document/BackupSource.h"
#include "document/DisplayMode.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "support/PageLines.h"
#include "support/Screens.h"
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Ostrel;
using TestSupport::LinesDiff;
using TestSupport::PageLines;

namespace {

QString Joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SaveAs : public DocumentFixture
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartApp()); }

    // The page at pagePath naming its black-and-white image by reference, open and ready, with
    // a region, its text and a reading order.
    CQuilloraDoc* Open(const QString& pagePath, const QString& imagePath, const QString& reference)
    {
        WriteBiLevelImage(imagePath, 60, 40);
        const QString page = WritePage(
            pagePath, reference, 60, 40,
            QStringLiteral("<ReadingOrder><OrderedGroup id=\"g1\"><RegionRefIndexed index=\"0\" "
                           "regionRef=\"r1\"/></OrderedGroup></ReadingOrder>\n"
                           "<TextRegion id=\"r1\" custom=\"kept\">%1<TextEquiv><Unicode>text"
                           "</Unicode></TextEquiv></TextRegion>\n")
                .arg(Box(5, 5, 50, 30)));
        m_Prompts.ExpectChoice(0); // continue without a colour image
        if (!m_App->OpenLayoutDocument(CUniString(page)) || !WaitReady(ActiveView()))
            return nullptr;
        return ActiveView()->GetDocument();
    }
    CQuilloraDoc* OpenPage() { return Open(QStringLiteral("page.xml"), "page.tif", "page.tif"); }

    // The lines of a page with the given image reference in place of its own.
    static QString WithReference(const QStringList& lines, const QString& reference)
    {
        QStringList replaced;
        for (QString line : lines) {
            if (line.startsWith(QLatin1String("PcGts/Page ")))
                line.replace(QRegularExpression(QStringLiteral("imageFilename=\"[^\"]*\"")),
                             QStringLiteral("imageFilename=\"%1\"").arg(reference));
            replaced << line;
        }
        return Joined(replaced);
    }
    QString RecentPath() const
    {
        CRecentDocumentEntry* entry = m_Frame->GetRecentDocuments()->GetEntry(0);
        return entry ? QString(entry->GetFilePath()) : QString();
    }
    // The layout file that the document's backup, written anew, stands for.
    QString BackedUpLayout(CQuilloraDoc* document) const
    {
        CBackupEngine* engine = m_Frame->GetBackupEngine();
        const QString backup = BackupPath(document);
        QFile::remove(backup);
        engine->RegisterDocument(document);
        const bool written = QTest::qWaitFor(
            [&] {
                return engine->GetQueueSize() == 0 && !engine->IsCurrentDocument(document)
                       && QFileInfo::exists(backup);
            },
            5000);
        const std::optional<CBackupSource> source = CBackupSource::Read(CUniString(backup));
        return written && source ? QString(source->layoutPath) : QStringLiteral("<no backup>");
    }
};

// The copy holds all that the page held, its image named from the copy's folder; from then on the
// document is the copy: its title, its recent-documents entry, its backup record and its next
// Save, while the page stays as it was. A copy saved beside the page again names the image as the
// page does.
TEST_F(SaveAs, TheCopyElsewhereNamesTheSameImageAndBecomesTheDocument)
{
    struct Case
    {
        const char* page;
        const char* image;
        const char* reference;
        const char* copy;
        // Empty: the image's full path. A reference that still names the image is kept.
        const char* copyReference;
    };
    const Case cases[] = {
        {"page.xml", "page.tif", "page.tif", "other/copy.xml", ""},
        {"a/page.xml", "a/page.tif", "page.tif", "a/b/copy.xml", ""},
        {"c/page.xml", "c/images/scan.tif", "images/scan.tif", "c/images/copy.xml", "scan.tif"},
        {"d/page.xml", "d/images/scan.tif", "images/scan.tif", "d/copy.xml", "images/scan.tif"},
        {"e/pages/page.xml", "e/images/scan.tif", "../images/scan.tif", "e/out/copy.xml",
         "../images/scan.tif"},
        {"f/pages/page.xml", "f/images/scan.tif", "../images/scan.tif", "f/x/y/copy.xml", ""},
    };
    for (const Case& c : cases) {
        const QString page = Path(QLatin1String(c.page));
        const QString copy = Path(QLatin1String(c.copy));
        for (const QString& folder :
             {QFileInfo(page).path(), QFileInfo(Path(c.image)).path(), QFileInfo(copy).path()})
            ASSERT_TRUE(QDir().mkpath(folder));
        CQuilloraDoc* document =
            Open(QLatin1String(c.page), QLatin1String(c.image), QLatin1String(c.reference));
        ASSERT_NE(document, nullptr) << c.copy;
        const QByteArray bytes = Read(page);
        const QStringList lines = PageLines(page);

        m_Prompts.ExpectSaveFile(copy);
        ASSERT_EQ(document->SaveAs(), SaveResult::Saved) << c.copy;
        const QString reference =
            *c.copyReference ? QLatin1String(c.copyReference) : Path(QLatin1String(c.image));
        EXPECT_EQ(LinesDiff(Joined(PageLines(copy)), WithReference(lines, reference)), "")
            << c.copy;
        EXPECT_EQ(Read(page), bytes) << c.copy;
        EXPECT_EQ(document->GetTitle(), "copy.xml");
        EXPECT_EQ(RecentPath(), copy);
        EXPECT_EQ(BackedUpLayout(document), copy);

        const std::size_t asked = m_Prompts.Asked().size();
        document->SetModifiedFlag(true);
        ASSERT_EQ(document->Save(), SaveResult::Saved);
        EXPECT_EQ(m_Prompts.Asked().size(), asked) << "no dialog for the next Save";
        EXPECT_EQ(LinesDiff(Joined(PageLines(copy)), WithReference(lines, reference)), "");
        EXPECT_EQ(Read(page), bytes);

        // Saved beside the page again, the image is named as the page names it.
        const QString again = QFileInfo(page).dir().filePath(QStringLiteral("again.xml"));
        m_Prompts.ExpectSaveFile(again);
        ASSERT_EQ(document->SaveAs(), SaveResult::Saved);
        EXPECT_EQ(LinesDiff(Joined(PageLines(again)), Joined(lines)), "") << c.copy;
        delete ActiveChild();

        // The copy opens with its image: the only question is the one about a colour image.
        const std::size_t opened = m_Prompts.Asked().size();
        m_Prompts.ExpectChoice(0);
        ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(copy)));
        ASSERT_TRUE(WaitReady(ActiveView()));
        EXPECT_EQ(m_Prompts.Asked().size(), opened + 1);
        ASSERT_NE(ActiveView()->GetDocument()->GetBiLevelImage(), nullptr);
        EXPECT_EQ(QFileInfo(ActiveView()->GetDocument()->GetBiLevelImage()->GetFilePath())
                      .canonicalFilePath(),
                  QFileInfo(Path(QLatin1String(c.image))).canonicalFilePath());
        delete ActiveChild();
    }
}

// Save As onto the document's own file writes it back as it was read.
TEST_F(SaveAs, OntoItselfWritesThePageAsItWas)
{
    CQuilloraDoc* document = OpenPage();
    ASSERT_NE(document, nullptr);
    const QString page = Path(QStringLiteral("page.xml"));
    const QStringList lines = PageLines(page);
    m_Prompts.ExpectSaveFile(page);
    ASSERT_EQ(document->SaveAs(), SaveResult::Saved);
    EXPECT_EQ(LinesDiff(Joined(PageLines(page)), Joined(lines)), "");
    EXPECT_EQ(document->GetTitle(), "page.xml");
    EXPECT_EQ(QDir(m_Pages.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"page.tif", "page.xml"}));
}

// A Save As into a place that cannot take the file says so, leaves nothing there and leaves the
// document with its file, its changes and the names the layout had: the next Save writes the page
// as it was read, its image named from the page's own folder.
TEST_F(SaveAs, AFailedSaveAsLeavesNothingBehindAndTheDocumentAsItWas)
{
    TestSupport::SmallFileSystem full(64);
    TestSupport::SmallFileSystem readOnly(64);
    if (!full.IsMounted() || !readOnly.IsMounted() || !readOnly.MakeReadOnly())
        GTEST_SKIP() << "this test may not mount a file system";
    full.Fill();
    const QString blocked = ProgramFolder::WriteAt(Path(QStringLiteral("blocked")), "a file");
    struct Place
    {
        const char* name;
        QString copy;
        QStringList left;
        QString reason;
    };
    const Place places[] = {
        {"under a file", blocked + QStringLiteral("/copy.xml"), {}, "Not a directory"},
        {"on a full disk",
         full.Path(QStringLiteral("copy.xml")),
         {QStringLiteral("filler")},
         "No space left on device"},
        {"on a read-only disk",
         readOnly.Path(QStringLiteral("copy.xml")),
         {},
         "Read-only file system"},
    };
    CQuilloraDoc* document = OpenPage();
    ASSERT_NE(document, nullptr);
    const QString page = Path(QStringLiteral("page.xml"));
    const QStringList lines = PageLines(page);
    for (const auto& [place, copy, left, reason] : places) {
        document->SetModifiedFlag(true);
        m_Prompts.ExpectSaveFile(copy);
        m_Prompts.ExpectMessage();
        EXPECT_EQ(document->SaveAs(), SaveResult::Failed) << place;
        EXPECT_EQ(ActiveView()->GetMessage(), "Saving failed") << place;
        EXPECT_EQ(m_Prompts.Asked().back().text,
                  QStringLiteral("The file could not be written: %1 (%2)").arg(copy, reason))
            << place;
        EXPECT_EQ(QDir(QFileInfo(copy).path()).entryList(QDir::Files | QDir::Hidden), left)
            << place;
        EXPECT_TRUE(document->IsModified()) << place;
        EXPECT_EQ(document->GetTitle(), "page.xml") << place;
        EXPECT_EQ(QString(document->GetPathToLoad()), page) << place;
        EXPECT_EQ(RecentPath(), page) << place;
        EXPECT_EQ(BackedUpLayout(document), page) << place;
    }
    TestSupport::SaveGrab(Window(), QStringLiteral("SaveAs_AFailedSaveAs"));
    ASSERT_EQ(document->Save(), SaveResult::Saved);
    EXPECT_EQ(LinesDiff(Joined(PageLines(page)), Joined(lines)), "");
}

// The validation window names the document by its new name once a Save As succeeded, as the
// document window does, and keeps the old one after a Save As that failed.
TEST_F(SaveAs, TheValidationWindowFollowsTheDocumentsNewName)
{
    CQuilloraDoc* document = OpenPage();
    ASSERT_NE(document, nullptr);
    Key(Qt::Key_F1, Qt::ControlModifier);
    auto* window = dynamic_cast<QWidget*>(ActiveView()->GetValidationDialog());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Document Validity (page.xml)"));

    m_Prompts.ExpectSaveFile(Path(QStringLiteral("blocked/copy.xml")));
    m_Prompts.ExpectMessage(); // the failure with its reason
    ProgramFolder::WriteAt(Path(QStringLiteral("blocked")), "a file");
    Command(57604);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Document Validity (page.xml)"));

    m_Prompts.ExpectSaveFile(Path(QStringLiteral("copy.xml")));
    Command(57604);
    ASSERT_EQ(document->GetTitle(), "copy.xml");
    EXPECT_TRUE(ActiveChild()->windowTitle().startsWith(QStringLiteral("copy.xml")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Document Validity (copy.xml)"));
    TestSupport::SaveGrab(window, QStringLiteral("SaveAs_ValidationWindowTitle"));
}

// The tool windows name the document by its new name once a Save As succeeded, and keep the old
// one after a Save As that failed.
TEST_F(SaveAs, TheToolWindowsFollowTheDocumentsNewName)
{
    InstallToolWindows();
    CQuilloraDoc* document = OpenPage();
    ASSERT_NE(document, nullptr);
    ShownForEditing(ActiveView())->SetDisplayMode(CDisplayMode::REGIONS);
    ActiveView()->SetObjectSelected(document->GetDocumentLayout()->GetRegion(0), true);
    // Properties, meta data, reading order and layers, regions, text.
    for (const int id : {33100, 32775, 32806, 32807, 33101})
        Command(id);
    const auto titles = [this] {
        QStringList shown;
        for (const char* name :
             {"regionProperties", "metaData", "readingOrderWindow", "regionsWindow", "textContent"})
            for (QWidget* window : Window()->findChildren<QWidget*>(QLatin1String(name)))
                if (window->isVisible())
                    shown << window->windowTitle();
        return shown;
    };
    ASSERT_EQ(titles().filter(QStringLiteral(" for page.xml")).size(), 5)
        << Joined(titles()).toStdString();

    m_Prompts.ExpectSaveFile(Path(QStringLiteral("blocked/copy.xml")));
    m_Prompts.ExpectMessage(); // the failure with its reason
    ProgramFolder::WriteAt(Path(QStringLiteral("blocked")), "a file");
    Command(57604);
    EXPECT_EQ(titles().filter(QStringLiteral(" for page.xml")).size(), 5)
        << Joined(titles()).toStdString();

    m_Prompts.ExpectSaveFile(Path(QStringLiteral("copy.xml")));
    Command(57604);
    ASSERT_EQ(document->GetTitle(), "copy.xml");
    EXPECT_EQ(titles().filter(QStringLiteral(" for copy.xml")).size(), 5)
        << Joined(titles()).toStdString();
    TestSupport::SaveGrab(Window(), QStringLiteral("SaveAs_ToolWindowTitles"));
}

// A document made from an image alone: its backup before any save is recovered with its edit and
// its image, and the first save proposes the image's name and writes the image as it names it
// from the folder chosen.
TEST_F(SaveAs, ADocumentOfAnImageAloneIsRecoveredAndSavedUnderTheImagesName)
{
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("scans"))));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("other"))));
    const QString image = WriteColourImage(QStringLiteral("scans/page07.png"), 60, 40);
    m_Prompts.ExpectChoice(0); // continue without a black-and-white image
    CQuilloraDoc* document = m_App->OpenImageDocument(CUniString(image));
    ASSERT_TRUE(WaitReady(ActiveView()));
    CDocumentLayout* layout = document->GetDocumentLayout();
    layout->AddRegion(true);
    layout->GetRegion(0)->SetId(CUniString("drawn"), true);
    auto* outline = new CRegionPointList();
    for (const auto& [x, y] : {std::pair{5, 5}, {50, 5}, {50, 30}, {5, 30}})
        outline->AddPoint(x, y);
    layout->GetRegion(0)->SetCoords(outline);
    document->SetModifiedFlag(true);
    ASSERT_EQ(BackedUpLayout(document), "");

    const QString backup = BackupPath(document);
    const QString left = CopyBackupAsACrashLeavesIt(document, QStringLiteral("page07.png.1.xml"));
    ASSERT_FALSE(left.isEmpty());
    m_Prompts.ExpectMessage(PromptAnswer::No); // save the changes
    ActiveChild()->close();
    QTest::qWait(50);
    ASSERT_EQ(WindowCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(backup));

    m_Prompts.ExpectChoice(0);
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(left)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    CQuilloraDoc* recovered = ActiveView()->GetDocument();
    ASSERT_NE(recovered->GetColourImage(), nullptr);
    EXPECT_EQ(recovered->GetColourImage()->GetFilePath(), image);
    EXPECT_NE(recovered->GetDocumentLayout()->FindRegion(1, CUniString("drawn")), nullptr);
    // Its work is in no file yet: it is marked, and closing would ask to save it.
    EXPECT_TRUE(recovered->IsModified());
    EXPECT_TRUE(ActiveChild()->windowTitle().endsWith(QStringLiteral(" *")))
        << ActiveChild()->windowTitle().toStdString();

    // Cancelling the first save keeps the work; saving it elsewhere names the image in full.
    m_Prompts.ExpectSaveFile(QString());
    EXPECT_EQ(recovered->Save(), SaveResult::Cancelled);
    EXPECT_EQ(m_Prompts.Asked().back().text, "page07");
    EXPECT_TRUE(recovered->IsModified());
    EXPECT_TRUE(QFileInfo::exists(left));
    struct Case
    {
        QString chosen;
        QString written;
        QString reference;
    };
    const Case cases[] = {
        {Path(QStringLiteral("other/elsewhere")), Path(QStringLiteral("other/elsewhere.xml")),
         image},
        {Path(QStringLiteral("top")), Path(QStringLiteral("top.xml")),
         QStringLiteral("scans/page07.png")},
        {Path(QStringLiteral("scans/page07")), Path(QStringLiteral("scans/page07.xml")),
         QStringLiteral("page07.png")},
    };
    for (const Case& c : cases) {
        recovered->SetModifiedFlag(true);
        m_Prompts.ExpectSaveFile(c.chosen);
        ASSERT_EQ(recovered->SaveAs(), SaveResult::Saved);
        const QString lines = Joined(PageLines(c.written));
        EXPECT_TRUE(lines.contains(QStringLiteral("imageFilename=\"%1\"").arg(c.reference)))
            << lines.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("TextRegion id=\"drawn\"")));
        // The title names the file written, with the ".xml" added to the name typed.
        const QString name = QFileInfo(c.written).fileName();
        EXPECT_EQ(QString(recovered->GetTitle()), name);
        EXPECT_TRUE(ActiveChild()->windowTitle().startsWith(name + QLatin1Char(' ')))
            << ActiveChild()->windowTitle().toStdString();
        EXPECT_FALSE(recovered->IsModified());
        EXPECT_FALSE(QFileInfo::exists(left));
    }
}

// An imported file is no file the document saves to: the first save asks where, and a name that
// would replace the imported file or one beside it is asked about; No and a cancelled dialog
// keep the files and the document's changes, also when the save comes from closing.
TEST_F(SaveAs, TheFirstSaveOfAnImportReplacesNoFileWithoutAsking)
{
    WriteColourImage(QStringLiteral("page.png"), 500, 400);
    const QString alto = ProgramFolder::WriteAt(
        Path(QStringLiteral("page.xml")),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v4#\">"
        "<Description><MeasurementUnit>pixel</MeasurementUnit><sourceImageInformation>"
        "<fileName>page.png</fileName></sourceImageInformation></Description>"
        "<Layout><Page ID=\"p1\" WIDTH=\"500\" HEIGHT=\"400\"><PrintSpace>"
        "<TextBlock ID=\"b1\" HPOS=\"10\" VPOS=\"10\" WIDTH=\"300\" HEIGHT=\"50\">"
        "<TextLine ID=\"l1\" HPOS=\"10\" VPOS=\"10\" WIDTH=\"300\" HEIGHT=\"50\">"
        "<String ID=\"s1\" HPOS=\"10\" VPOS=\"10\" WIDTH=\"100\" HEIGHT=\"50\" CONTENT=\"Ink\"/>"
        "</TextLine></TextBlock></PrintSpace></Page></Layout></alto>\n");
    const QString other = ProgramFolder::WriteAt(Path(QStringLiteral("notes.xml")), "mine");
    const QByteArray altoBytes = Read(alto);
    m_Prompts.ExpectMessage(); // the import's read-only warning
    m_Prompts.ExpectChoice(0); // continue without a black-and-white image
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(alto)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    CQuilloraDoc* document = ActiveView()->GetDocument();
    document->GetDocumentLayout()->SetCreator(CUniString("edited"));
    document->SetModifiedFlag(true);

    for (const QString& chosen : {Path(QStringLiteral("page")), Path(QStringLiteral("notes"))}) {
        m_Prompts.ExpectSaveFile(chosen);
        m_Prompts.ExpectMessage(PromptAnswer::No);
        EXPECT_EQ(document->Save(), SaveResult::Cancelled);
        EXPECT_EQ(m_Prompts.Asked().back().caption, "Overwrite?");
    }
    EXPECT_EQ(m_Prompts.Asked()[2].text, "page");
    m_Prompts.ExpectMessage(PromptAnswer::Yes); // save the changes
    m_Prompts.ExpectSaveFile(QString());
    ActiveChild()->close();
    QTest::qWait(50);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(Read(alto), altoBytes);
    EXPECT_EQ(Read(other), "mine");
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(document->GetPathToLoad().isEmpty());
    EXPECT_EQ(RecentPath(), alto);

    m_Prompts.ExpectSaveFile(Path(QStringLiteral("page.page")));
    ASSERT_EQ(document->Save(), SaveResult::Saved);
    EXPECT_TRUE(Read(Path(QStringLiteral("page.page.xml"))).contains("edited"));
    EXPECT_EQ(Read(alto), altoBytes);
    EXPECT_EQ(RecentPath(), Path(QStringLiteral("page.page.xml")));
}
