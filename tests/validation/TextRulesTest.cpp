// The text rules: missing texts, deprecated, replacement and pending characters, and the
// consistency of line breaks, spaces, object counts and the texts of parents and children.

#include "ValidationTestSupport.h"

#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "foundation/TextFilter.h"
#include "layout/PageBuilderSupport.h"

using namespace Ostrel;
using namespace Ostrel::ValidationTest;

namespace {

using V = CDocLayoutValidator;
using namespace PageBuilder;

// Sets the Unicode text of an object of any level. The type ID selects the cast, and a layout
// region keeps its text in its text region info, so such a region must be a text region.
void SetText(CRegion* object, const QString& text)
{
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        TextRegionInfoOf(object)->SetTextUnicode(text);
        break;
    case CRegion::TYPE_TEXT_LINE:
        static_cast<CTextLine*>(object)->SetTextUnicode(text);
        break;
    case CRegion::TYPE_WORD:
        static_cast<CWord*>(object)->SetTextUnicode(text);
        break;
    default:
        // Everything that is not a region, line or word is taken to be a glyph. The cast is
        // unchecked, so callers must not pass any other kind of object.
        static_cast<CGlyph*>(object)->SetTextUnicode(text);
    }
}

// Returns the object with its own type rather than as a CRegion, so that the result can go
// straight into AddLine, AddWord or AddGlyph as the parent.
template <class Object>
Object* WithText(Object* object, const QString& text)
{
    SetText(object, text);
    return object;
}

} // namespace

// The two checks split the cases: plain text without Unicode text is a warning, no text of either
// kind is a note. Region r1 has the first fault and line l1 the second, while w1 and r2 have
// Unicode text and pass.
TEST(TextRulesTest, MissingUnicodeTextAndMissingText)
{
    CDocumentLayout layout;
    CLayoutRegion* plainOnly = AddRegion(&layout, "r1", 0, 0, 100, 100);
    // The plain text is set directly because SetText would fill in the Unicode text and remove the
    // case under test.
    TextRegionInfoOf(plainOnly)->SetTextPlain("abc");
    CTextLine* line = AddLine(plainOnly, "l1", 0, 0, 100, 50);
    WithText(AddWord(line, "w1", 0, 0, 50, 50), "abc");
    WithText(AddRegion(&layout, "r2", 200, 0, 300, 100), "text");
    // A separator carries no text, so it must not be listed as lacking one.
    AddRegion(&layout, "s1", 400, 0, 410, 100, CLayoutRegion::TYPE_SEPARATOR);
    // A line without a parent region is checked as well, and l2 appears next to l1 in the note.
    AddLine(layout.GetTempTextRegion(), "l2");
    EXPECT_EQ(Findings(&layout, V::VALIDATE_UNICODE_TEXT_DEFINED | V::VALIDATE_TEXT_DEFINED),
              "Notes\n  No text | Some text regions have no text ground-truth.\n"
              "    Text line l1 -> l1\n    Text line l2 -> l2\n"
              "Warnings\n  No Unicode text defined | Some text regions have plain text defined "
              "but not Unicode text.\n    Region r1 -> r1\n");
    // The only word has a text, so nothing is left once the regions and lines are filtered out.
    EXPECT_EQ(Findings(&layout, V::VALIDATE_TEXT_DEFINED, V::FILTER_WORD), "");
}

// Each object carries a different mix of characters, so every finding can be traced to one text.
// Deprecated characters come from the rules of a text filter, whereas the replacement and pending
// characters are found without one.
TEST(TextRulesTest, DeprecatedReplacementAndPendingCharacters)
{
    CDocumentLayout layout;
    CLayoutRegion* region =
        WithText(AddRegion(&layout, "r1", 0, 0, 100, 100), QStringLiteral("fi\u00a0x"));
    // U+F51C lies in the private use area. The check reports it as a pending character.
    CTextLine* line = WithText(AddLine(region, "l1", 0, 0, 100, 50), QStringLiteral("x\uf51c"));
    CWord* word = WithText(AddWord(line, "w1", 0, 0, 50, 50), QStringLiteral("\ufffd"));
    WithText(AddGlyph(word, "g1", 0, 0, 10, 50), QStringLiteral("a\u00a0"));
    // This glyph has no text and must pass through all three character checks without a finding.
    AddGlyph(word, "g2", 10, 0, 20, 50);
    auto* rules = new CParameterMap();
    // The code points to the left of := are the ones looked for, and the finding lists them in the
    // same form.
    rules->Add(new CStringParameter("rule", "", CUniString("00A0:=0020")));
    // A rule can match a sequence: the two code points stand for "f" followed by "i", as in the
    // text of r1.
    rules->Add(new CStringParameter("rule", "", CUniString("0066,0069:=FB01|W")));
    CTextFilter filter(rules);

    // Region r1 matches both rules and gets one entry naming both, with the sequence first
    // although its rule was added second. Glyph g1 matches only the rule for U+00A0.
    EXPECT_EQ(Findings(&layout, V::VALIDATE_DEPRECATED_CHARACTERS, 0, nullptr, &filter),
              "Warnings\n  Deprecated Characters | Some text elements contain deprecated "
              "Unicode characters.\n"
              "    Region r1 | Deprecated characters found: \\n0066,0069; 00A0 -> r1\n"
              "    Glyph g1 | Deprecated characters found: \\n00A0 -> g1\n");
    // Without a filter there are no rules, so no character counts as deprecated.
    EXPECT_EQ(Findings(&layout, V::VALIDATE_DEPRECATED_CHARACTERS), "");
    // The two checks differ in severity: a replacement character is a note, a pending one a
    // warning. The \\n in the expected text is a backslash and an "n" in the output, not a line
    // break.
    EXPECT_EQ(
        Findings(&layout, V::VALIDATE_REPLACEMENT_CHARACTER | V::VALIDATE_PENDING_CHARACTER, 0),
        "Notes\n  Replacement Character | Some text elements contain the replacement "
        "character (Unicode U+FFFD).\n"
        "    Word w1 | Replacement character(s) found.\\n -> w1\n"
        "Warnings\n  Pending Character | Some text elements contain one or more pending "
        "characters.\n    Text line l1 | Pending character(s) found.\\n -> l1\n");
}

// One text can break several rules and then gets one entry for each. What is allowed depends on
// the level: regions may hold line breaks inside their text, lines may hold spaces but no breaks,
// and words may hold neither.
TEST(TextRulesTest, LineBreaksAndSpaces)
{
    CDocumentLayout layout;
    // The second text ends in a lone carriage return, which is not reported as a trailing line
    // break, so r2 is absent below. The fourth has a leading, a double and a trailing space and
    // yields three entries.
    const char* texts[] = {"a\r\nb\r\n", "a\r", "\r\nx", " a  b ", "a \r\nb"};
    // The temporary string behind c_str() lives until the end of the whole statement, so the ID
    // stays valid during the call.
    for (int i = 0; i < 5; ++i)
        WithText(AddRegion(&layout, ("r" + std::to_string(i + 1)).c_str(), 0, 0, 10, 10), texts[i]);
    // Region r6 has no text of its own, so its two lines are neither counted nor compared with it.
    CLayoutRegion* region = AddRegion(&layout, "r6", 0, 0, 100, 100);
    // In a line a lone line feed is enough to count as a line break.
    WithText(AddLine(region, "l1", 0, 0, 100, 40), "a\nb ");
    CWord* word =
        WithText(AddWord(AddLine(region, "l2", 0, 50, 100, 90), "w1", 0, 50, 50, 90), "a b");
    // The word has three characters, "a", the space and "b", but one glyph. The count is reported,
    // and the glyph's text is then not compared with the word's.
    WithText(AddGlyph(word, "g1", 0, 50, 10, 90), "\n");
    EXPECT_EQ(Findings(&layout, V::VALIDATE_TEXT_CONTENT),
              "Warnings\n  Text content | Some text elements have suspicious content.\n"
              "    Region r1 has a trailing line break | Trailing line break found in text "
              "content -> r1\n"
              "    Region r3 starts with a line break | Line break found at the beginning of "
              "the text content -> r3\n"
              "    Region r4 has a trailing space | Trailing space found in text content -> r4\n"
              "    Region r4 starts with a space | Space found at the beginning of the text "
              "content -> r4\n"
              "    Region r4 has multiple spaces | Multiple spaces found in text content -> r4\n"
              "    Region r5: space before or after line break | A space was found directly "
              "before or after a line break in the text content -> r5\n"
              "    Text line l1 contains a line break | Line break found in text content -> l1\n"
              "    Text line l1 has a trailing space | Trailing space found in text content -> "
              "l1\n"
              "    Word w1 contains spaces | Space(s) found in text content -> w1\n"
              "    Word w1 has inconsistent glyph count | The number of glyph objects (1) does "
              "not equal the number of characters in the text content (3). -> w1\n"
              "    Glyph g1 contains a line break | Line break found in text content -> g1\n");
    // The entries of g1's parents disappear, including the glyph count, which belongs to the word.
    EXPECT_EQ(Findings(&layout, V::VALIDATE_TEXT_CONTENT, V::FILTER_GLYPH),
              "Warnings\n  Text content | Some text elements have suspicious content.\n"
              "    Glyph g1 contains a line break | Line break found in text content -> g1\n");
}

// Children are first counted against the parts of the parent's text, and their texts are compared
// only if the numbers agree. Each branch below stops at a different point of that sequence.
TEST(TextRulesTest, CountsAndChildTexts)
{
    CDocumentLayout layout;
    // Three lines against four lines of text: counted, not compared.
    CLayoutRegion* r1 = WithText(AddRegion(&layout, "r1", 0, 0, 100, 300), "a\r\nb\r\n\r\nc");
    // The lines lie below one another, at 0 to 90, 100 to 190 and 200 to 290. Their text "x"
    // matches no part of the region's text, so a comparison would add entries. The four parts are
    // "a", "b", an empty one and "c": the empty line counts.
    for (int i = 0; i < 3; ++i)
        WithText(AddLine(r1, ("l" + std::to_string(i + 1)).c_str(), 0, i * 100, 100, i * 100 + 90),
                 "x");
    // Lines are paired with the region's text top to bottom, whatever their stored order.
    CLayoutRegion* r2 = WithText(AddRegion(&layout, "r2", 200, 0, 300, 300), "one\r\ntwo");
    WithText(AddLine(r2, "lb", 200, 200, 300, 290), "zwei");
    // This line is added second but lies on top, so it is paired with "one" and matches. Line lb
    // gets "two" and is reported for "zwei".
    WithText(AddLine(r2, "la", 200, 0, 300, 90), "one");
    // Words without a text of their own are not compared.
    CLayoutRegion* r3 = AddRegion(&layout, "r3", 400, 0, 900, 300);
    CTextLine* l4 = WithText(AddLine(r3, "l4", 400, 0, 900, 90), "ab cd");
    WithText(AddWord(l4, "wx", 400, 0, 450, 90), "ab");
    // The textless word still counts, which makes two words for the two parts of "ab cd". It is
    // paired with "cd" but gives no mismatch.
    AddWord(l4, "wy", 500, 0, 550, 90);
    // Three parts face two word objects, so only the count is reported and the texts of wz and wc
    // are not held against the line.
    CTextLine* l5 = WithText(AddLine(r3, "l5", 400, 100, 900, 190), "a b c");
    CWord* wz = WithText(AddWord(l5, "wz", 400, 100, 450, 190), "ab");
    CWord* wc = WithText(AddWord(l5, "wc", 500, 100, 550, 190), "abc");
    // Glyphs are paired with the characters by position: b lies left of a.
    WithText(AddGlyph(wz, "ga", 430, 100, 440, 190), "a");
    // The left edge of gb is 400 and that of ga 430, so gb is paired with "a" and ga with "b".
    // Both disagree, and they are reported from left to right, not in the order they were added.
    WithText(AddGlyph(wz, "gb", 400, 100, 410, 190), "b");
    // Glyphs without text are counted too: wc has two for the three characters of "abc".
    AddGlyph(wc, "g1", 500, 100, 510, 190);
    AddGlyph(wc, "g2", 520, 100, 530, 190);
    EXPECT_EQ(Findings(&layout, V::VALIDATE_TEXT_CONTENT),
              "Warnings\n  Text content | Some text elements have suspicious content.\n"
              "    Region r1 has multiple line breaks | Multiple line breakes found in text "
              "content -> r1\n"
              "    Region r1 has inconsistent line count | The number of text line objects (3) "
              "does not equal the number of lines in the text content (4). -> r1\n"
              "    Text of line lb does not match text of region r2 | The text content of the "
              "text line does not match the corresponding text of the parent region. -> lb\n"
              "    Text line l5 has inconsistent word count | The number of word objects (2) "
              "does not equal the number of words in the text content (3). -> l5\n"
              "    Text of glyph gb does not match text of word wz | The text content of the "
              "glyph does not match the corresponding text of the parent word. -> gb\n"
              "    Text of glyph ga does not match text of word wz | The text content of the "
              "glyph does not match the corresponding text of the parent word. -> ga\n"
              "    Word wc has inconsistent glyph count | The number of glyph objects (2) does "
              "not equal the number of characters in the text content (3). -> wc\n");
}

TEST(TextRulesTest, ChildrenAreFoundPastParentsWithoutChildren)
{
    // A text region without lines and a separator before the region whose lines are compared,
    // a line without words before the line whose words are, a word without glyphs before the
    // word whose glyph is: each parent is compared with its own children only.
    CDocumentLayout layout;
    WithText(AddRegion(&layout, "r0", 0, 0, 100, 100), "p");
    AddRegion(&layout, "s1", 150, 0, 160, 100, CLayoutRegion::TYPE_SEPARATOR);
    // The text splits into "x" and "y w", one part for each of the two lines added below.
    CLayoutRegion* r2 = WithText(AddRegion(&layout, "r2", 200, 0, 600, 300), "x\r\ny w");
    WithText(AddLine(r2, "la", 200, 0, 600, 90), "x");
    // The line says "y v" where the region says "y w", which is the mismatch at line level.
    CTextLine* lb = WithText(AddLine(r2, "lb", 200, 100, 600, 190), "y v");
    WithText(AddWord(lb, "wy", 200, 100, 250, 190), "y");
    // The word is compared with "v" from its line, not with "w" from the region. A difference
    // higher up is not carried down; each level is measured against the text of its direct parent.
    CWord* wv = WithText(AddWord(lb, "wv", 300, 100, 350, 190), "u");
    // The expected character is "u", the word's own text, even though that text is itself reported
    // as wrong.
    WithText(AddGlyph(wv, "g1", 300, 100, 310, 190), "q");
    EXPECT_EQ(Findings(&layout, V::VALIDATE_TEXT_CONTENT),
              "Warnings\n  Text content | Some text elements have suspicious content.\n"
              "    Text of line lb does not match text of region r2 | The text content of the "
              "text line does not match the corresponding text of the parent region. -> lb\n"
              "    Text of word wv does not match text of line lb | The text content of the "
              "word does not match the corresponding text of the parent text line. -> wv\n"
              "    Text of glyph g1 does not match text of word wv | The text content of the "
              "glyph does not match the corresponding text of the parent word. -> g1\n");
}

TEST(TextRulesTest, EveryRunReadsTheTextsAfresh)
{
    // The validator keeps no text from one run to the next: an edit and its reversal between
    // runs are seen.
    CDocumentLayout layout;
    CLayoutRegion* region = WithText(AddRegion(&layout, "r1", 0, 0, 100, 100), "ab");
    CTextLine* line = WithText(AddLine(region, "l1", 0, 0, 100, 90), "ab");
    CWord* word = WithText(AddWord(line, "w1", 0, 0, 100, 90), "ab");
    CGlyph* glyph = WithText(AddGlyph(word, "g1", 0, 0, 40, 90), "a");
    WithText(AddGlyph(word, "g2", 50, 0, 90, 90), "b");
    // One validator serves all the runs, since a new one for each run could not show that
    // something was kept. It holds the layout by pointer and so works on the edited objects.
    CDocLayoutValidator validator(&layout, nullptr, V::VALIDATE_TEXT_CONTENT, V::FILTER_EVERYTHING,
                                  nullptr);
    const std::string mismatch =
        "Warnings\n  Text content | Some text elements have suspicious content.\n"
        "    Text of glyph g1 does not match text of word w1 | The text content of the glyph "
        "does not match the corresponding text of the parent word. -> g1\n";
    // The third run repeats the first. It fails if the text "z" or the finding of the second run
    // is still around.
    const std::pair<const char*, std::string> runs[] = {{"a", ""}, {"z", mismatch}, {"a", ""}};
    for (const auto& [text, expected] : runs) {
        glyph->SetTextUnicode(text);
        validator.Run();
        // The glyph's text is added to the failure message to tell which run went wrong.
        EXPECT_EQ(Dump(validator.GetResult()), expected) << text;
    }
}

// Checks that the validator pairs children with the parent's text by reading direction and
// character boundaries. The first half must give no findings; then only the direction is changed,
// which shows that the direction made the right-to-left texts agree.
TEST(TextRulesTest, ChildTextsAsTheEditorSharesThemOut)
{
    // The texts that propagation gives: in a right-to-left region the rightmost word and glyph
    // take the first part, but the digits of a number go from the left; a character beyond the
    // basic plane is one glyph's.
    CDocumentLayout layout;
    CLayoutRegion* r1 = AddRegion(&layout, "r1", 0, 0, 300, 100);
    // The direction is set on the region only, and the words and glyphs below are paired according
    // to it.
    TextRegionInfoOf(r1)->SetReadingDirection(CUniString("right-to-left"));
    CTextLine* l1 = WithText(AddLine(r1, "l1", 0, 0, 300, 90), "\u05D0\u05D1 12 \u05D2\u05D3");
    // The leftmost word holds the last part of the line's text, because the text is stored in
    // reading order and the line is read from the right.
    CWord* wl = WithText(AddWord(l1, "wl", 0, 0, 100, 90), "\u05D2\u05D3");
    CWord* wn = WithText(AddWord(l1, "wn", 120, 0, 180, 90), "12");
    CWord* wr = WithText(AddWord(l1, "wr", 200, 0, 300, 90), "\u05D0\u05D1");
    // Within the word the same applies: the left glyph has the second letter and the right glyph
    // the first.
    WithText(AddGlyph(wl, "gd", 0, 0, 40, 90), "\u05D3");
    WithText(AddGlyph(wl, "gc", 50, 0, 90, 90), "\u05D2");
    // The digits run from left to right, so the left glyph has "1" although the region is read
    // from the right.
    WithText(AddGlyph(wn, "g1", 120, 0, 140, 90), "1");
    WithText(AddGlyph(wn, "g2", 150, 0, 170, 90), "2");
    WithText(AddGlyph(wr, "gb", 200, 0, 240, 90), "\u05D1");
    WithText(AddGlyph(wr, "ga", 250, 0, 290, 90), "\u05D0");
    CLayoutRegion* r2 = AddRegion(&layout, "r2", 0, 200, 300, 300);
    // Line l2 has no text, so w2 and w3 can share one box without being counted or compared
    // against it.
    CTextLine* l2 = AddLine(r2, "l2", 0, 200, 300, 290);
    // U+1D538 is one character of two UTF-16 code units.
    CWord* w2 = WithText(AddWord(l2, "w2", 0, 200, 300, 290), "a\U0001D538b");
    WithText(AddGlyph(w2, "g1", 0, 200, 40, 290), "a");
    // Three glyphs face four UTF-16 code units. Counting code units would report an inconsistent
    // glyph count and split this character between two glyphs.
    WithText(AddGlyph(w2, "g2", 50, 200, 90, 290), "\U0001D538");
    WithText(AddGlyph(w2, "g3", 100, 200, 140, 290), "b");
    // A letter with a combining mark (U+0301) is one glyph's when the glyphs are letters.
    CWord* w3 = WithText(AddWord(l2, "w3", 0, 200, 300, 290), "e\u0301b");
    // The word has three code points but two glyphs, so the mark must be kept with its letter for
    // the count to agree.
    WithText(AddGlyph(w3, "g4", 0, 200, 40, 290), "e\u0301");
    WithText(AddGlyph(w3, "g5", 50, 200, 90, 290), "b");
    EXPECT_EQ(Findings(&layout, V::VALIDATE_TEXT_CONTENT), "");

    // Left to right again, the same texts disagree.
    TextRegionInfoOf(r1)->SetReadingDirection(CUniString("left-to-right"));
    // Now wl is paired with the first part and wr with the last, so both words and all four of
    // their glyphs disagree. The number stays in the middle and its digits already ran from the
    // left, so wn, g1 and g2 are not reported.
    EXPECT_EQ(Findings(&layout, V::VALIDATE_TEXT_CONTENT),
              "Warnings\n  Text content | Some text elements have suspicious content.\n"
              "    Text of word wl does not match text of line l1 | The text content of the "
              "word does not match the corresponding text of the parent text line. -> wl\n"
              "    Text of word wr does not match text of line l1 | The text content of the "
              "word does not match the corresponding text of the parent text line. -> wr\n"
              "    Text of glyph gd does not match text of word wl | The text content of the "
              "glyph does not match the corresponding text of the parent word. -> gd\n"
              "    Text of glyph gc does not match text of word wl | The text content of the "
              "glyph does not match the corresponding text of the parent word. -> gc\n"
              "    Text of glyph gb does not match text of word wr | The text content of the "
              "glyph does not match the corresponding text of the parent word. -> gb\n"
              "    Text of glyph ga does not match text of word wr | The text content of the "
              "glyph does not match the corresponding text of the parent word. -> ga\n");
}
