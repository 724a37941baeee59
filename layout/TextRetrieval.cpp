// The text of the four text levels: own text, assembled from the level below or the share of
// the level above. Words and glyphs of a right-to-left region are assembled and distributed in
// the same order (rightmost first, numbers and Latin letters within a word from the left), so
// that a distributed text assembles back to itself; glyphs take whole Unicode characters, or
// whole letters with their marks (GlyphCharacters), so a surrogate pair is never split.

#include "layout/Glyph.h"
#include "layout/LevelText.h"
#include "layout/RightToLeftRuns.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <algorithm>
#include <vector>

namespace Ostrel {

namespace {

// The line's words (or the word's glyphs) by left edge: ascending, or descending for right to
// left.
std::vector<CRegion*> SortedLeftToRight(std::vector<CRegion*> objects, bool rightToLeft)
{
    // The second argument chooses the left edge over the top edge, the third ascending order. The
    // vector is a copy, so the order in the owning line or word stays as it was.
    CRegion::SortByPosition(&objects, true, !rightToLeft);
    return objects;
}

std::vector<CRegion*> WordsOf(const CTextLine* line)
{
    std::vector<CRegion*> words;
    for (int i = 0; i < line->GetWordCount(); ++i)
        words.push_back(line->GetWord(i));
    return words;
}

std::vector<CRegion*> GlyphsOf(const CWord* word)
{
    std::vector<CRegion*> glyphs;
    for (int i = 0; i < word->GetGlyphCount(); ++i)
        glyphs.push_back(word->GetGlyph(i));
    return glyphs;
}

// The lines of info, top edge ascending, ties by left edge.
std::vector<CRegion*> SortedLines(const CTextRegionInfo* info)
{
    std::vector<CRegion*> lines;
    for (int i = 0; i < info->GetTextLineCount(); ++i)
        lines.push_back(info->GetTextLine(i));
    CRegion::SortByPosition(&lines, false, true);
    return lines;
}

// The Unicode text when it is not empty, else (unless unicodeOnly) the plain text; empty when
// neither applies.
template <typename Level>
CUniString OwnText(const Level* object, bool unicodeOnly)
{
    CUniString unicode = object->GetTextUnicode();
    if (!unicode.isEmpty())
        return unicode;
    // Reached only with an empty Unicode text; a plain text that is not set is passed over.
    if (!unicodeOnly && object->IsTextPlainSet())
        return object->GetTextPlain();
    return CUniString();
}

// How every retrieval starts: messages (may be null) is emptied, and with useOwnText the own
// text is taken when there is one. Empty when the retrieval goes on.
template <typename Level>
CUniString StartRetrieval(const Level* object, bool unicodeOnly, bool useOwnText,
                          CUniString* messages)
{
    // A child retrieval that is handed the same messages empties them again, so a level appends
    // its own message after the call to the child has returned.
    if (messages != nullptr)
        messages->Clear();
    return useOwnText ? OwnText(object, unicodeOnly) : CUniString();
}

// The entry of parts at object's position in sorted, or the empty text when it is not there.
CUniString PartAt(const std::vector<CUniString>& parts, const std::vector<CRegion*>& sorted,
                  const CRegion* object)
{
    // Compares addresses. The callers first check that there are as many parts as objects, which
    // keeps the index within parts: for the second of three sorted objects it is 1, and parts[1]
    // is returned.
    auto found = std::find(sorted.begin(), sorted.end(), object);
    if (found == sorted.end())
        return CUniString();
    return parts[static_cast<std::size_t>(found - sorted.begin())];
}

// Tells why a parent's text could not be shared out. With 3 words in the line's text and 4 word
// objects it reads "The number of words in the text content of the parent line (3)", then on the
// next line "doesn't equal the number of word objects (4)."
void AppendCountMessage(CUniString* messages, const char* textLevel, const char* parentLevel,
                        const char* objectLevel, int parts, int objects)
{
    if (messages == nullptr)
        return;
    messages->Append("The number of ");
    messages->Append(textLevel);
    messages->Append(" in the text content of the parent ");
    messages->Append(parentLevel);
    messages->Append(" (");
    messages->Append(parts);
    messages->Append(")\ndoesn't equal the number of ");
    messages->Append(objectLevel);
    messages->Append(" objects (");
    messages->Append(objects);
    messages->Append(").\n");
}

} // namespace

CUniString CTextRegionInfo::RetrieveText(bool unicodeOnly, bool useOwnText, CUniString* messages,
                                         bool acceptIncomplete)
{
    const CUniString own = StartRetrieval(this, unicodeOnly, useOwnText, messages);
    if (!own.isEmpty())
        return own;
    // A region without lines gives the empty text without a message.
    if (m_TextLines.empty())
        return CUniString();

    const std::vector<CRegion*> lines = SortedLines(this);
    CUniString text;
    bool missing = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The line may use its own text or its words, but with fromParent false it does not ask
        // for a share of this region's text.
        CUniString lineText = static_cast<CTextLine*>(lines[i])->RetrieveText(
            unicodeOnly, true, true, false, messages, acceptIncomplete);
        if (lineText.isEmpty())
            missing = true;
        else
            text.Append(lineText);
        // The separator is added after an empty line too, so the later lines keep their places:
        // "a", nothing and "c" give "a\r\n\r\nc", which still splits into three parts.
        if (i + 1 < lines.size())
            text.Append("\r\n");
    }
    if (!missing)
        return text;
    if (messages != nullptr)
        messages->Append("At least one text line of the region has no text content.");
    return acceptIncomplete ? text : CUniString();
}

CUniString CTextLine::RetrieveText(bool unicodeOnly, bool useOwnText, bool fromChildren,
                                   bool fromParent, CUniString* messages, bool acceptIncomplete)
{
    const CUniString own = StartRetrieval(this, unicodeOnly, useOwnText, messages);
    if (!own.isEmpty())
        return own;

    if (fromChildren && !m_Words.empty()) {
        // The list order of the words need not be their reading order, so they are sorted first;
        // in a right-to-left region the rightmost word comes first.
        const std::vector<CRegion*> words =
            SortedLeftToRight(WordsOf(this), IsRightToLeftRegion(GetParent()));
        CUniString text;
        bool complete = true;
        for (std::size_t i = 0; i < words.size(); ++i) {
            // fromParent is false because the word would otherwise turn back to this line for its
            // share.
            CUniString wordText = static_cast<CWord*>(words[i])->RetrieveText(
                unicodeOnly, true, true, false, messages, acceptIncomplete);
            if (wordText.isEmpty()) {
                if (messages != nullptr)
                    messages->Append("At least one word of the text line has no text content.");
                complete = false;
                // Unlike the region, which goes on past an empty line, the line stops at the first
                // word without text, so an incomplete text holds only the words before it.
                break;
            }
            text.Append(wordText);
            if (i + 1 < words.size())
                text.Append(" ");
        }
        // An incomplete text that is not accepted is dropped, and the share of the region's text
        // is tried next.
        if (complete || acceptIncomplete)
            return text;
    }

    CTextRegionInfo* parentInfo = fromParent ? TextRegionInfoOf(GetParent()) : nullptr;
    if (parentInfo != nullptr) {
        // Reads the region's stored texts directly. Its RetrieveText could assemble the text from
        // the lines, this one included.
        CUniString regionText = parentInfo->GetTextUnicode();
        if (regionText.isEmpty() && !unicodeOnly)
            regionText = parentInfo->GetTextPlain();
        std::vector<CUniString> parts;
        regionText.Split("\r\n", parts);
        const int lineCount = parentInfo->GetTextLineCount();
        // Shares are given out by position, so one part too many or too few would shift them; then
        // no share is given at all. With "a\r\nb\r\nc" and three lines, the second line from the
        // top gets "b".
        if (static_cast<int>(parts.size()) == lineCount)
            return PartAt(parts, SortedLines(parentInfo), this);
        AppendCountMessage(messages, "lines", "region", "text line", static_cast<int>(parts.size()),
                           lineCount);
    }
    return CUniString();
}

CUniString CWord::RetrieveText(bool unicodeOnly, bool useOwnText, bool fromChildren,
                               bool fromParent, CUniString* messages, bool acceptIncomplete)
{
    const CUniString own = StartRetrieval(this, unicodeOnly, useOwnText, messages);
    if (!own.isEmpty())
        return own;

    // The reading direction belongs to the region, two levels up. lineParent also guards the cast
    // to CTextLine further down.
    CRegion* line = GetParent();
    const bool lineParent = line != nullptr && line->GetTypeId() == TYPE_TEXT_LINE;
    const bool rightToLeft = lineParent && IsRightToLeftRegion(line->GetParent());

    if (fromChildren && !m_Glyphs.empty()) {
        std::vector<CUniString> glyphTexts;
        bool complete = true;
        // Glyph texts are read with OwnText and not with CGlyph::RetrieveText, which would ask
        // this word for a share.
        for (CRegion* object : SortedLeftToRight(GlyphsOf(this), rightToLeft)) {
            CUniString glyphText = OwnText(static_cast<CGlyph*>(object), unicodeOnly);
            if (glyphText.isEmpty()) {
                if (messages != nullptr)
                    messages->Append("At least one glyph of the word has no text content.");
                complete = false;
                break;
            }
            glyphTexts.push_back(glyphText);
        }
        if (complete || acceptIncomplete) {
            // The views point into the strings of glyphTexts, which must stay unchanged until the
            // text is put together.
            std::vector<QStringView> parts(glyphTexts.begin(), glyphTexts.end());
            // The glyphs are listed rightmost first, which puts a number backwards: "12" arrives
            // as "2", "1" and is turned back to "1", "2".
            if (rightToLeft)
                TurnLeftToRightRuns(&parts);
            CUniString text;
            for (QStringView part : parts)
                text.append(part);
            return text;
        }
    }

    if (fromParent && lineParent) {
        auto* parentLine = static_cast<CTextLine*>(line);
        // With fromChildren false the line answers from its own text or its share of the region's
        // text. If it assembled its words instead, it would depend on the text wanted here. Null
        // messages keep the line's reasons out of this word's.
        CUniString lineText =
            parentLine->RetrieveText(unicodeOnly, true, false, true, nullptr, false);
        std::vector<CUniString> parts;
        lineText.Split(" ", parts);
        const int wordCount = parentLine->GetWordCount();
        // The words are sorted as they are when a line is assembled, so both directions agree.
        // With "big red dog" and three words, "big" goes to the leftmost word, or to the rightmost
        // one in a right-to-left region.
        if (static_cast<int>(parts.size()) == wordCount)
            return PartAt(parts, SortedLeftToRight(WordsOf(parentLine), rightToLeft), this);
        AppendCountMessage(messages, "words", "line", "word", static_cast<int>(parts.size()),
                           wordCount);
    }
    return CUniString();
}

CUniString CGlyph::RetrieveText(bool unicodeOnly, bool useOwnText, CUniString* messages)
{
    const CUniString own = StartRetrieval(this, unicodeOnly, useOwnText, messages);
    if (!own.isEmpty())
        return own;

    CRegion* parent = GetParent();
    // A glyph has no level below it, so without an own text only a parent word can supply one. The
    // test also guards the cast that follows.
    if (parent == nullptr || parent->GetTypeId() != TYPE_WORD)
        return CUniString();
    auto* word = static_cast<CWord*>(parent);
    // fromChildren is false so that the word does not assemble its text from its glyphs, this one
    // among them.
    const CUniString wordText = word->RetrieveText(unicodeOnly, true, false, true, nullptr, false);
    const int glyphCount = word->GetGlyphCount();
    // The views point into wordText, which has to live until the characters are copied below.
    // Their number can differ from glyphCount, and then no share is given.
    std::vector<QStringView> views = GlyphCharacters(wordText, glyphCount);
    if (static_cast<int>(views.size()) == glyphCount) {
        CRegion* line = word->GetParent();
        const bool rightToLeft = line != nullptr && line->GetTypeId() == TYPE_TEXT_LINE
                                 && IsRightToLeftRegion(line->GetParent());
        // Undoes in advance what assembling does to such runs. For "12" the views become "2", "1";
        // the glyphs are sorted rightmost first, so the right one gets "2" and the left one "1".
        if (rightToLeft)
            TurnLeftToRightRuns(&views);
        std::vector<CUniString> characters;
        for (QStringView character : views)
            characters.emplace_back(character.toString());
        return PartAt(characters, SortedLeftToRight(GlyphsOf(word), rightToLeft), this);
    }
    // The number reported is that of the pieces GlyphCharacters returned, not the length of the
    // word's text, as a piece can be a letter with its marks.
    AppendCountMessage(messages, "glyphs", "word", "glyph", static_cast<int>(views.size()),
                       glyphCount);
    return CUniString();
}

} // namespace Ostrel
