// The document statistics: what is counted, and the text the dialog shows.

#include "view/DocumentStatistics.h"

#include "layout/PageBuilderSupport.h"

#include <gtest/gtest.h>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

void SetText(CLayoutRegion* region, const QString& text)
{
    dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo())->SetTextUnicode(CUniString(text));
}

} // namespace

TEST(DocumentStatistics, CountsCharactersSpacesAndBothKindsOfLineBreak)
{
    CDocumentLayout layout;
    CLayoutRegion* text = AddRegion(&layout, "r1", 0, 0, 50, 50);
    SetText(text, QStringLiteral("a b\r\nc\n"));
    CTextLine* line = AddLine(text, "l1", 0, 0, 50, 10);
    line->SetTextUnicode(CUniString("a b"));
    CWord* word = AddWord(line, "w1", 0, 0, 10, 10);
    word->SetTextUnicode(CUniString("ab"));
    word->AddGlyph()->SetTextUnicode(CUniString("a"));
    // Objects of other region types are not counted, the region itself is.
    AddRegion(&layout, "i1", 60, 0, 90, 50, CLayoutRegion::TYPE_IMAGE);

    const CDocumentStatistics statistics(layout);
    EXPECT_EQ(statistics.regions, 2);
    EXPECT_EQ(statistics.textRegions, 1);
    EXPECT_EQ(statistics.characters, 3);
    EXPECT_EQ(statistics.spacesAndTabs, 1);
    EXPECT_EQ(statistics.lineBreaks, 2);
    EXPECT_EQ(statistics.GetText(QStringLiteral("page.xml")),
              QStringLiteral("Document Statistics for page.xml\n\nPage elements:\n"
                             "   2 regions\n        including 1 text regions with content:\n"
                             "            characters: 3\n            spaces/tabs: 1\n"
                             "            line breaks: 2\n            total: 6\n"
                             "   1 text lines (text content: 3 characters and white spaces)\n"
                             "   1 words (text content: 2 characters)\n"
                             "   1 glyphs (text content: 1 characters)\n"));
}

TEST(DocumentStatistics, TextRegionsWithoutTextGoStraightToTheTextLines)
{
    CDocumentLayout layout;
    AddRegion(&layout, "r1", 0, 0, 50, 50);
    AddRegion(&layout, "r2", 60, 0, 90, 50);
    const QString text = CDocumentStatistics(layout).GetText(QStringLiteral("t"));
    EXPECT_TRUE(text.contains(QStringLiteral("        including 2 text regions \n   0 text lines")))
        << text.toStdString();
}

// A character beyond the basic plane is one character at every level; a combining mark, a
// ligature and a no-break space are characters of their own.
TEST(DocumentStatistics, CountsUnicodeCharactersNotCodeUnits)
{
    CDocumentLayout layout;
    CLayoutRegion* text = AddRegion(&layout, "r1", 0, 0, 50, 50);
    const QString clef = QStringLiteral("\U0001D11E");
    SetText(text, clef + QStringLiteral("e\u0301\u00A0\uFB01 ") + clef);
    CTextLine* line = AddLine(text, "l1", 0, 0, 50, 10);
    line->SetTextUnicode(CUniString(clef + QStringLiteral(" x")));
    CWord* word = AddWord(line, "w1", 0, 0, 10, 10);
    word->SetTextUnicode(CUniString(clef + clef));
    word->AddGlyph()->SetTextUnicode(CUniString(clef));
    // A broken pair: each half is a character.
    word->AddGlyph()->SetTextUnicode(CUniString(QString(QChar(0xD834)) + QChar(0xD834)));

    const CDocumentStatistics statistics(layout);
    EXPECT_EQ(statistics.characters, 6);
    EXPECT_EQ(statistics.spacesAndTabs, 1);
    EXPECT_EQ(statistics.lineCharacters, 3);
    EXPECT_EQ(statistics.wordCharacters, 2);
    EXPECT_EQ(statistics.glyphCharacters, 3);
}

// Table cells are text regions nested in the table, at any depth: each counts with its text,
// lines, words and glyphs.
TEST(DocumentStatistics, CountsTheCellsOfATable)
{
    CDocumentLayout layout;
    CLayoutRegion* table = AddRegion(&layout, "t1", 0, 0, 100, 100, CLayoutRegion::TYPE_TABLE);
    CLayoutRegion* cell = AddNestedRegion(table, "c1", 0, 0, 50, 50);
    SetText(cell, QStringLiteral("a b"));
    CTextLine* line = AddLine(cell, "l1", 0, 0, 50, 10);
    line->SetTextUnicode(CUniString("a b"));
    CWord* word = AddWord(line, "w1", 0, 0, 10, 10);
    word->SetTextUnicode(CUniString("a"));
    word->AddGlyph()->SetTextUnicode(CUniString("a"));
    // A table in a cell, whose own cell holds text.
    CLayoutRegion* inner = AddNestedRegion(cell, "t2", 0, 20, 50, 50, CLayoutRegion::TYPE_TABLE);
    SetText(AddNestedRegion(inner, "c2", 0, 20, 50, 50), QStringLiteral("cd"));

    const CDocumentStatistics statistics(layout);
    EXPECT_EQ(statistics.regions, 4);
    EXPECT_EQ(statistics.textRegions, 2);
    EXPECT_EQ(statistics.characters, 4);
    EXPECT_EQ(statistics.spacesAndTabs, 1);
    EXPECT_EQ(statistics.textLines, 1);
    EXPECT_EQ(statistics.lineCharacters, 3);
    EXPECT_EQ(statistics.words, 1);
    EXPECT_EQ(statistics.glyphs, 1);
}

// Placing a glyph or word outside any word or line makes the layout's temporary region, line and
// word; while they hold nothing they are not part of the page and are not counted. Pending objects
// in them are.
TEST(DocumentStatistics, CountsTheTemporaryHoldersOnlyWhileTheyHoldSomething)
{
    CDocumentLayout layout;
    AddRegion(&layout, "r1", 0, 0, 50, 50);
    CWord* pending = layout.GetTempWord();
    ASSERT_EQ(layout.GetRegionCount(), 2);

    CDocumentStatistics statistics(layout);
    EXPECT_EQ(statistics.regions, 1);
    EXPECT_EQ(statistics.textRegions, 1);
    EXPECT_EQ(statistics.textLines, 0);
    EXPECT_EQ(statistics.words, 0);

    pending->AddGlyph()->SetTextUnicode(CUniString("a"));
    statistics = CDocumentStatistics(layout);
    EXPECT_EQ(statistics.regions, 2);
    EXPECT_EQ(statistics.textLines, 1);
    EXPECT_EQ(statistics.words, 1);
    EXPECT_EQ(statistics.glyphs, 1);
}
