// Saving a document as PAGE XML: the Save As name rules, the overwrite question, a layout that
// fails the schema or a folder that cannot take the file (told with the system's reason),
// isothetic outlines, and the undo depth.

#include "document/QuilloraDoc.h"
#include "foundation/PageNamespace.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "support/FileSizeLimit.h"
#include "support/PageFiles.h"
#include "support/SmallFileSystem.h"
#include "support/StandInHost.h"

#include "UndoFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Ostrel;

namespace {

// Fixture for saves without a window. Documents talk to the scripted prompt service of the host
// and to a recording view. A test queues the answers first, runs the command, then looks at the
// last prompt, the last view message and the bytes on disk.
class DocumentSave : public ::testing::Test, protected TestSupport::PageFiles
{
protected:
    // The shipped schemas matter here: the test of an invalid layout counts on the real schema
    // turning down a region identifier.
    void SetUp() override
    {
        m_Host.UseShippedSettings();
        m_Host.UseShippedSchemas();
    }
    // An answer that was queued but never asked for fails the test here, so the tests need not
    // check that each expected prompt came up.
    void TearDown() override { EXPECT_TRUE(m_Prompts.AllAnswered()); }

    // A document without window, shown by a recording view, with one region.
    std::unique_ptr<CQuilloraDoc> MakeDocument(const QString& path)
    {
        auto document = std::make_unique<CQuilloraDoc>(&m_Host);
        document->OnNewDocument();
        document->SetTitle(CUniString(QFileInfo(path).fileName()));
        // This is the path a plain save writes to. An empty one gives a document without a file,
        // as the Save As test uses.
        document->SetPathToLoad(CUniString(path));
        // The view belongs to the fixture and so outlives the documents, which are locals of the
        // test bodies.
        document->SetView(&m_View);
        CDocumentLayout* layout = document->GetDocumentLayout();
        layout->SetWidth(200);
        layout->SetHeight(200);
        layout->AddRegion(true);
        auto* outline = new CRegionPointList();
        // An upright square well inside the 200 by 200 page, with no repeated point, so the
        // outline itself gives a save no reason to fail.
        outline->AddPoint(10, 10);
        outline->AddPoint(60, 10);
        outline->AddPoint(60, 60);
        outline->AddPoint(10, 60);
        layout->GetRegion(0)->SetCoords(outline);
        return document;
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, just like an empty one. The failure cases
        // use this: where no file could exist before, an empty result afterwards still compares
        // equal.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Must be declared before the prompt reference, which is bound to a service of this host when
    // the fixture is constructed.
    TestSupport::StandInHost m_Host;
    TestSupport::ScriptedPromptService& m_Prompts = m_Host.Prompts();
    RecordingView m_View;
};

} // namespace

TEST(SaveProposal, ImageExtensionsAreCutCaseSensitively)
{
    // An ending that is not cut gives an empty proposal rather than the full name: "scan.bmp" and
    // "scan.TIF" both yield "". In "a.png.jpg" just the last ending goes, while "b.tif.x.tif" is
    // cut at its first ".tif" and leaves "b".
    const std::pair<const char*, const char*> cases[] = {
        {"page07.tiff", "page07"}, {"page07.tif", "page07"}, {"scan.bmp", ""},
        {"scan.TIF", ""},          {"a.png.jpg", "a.png"},   {"b.tif.x.tif", "b"},
    };
    for (const auto& [name, proposal] : cases)
        EXPECT_EQ(CQuilloraDoc::ProposeSaveName(CUniString(name)), QString::fromLatin1(proposal))
            << name;
}

TEST_F(DocumentSave, TheNamesOwnEndingDecidesWhetherXmlIsAppended)
{
    // A folder with ".xml" inside its name. If the whole path were searched for the ending,
    // "v.xml.d/inner" would seem to have one already and would be written without it.
    QDir(m_Pages.path()).mkdir(QStringLiteral("v.xml.d"));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("result.Xml"), QStringLiteral("result.Xml")},
        {QStringLiteral("upper.XML"), QStringLiteral("upper.XML")},
        {QStringLiteral("v.xml.d/inner"), QStringLiteral("v.xml.d/inner.xml")},
    };
    for (const auto& [chosen, written] : cases) {
        std::unique_ptr<CQuilloraDoc> document = MakeDocument(QString());
        m_Prompts.ExpectSaveFile(Path(chosen));
        document->OnFileSaveAs();
        // An ending in other letter case has to stay as typed: were "upper.XML" saved as
        // "upper.XML.xml", the expected file would be missing here.
        EXPECT_TRUE(QFileInfo::exists(Path(written))) << written.toStdString();
    }
}

TEST_F(DocumentSave, NoToOverwriteKeepsThePreviousPath)
{
    const QString previous = Path(QStringLiteral("previous.xml"));
    std::unique_ptr<CQuilloraDoc> document = MakeDocument(previous);
    ProgramFolder::WriteAt(Path(QStringLiteral("result.xml")), "keep");
    // The chosen name has no ending, yet the file in the way is result.xml. The overwrite question
    // must therefore be decided on the name after ".xml" is appended.
    m_Prompts.ExpectSaveFile(Path(QStringLiteral("result")));
    // Answers are used in the order they are queued: first the file dialog, then the overwrite
    // question.
    m_Prompts.ExpectMessage(PromptAnswer::No);
    document->OnFileSaveAs();
    EXPECT_EQ(m_Prompts.Asked().back().caption, "Overwrite?");
    EXPECT_EQ(m_Prompts.Asked().back().text,
              "A file with the specified name already exists.\nContinue?");
    EXPECT_EQ(Read(Path(QStringLiteral("result.xml"))), "keep");

    // Nothing has been written to previous.xml so far, so its existence after this save proves
    // that the refused name did not replace the old path.
    document->OnFileSave();
    EXPECT_TRUE(QFileInfo::exists(previous));
    EXPECT_EQ(document->GetTitle(), "previous.xml");
    document->SetView(nullptr);
}

TEST_F(DocumentSave, AnInvalidLayoutLeavesThePreviousFileByteIdentical)
{
    const QString path = Path(QStringLiteral("page.xml"));
    std::unique_ptr<CQuilloraDoc> document = MakeDocument(path);
    document->OnFileSave();
    ASSERT_EQ(m_View.messages.back().text, "Document saved");
    EXPECT_EQ(m_View.messages.back().seconds, 2);
    const QByteArray before = Read(path);
    // Without this check the later comparison could pass on two empty results, since an unreadable
    // file also reads as empty.
    ASSERT_FALSE(before.isEmpty());

    // An identifier that is no XML name fails the schema.
    document->GetDocumentLayout()->GetRegion(0)->SetId(CUniString("1 bad"), true);
    // Set by hand, so that the check at the end of this step shows whether the failed save cleared
    // the flag.
    document->SetModifiedFlag(true);
    m_Prompts.ExpectMessage();
    document->OnFileSave();
    EXPECT_EQ(m_Prompts.Asked().back().caption, "Error");
    EXPECT_TRUE(m_Prompts.Asked().back().text.startsWith("The document layout is invalid.\n\n"));
    // The fixed sentence has 31 characters and the two line breaks make 33, so a longer text means
    // that details of the schema error follow.
    EXPECT_GT(m_Prompts.Asked().back().text.size(), 33);
    EXPECT_EQ(m_View.messages.back().text, "Saving failed");
    EXPECT_EQ(m_View.messages.back().seconds, 4);
    EXPECT_EQ(m_View.messages.back().alarm, MessageAlarm::Yes);
    EXPECT_EQ(Read(path), before);
    EXPECT_TRUE(document->IsModified());

    // A folder that cannot take the file fails the same way.
    document->GetDocumentLayout()->GetRegion(0)->SetId(CUniString("r1"), true);
    document->SetPathToLoad(CUniString(Path(QStringLiteral("missing/page.xml"))));
    m_Prompts.ExpectMessage();
    document->OnFileSave();
    EXPECT_EQ(m_View.messages.back().text, "Saving failed");
    document->SetView(nullptr);
}

// Each real failure of the write is told with the file and the system's reason; the previous
// file stays whole, no temporary is left and the document stays modified.
TEST_F(DocumentSave, AFailedWriteTellsTheFileAndTheSystemsReason)
{
    TestSupport::SmallFileSystem full(256);
    TestSupport::SmallFileSystem readOnly(256);
    // With ".xml" the name is 304 bytes long, above the 255 bytes that common Linux file systems
    // allow for one name.
    const QString longName = QString(300, QLatin1Char('n')) + QStringLiteral(".xml");
    QDir(m_Pages.path()).mkdir(QStringLiteral("folder.xml"));
    // Opening for writing creates an empty file, and the temporary closes it at once. Used as a
    // folder in a path, it gives "Not a directory".
    QFile(Path(QStringLiteral("file"))).open(QIODevice::WriteOnly);
    struct Case
    {
        const char* name;
        QString path;
        // Breaks the save after a first one went through; null when the path alone fails.
        std::function<void()> breakDisk;
        // The system's English error text, expected word for word in the brackets of the message.
        QString reason;
    };
    // The first four paths can never be written, so there is no earlier file. The last two need a
    // disk that takes one save and then refuses the next.
    const Case cases[] = {
        {"file in place of a folder", Path(QStringLiteral("file/page.xml")), nullptr,
         QStringLiteral("Not a directory")},
        {"folder in place of the file", Path(QStringLiteral("folder.xml")), nullptr,
         QStringLiteral("Is a directory")},
        {"name of 300 bytes", Path(longName), nullptr, QStringLiteral("File name too long")},
        {"missing folder", Path(QStringLiteral("missing/page.xml")), nullptr,
         QStringLiteral("No such file or directory")},
        {"full disk", full.Path(QStringLiteral("page.xml")), [&full] { full.Fill(); },
         QStringLiteral("No space left on device")},
        {"read-only disk", readOnly.Path(QStringLiteral("page.xml")),
         [&readOnly] { EXPECT_TRUE(readOnly.MakeReadOnly()); },
         QStringLiteral("Read-only file system")},
    };
    for (const Case& c : cases) {
        // Both disks must be mounted for either disk case to run; the four cases that fail by path
        // alone run in any event.
        if (c.breakDisk && !(full.IsMounted() && readOnly.IsMounted())) {
            std::printf("skipped (may not mount a file system): %s\n", c.name);
            continue;
        }
        std::unique_ptr<CQuilloraDoc> document = MakeDocument(c.path);
        // Stays empty for the cases without a first save, which matches what reading their path
        // gives afterwards.
        QByteArray before;
        if (c.breakDisk) {
            document->OnFileSave();
            ASSERT_EQ(m_View.messages.back().text, "Document saved") << c.name;
            before = Read(c.path);
            c.breakDisk();
        }
        // Listed after the disk is broken and before the failing save, so any additional name
        // later on can only come from that save, such as a temporary left behind. For a missing
        // folder both lists are empty.
        const QStringList filesBefore = QFileInfo(c.path).dir().entryList(QDir::Files);
        // Makes the new content differ from the saved one; otherwise a file that was wrongly
        // replaced would still compare equal.
        document->GetDocumentLayout()->SetCreator(CUniString("changed"));
        document->SetModifiedFlag(true);
        m_Prompts.ExpectMessage();
        document->OnFileSave();
        EXPECT_EQ(m_View.messages.back().text, "Saving failed") << c.name;
        EXPECT_EQ(m_Prompts.Asked().back().caption, "Saving failed") << c.name;
        EXPECT_EQ(m_Prompts.Asked().back().text,
                  QStringLiteral("The file could not be written: %1 (%2)").arg(c.path, c.reason))
            << c.name;
        EXPECT_TRUE(document->IsModified()) << c.name;
        EXPECT_EQ(Read(c.path), before) << c.name;
        EXPECT_EQ(QFileInfo(c.path).dir().entryList(QDir::Files), filesBefore) << c.name;
        document->SetView(nullptr);
    }

    // A write cut off by the size limit on files.
    const QString path = Path(QStringLiteral("limit.xml"));
    std::unique_ptr<CQuilloraDoc> document = MakeDocument(path);
    document->OnFileSave();
    const QByteArray before = Read(path);
    document->GetDocumentLayout()->SetCreator(CUniString("changed"));
    document->SetModifiedFlag(true);
    m_Prompts.ExpectMessage();
    {
        // Half the size of the saved page. The new content is about as long as the old, so for a
        // file of 1000 bytes the write would be stopped near byte 500. The limit applies to the
        // whole process, which is why its scope holds little more than the save.
        TestSupport::FileSizeLimit limit(static_cast<rlim_t>(before.size() / 2));
        ASSERT_TRUE(limit.IsSet());
        document->OnFileSave();
    }
    EXPECT_EQ(m_Prompts.Asked().back().text,
              QStringLiteral("The file could not be written: %1 (File too large)").arg(path));
    EXPECT_EQ(Read(path), before);
    document->SetView(nullptr);
}

// Closing after a failed save: one box tells the close's text with the reason under it, the
// document stays modified, and the next close asks again.
TEST_F(DocumentSave, ClosingAfterAFailedSaveTellsTheReasonOnceAndAsksAgain)
{
    QFile(Path(QStringLiteral("file"))).open(QIODevice::WriteOnly);
    const QString path = Path(QStringLiteral("file/page.xml"));
    std::unique_ptr<CQuilloraDoc> document = MakeDocument(path);
    document->SetModifiedFlag(true);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::size_t asked = m_Prompts.Asked().size();
        // Yes to the question whether to save; the save then fails and brings up the box queued
        // next.
        m_Prompts.ExpectMessage(PromptAnswer::Yes);
        m_Prompts.ExpectMessage();
        EXPECT_FALSE(document->SaveModified());
        // Two prompts per attempt. Separate boxes for the failed write and for the refused close
        // would make it three.
        ASSERT_EQ(m_Prompts.Asked().size(), asked + 2) << "the question and one box";
        EXPECT_EQ(m_Prompts.Asked().back().caption, "Saving failed");
        // The path appears twice: once in the sentence of the close and once in the reason of the
        // write.
        EXPECT_EQ(m_Prompts.Asked().back().text,
                  QStringLiteral("%1 could not be saved. The document stays open with its "
                                 "changes.\n\nThe file could not be written: %1 (Not a "
                                 "directory)")
                      .arg(path));
        EXPECT_TRUE(document->IsModified());
    }
    // No gives up the changes, so closing may go on although the file was never written. No save
    // is tried and no second prompt is queued.
    m_Prompts.ExpectMessage(PromptAnswer::No);
    EXPECT_TRUE(document->SaveModified());
    document->SetView(nullptr);
}

TEST_F(DocumentSave, SettingOneHundredTwoSavesASlantedRectangleAsAStaircase)
{
    m_Host.SetBoolGuiParam(102, true);
    std::unique_ptr<CQuilloraDoc> document = MakeDocument(Path(QStringLiteral("slant.xml")));
    auto* outline = new CRegionPointList();
    // A square standing on its corner: its four edges are all diagonal, so the outline as drawn
    // would fail the edge check below on every one of them.
    outline->AddPoint(20, 10);
    outline->AddPoint(40, 30);
    outline->AddPoint(20, 50);
    outline->AddPoint(0, 30);
    document->GetDocumentLayout()->GetRegion(0)->SetCoords(outline);
    document->OnFileSave();
    ASSERT_EQ(m_View.messages.back().text, "Document saved");

    CMsXmlDocLayoutReader reader(nullptr);
    std::unique_ptr<CDocumentLayout> saved(
        reader.ReadDocLayout(Path(QStringLiteral("slant.xml")).toUtf8().constData()));
    ASSERT_NE(saved, nullptr);
    CPointList* savedOutline = saved->GetRegion(0)->GetCoords();
    // Four points cannot follow the slanted edges with level and upright steps, so the staircase
    // must have more.
    ASSERT_GT(savedOutline->GetNoPoints(), 4);
    for (CRegionPoint* p = savedOutline->GetHeadPoint(); p; p = p->GetNextPoint()) {
        // With true the step from the last point wraps round to the first, so the closing edge is
        // checked as well. The loop itself uses the plain form, which ends with null.
        CRegionPoint* q = p->GetNextPoint(true);
        EXPECT_TRUE(p->GetX() == q->GetX() || p->GetY() == q->GetY());
    }
    document->SetView(nullptr);
}

TEST_F(DocumentSave, TheUndoDepthIsGuiParameterOneHundredFive)
{
    // The shipped settings give a depth of 10. The parameter is changed before a document is
    // constructed, so each check below uses a new document.
    EXPECT_EQ(CQuilloraDoc(&m_Host).GetOperationHistory()->GetLimit(), 10);
    // A depth of 0 switches the history off altogether instead of keeping an empty one in use.
    m_Host.SetIntGuiParam(105, 0);
    CQuilloraDoc disabled(&m_Host);
    EXPECT_FALSE(disabled.GetOperationHistory()->IsEnabled());
    m_Host.SetIntGuiParam(105, 3);
    EXPECT_EQ(CQuilloraDoc(&m_Host).GetOperationHistory()->GetLimit(), 3);
}

// A page whose outlines hold a repeated point: one outline step (a point moved in a polygon, a
// baseline, the border, several points at once) undone gives the outline back as read, so the
// next save writes it as read; redone, the moved outline is simplified as any edit is.
TEST_F(DocumentSave, AnOutlineStepUndoneIsSavedAsRead)
{
    // The three outlines each hold one point twice: 100,0 here, 60,10 in the region and 30,18 in
    // the baseline. Simplifying drops the repeat, so the saved text shows whether an outline was
    // written as read or as edited.
    const QString border = QStringLiteral("0,0 100,0 100,0 199,0 199,199 0,199");
    const QString region = QStringLiteral("10,10 60,10 60,10 60,60 10,60");
    const QString baseline = QStringLiteral("10,18 30,18 30,18 60,18");
    const QString body =
        QStringLiteral("<Border><Coords points=\"%1\"/></Border>\n"
                       "<TextRegion id=\"r1\"><Coords points=\"%2\"/>\n"
                       "<TextLine id=\"l1\"><Coords points=\"10,10 60,10 60,20 10,20\"/>"
                       "<Baseline points=\"%3\"/></TextLine></TextRegion>\n")
            .arg(border, region, baseline);
    WriteBiLevelImage(QStringLiteral("scan.tif"), 200, 200);
    const auto moveHead = [](CPointList* outline, int x, int y) {
        outline->GetHeadPoint()->SetXY(x, y);
        // The point is changed directly, so the outline has to be told that its bounding box no
        // longer fits.
        outline->SetBBOutdated();
    };
    struct Case
    {
        const char* step;
        // Records the step and makes its change; the outline it changes.
        std::function<CPointList*(CQuilloraDoc&)> edit;
        QString asRead;
        QString redone;
    };
    const Case cases[] = {
        {"polygon",
         [&](CQuilloraDoc& document) {
             CRegion* object = document.GetDocumentLayout()->FindRegion(1, CUniString("r1"));
             // Recorded before the point moves, because the step has to hold the old outline. The
             // baseline and border cases keep the same order.
             document.GetOperationHistory()->AddPolygonOperation(object, 0, CUniString("Move"));
             moveHead(object->GetCoords(), 12, 12);
             return object->GetCoords();
         },
         region, QStringLiteral("12,12 60,10 60,60 10,60")},
        {"baseline",
         [&](CQuilloraDoc& document) {
             auto* line = static_cast<CTextLine*>(
                 document.GetDocumentLayout()->FindRegion(2, CUniString("l1")));
             document.GetOperationHistory()->AddBaselineOperation(line, 0, CUniString("Move"));
             moveHead(line->GetBaseline(), 10, 17);
             return line->GetBaseline();
         },
         baseline, QStringLiteral("10,17 30,18 60,18")},
        {"border",
         [&](CQuilloraDoc& document) {
             document.GetOperationHistory()->AddBorderOutlineOperation(0, CUniString("Move"));
             moveHead(document.GetDocumentLayout()->GetBorder(), 1, 1);
             return static_cast<CPointList*>(document.GetDocumentLayout()->GetBorder());
         },
         border, QStringLiteral("1,1 100,0 199,0 199,199 0,199")},
        {"several points",
         [&](CQuilloraDoc& document) {
             CPointList* outline =
                 document.GetDocumentLayout()->FindRegion(1, CUniString("r1"))->GetCoords();
             COperationHistory* history = document.GetOperationHistory();
             // Created before the move to capture the old state, but added to the history after
             // it. It names the head and tail points, while the move shifts the whole outline by
             // 2: 60,10 60,10 becomes 62,12 62,12 and is saved as a single 62,12.
             SmartPtr<COperation> move = history->CreateMoveMultiplePolygonPointsOperation(
                 1, {outline->GetHeadPoint(), outline->GetTailPoint()});
             outline->Move(2, 2);
             history->AddOperation(move);
             return outline;
         },
         region, QStringLiteral("12,12 62,12 62,62 12,62")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.step);
        // Written anew for each case, since the case before has saved its own edit over the same
        // file.
        const QString path =
            WritePage(QStringLiteral("page.xml"), QStringLiteral("scan.tif"), 200, 200, body);
        CQuilloraDoc document(&m_Host);
        document.SetTitle(CUniString("page.xml"));
        document.SetPathToLoad(CUniString(path));
        document.StartXmlLoadThread();
        // Loading runs on a thread of its own. The wait keeps the event loop turning for up to ten
        // seconds, and the layout is not touched before it ends.
        ASSERT_TRUE(QTest::qWaitFor([&] { return document.IsLoaded(); }, 10000));
        document.SetView(&m_View);
        m_View.layout = document.GetDocumentLayout();
        // The quotes on both sides make the search match a whole attribute, not a part of some
        // longer outline.
        const QByteArray asRead = "points=\"" + test.asRead.toUtf8() + '"';

        CPointList* outline = test.edit(document);
        ASSERT_TRUE(document.GetOperationHistory()->Undo());
        // The pointer was taken before the undo, so the undo has to restore the points inside the
        // same outline object. The cleared flag goes with the save writing the outline as read,
        // repeated point included.
        EXPECT_FALSE(outline->IsModified());
        ASSERT_EQ(document.Save(), SaveResult::Saved);
        EXPECT_TRUE(Read(path).contains(asRead)) << Read(path).toStdString();

        ASSERT_TRUE(document.GetOperationHistory()->Redo());
        ASSERT_EQ(document.Save(), SaveResult::Saved);
        // The doubled point must be gone after the redo: the polygon's 60,10 60,10 is written
        // once, next to the moved 12,12.
        EXPECT_FALSE(Read(path).contains(asRead));
        EXPECT_TRUE(Read(path).contains("points=\"" + test.redone.toUtf8() + '"'))
            << Read(path).toStdString();
        document.SetView(nullptr);
    }
}

// A new document is saved in the namespace of the site's host, else of the last PAGE file the
// editor read; a document read from PAGE keeps its own.
TEST_F(DocumentSave, ANewDocumentTakesTheConfiguredHostElseTheHostOfTheLastPageFileRead)
{
    const auto nameSpaceOf = [](const QByteArray& xml) {
        // The searched text is 7 characters long, so the start lands on the first character of the
        // value. If the attribute were missing, the result would be a wrong piece of text and the
        // comparison would fail.
        const qsizetype start = xml.indexOf("xmlns=\"") + 7;
        return QString::fromUtf8(xml.mid(start, xml.indexOf('"', start) - start));
    };
    const QString suffix = QStringLiteral("/PAGE/gts/pagecontent/2013-07-15");
    // Both hosts are static and shared by all documents of the process, so they are cleared first
    // to keep out what an earlier test has read or set.
    CPageNamespace::SetConfiguredHost(CUniString());
    CPageNamespace::SetLastReadHost(CUniString());
    // With neither a configured host nor one read before, the built-in host is what remains.
    std::unique_ptr<CQuilloraDoc> before = MakeDocument(Path(QStringLiteral("before.xml")));
    ASSERT_EQ(before->Save(), SaveResult::Saved);
    EXPECT_EQ(nameSpaceOf(Read(Path(QStringLiteral("before.xml")))),
              CPageNamespace::GetBuiltInHost() + suffix);
    before->SetView(nullptr);

    WriteBiLevelImage(QStringLiteral("scan.tif"), 200, 200);
    const QString path = WritePage(QStringLiteral("read.xml"), QStringLiteral("scan.tif"), 200,
                                   200, QString());
    QByteArray xml = Read(path);
    // The page is written with the built-in host. Swapping in another one lets the later checks
    // tell a host that was read from the fallback.
    xml.replace(CPageNamespace::GetBuiltInHost().toUtf8(), "https://read.example.org");
    ProgramFolder::WriteAt(path, xml);
    CQuilloraDoc read(&m_Host);
    read.SetTitle(CUniString("read.xml"));
    read.SetPathToLoad(CUniString(path));
    read.StartXmlLoadThread();
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.IsLoaded(); }, 10000));
    EXPECT_EQ(CPageNamespace::GetLastReadHost(), QStringLiteral("https://read.example.org"));

    std::unique_ptr<CQuilloraDoc> after = MakeDocument(Path(QStringLiteral("after.xml")));
    ASSERT_EQ(after->Save(), SaveResult::Saved);
    EXPECT_EQ(nameSpaceOf(Read(Path(QStringLiteral("after.xml")))),
              QStringLiteral("https://read.example.org") + suffix);

    // The same document, already saved once under the host that was read, changes to the
    // configured one. The host is thus chosen at the save, not fixed when the document is made.
    CPageNamespace::SetConfiguredHost(CUniString("http://site.example.net"));
    ASSERT_EQ(after->Save(), SaveResult::Saved);
    EXPECT_EQ(nameSpaceOf(Read(Path(QStringLiteral("after.xml")))),
              QStringLiteral("http://site.example.net") + suffix);
    read.SetView(&m_View);
    // The configured host is still set here, so keeping the old one shows that a document read
    // from a file is not moved to it.
    ASSERT_EQ(read.Save(), SaveResult::Saved);
    EXPECT_EQ(nameSpaceOf(Read(path)), QStringLiteral("https://read.example.org") + suffix);
    read.SetView(nullptr);
    after->SetView(nullptr);
    // Cleared again, so that later tests in the same process do not inherit these hosts.
    CPageNamespace::SetConfiguredHost(CUniString());
    CPageNamespace::SetLastReadHost(CUniString());
}
