// Saving in the program: Save As proposing the image's name, the close questions of a document
// window, a newer version opened and saved, saves that fail on the disk, closing the frame, and a
// document recovered from a backup. The document's own save rules are tested in tests/document.

#include "document/undo/OperationHistory.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"

#include "DocumentFixture.h"

#include "app/RecentDocuments.h"
#include "document/BackupEngine.h"
#include "support/FileSizeLimit.h"
#include "support/Screens.h"
#include "support/SmallFileSystem.h"
#include "support/WaitingAlgorithm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <vector>

using namespace Ostrel;
using Kind = TestSupport::ScriptedPromptService::Kind;
using TestSupport::FileSizeLimit;

class SaveTest : public DocumentFixture
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartApp()); }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    CQuilloraDoc* OpenImage(const QString& name)
    {
        m_Prompts.ExpectChoice(0);
        CQuilloraDoc* document =
            m_App->OpenImageDocument(CUniString(WriteColourImage(name, 40, 30)));
        EXPECT_TRUE(WaitReady(ActiveView()));
        return document;
    }
};

TEST_F(SaveTest, SaveAsProposesTheImageNameAndWritesResultXmlTitledSo)
{
    CQuilloraDoc* document = OpenImage(QStringLiteral("page07.tiff"));
    ASSERT_NE(document, nullptr);
    document->SetModifiedFlag(true);
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("result")));
    document->OnFileSave();
    const auto asked = m_Prompts.Asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().kind, Kind::SaveFile);
    EXPECT_EQ(asked.back().text, "page07");
    // Beside the image, where the page belongs.
    EXPECT_EQ(m_Prompts.saveFolders, QStringList{m_Pages.path()});
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("result.xml"))));
    EXPECT_EQ(document->GetTitle(), "result.xml");
    EXPECT_FALSE(document->IsModified());

    // A later Save goes to the same file without a dialog.
    const QDateTime written = QFileInfo(Path(QStringLiteral("result.xml"))).lastModified();
    document->OnFileSave();
    EXPECT_EQ(m_Prompts.Asked().size(), asked.size());
    EXPECT_GE(QFileInfo(Path(QStringLiteral("result.xml"))).lastModified(), written);
}

TEST_F(SaveTest, ClosingUnsavedWithoutPathOpensSaveAsAndCancellingItKeepsTheDocumentOpen)
{
    CQuilloraDoc* document = OpenImage(QStringLiteral("scan.png"));
    ASSERT_NE(document, nullptr);
    document->SetModifiedFlag(true);
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectSaveFile(QString());
    ActiveChild()->close();
    QTest::qWait(50);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(document->IsModified());
    const auto asked = m_Prompts.Asked();
    // After the image choice of the opening; a cancelled dialog is no failure to report.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].text, "Save changes to scan.png");
    EXPECT_EQ(asked[1].buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(asked[2].kind, Kind::SaveFile);

    m_Prompts.ExpectMessage(PromptAnswer::No);
    ActiveChild()->close();
    QTest::qWait(50);
    EXPECT_EQ(WindowCount(), 0);
}

TEST_F(SaveTest, CancellingTheQuestionKeepsTheDocumentOpen)
{
    CQuilloraDoc* document = OpenImage(QStringLiteral("scan.png"));
    ASSERT_NE(document, nullptr);
    document->SetBiLevelImageModified(true);
    m_Prompts.ExpectMessage(PromptAnswer::Cancel);
    ActiveChild()->close();
    QTest::qWait(50);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(m_Prompts.Asked().back().text,
              "Save changes to black-and-white image of document scan.png");
    m_Prompts.ExpectMessage(PromptAnswer::No);
    ActiveChild()->close();
    QTest::qWait(50);
    EXPECT_EQ(WindowCount(), 0);
}

// A newer PAGE version is narrowed by a save: Save goes to Save As with a new name, and the
// original stays byte-identical; a file of the written version is saved in place, and its image
// reference keeps its folder.
TEST_F(SaveTest, ANewerVersionIsSavedUnderANewNameAndTheWrittenVersionInPlace)
{
    QDir(m_Pages.path()).mkdir(QStringLiteral("OCR-D-IMG"));
    WriteColourImage(QStringLiteral("OCR-D-IMG/INPUT_0017.png"), 200, 100);
    const QString region = QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion>")
                               .arg(Coords({{10, 10}, {190, 10}, {190, 90}, {10, 90}}));
    const QString newer = ProgramFolder::WriteAt(
        Path(QStringLiteral("p19.xml")),
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<pc:PcGts xmlns:pc=\"http://schema.example.org/PAGE/gts/pagecontent/2019-07-15\">"
            "<pc:Metadata><pc:Creator>t</pc:Creator><pc:Created>2020-01-01T00:00:00</pc:Created>"
            "<pc:LastChange>2020-01-01T00:00:00</pc:LastChange>"
            "<pc:MetadataItem type=\"other\" name=\"n\" value=\"v\"/></pc:Metadata>"
            "<pc:Page imageFilename=\"OCR-D-IMG/INPUT_0017.png\" imageWidth=\"200\" "
            "imageHeight=\"100\"><pc:TextRegion id=\"r1\"><pc:Coords points=\"10,10 190,10 190,90 "
            "10,90\"/></pc:TextRegion></pc:Page></pc:PcGts>\n")
            .toUtf8());
    const QByteArray original = Read(newer);
    m_Prompts.ExpectMessage(); // what a save leaves out
    m_Prompts.ExpectChoice(0);
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(newer)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    EXPECT_TRUE(m_Prompts.Asked().front().text.contains(QStringLiteral("MetadataItem (1)")));
    CQuilloraDoc* document = ActiveView()->GetDocument();
    const QString copy = Path(QStringLiteral("p19-2013-07-15.xml"));
    m_Prompts.ExpectSaveFile(copy);
    document->OnFileSave();
    EXPECT_EQ(m_Prompts.Asked().back().kind, Kind::SaveFile);
    EXPECT_EQ(m_Prompts.Asked().back().text, copy);
    EXPECT_EQ(Read(newer), original);
    EXPECT_TRUE(Read(copy).contains("imageFilename=\"OCR-D-IMG/INPUT_0017.png\""));

    const QString current = WritePage(QStringLiteral("p13.xml"),
                                      QStringLiteral("OCR-D-IMG/INPUT_0017.png"), 200, 100, region);
    const QByteArray before = Read(current);
    m_Prompts.ExpectChoice(0);
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(current)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    const std::size_t asked = m_Prompts.Asked().size();
    ActiveView()->GetDocument()->OnFileSave();
    EXPECT_EQ(m_Prompts.Asked().size(), asked);
    const QByteArray after = Read(current);
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains("imageFilename=\"OCR-D-IMG/INPUT_0017.png\""));
}

// A page without a PAGE namespace is read by the oldest rules, which do not read its "points":
// Save must not replace it with a file that lacks the region, and asks for a new name.
TEST_F(SaveTest, APageOfAnUnknownVersionIsSavedUnderANewName)
{
    WriteColourImage(QStringLiteral("plain.png"), 200, 100);
    const QString page = ProgramFolder::WriteAt(
        Path(QStringLiteral("plain.xml")),
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PcGts><Metadata>"
                          "<Creator>t</Creator><Created>2020-01-01T00:00:00</Created>"
                          "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>"
                          "<Page imageFilename=\"plain.png\" imageWidth=\"200\" "
                          "imageHeight=\"100\"><TextRegion id=\"r1\"><Coords points=\"10,10 "
                          "190,10 190,90 10,90\"/><TextEquiv><Unicode>kept</Unicode></TextEquiv>"
                          "</TextRegion></Page></PcGts>\n"));
    const QByteArray original = Read(page);
    m_Prompts.ExpectMessage(); // the unknown version
    m_Prompts.ExpectMessage(); // the region without an outline
    m_Prompts.ExpectChoice(0);
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(page)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    EXPECT_TRUE(m_Prompts.Asked().front().text.contains(
        QStringLiteral("Document of an unknown format version")));
    CQuilloraDoc* document = ActiveView()->GetDocument();
    document->SetModifiedFlag(true);
    const QString copy = Path(QStringLiteral("plain-2013-07-15.xml"));
    m_Prompts.ExpectSaveFile(copy);
    document->OnFileSave();
    EXPECT_EQ(m_Prompts.Asked().back().kind, Kind::SaveFile);
    EXPECT_EQ(m_Prompts.Asked().back().text, copy);
    EXPECT_EQ(Read(page), original);
    EXPECT_TRUE(QFileInfo::exists(copy));
    TestSupport::SaveGrab(Window(), QStringLiteral("SaveTest_UnknownVersionSavedAsNew"));
}

// An older version allows outlines of one point, which the written version cannot hold: such a
// line (with its words and text) and such a word are named on opening among what a save leaves
// out, are missing from the saved file, and the save says so instead of reporting a plain success.
TEST_F(SaveTest, ObjectsTheFileCannotHoldAreToldAfterTheSave)
{
    WriteColourImage(QStringLiteral("old.png"), 200, 100);
    const QString page = WriteOldPage(
        QStringLiteral("old.xml"), QStringLiteral("2010-03-19"), QStringLiteral("old.png"), 200,
        100,
        QStringLiteral(
            "<TextRegion id=\"r1\">%1"
            "<TextLine id=\"dot\">%2<Word id=\"w1\">%3<TextEquiv><Unicode>lost</Unicode>"
            "</TextEquiv></Word></TextLine>"
            "<TextLine id=\"l2\">%4<Word id=\"speck\">%5<TextEquiv><Unicode>gone</Unicode>"
            "</TextEquiv></Word><TextEquiv><Unicode>kept</Unicode></TextEquiv></TextLine>"
            "</TextRegion>")
            .arg(OldCoords({{10, 10}, {190, 10}, {190, 90}, {10, 90}}), OldCoords({{20, 20}}),
                 OldCoords({{20, 20}, {80, 20}, {80, 40}, {20, 40}}),
                 OldCoords({{20, 50}, {180, 50}, {180, 80}, {20, 80}}), OldCoords({{30, 60}})));
    m_Prompts.ExpectLongMessage(); // converted to the latest version, and what is left out
    m_Prompts.ExpectChoice(0);
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(page)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    CQuilloraDoc* document = ActiveView()->GetDocument();
    EXPECT_TRUE(m_Prompts.Asked().front().text.contains(
        QStringLiteral("without these elements, which the editor does not keep:\n"
                       "  TextLine (1)\n  Word (1)\n")));

    m_Prompts.ExpectMessage();
    document->OnFileSave();
    const QByteArray saved = Read(page);
    EXPECT_TRUE(saved.contains("<Unicode>kept</Unicode>"));
    EXPECT_FALSE(saved.contains("lost"));
    EXPECT_FALSE(saved.contains("gone"));
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked.back().caption, "Content left out");
    EXPECT_EQ(asked.back().text,
              QStringLiteral("The document was saved to %1 without these objects, which stay in "
                             "the open document:\n\n"
                             "The text line \"dot\" was left out with everything in it: its "
                             "outline has fewer than two distinct points.\n"
                             "The word \"speck\" was left out with everything in it: its outline "
                             "has fewer than two distinct points.")
                  .arg(page));
    EXPECT_FALSE(document->IsModified());
}

// A PAGE file naming its image by a full path, as a save writes for an image outside the layout's
// folder, opens with that image and is saved with the same reference.
TEST_F(SaveTest, AnImageNamedByItsFullPathIsOpenedAndTheReferenceKept)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString image = elsewhere.path() + QStringLiteral("/scan.png");
    ASSERT_TRUE(QFile::copy(WriteColourImage(QStringLiteral("scan.png"), 80, 60), image));
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("scan.png"))));
    const QString page =
        WritePage(QStringLiteral("page.xml"), image, 80, 60,
                  QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion>").arg(Box(10, 10, 70, 50)));
    m_Prompts.ExpectChoice(0); // continue without a black-and-white image
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(page)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    ASSERT_EQ(m_Prompts.Asked().size(), 1u);
    EXPECT_TRUE(m_Prompts.Asked()[0].text.startsWith(QStringLiteral("Select black-and-white")));
    CQuilloraDoc* document = ActiveView()->GetDocument();
    ASSERT_NE(document->GetColourImage(), nullptr);
    EXPECT_EQ(document->GetColourImage()->GetFilePath(), image);
    document->SetModifiedFlag(true);
    document->OnFileSave();
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(Read(page).contains(QStringLiteral("imageFilename=\"%1\"").arg(image).toUtf8()));
}

namespace {

// A page with so many regions that its file is larger or smaller than a write buffer (16 KiB).
QString Regions(int count)
{
    QString body;
    for (int i = 0; i < count; ++i)
        body += QStringLiteral("<TextRegion id=\"r%1\">%2</TextRegion>\n")
                    .arg(i)
                    .arg(QStringLiteral("<Coords points=\"%1,10 %2,10 %2,20 %1,20\"/>")
                             .arg(i % 50 * 3)
                             .arg(i % 50 * 3 + 2));
    return body;
}

} // namespace

class FailingSaveTest : public SaveTest
{
protected:
    // The page "page.xml" with its black-and-white image, open and ready, with a backup.
    CQuilloraDoc* OpenPage(int regions)
    {
        WriteBiLevelImage(QStringLiteral("page.tif"), 200, 100);
        WritePage(QStringLiteral("page.xml"), QStringLiteral("page.tif"), 200, 100,
                  Regions(regions));
        m_Prompts.ExpectChoice(0); // no colour image
        if (!m_App->OpenLayoutDocument(CUniString(Path(QStringLiteral("page.xml"))))
            || !WaitReady(ActiveView()))
            return nullptr;
        CQuilloraDoc* document = ActiveView()->GetDocument();
        m_Frame->GetBackupEngine()->RegisterDocument(document);
        return WaitForBackup(document) ? document : nullptr;
    }
    // Waits until the engine has written (or tried to write) the document's backup.
    bool WaitForBackup(CQuilloraDoc* document) const
    {
        CBackupEngine* engine = m_Frame->GetBackupEngine();
        return QTest::qWaitFor(
            [&] {
                return engine->GetQueueSize() == 0 && !engine->IsCurrentDocument(document)
                       && QFileInfo::exists(BackupPath(document));
            },
            5000);
    }
};

// Writes fail part-way (a size limit below the file): a document smaller than a write buffer,
// which fails only at the last flush, and a larger one, which fails on a write.
TEST_F(FailingSaveTest, AFailedWriteKeepsTheFileTheBackupAndTheModifiedDocument)
{
    ASSERT_TRUE(m_Frame->GetBackupEngine()->IsRunning());
    for (const int regions : {2, 250}) {
        CQuilloraDoc* document = OpenPage(regions);
        ASSERT_NE(document, nullptr);
        const QString path = Path(QStringLiteral("page.xml"));
        const QByteArray file = Read(path);
        ASSERT_EQ(file.size() > 16 * 1024, regions > 100) << file.size();
        const QString backupPath = BackupPath(document);
        const QByteArray backup = Read(backupPath);
        document->GetDocumentLayout()->SetCreator(CUniString("changed"));
        document->SetModifiedFlag(true);
        {
            FileSizeLimit limit(static_cast<rlim_t>(file.size() / 2));
            ASSERT_TRUE(limit.IsSet());
            m_Prompts.ExpectMessage(); // the failure with its reason
            EXPECT_EQ(document->Save(), SaveResult::Failed) << regions;
            EXPECT_EQ(ActiveView()->GetMessage(), "Saving failed") << regions;
            EXPECT_EQ(m_Prompts.Asked().back().caption, "Saving failed") << regions;
            EXPECT_EQ(
                m_Prompts.Asked().back().text,
                QStringLiteral("The file could not be written: %1 (File too large)").arg(path))
                << regions;

            m_Prompts.ExpectSaveFile(Path(QStringLiteral("copy.xml")));
            m_Prompts.ExpectMessage();
            EXPECT_EQ(document->SaveAs(), SaveResult::Failed) << regions;
            EXPECT_EQ(m_Prompts.Asked().back().text,
                      QStringLiteral("The file could not be written: %1 (File too large)")
                          .arg(Path(QStringLiteral("copy.xml"))))
                << regions;
            EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("copy.xml")))) << regions;
            EXPECT_EQ(document->GetTitle(), "page.xml") << "the document keeps its file";

            m_Prompts.ExpectMessage(); // the backup failed too: the page is not backed up
            m_Frame->GetBackupEngine()->RegisterDocument(document);
            ASSERT_TRUE(WaitForBackup(document));
            QTest::qWait(0);
            EXPECT_EQ(m_Prompts.Asked().back().caption, "Automatic Backup Failed") << regions;

            m_Prompts.ExpectMessage(PromptAnswer::Yes); // save the changes
            m_Prompts.ExpectMessage();                  // the failure, shown by the frame
            ActiveChild()->close();
            QTest::qWait(50);
        }
        const auto asked = m_Prompts.Asked();
        EXPECT_EQ(asked.back().caption, "Saving failed");
        EXPECT_EQ(asked.back().text,
                  QStringLiteral("%1 could not be saved. The document stays open with its "
                                 "changes.\n\nThe file could not be written: %1 (File too "
                                 "large)")
                      .arg(path));
        EXPECT_EQ(WindowCount(), 1) << regions;
        EXPECT_TRUE(document->IsModified()) << regions;
        EXPECT_EQ(Read(path), file) << regions;
        EXPECT_EQ(Read(backupPath), backup) << regions;
        EXPECT_EQ(QDir(m_Pages.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"page.tif", "page.xml"}));

        // Without the limit the same Yes saves and closes.
        m_Prompts.ExpectMessage(PromptAnswer::Yes);
        ActiveChild()->close();
        QTest::qWait(50);
        EXPECT_EQ(WindowCount(), 0) << regions;
        EXPECT_TRUE(Read(path).contains("changed")) << regions;
        EXPECT_FALSE(QFileInfo::exists(backupPath)) << regions;
    }
}

// A save that fails after a run's result was taken over: the page stays modified with the run as
// its one undo step, the file and the backup as they were; undo goes back to the file's page.
TEST_F(FailingSaveTest, ASaveFailingAfterARunKeepsTheRunsStepAndTheModifiedPage)
{
    CQuilloraDoc* document = OpenPage(250);
    ASSERT_NE(document, nullptr);
    const QString path = Path(QStringLiteral("page.xml"));
    const QByteArray file = Read(path);
    const QByteArray backup = Read(BackupPath(document));
    CDocumentLayout* layout = document->GetDocumentLayout();
    auto released = std::make_shared<std::atomic<bool>>(true);
    ASSERT_TRUE(document->RunAlgorithm(
        document->GetOperationHistory()->CreateGenericOperation(CUniString("Run")),
        new TestSupport::WaitingAlgorithm(released, [layout] { layout->DeleteRegion(0, false); })));
    ASSERT_TRUE(QTest::qWaitFor([document] { return !document->IsAlgorithmRunning(); }, 10000));
    ASSERT_EQ(layout->GetRegionCount(), 249);
    // As the take-over of every algorithm that changes the layout marks it.
    document->SetModifiedFlag(true);
    {
        FileSizeLimit limit(static_cast<rlim_t>(file.size() / 2));
        ASSERT_TRUE(limit.IsSet());
        m_Prompts.ExpectMessage(); // the failure with its reason
        EXPECT_EQ(document->Save(), SaveResult::Failed);
    }
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(Read(path), file);
    EXPECT_EQ(Read(BackupPath(document)), backup);
    EXPECT_EQ(document->GetOperationHistory()->GetSize(), 1);
    ASSERT_TRUE(document->IsUndoAllowed());
    document->GetOperationHistory()->Undo();
    EXPECT_EQ(layout->GetRegionCount(), 250);
    EXPECT_NE(layout->FindRegion(1, CUniString("r0")), nullptr);
    EXPECT_FALSE(document->IsModified()) << "back at the file's page";
    document->GetOperationHistory()->Redo();
    EXPECT_EQ(layout->GetRegionCount(), 249);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->Save(), SaveResult::Saved);
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(Read(path).contains("id=\"r0\""));
}

TEST_F(FailingSaveTest, ASettingsFileThatCannotBeWrittenStaysAsItWasAndClosingSaysSo)
{
    ASSERT_TRUE(m_Frame->SaveSettings());
    const QString settings = m_Folder.Settings() + QStringLiteral("quillora_settings.xml");
    const QByteArray before = Read(settings);
    ASSERT_FALSE(before.isEmpty());
    m_Frame->SetIntGuiParam(10001, 1234);
    {
        FileSizeLimit limit(static_cast<rlim_t>(before.size() / 2));
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(m_Frame->SaveSettings());
    }
    EXPECT_EQ(Read(settings), before);

    // Closing the frame says so and still closes: every document is closed by then.
    m_Prompts.ExpectMessage();
    {
        FileSizeLimit limit(static_cast<rlim_t>(before.size() / 2));
        ASSERT_TRUE(limit.IsSet());
        EXPECT_TRUE(Window()->close());
    }
    EXPECT_EQ(m_Prompts.Asked().back().text,
              QStringLiteral("The settings could not be saved to %1.\n\nThe file could not be "
                             "written: %1 (File too large)")
                  .arg(settings));
    EXPECT_EQ(Read(settings), before);
}

// The settings file, with the recent list in it, where it cannot be replaced: a link to
// /dev/full and a link to a file on a full disk. The file there stays as it was, and the recent
// entry added meanwhile is written by the next save that can.
TEST_F(FailingSaveTest, SettingsOnAFullDeviceStayAsTheyWereAndTheRecentListIsKept)
{
    ASSERT_TRUE(m_Frame->SaveSettings());
    const QString settings = m_Folder.Settings() + QStringLiteral("quillora_settings.xml");
    const QByteArray before = Read(settings);
    ASSERT_FALSE(before.isEmpty());
    const QString recent = Path(QStringLiteral("recent-page.xml"));
    m_Frame->GetRecentDocuments()->AddEntry(CUniString(recent), CUniString(), CUniString());
    TestSupport::SmallFileSystem disk(64);
    struct Case
    {
        const char* what;
        QString target;
        QString reason;
    };
    std::vector<Case> cases = {
        {"a link to /dev/full", QStringLiteral("/dev/full"), QStringLiteral("Not a regular file")}};
    if (disk.IsMounted()) {
        ASSERT_TRUE(QFile::copy(settings, disk.Path(QStringLiteral("settings.xml"))));
        disk.Fill();
        cases.push_back({"a link to a file on a full disk",
                         disk.Path(QStringLiteral("settings.xml")),
                         QStringLiteral("No space left on device")});
    }
    ASSERT_TRUE(QFile::rename(settings, settings + QStringLiteral(".kept")));
    for (const Case& c : cases) {
        QFile::remove(settings);
        ASSERT_TRUE(QFile::link(c.target, settings)) << c.what;
        CUniString reason;
        EXPECT_FALSE(m_Frame->SaveSettings(&reason)) << c.what;
        EXPECT_EQ(reason,
                  QStringLiteral("The file could not be written: %1 (%2)").arg(settings, c.reason))
            << c.what;
        EXPECT_EQ(QFileInfo(settings).symLinkTarget(), c.target) << c.what;
        if (c.target != QStringLiteral("/dev/full"))
            EXPECT_EQ(Read(c.target), before) << c.what;
    }
    if (disk.IsMounted())
        EXPECT_EQ(QDir(disk.Path(QString()))
                      .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                  QStringList({"filler", "settings.xml"}));
    QFile::remove(settings);
    ASSERT_TRUE(QFile::rename(settings + QStringLiteral(".kept"), settings));
    EXPECT_EQ(Read(settings), before);
    EXPECT_TRUE(m_Frame->SaveSettings());
    EXPECT_TRUE(Read(settings).contains(recent.toUtf8()));
}

TEST_F(FailingSaveTest, TheFrameStaysWhenADocumentsSaveFailsOnClosing)
{
    CQuilloraDoc* document = OpenPage(2);
    ASSERT_NE(document, nullptr);
    const QString backupPath = BackupPath(document);
    const QString settings = m_Folder.Settings() + QStringLiteral("quillora_settings.xml");
    const bool hadSettings = QFileInfo::exists(settings);
    const QByteArray settingsBefore = hadSettings ? Read(settings) : QByteArray();
    document->SetModifiedFlag(true);
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectMessage();
    bool closed = true;
    {
        FileSizeLimit limit(static_cast<rlim_t>(Read(Path(QStringLiteral("page.xml"))).size() / 2));
        ASSERT_TRUE(limit.IsSet());
        closed = Window()->close();
    }
    EXPECT_FALSE(closed);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(QFileInfo::exists(backupPath));
    EXPECT_TRUE(m_Frame->GetBackupEngine()->IsRunning());
    EXPECT_EQ(QFileInfo::exists(settings), hadSettings);
    EXPECT_EQ(hadSettings ? Read(settings) : QByteArray(), settingsBefore);

    m_Prompts.ExpectMessage(PromptAnswer::No);
    EXPECT_TRUE(Window()->close());
    EXPECT_FALSE(m_Frame->GetBackupEngine()->IsRunning());
}

TEST_F(FailingSaveTest, ARecoveredDocumentSavesToItsOwnFileWithItsImageAndDropsTheBackup)
{
    CQuilloraDoc* document = OpenPage(2);
    ASSERT_NE(document, nullptr);
    // What a crash leaves: the backup with its record, under another name.
    const QString backupPath = BackupPath(document);
    const QString left = m_Frame->GetBackupFolder() + QStringLiteral("page.xml.1.xml");
    ASSERT_TRUE(QFile::copy(backupPath, left));
    ASSERT_TRUE(QFile::copy(backupPath + QStringLiteral(".source"), left + ".source"));
    ActiveChild()->close();
    QTest::qWait(50);
    ASSERT_EQ(WindowCount(), 0);
    const QString path = Path(QStringLiteral("page.xml"));
    ASSERT_TRUE(QFile::remove(path));

    // Only the question that opening page.xml asks too: whether to go on without a colour image.
    m_Prompts.ExpectChoice(0);
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(left)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    const size_t questions = m_Prompts.Asked().size();
    EXPECT_EQ(m_Prompts.Asked().back().kind, Kind::Choice);
    EXPECT_FALSE(m_Prompts.Asked().back().text.contains("not found"));
    CQuilloraDoc* recovered = ActiveView()->GetDocument();
    ASSERT_NE(recovered->GetBiLevelImage(), nullptr);
    EXPECT_EQ(recovered->GetBiLevelImage()->GetFilePath(), Path(QStringLiteral("page.tif")));

    m_Prompts.ExpectSaveFile(path);
    recovered->OnFileSave();
    ASSERT_GT(m_Prompts.Asked().size(), questions);
    EXPECT_EQ(m_Prompts.Asked().back().kind, Kind::SaveFile);
    EXPECT_EQ(m_Prompts.Asked().back().text, path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_FALSE(QFileInfo::exists(left + ".source"));
    // From now on it is a document of that file.
    recovered->SetModifiedFlag(true);
    recovered->OnFileSave();
    EXPECT_EQ(m_Prompts.Asked().size(), questions + 1);
}
