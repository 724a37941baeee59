// A page imported from another layout format, worked on in the editor: its saves go to the PAGE
// file the user chose, never to the imported file; undone edits give back what the first save
// wrote; its backup brings the edits back without naming a file to save to.

#include "DocumentFixture.h"

#include "app/RecentDocumentEntry.h"
#include "app/RecentDocuments.h"
#include "document/BackupEngine.h"
#include "layout/DocumentLayout.h"
#include "support/PageLines.h"
#include "support/ProgramFolder.h"
#include "support/Screens.h"

#include <QFileInfo>

using namespace Ostrel;
using TestSupport::LinesDiff;

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Lines(const QString& path)
{
    return TestSupport::PageLines(path).join(QLatin1Char('\n'));
}

// Tenths of millimetres (no unit given) on a 300 by 300 pixel page; b1 leads to b2 in the
// reading order, and neither the order nor the lines have ids of their own.
const char* const ALTO =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v2#\">"
    "<Description><sourceImageInformation><fileName>scan.png</fileName>"
    "</sourceImageInformation></Description>"
    "<Layout><Page ID=\"p1\" WIDTH=\"254\" HEIGHT=\"254\"><PrintSpace>"
    "<TextBlock ID=\"b1\" IDNEXT=\"b2\" HPOS=\"20\" VPOS=\"20\" WIDTH=\"200\" HEIGHT=\"40\">"
    "<TextLine><String HPOS=\"20\" VPOS=\"20\" WIDTH=\"80\" HEIGHT=\"40\" CONTENT=\"Ink\"/><SP/>"
    "<String HPOS=\"120\" VPOS=\"20\" WIDTH=\"80\" HEIGHT=\"40\" CONTENT=\"well\"/></TextLine>"
    "</TextBlock>"
    "<TextBlock ID=\"b2\" HPOS=\"20\" VPOS=\"120\" WIDTH=\"200\" HEIGHT=\"40\">"
    "<TextLine><String HPOS=\"20\" VPOS=\"120\" WIDTH=\"80\" HEIGHT=\"40\" CONTENT=\"dry\"/>"
    "</TextLine></TextBlock>"
    "<Illustration ID=\"i1\" HPOS=\"20\" VPOS=\"190\" WIDTH=\"100\" HEIGHT=\"40\"/>"
    "</PrintSpace></Page></Layout></alto>\n";

} // namespace

class ImportedDocument : public DocumentFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        WriteColourImage(QStringLiteral("scan.png"), 300, 300);
        m_Alto = ProgramFolder::WriteAt(Path(QStringLiteral("scan.xml")), ALTO);
        m_AltoBytes = Read(m_Alto);
    }

    // The imported page, open and shown for editing.
    CQuilloraDoc* OpenAlto()
    {
        m_Prompts.ExpectMessage(); // the import's read-only warning
        m_Prompts.ExpectChoice(0); // continue without a black-and-white image
        if (!m_App->OpenLayoutDocument(CUniString(m_Alto)) || !WaitReady(ActiveView()))
            return nullptr;
        ShownForEditing(ActiveView());
        return ActiveView()->GetDocument();
    }
    // Deletes the region with its lines through the view's keys.
    void DeleteRegion(const char* id)
    {
        Key(Qt::Key_F6);
        ActiveView()->SelectObjectById(CUniString(id), false, false);
        m_Prompts.ExpectDeleteChoice(1);
        Key(Qt::Key_Delete);
    }
    QString RecentPath() const
    {
        CRecentDocumentEntry* entry = m_Frame->GetRecentDocuments()->GetEntry(0);
        return entry ? QString(entry->GetFilePath()) : QString();
    }

    QString m_Alto;
    QByteArray m_AltoBytes;
};

// The first Save asks for a file; later saves go there without asking, and the title, the
// recent-documents entry and the modified state follow. Undoing an edit of a region in the
// reading order gives back what the first save wrote, the reading order's group id too, and
// redoing it the edit.
TEST_F(ImportedDocument, SavesGoToTheChosenFileAndUndoneEditsGiveBackTheFirstSave)
{
    CQuilloraDoc* document = OpenAlto();
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->IsModified());
    const QString out = Path(QStringLiteral("out.xml"));
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("out")));
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m_Prompts.Asked().back().text, "scan");
    const QString first = Lines(out);
    ASSERT_TRUE(first.contains(QLatin1String("regionRef=\"b2\""))) << first.toStdString();
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(ActiveChild()->windowTitle().startsWith(QLatin1String("out.xml ")))
        << ActiveChild()->windowTitle().toStdString();
    EXPECT_EQ(RecentPath(), out);

    DeleteRegion("b1");
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(ActiveChild()->windowTitle().endsWith(QLatin1String(" *")));
    const std::size_t asked = m_Prompts.Asked().size();
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m_Prompts.Asked().size(), asked) << "no second Save As";
    const QString edited = Lines(out);
    EXPECT_FALSE(edited.contains(QLatin1String("id=\"b1\"")));
    EXPECT_FALSE(document->IsModified());

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(document->IsModified());
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(LinesDiff(Lines(out), first), "");
    Key(Qt::Key_Y, Qt::ControlModifier);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(LinesDiff(Lines(out), edited), "");
    TestSupport::SaveGrab(Window(), QStringLiteral("ImportedDocument_Saved"));
    EXPECT_EQ(Read(m_Alto), m_AltoBytes);
    EXPECT_EQ(RecentPath(), out);
}

// The backup of an import that was never saved names no layout file: the recovered document asks
// where to save, proposing the image's name, and the imported file stays as it was.
TEST_F(ImportedDocument, ItsBackupRecoversTheEditsAndSavesOnlyWhereChosen)
{
    CQuilloraDoc* document = OpenAlto();
    ASSERT_NE(document, nullptr);
    DeleteRegion("b2");
    CBackupEngine* engine = m_Frame->GetBackupEngine();
    const QString backup = BackupPath(document);
    engine->RegisterDocument(document);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(backup); }, 5000));
    const QString left = CopyBackupAsACrashLeavesIt(document, QStringLiteral("scan.png.1.xml"));
    ASSERT_FALSE(left.isEmpty());
    m_Prompts.ExpectMessage(PromptAnswer::No); // save the changes
    ActiveChild()->close();
    QTest::qWait(50);
    ASSERT_EQ(WindowCount(), 0);

    m_Prompts.ExpectChoice(0); // continue without a black-and-white image
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(left)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    CQuilloraDoc* recovered = ActiveView()->GetDocument();
    CDocumentLayout* layout = recovered->GetDocumentLayout();
    EXPECT_EQ(layout->GetRegionCount(), 2);
    EXPECT_EQ(layout->FindRegion(1, CUniString("b2")), nullptr);
    recovered->SetModifiedFlag(true);
    m_Prompts.ExpectSaveFile(QString());
    EXPECT_EQ(recovered->Save(), SaveResult::Cancelled);
    EXPECT_EQ(m_Prompts.Asked().back().text, "scan");
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("recovered")));
    ASSERT_EQ(recovered->Save(), SaveResult::Saved);
    const QString saved = Lines(Path(QStringLiteral("recovered.xml")));
    EXPECT_TRUE(saved.contains(QLatin1String("imageFilename=\"scan.png\""))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QLatin1String("text well")));
    EXPECT_FALSE(saved.contains(QLatin1String("id=\"b2\"")));
    EXPECT_EQ(Read(m_Alto), m_AltoBytes);
    EXPECT_FALSE(QFileInfo::exists(left));
}
