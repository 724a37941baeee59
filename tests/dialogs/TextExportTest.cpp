// The text export: which regions the collector picks, the text it builds at each level (without
// touching the document), the region list entries, the proposed file name, the file written and
// what a failed write leaves, and the dialog's buttons.

#include "dialogs/document/TextExportDialog.h"
#include "layout/Glyph.h"
#include "layout/PageBuilderSupport.h"
#include "layout/ReadingOrder.h"
#include "layout/Word.h"
#include "support/FileSizeLimit.h"
#include "support/Screens.h"
#include "support/SmallFileSystem.h"
#include "support/StandInHost.h"
#include "support/TempFolder.h"

#include "document/UndoFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Ostrel::CTextCollector;
using Ostrel::CTextExportDialog;
using Ostrel::CUniString;

// Lets the dialog test see which region a click in the list selects on the page: it notes the ids
// in order and ignores the two flags. The rest of the view behaves as in RecordingView.
class SelectingView : public RecordingView
{
public:
    std::vector<QString> selectedIds;
    void SelectObjectById(const CUniString& id, bool, bool) override { selectedIds.push_back(id); }
};

// Builds pages in memory, region by region, for the collector and the dialog. A position on the
// page matters as much as a text, since regions without a reading order are sorted by it.
class TextExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The new document comes first because it brings the layout that the view is given two
        // lines below.
        m_Document.OnNewDocument();
        m_Document.SetView(&m_View);
        m_View.layout = Layout();
    }
    // Takes the view off the document while both still exist, before the members are destroyed.
    void TearDown() override { m_Document.SetView(nullptr); }

    Ostrel::CDocumentLayout* Layout() { return m_Document.GetDocumentLayout(); }
    static void SetBox(Ostrel::CRegion* object, int x1, int y1, int x2, int y2)
    {
        auto* outline = new Ostrel::CRegionPointList();
        // Only the first corner names std::pair; the element type is deduced from it and the other
        // braces convert to it. The corners run round the box from the top left, so the outline
        // does not cross itself.
        for (auto [x, y] : {std::pair{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}})
            outline->AddPoint(x, y);
        object->SetCoords(outline);
    }
    // A text region at top y with its own text; type empty: not set.
    Ostrel::CLayoutRegion* AddText(const char* id, int y, const char* text, const char* type)
    {
        Layout()->AddRegion(false);
        // The new region is appended, so it is the last one. A text region is what AddRegion gives
        // by default, which the text info below depends on.
        Ostrel::CLayoutRegion* region = Layout()->GetRegion(Layout()->GetRegionCount() - 1);
        region->SetId(CUniString(id), true);
        // Boxes are 50 high, so callers that place them 100 apart get regions that do not overlap
        // and have a clear order from top to bottom.
        SetBox(region, 0, y, 100, y + 50);
        Ostrel::CTextRegionInfo* info = Ostrel::TextRegionInfoOf(region);
        info->SetTextUnicode(CUniString(text));
        // Tests the first character, so callers pass "" and never a null pointer. A type that was
        // not set differs from every type in the list, and the filter treats it on its own.
        if (*type)
            info->SetTextType(CUniString(type));
        return region;
    }
    static QStringList Ids(const std::vector<Ostrel::CLayoutRegion*>& regions)
    {
        QStringList ids;
        for (Ostrel::CLayoutRegion* region : regions)
            ids << region->GetId();
        return ids;
    }

    TestSupport::StandInHost m_Host;
    SelectingView m_View;
    // Declared last and therefore destroyed first, while the host and the view that it points to
    // still exist.
    Ostrel::CQuilloraDoc m_Document{&m_Host};
};

TEST_F(TextExportTest, RegionsPassByTextTypeAndReadingOrder)
{
    AddText("r_head", 0, "Title", "heading");
    AddText("r_none", 100, "Untyped", "");
    AddText("r_para", 200, "Body", "paragraph");
    Layout()->AddRegion(false); // an image region never counts
    // Three text regions were added before, so index 3 is the image.
    Ostrel::CLayoutRegion* image = Layout()->GetRegion(3);
    image->SetType(Ostrel::CLayoutRegion::TYPE_IMAGE, true);
    SetBox(image, 0, 300, 100, 350);

    CTextCollector collector(Layout(), nullptr);
    ASSERT_EQ(collector.GetTextTypes().size(), 17u);
    EXPECT_EQ(collector.GetTextTypes().front().name, QStringLiteral("paragraph"));
    EXPECT_EQ(collector.GetTextTypes().back().name, QStringLiteral("other"));
    EXPECT_FALSE(collector.IsTypeSelected(CUniString("no-such-type")));
    // Selecting a type that is not in the list is ignored and does not add it, as the next check
    // shows.
    collector.SetTypeSelected(CUniString("no-such-type"), true);
    EXPECT_FALSE(collector.IsTypeSelected(CUniString("no-such-type")));

    // The filters take effect only in CollectRegions, so it has to run again after each change
    // before GetRegions is read. All types start out selected, which lets the heading and the
    // paragraph through.
    collector.CollectRegions();
    EXPECT_EQ(Ids(collector.GetRegions()),
              (QStringList{QStringLiteral("r_head"), QStringLiteral("r_none"),
                           QStringLiteral("r_para")}));
    for (const auto& type : collector.GetTextTypes())
        collector.SetTypeSelected(type.name, false);
    collector.CollectRegions();
    // A region without a type has nothing to be filtered by and passes even when no type is
    // selected.
    EXPECT_EQ(Ids(collector.GetRegions()), QStringList{QStringLiteral("r_none")});

    collector.SetTypeSelected(CUniString("paragraph"), true);
    collector.SetTypeSelected(CUniString("heading"), true);
    // Reading-order only without a reading order: every text region passes.
    collector.SetReadingOrderOnly(true);
    collector.CollectRegions();
    EXPECT_EQ(collector.GetRegions().size(), 3u);
    Ostrel::CReadingOrderGroup* root = Layout()->GetReadingOrder()->GetRoot();
    root->AddElement(new Ostrel::CReadingOrderRegionRef(root, CUniString("r_para")));
    // The layout keeps its sorted regions, so they are cleared after a change to the reading order
    // and the next collecting sorts anew. The same call follows each such change below.
    Layout()->ClearSortedRegions();
    collector.CollectRegions();
    // The flag has been on since before; now that a reading order exists, the heading and the
    // untyped region, which it does not name, drop out.
    EXPECT_EQ(Ids(collector.GetRegions()), QStringList{QStringLiteral("r_para")});
}

TEST_F(TextExportTest, TextIsBuiltAtEachLevelWithoutChangingTheDocument)
{
    Ostrel::CLayoutRegion* region = AddText("r1", 0, "Region text", "");
    // Must add neither text nor a break: "Last" follows "Region text" with just one separator.
    AddText("r_empty", 100, "", "");
    AddText("r3", 200, "Last", "");
    // Lines without text below any level: the region adds no blank lines.
    Ostrel::CTextRegionInfo* blank = Ostrel::TextRegionInfoOf(AddText("r_blank", 300, "", ""));
    for (int y : {300, 320}) {
        Ostrel::CTextLine* emptyLine = blank->AddTextLine();
        SetBox(emptyLine, 0, y, 100, y + 20);
        SetBox(emptyLine->AddWord(), 0, y, 40, y + 20);
    }
    Ostrel::CTextRegionInfo* info = Ostrel::TextRegionInfoOf(region);
    Ostrel::CTextLine* line = info->AddTextLine();
    SetBox(line, 0, 0, 100, 20);
    // Region, line, words and glyphs all get different texts, so each result tells from which
    // level it was read.
    line->SetTextUnicode(CUniString("Line text"));
    // Words out of order in the list: the assembly sorts them by position.
    const std::pair<const char*, int> words[] = {{"world", 50}, {"Hello", 0}};
    for (auto [text, x] : words) {
        Ostrel::CWord* word = line->AddWord();
        SetBox(word, x, 0, x + 40, 20);
        word->SetTextUnicode(CUniString(text));
        // Each word gets glyphs for its first two letters only. "Hello world" therefore reads "He
        // wo" at the glyph level, which cannot be mistaken for the words' own text.
        for (int i = 0; i < 2; ++i) {
            Ostrel::CGlyph* glyph = word->AddGlyph();
            SetBox(glyph, x + 20 * i, 0, x + 20 * i + 15, 20);
            glyph->SetTextUnicode(CUniString(QString(QLatin1Char(text[i]))));
        }
    }
    // Building the page may have marked the document as modified; cleared here, the flag at the
    // end speaks for the collector alone.
    m_Document.SetModifiedFlag(false);

    CTextCollector collector(Layout(), nullptr);
    collector.CollectRegions();
    const struct
    {
        int level;
        bool extraBreak;
        const char* text;
    } cases[] = {
        {CTextCollector::LEVEL_REGIONS, true, "Region text\r\n\r\nLast"},
        {CTextCollector::LEVEL_REGIONS, false, "Region text\r\nLast"},
        // Below the region level "Last", a region without lines, has no text.
        {CTextCollector::LEVEL_TEXT_LINES, false, "Line text"},
        {CTextCollector::LEVEL_WORDS, false, "Hello world"},
        {CTextCollector::LEVEL_GLYPHS, false, "He wo"},
    };
    for (const auto& c : cases) {
        // Unlike the filters, the break setting is read by BuildText, so the regions collected
        // once above serve all cases.
        collector.SetExtraLineBreak(c.extraBreak);
        EXPECT_EQ(collector.BuildText(c.level), QString::fromUtf8(c.text)) << c.level;
    }
    EXPECT_EQ(line->GetTextUnicode(), QStringLiteral("Line text"));
    // The word added first is still the first: the sorting by position that gave "Hello world" did
    // not reorder the stored list.
    EXPECT_EQ(line->GetWord(0)->GetTextUnicode(), QStringLiteral("world"));
    EXPECT_EQ(info->GetTextUnicode(), QStringLiteral("Region text"));
    EXPECT_EQ(Layout()->GetRegionCount(), 4);
    EXPECT_FALSE(m_Document.IsModified());
}

// A table's cells are text regions nested in the table: they come at the table's place, those
// the reading order names first, in reading order, then the others by position, and are read
// at every level like the page's own regions.
TEST_F(TextExportTest, TheCellsOfATableAreExportedAtTheTablesPlace)
{
    using namespace Ostrel::PageBuilder;
    AddText("r_top", 0, "Above", "");
    Ostrel::CLayoutRegion* table =
        AddRegion(Layout(), "t1", 0, 100, 200, 300, Ostrel::CLayoutRegion::TYPE_TABLE);
    // Stored first, but lower on the page.
    Ostrel::CLayoutRegion* low = AddNestedRegion(table, "c_low", 0, 200, 100, 300);
    Ostrel::TextRegionInfoOf(low)->SetTextUnicode(CUniString("Low"));
    Ostrel::CLayoutRegion* high = AddNestedRegion(table, "c_high", 0, 100, 100, 200);
    Ostrel::TextRegionInfoOf(high)->SetTextUnicode(CUniString("High"));
    Ostrel::CTextLine* line = AddLine(high, "l1", 0, 100, 100, 120);
    line->SetTextUnicode(CUniString("High line"));
    AddWord(line, "w1", 0, 100, 40, 120)->SetTextUnicode(CUniString("Word"));
    AddText("r_bottom", 400, "Below", "");

    CTextCollector collector(Layout(), nullptr);
    collector.CollectRegions();
    EXPECT_EQ(Ids(collector.GetRegions()),
              (QStringList{QStringLiteral("r_top"), QStringLiteral("c_high"),
                           QStringLiteral("c_low"), QStringLiteral("r_bottom")}));
    collector.SetExtraLineBreak(false);
    EXPECT_EQ(collector.BuildText(CTextCollector::LEVEL_REGIONS),
              QStringLiteral("Above\r\nHigh\r\nLow\r\nBelow"));
    // Only c_high has a line. The page's own regions and c_low have none and disappear at this
    // level without leaving blank lines.
    EXPECT_EQ(collector.BuildText(CTextCollector::LEVEL_TEXT_LINES), QStringLiteral("High line"));
    EXPECT_EQ(collector.BuildText(CTextCollector::LEVEL_WORDS), QStringLiteral("Word"));
    EXPECT_EQ(line->GetTextUnicode(), QStringLiteral("High line"));

    Ostrel::CReadingOrderGroup* root = Layout()->GetReadingOrder()->GetRoot();
    // Names one page region and one cell, but not the table that holds the cell.
    for (const char* id : {"r_bottom", "c_low"})
        root->AddElement(new Ostrel::CReadingOrderRegionRef(root, CUniString(id)));
    Layout()->ClearSortedRegions();
    const struct
    {
        bool readingOrderOnly;
        QStringList ids;
    } cases[] = {
        {false,
         {QStringLiteral("r_bottom"), QStringLiteral("r_top"), QStringLiteral("c_low"),
          QStringLiteral("c_high")}},
        {true, {QStringLiteral("r_bottom"), QStringLiteral("c_low")}},
    };
    for (const auto& c : cases) {
        collector.SetReadingOrderOnly(c.readingOrderOnly);
        collector.CollectRegions();
        EXPECT_EQ(Ids(collector.GetRegions()), c.ids) << c.readingOrderOnly;
    }
    // A table in the reading order is read with all its cells.
    root->AddElement(new Ostrel::CReadingOrderRegionRef(root, CUniString("t1")));
    Layout()->ClearSortedRegions();
    // The reading-order flag is still on from the last case. c_high passes now through its table,
    // and c_low stays ahead of it because it is named itself.
    collector.CollectRegions();
    EXPECT_EQ(Ids(collector.GetRegions()),
              (QStringList{QStringLiteral("r_bottom"), QStringLiteral("c_low"),
                           QStringLiteral("c_high")}));
}

TEST(TextExportNames, RegionEntriesPadAndShortenAndFileNamesAreProposed)
{
    // The break \r\n becomes one space. The padding shrinks by two spaces for each letter of the
    // type: 32 spaces without a type, 18 with the seven letters of "heading". The long id and type
    // of the next entry leave none.
    EXPECT_EQ(CTextExportDialog::RegionEntry(CUniString("r1"), CUniString("heading"),
                                             CUniString("a\r\nb")),
              QStringLiteral("Region r1 (heading) ") + QString(18, QLatin1Char(' '))
                  + QStringLiteral("a b"));
    EXPECT_EQ(CTextExportDialog::RegionEntry(CUniString("region_0123456789"),
                                             CUniString("paragraph"), CUniString("")),
              QStringLiteral("Region region_0123456789 (paragraph) "));
    // Texts are cut at 30 characters: 31 give the first 30 and the dots.
    EXPECT_EQ(CTextExportDialog::RegionEntry(CUniString("r1"), CUniString(""),
                                             CUniString(QString(31, QLatin1Char('x')))),
              QStringLiteral("Region r1 () ") + QString(32, QLatin1Char(' '))
                  + QString(30, QLatin1Char('x')) + QStringLiteral("..."));
    // A character beyond the basic plane at the cut goes whole into the "...".
    EXPECT_EQ(CTextExportDialog::RegionEntry(
                  CUniString("r1"), CUniString(""),
                  CUniString(QString(29, QLatin1Char('x')) + QStringLiteral("\U0001D11Ey"))),
              QStringLiteral("Region r1 () ") + QString(32, QLatin1Char(' '))
                  + QString(29, QLatin1Char('x')) + QStringLiteral("..."));

    // The layout file's name goes without folder and extension. When there is none, the image's
    // name is used if it ends in .tif or .tiff; a .png gives no proposal.
    const struct
    {
        const char* layout;
        const char* image;
        const char* proposal;
    } names[] = {
        {"/data/page_12.xml", "page_12.tif", "page_12"},
        {"", "scan.tiff", "scan"},
        {"", "scan.tif", "scan"},
        {"", "scan.png", ""},
        {"", "", ""},
    };
    for (const auto& n : names)
        EXPECT_EQ(CTextExportDialog::ProposedFileName(CUniString(n.layout), CUniString(n.image)),
                  QString::fromUtf8(n.proposal))
            << n.layout << " " << n.image;
}

TEST(TextExportFile, HoldsTheBomAndCrLfAndAFailedWriteLeavesTheOldFile)
{
    TestSupport::TempFolder folder;
    QString error;
    ASSERT_TRUE(
        CTextExportDialog::SaveText(folder.QPath("out"), QStringLiteral("ä one\ntwo"), &error));
    // The name "out" got the extension .txt. The file starts with the three bytes of the UTF-8
    // mark, then the ä as two bytes, and the \n has become \r\n.
    EXPECT_EQ(folder.Read("out.txt"), QByteArray("\xEF\xBB\xBF\xC3\xA4 one\r\ntwo"));
    ASSERT_TRUE(
        CTextExportDialog::SaveText(folder.QPath("kept.txt"), QStringLiteral("old"), &error));
    {
        // The 1000 characters and the mark are far over the 64 bytes allowed, so the write fails
        // part way. The limit ends with this block and does not touch the later cases.
        TestSupport::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(CTextExportDialog::SaveText(folder.QPath("kept.txt"),
                                                 QString(1000, QLatin1Char('x')), &error));
    }
    EXPECT_EQ(error, QStringLiteral("File too large"));
    EXPECT_EQ(folder.Read("kept.txt"), QByteArray("\xEF\xBB\xBFold"));
    // Where the name is a link to /dev/full, and to a file on a full disk.
    TestSupport::SmallFileSystem disk(64);
    std::vector<std::pair<QString, QString>> links = {
        {QStringLiteral("/dev/full"), QStringLiteral("Not a regular file")}};
    // The small file system cannot be mounted everywhere, so its case joins the list only where it
    // is there; the /dev/full case runs in any event.
    if (disk.IsMounted()) {
        ASSERT_TRUE(TestSupport::WriteFile(disk.Path("kept.txt"), "old"));
        // Filled only after the old file is written, so that there is no room left for the new
        // text.
        disk.Fill();
        links.emplace_back(disk.Path("kept.txt"), QStringLiteral("No space left on device"));
    }
    for (const auto& [target, reason] : links) {
        // Takes away the link of the previous turn, since QFile::link does not replace an existing
        // name. Removing a link leaves its target alone.
        QFile::remove(folder.QPath("linked.txt"));
        ASSERT_TRUE(QFile::link(target, folder.QPath("linked.txt")));
        EXPECT_FALSE(CTextExportDialog::SaveText(folder.QPath("linked.txt"),
                                                 QString(1000, QLatin1Char('x')), &error));
        EXPECT_EQ(error, reason) << target.toStdString();
    }
    QFile::remove(folder.QPath("linked.txt"));
    if (disk.IsMounted()) {
        // Both sides of the failed write are checked: the target behind the link keeps its bytes,
        // and the listing, hidden files included, shows no partial file left beside it.
        EXPECT_EQ(TestSupport::ReadFile(disk.Path("kept.txt")), QByteArray("old"));
        EXPECT_EQ(
            QDir(disk.Path("")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
            QStringList({"filler", "kept.txt"}));
    }
    // Half of a surrogate pair (a character typed by its code) has no UTF-8 form: it would be
    // written as another character.
    const struct
    {
        QString halves;
        const char* code;
    } halves[] = {{QString(QChar(0xDC00)) + QChar(0xD800), "DC00"},
                  {QString(QChar(0xD800)), "D800"}};
    for (const auto& h : halves) {
        EXPECT_FALSE(CTextExportDialog::SaveText(
            folder.QPath("kept.txt"), QStringLiteral("one\r\nt") + h.halves + QStringLiteral("o"),
            &error));
        EXPECT_EQ(error, QStringLiteral("Line 2 holds half of a character (U+%1), which a UTF-8 "
                                        "file cannot hold.")
                             .arg(QLatin1String(h.code)));
    }
    EXPECT_EQ(folder.Read("kept.txt"), QByteArray("\xEF\xBB\xBFold"));
    EXPECT_EQ(folder.Files(), (QStringList{QStringLiteral("kept.txt"), QStringLiteral("out.txt")}));
}

TEST_F(TextExportTest, DialogFiltersPreviewsAndSavesThePreview)
{
    AddText("r_head", 0, "Title", "heading");
    AddText("r_none", 100, "Untyped", "");
    // The dialog takes both the proposed name and the starting folder from this path; the checks
    // on the save prompt below expect page_7 and /data.
    m_Document.SetPathToLoad(CUniString("/data/page_7.xml"));
    m_Document.SetXmlFileName(CUniString("/data/page_7.xml"));
    TestSupport::TempFolder folder;
    CTextExportDialog dialog(m_Document, nullptr, m_View, nullptr);
    // Opening the dialog switches the view to regions, so that a region picked in the list can be
    // selected on the page.
    EXPECT_EQ(m_View.GetDisplayMode().GetModeId(), Ostrel::CDisplayMode::REGIONS.GetModeId());
    auto* preview = dialog.findChild<QPlainTextEdit*>(QStringLiteral("edit_1028"));
    auto* regions = dialog.findChild<QListWidget*>(QStringLiteral("list_1072"));
    EXPECT_EQ(preview->toPlainText(), QStringLiteral("Title\n\nUntyped"));
    EXPECT_EQ(regions->count(), 2);
    TestSupport::SaveGrab(&dialog, QStringLiteral("TextExportDialog"));

    // Button 1034 clears all types, which leaves the untyped region, and 1033 selects them all
    // again.
    dialog.findChild<QPushButton*>(QStringLiteral("button_1034"))->click();
    EXPECT_EQ(regions->count(), 1);
    EXPECT_EQ(preview->toPlainText(), QStringLiteral("Untyped"));
    dialog.findChild<QPushButton*>(QStringLiteral("button_1033"))->click();
    regions->setCurrentRow(1);
    EXPECT_EQ(m_View.selectedIds, std::vector<QString>{QStringLiteral("r_none")});
    // Moves the selected second region up. The preview follows the new order of the list, while
    // the document is still unmodified at the end.
    dialog.findChild<QPushButton*>(QStringLiteral("button_1031"))->click();
    EXPECT_EQ(preview->toPlainText(), QStringLiteral("Untyped\n\nTitle"));
    // What is saved is the preview as edited by hand, not a text built again from the regions.
    preview->setPlainText(QStringLiteral("edited\nby hand"));

    m_Host.Prompts().ExpectSaveFile(folder.QPath("export"));
    dialog.findChild<QPushButton*>(QStringLiteral("button_1080"))->click();
    EXPECT_EQ(m_Host.Prompts().Asked().back().text, QStringLiteral("page_7"));
    // Beside the page, not in the folder the program was started in.
    EXPECT_EQ(m_Host.Prompts().saveFolders.back(), QStringLiteral("/data"));
    // The literal is split because a \x escape takes in every hex digit after it: the "ed" of
    // "edited" would otherwise become part of the last byte.
    EXPECT_EQ(folder.Read("export.txt"), QByteArray("\xEF\xBB\xBF"
                                                    "edited\r\nby hand"));

    // A folder that does not exist: the error box names the file that was tried, and no file
    // is made anywhere.
    m_Host.Prompts().ExpectSaveFile(folder.QPath("missing/export"));
    m_Host.Prompts().ExpectMessage();
    dialog.findChild<QPushButton*>(QStringLiteral("button_1080"))->click();
    // Both the file prompt and the error box were used up, so the failure was reported once.
    EXPECT_TRUE(m_Host.Prompts().AllAnswered());
    EXPECT_EQ(m_Host.Prompts().Asked().back().text,
              QStringLiteral("The text could not be saved to %1:\nNo such file or directory")
                  .arg(folder.QPath("missing/export.txt")));
    EXPECT_EQ(folder.Files(), QStringList{QStringLiteral("export.txt")});
    EXPECT_FALSE(m_Document.IsModified());
}

TEST_F(TextExportTest, SavedAndCopiedTextKeepsEveryCharacter)
{
    // Non-breaking spaces, a combining mark, a character beyond the basic plane and a
    // private-use one, over two regions; in a third, characters that the preview shows as line
    // breaks (a paragraph separator, a noncharacter, a lone CR) and a line separator.
    const char* first = "Chapitre\u00A01\u00A0: e\u0301";
    const char* second = "\U0001D11E\uE000";
    const char* third = "a\u2029b\uFDD0c\rd\u2028e";
    AddText("r1", 0, first, "");
    AddText("r2", 100, second, "");
    AddText("r3", 200, third, "");
    const QString expected = QString::fromUtf8(first) + QStringLiteral("\n\n")
                             + QString::fromUtf8(second) + QStringLiteral("\n\n")
                             + QString::fromUtf8(third);
    TestSupport::TempFolder folder;
    CTextExportDialog dialog(m_Document, nullptr, m_View, nullptr);

    m_Host.Prompts().ExpectSaveFile(folder.QPath("page"));
    dialog.findChild<QPushButton*>(QStringLiteral("button_1080"))->click();
    // replace works in place, hence on a copy, as the clipboard check needs the original. Only \n
    // grows to \r\n; the lone CR between c and d stays as it is.
    EXPECT_EQ(folder.Read("page.txt"),
              QByteArray("\xEF\xBB\xBF") + QString(expected).replace("\n", "\r\n").toUtf8());

    dialog.findChild<QPushButton*>(QStringLiteral("button_1079"))->click();
    // The clipboard gets plain \n breaks, without the \r\n and the mark that the file has.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

TEST_F(TextExportTest, AFileNamedByTheAddedExtensionIsReplacedOnlyAfterAsking)
{
    AddText("r1", 0, "new", "");
    TestSupport::TempFolder folder;
    folder.Write("notes.txt", "old");
    CTextExportDialog dialog(m_Document, nullptr, m_View, nullptr);
    auto* save = dialog.findChild<QPushButton*>(QStringLiteral("button_1080"));

    // The chosen name "notes" does not exist, so a file dialog has no reason to ask. Only with the
    // added extension does it meet the existing notes.txt, and the export dialog has to ask
    // itself.
    m_Host.Prompts().ExpectSaveFile(folder.QPath("notes"));
    m_Host.Prompts().ExpectMessage(Ostrel::PromptAnswer::No);
    save->click();
    // With both queued prompts used, the old text below was kept because of the No and not because
    // saving never got that far.
    EXPECT_TRUE(m_Host.Prompts().AllAnswered());
    EXPECT_TRUE(m_Host.Prompts().Asked().back().text.contains(folder.QPath("notes.txt")));
    EXPECT_EQ(folder.Read("notes.txt"), QByteArray("old"));

    m_Host.Prompts().ExpectSaveFile(folder.QPath("notes"));
    m_Host.Prompts().ExpectMessage(Ostrel::PromptAnswer::Yes);
    save->click();
    EXPECT_EQ(folder.Read("notes.txt"), QByteArray("\xEF\xBB\xBFnew"));

    // The name as chosen: the file dialog has asked about it already.
    m_Host.Prompts().ExpectSaveFile(folder.QPath("notes.txt"));
    // Only the file prompt is queued this time: the name already has its extension, so no second
    // question may follow.
    save->click();
    EXPECT_TRUE(m_Host.Prompts().AllAnswered());
}

} // namespace
