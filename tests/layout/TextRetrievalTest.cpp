/*
 * Checks how text travels between region, line, word and glyph. Upwards, an object without usable
 * text of its own joins the texts of its children; downwards, a child without text takes its share
 * of the text above it. Both directions order the objects by their place on the page and by the
 * region's reading direction, so the fixture gives each object a rectangle. Where counts or texts
 * are missing, the result is empty or cut short and a message explains why.
 */
#include "layout/TextLevelTestSupport.h"

#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/Word.h"

#include <string>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::TextLevelTest;

namespace {

const char* const LINE_SENTENCE = "At least one text line of the region has no text content.";
const char* const WORD_SENTENCE = "At least one word of the text line has no text content.";
const char* const GLYPH_SENTENCE = "At least one glyph of the word has no text content.";

// Converts to UTF-8, the form in which the expected strings are written.
std::string Text(const CUniString& text)
{
    return text.toStdString();
}

// Objects side by side, 10 wide, the first at left; empty texts stay unset.
class TextRetrievalTest : public TextPage
{
protected:
    CTextLine* AddLine(int left, int top, const char* text = "")
    {
        CTextLine* line = info->AddTextLine();
        // Order comes from this rectangle and not from the order of adding, so tests can add lines
        // out of sequence.
        SetRectangle(line, left, top, left + 50, top + 10);
        line->SetTextUnicode(CUniString(text));
        return line;
    }

    // One object per text, each made by add, left to right.
    template <typename Object, typename Add>
    static std::vector<Object*> AddInRow(const std::vector<const char*>& texts, Add add)
    {
        std::vector<Object*> objects;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            Object* object = add();
            // Object i spans 10i to 10i + 8, so the third one lies from 20 to 28 and neighbours
            // keep a gap of 2.
            SetRectangle(object, 10 * static_cast<int>(i), 0, 10 * static_cast<int>(i) + 8, 10);
            object->SetTextUnicode(CUniString(texts[i]));
            objects.push_back(object);
        }
        return objects;
    }

    std::vector<CWord*> AddWords(CTextLine* line, const std::vector<const char*>& texts)
    {
        return AddInRow<CWord>(texts, [line] { return line->AddWord(); });
    }

    std::vector<CGlyph*> AddGlyphs(CWord* word, const std::vector<const char*>& texts)
    {
        return AddInRow<CGlyph>(texts, [word] { return word->AddGlyph(); });
    }

    std::string Texts(const std::vector<CGlyph*>& glyphs)
    {
        std::string texts;
        // Own text comes first, then the share of the word's text. The brackets keep empty shares
        // visible: two glyphs that get nothing give "[][]".
        for (CGlyph* glyph : glyphs)
            texts += "[" + Text(glyph->RetrieveText(false, true, nullptr)) + "]";
        return texts;
    }

    std::string Texts(const std::vector<CWord*>& words)
    {
        std::string texts;
        // The flags allow the word's own text and its share of the line, but not its glyphs, so
        // the result shows what comes from above.
        for (CWord* word : words)
            texts += "[" + Text(word->RetrieveText(false, true, false, true, nullptr, false)) + "]";
        return texts;
    }

    void SetRightToLeft(const char* direction = "right-to-left")
    {
        info->SetReadingDirection(CUniString(direction));
    }
};

} // namespace

TEST_F(TextRetrievalTest, RegionOwnTextWinsOnlyWhenAskedAndPlainTextOnlyWithoutUnicodeOnly)
{
    AddLine(0, 0, "from line");
    info->SetTextPlain(CUniString("plain"));
    // The flags are unicodeOnly, use of the region's own text, the messages, and acceptance of
    // incomplete text. Plain text counts here because unicodeOnly is off.
    EXPECT_EQ(Text(info->RetrieveText(false, true, nullptr, false)), "plain");
    EXPECT_EQ(Text(info->RetrieveText(true, true, nullptr, false)), "from line");
    // The region's own text isn't asked for, so the lines are read although plain text is set.
    EXPECT_EQ(Text(info->RetrieveText(false, false, nullptr, false)), "from line");
    info->SetTextUnicode(CUniString("unicode"));
    EXPECT_EQ(Text(info->RetrieveText(true, true, nullptr, false)), "unicode");

    CLayoutRegion bare(layout, "bare", false);
    auto* bareInfo = dynamic_cast<CTextRegionInfo*>(bare.GetRegionInfo());
    ASSERT_NE(bareInfo, nullptr);
    // Starts with old content to show that the call clears it even when there is nothing to
    // report.
    CUniString messages("old");
    EXPECT_EQ(Text(bareInfo->RetrieveText(false, true, &messages, false)), "");
    EXPECT_EQ(Text(messages), "");
}

TEST_F(TextRetrievalTest, RegionJoinsLinesTopToBottomThenLeftToRight)
{
    // Added in an order that matches neither rule. The two upper lines share top 10, so their left
    // edges 0 and 30 decide between them.
    AddLine(0, 40, "lower");
    AddLine(30, 10, "upper right");
    AddLine(0, 10, "upper left");
    EXPECT_EQ(Text(info->RetrieveText(false, false, nullptr, false)),
              "upper left\r\nupper right\r\nlower");
}

TEST_F(TextRetrievalTest, RegionWithALineWithoutTextIsEmptyUnlessIncompleteIsAccepted)
{
    AddLine(0, 0, "first");
    AddLine(0, 20);
    AddLine(0, 40, "third");
    struct Case
    {
        bool acceptIncomplete;
        const char* text;
    };
    // The message is the same whether or not the gap is accepted. When it is, the middle line
    // still takes its place as an empty line between two breaks. The old content of messages is
    // replaced.
    for (const Case& c : {Case{false, ""}, Case{true, "first\r\n\r\nthird"}}) {
        CUniString messages("old");
        EXPECT_EQ(Text(info->RetrieveText(false, false, &messages, c.acceptIncomplete)), c.text);
        EXPECT_EQ(Text(messages), LINE_SENTENCE);
    }
}

TEST_F(TextRetrievalTest, RegionMessagesKeepWhatTheLastLineLeftThere)
{
    CTextLine* first = AddLine(0, 0);
    // Reading stops at the first word without text, so this line gives "a " with the space already
    // added and leaves out "c".
    AddWords(first, {"a", "", "c"});
    CTextLine* last = AddLine(0, 20);
    // Here the first word is the gap, so the line gives nothing and the region's text ends right
    // after the line break.
    AddWords(last, {"", "y"});
    CUniString messages;
    EXPECT_EQ(Text(info->RetrieveText(false, false, &messages, true)), "a \r\n");
    // Each line overwrites the messages of the one before it. What remains is the word message of
    // the last line, and the region appends its own because that line came out empty.
    EXPECT_EQ(Text(messages), std::string(WORD_SENTENCE) + LINE_SENTENCE);
}

TEST_F(TextRetrievalTest, LineJoinsWordsInTheRegionsReadingDirection)
{
    CTextLine* line = AddLine(0, 0);
    AddWords(line, {"one", "two", "three"});
    struct Case
    {
        const char* direction;
        const char* text;
    };
    // The unset case must come first, since a direction stays in place for the cases after it. The
    // comparison is case-sensitive: "Right-To-Left" is read as left to right.
    for (const Case& c :
         {Case{nullptr, "one two three"}, Case{"right-to-left", "three two one"},
          Case{"Right-To-Left", "one two three"}, Case{"left-to-right", "one two three"}}) {
        if (c.direction != nullptr)
            SetRightToLeft(c.direction);
        EXPECT_EQ(Text(line->RetrieveText(false, false, true, false, nullptr, false)), c.text)
            << (c.direction ? c.direction : "unset");
    }
}

TEST_F(TextRetrievalTest, LineWithAWordWithoutText)
{
    CTextLine* line = AddLine(0, 0);
    AddWords(line, {"one", "", "three"});
    // Gives the line something to fall back on when its words can't supply the text.
    info->SetTextUnicode(CUniString("region line"));

    CUniString messages;
    // With incomplete text accepted, the words before the gap are returned, including the space
    // after "one".
    EXPECT_EQ(Text(line->RetrieveText(false, false, true, false, &messages, true)), "one ");
    EXPECT_EQ(Text(messages), WORD_SENTENCE);

    // The words fail first, then the region's text is used. It has one line for one line object,
    // so the whole text is the share, and the message about the words stays.
    EXPECT_EQ(Text(line->RetrieveText(false, false, true, true, &messages, false)), "region line");
    EXPECT_EQ(Text(messages), WORD_SENTENCE);
    // With neither the parent nor incomplete text allowed, a single gap empties the result.
    EXPECT_EQ(Text(line->RetrieveText(false, false, true, false, &messages, false)), "");
}

TEST_F(TextRetrievalTest, LinesShareTheRegionTextByPosition)
{
    // Added first but placed lower, so it must get the second line of the region's text.
    CTextLine* lower = AddLine(0, 40);
    CTextLine* upper = AddLine(0, 10);
    info->SetTextUnicode(CUniString("first\r\nsecond"));
    EXPECT_EQ(Text(upper->RetrieveText(false, false, false, true, nullptr, false)), "first");
    EXPECT_EQ(Text(lower->RetrieveText(false, false, false, true, nullptr, false)), "second");

    // A line that is not among its parent's lines gets nothing.
    CTextLine stray(layout, "stray", region, false);
    SetRectangle(&stray, 0, 0, 5, 5);
    EXPECT_EQ(Text(stray.RetrieveText(false, false, false, true, nullptr, false)), "");

    // The plain text is shared only without unicodeOnly.
    info->SetTextUnicode(CUniString());
    // The Unicode text was cleared just before, because it would take precedence over the plain
    // text.
    info->SetTextPlain(CUniString("p1\r\np2"));
    EXPECT_EQ(Text(lower->RetrieveText(false, false, false, true, nullptr, false)), "p2");
    EXPECT_EQ(Text(lower->RetrieveText(true, false, false, true, nullptr, false)), "");
}

TEST_F(TextRetrievalTest, LinesOfAnotherCountThanTheRegionTextGetNothingAndAMessage)
{
    std::vector<CTextLine*> lines = {AddLine(0, 0), AddLine(0, 20), AddLine(0, 40)};
    info->SetTextUnicode(CUniString("first\r\nsecond"));
    // Two texts for three lines: none is handed out, not even to the first two, and each line
    // reports the mismatch.
    for (CTextLine* line : lines) {
        CUniString messages;
        EXPECT_EQ(Text(line->RetrieveText(false, true, true, true, &messages, false)), "");
        EXPECT_EQ(Text(messages), "The number of lines in the text content of the parent region "
                                  "(2)\ndoesn't equal the number of text line objects (3).\n");
    }
}

TEST_F(TextRetrievalTest, WordJoinsGlyphsInTheRegionsReadingDirection)
{
    CWord* word = AddWords(AddLine(0, 0), {""})[0];
    // Three Hebrew letters, listed from left to right on the page. Without a reading direction
    // they are joined in that order; with right to left the order is reversed.
    AddGlyphs(word, {"\u05D0", "\u05D1", "\u05D2"});
    EXPECT_EQ(Text(word->RetrieveText(false, false, true, false, nullptr, false)),
              "\u05D0\u05D1\u05D2");
    SetRightToLeft();
    EXPECT_EQ(Text(word->RetrieveText(false, false, true, false, nullptr, false)),
              "\u05D2\u05D1\u05D0");
}

// In right-to-left text the glyphs are read from the right, but numbers and Latin letters from
// the left, as the bidirectional algorithm shows them; shared out again, each glyph gets back
// the character it holds.
TEST_F(TextRetrievalTest, RightToLeftWordsReadNumbersAndLatinLettersFromTheLeft)
{
    struct Case
    {
        std::vector<const char*> glyphs; // left to right on the page
        const char* word;
    };
    // The page is read from the right, but a run of digits or Latin letters keeps its inner order.
    // In the second case bet and alef come first, then "12" as a unit. A point between digits, a
    // percent sign after them and a hyphen between Latin letters belong to the run, which gives
    // "3.14", "50%" and "a-b". An ampersand between numbers doesn't, so "1", "&", "2" turns into
    // "2&1".
    const Case cases[] = {
        {{"2", "0", "2", "4"}, "2024"},
        {{"1", "2", "\u05D0", "\u05D1"}, "\u05D1\u05D012"},
        {{"\u05D0", "3", ".", "1", "4", "\u05D1"}, "\u05D13.14\u05D0"},
        {{"5", "0", "%"}, "50%"},
        {{"\u0663", "\u0661", "\u0628"}, "\u0628\u0663\u0661"},
        {{"a", "-", "b", "\u05D0"}, "\u05D0a-b"},
        // A neutral between two numbers is read from the right, and so is one at the edge.
        {{"1", "&", "2"}, "2&1"},
        {{"-", "5"}, "5-"},
    };
    SetRightToLeft();
    CTextLine* line = AddLine(0, 0);
    for (const Case& c : cases) {
        CWord* word = AddWords(line, {""})[0];
        std::vector<CGlyph*> glyphs = AddGlyphs(word, c.glyphs);
        EXPECT_EQ(Text(word->RetrieveText(false, false, true, false, nullptr, false)), c.word);

        // The expected shares are the characters the glyphs started with, in page order.
        std::string held;
        for (const char* glyph : c.glyphs)
            held += "[" + std::string(glyph) + "]";
        // The joined text goes into the word and the glyphs are emptied, so each glyph has to take
        // its character back from the word. For the second case the leftmost glyph must get "1",
        // although the word text starts with bet.
        word->SetTextUnicode(word->RetrieveText(false, false, true, false, nullptr, false));
        for (CGlyph* glyph : glyphs)
            glyph->SetTextUnicode(CUniString());
        EXPECT_EQ(Texts(glyphs), held) << c.word;
        // Removes the word, so the next case again starts with an empty line.
        line->DeleteWord(word, false);
    }
}

TEST_F(TextRetrievalTest, GlyphPlainTextCountsUnlessUnicodeOnly)
{
    CWord* word = AddWords(AddLine(0, 0), {""})[0];
    std::vector<CGlyph*> glyphs = AddGlyphs(word, {"a", "", "c"});
    // Only the plain text fills the gap in the middle, so the result depends on unicodeOnly: "apc"
    // without it, nothing and a message with it.
    glyphs[1]->SetTextPlain(CUniString("p"));
    EXPECT_EQ(Text(word->RetrieveText(false, false, true, false, nullptr, false)), "apc");
    CUniString messages;
    EXPECT_EQ(Text(word->RetrieveText(true, false, true, false, &messages, false)), "");
    EXPECT_EQ(Text(messages), GLYPH_SENTENCE);

    EXPECT_EQ(Text(glyphs[1]->RetrieveText(false, true, nullptr)), "p");
    word->SetTextUnicode(CUniString("xyz"));
    // With unicodeOnly the glyph's "p" is passed over, and as the second of three glyphs it takes
    // the second character of "xyz".
    EXPECT_EQ(Text(glyphs[1]->RetrieveText(true, true, nullptr)), "y");
}

TEST_F(TextRetrievalTest, WordWithAGlyphWithoutTextGivesTheGlyphsBeforeItWhenAccepted)
{
    CWord* word = AddWords(AddLine(0, 0), {""})[0];
    AddGlyphs(word, {"a", "b", "", "d"});
    CUniString messages;
    // Reading ends at the third glyph; the "d" after the gap is not appended.
    EXPECT_EQ(Text(word->RetrieveText(false, false, true, false, &messages, true)), "ab");
    EXPECT_EQ(Text(messages), GLYPH_SENTENCE);
}

TEST_F(TextRetrievalTest, WordsShareTheLineTextInReadingOrder)
{
    CTextLine* line = AddLine(0, 0, "alpha beta gamma");
    std::vector<CWord*> words = AddWords(line, {"", "", ""});
    EXPECT_EQ(Texts(words), "[alpha][beta][gamma]");

    // The shared-out text assembles back to the line's text.
    SetRightToLeft();
    // The words haven't moved, but the rightmost is now read first, so the leftmost gets the last
    // part, "gamma".
    EXPECT_EQ(Texts(words), "[gamma][beta][alpha]");
    // Storing while reading is harmless here: own text is switched off in the call, so each share
    // still comes from the line's text.
    for (CWord* word : words)
        word->SetTextUnicode(word->RetrieveText(false, false, false, true, nullptr, false));
    // Cleared so that the text can only come from the words.
    line->SetTextUnicode(CUniString());
    EXPECT_EQ(Text(line->RetrieveText(false, false, true, false, nullptr, false)),
              "alpha beta gamma");
}

TEST_F(TextRetrievalTest, WordsTakeTheLinesShareOfTheRegionText)
{
    CTextLine* line = AddLine(0, 0);
    std::vector<CWord*> words = AddWords(line, {"", ""});
    // The line has no text either, so the request goes on to the region. As the only line it gets
    // the whole text, which is then split at the space.
    info->SetTextUnicode(CUniString("left right"));
    EXPECT_EQ(Texts(words), "[left][right]");
}

TEST_F(TextRetrievalTest, LineTextOfAnotherWordCountGivesEveryWordNothingAndAMessage)
{
    // The text is split at each space, so the double space yields an empty word in the middle:
    // three parts for two words.
    CTextLine* line = AddLine(0, 0, "alpha  gamma");
    std::vector<CWord*> words = AddWords(line, {"", ""});
    EXPECT_EQ(Texts(words), "[][]");
    CUniString messages;
    words[0]->RetrieveText(false, false, true, true, &messages, false);
    EXPECT_EQ(Text(messages), "The number of words in the text content of the parent line "
                              "(3)\ndoesn't equal the number of word objects (2).\n");
}

TEST_F(TextRetrievalTest, GlyphsShareTheWordTextByCharacterInReadingOrder)
{
    // The word has its own text here and its glyphs have none, so each glyph takes one character
    // by its place in reading order.
    CWord* word = AddWords(AddLine(0, 0), {"\u05D0\u05D1\u05D2"})[0];
    std::vector<CGlyph*> glyphs = AddGlyphs(word, {"", "", ""});
    EXPECT_EQ(Texts(glyphs), "[\u05D0][\u05D1][\u05D2]");
    SetRightToLeft();
    EXPECT_EQ(Texts(glyphs), "[\u05D2][\u05D1][\u05D0]");

    // Shared out under right to left, the glyphs assemble back to the word's text.
    for (CGlyph* glyph : glyphs)
        glyph->SetTextUnicode(glyph->RetrieveText(false, false, nullptr));
    // Cleared so that the word has to be joined from the shares its glyphs now hold.
    word->SetTextUnicode(CUniString());
    EXPECT_EQ(Text(word->RetrieveText(false, false, true, false, nullptr, false)),
              "\u05D0\u05D1\u05D2");
}

TEST_F(TextRetrievalTest, GlyphsTakeCharactersOutsideTheBasicPlaneWhole)
{
    // U+1D538 is one character of two UTF-16 code units.
    CWord* word = AddWords(AddLine(0, 0), {"a\xF0\x9D\x94\xB8"
                                           "b"})[0];
    // The word has four code units but three characters, which matches the three glyphs; counting
    // code units would give them nothing.
    std::vector<CGlyph*> glyphs = AddGlyphs(word, {"", "", ""});
    EXPECT_EQ(Texts(glyphs), "[a][\xF0\x9D\x94\xB8][b]");

    // A lone surrogate is a character of its own.
    CUniString lone;
    lone.append(QChar(0xD835));
    lone.append(QChar('x'));
    lone.append(QChar('y'));
    word->SetTextUnicode(lone);
    // Compared as CUniString, because a lone surrogate has no UTF-8 form and would be lost in
    // Text.
    EXPECT_EQ(glyphs[0]->RetrieveText(false, true, nullptr), CUniString(QString(QChar(0xD835))));
    EXPECT_EQ(Text(glyphs[2]->RetrieveText(false, true, nullptr)), "y");
}

TEST_F(TextRetrievalTest, GlyphsTakeALetterWithItsMarksWhenThereIsOneGlyphPerLetter)
{
    // "e" with a combining acute (U+0301), then "b": three characters, two letters.
    const char* const text = "e\xCC\x81"
                             "b";
    // The number of glyphs picks the way of splitting. Two glyphs match the two letters, so "e"
    // keeps its accent; three match the characters, so the accent gets a glyph of its own; four
    // match neither and get nothing.
    const struct
    {
        std::vector<const char*> glyphs;
        const char* shares;
    } cases[] = {
        {{"", ""}, "[e\xCC\x81][b]"},
        {{"", "", ""}, "[e][\xCC\x81][b]"},
        {{"", "", "", ""}, "[][][][]"},
    };
    for (const auto& c : cases) {
        CWord* word = AddWords(AddLine(0, 0), {text})[0];
        EXPECT_EQ(Texts(AddGlyphs(word, c.glyphs)), c.shares) << c.glyphs.size() << " glyphs";
    }
}

TEST_F(TextRetrievalTest, WordTextOfAnotherCharacterCountGivesEveryGlyphNothingAndAMessage)
{
    // "a", "b" and one character outside the basic plane make three, and the message counts them
    // that way, not as four code units.
    CWord* word = AddWords(AddLine(0, 0), {"ab\xF0\x9D\x94\xB8"})[0];
    std::vector<CGlyph*> glyphs = AddGlyphs(word, {"", ""});
    EXPECT_EQ(Texts(glyphs), "[][]");
    CUniString messages;
    glyphs[1]->RetrieveText(false, true, &messages);
    EXPECT_EQ(Text(messages), "The number of glyphs in the text content of the parent word "
                              "(3)\ndoesn't equal the number of glyph objects (2).\n");
}

TEST_F(TextRetrievalTest, GlyphsReachTheRegionTextThroughLineAndWord)
{
    CTextLine* line = AddLine(0, 0);
    CWord* word = AddWords(line, {""})[0];
    std::vector<CGlyph*> glyphs = AddGlyphs(word, {"", ""});
    // Neither word nor line has text, so a glyph's request climbs to the region and is narrowed on
    // the way back: the only line, its only word, then one character each.
    info->SetTextUnicode(CUniString("ok"));
    EXPECT_EQ(Texts(glyphs), "[o][k]");

    // Without a parent there is nowhere to ask, so the result is empty.
    CGlyph orphan(layout, "orphan", nullptr, false);
    EXPECT_EQ(Text(orphan.RetrieveText(false, true, nullptr)), "");
}
