/*
 * Counts a layout's objects and characters in one pass and turns the counts into the text of the
 * statistics dialog. The constructor walks the region trees and hands each region to Count, which
 * adds to the public counters and, for text regions, goes down through lines, words and glyphs.
 * GetText formats what was counted, so a layout changed afterwards needs a new object.
 */
#include "view/DocumentStatistics.h"

#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

namespace Ostrel {

namespace {

// Characters as the user counts them: a character beyond the basic plane is one, not the two
// code units it takes.
int CharacterCount(QStringView text)
{
    int count = 0;
    // A letter followed by a surrogate pair has size 3 and counts 2, as the second half is skipped
    // with the first. A half without its partner counts as one.
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return count;
}

} // namespace

CDocumentStatistics::CDocumentStatistics(const CDocumentLayout& layout)
{
    for (int r = 0; r < layout.GetRegionCount(); ++r) {
        for (const CLayoutRegion* region : layout.GetRegion(r)->GetRegionTree())
            Count(*region);
    }
}

void CDocumentStatistics::Count(const CLayoutRegion& region)
{
    // The empty temporary holders that placing an object may leave are not part of the page.
    if (region.IsEmptyTemporary())
        return;
    // Counted before the type is looked at, so regions without text are in this number too.
    ++regions;
    if (region.GetType() != CLayoutRegion::TYPE_TEXT)
        return;
    ++textRegions;
    // A text region without text information stays in textRegions but adds nothing to the other
    // counts.
    const auto* info = dynamic_cast<const CTextRegionInfo*>(region.GetRegionInfo());
    if (!info)
        return;
    QString text = info->GetTextUnicode();
    spacesAndTabs += static_cast<int>(text.count(QLatin1Char(' ')) + text.count(QLatin1Char('\t')));
    // The pairs are taken out before single line feeds are counted, or each would count twice.
    // "a\r\nb\nc" gives one pair and one line feed, so 2 line breaks and 3 characters. A carriage
    // return on its own stays in the text and counts as a character.
    const int crlf = static_cast<int>(text.count(QStringLiteral("\r\n")));
    text.remove(QStringLiteral("\r\n"));
    lineBreaks += crlf + static_cast<int>(text.count(QLatin1Char('\n')));
    text.remove(QLatin1Char('\n')).remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    characters += CharacterCount(text);
    for (int l = 0; l < info->GetTextLineCount(); ++l) {
        const CTextLine* line = info->GetTextLine(l);
        if (line->IsEmptyTemporary())
            continue;
        ++textLines;
        // Nothing is stripped here, so a space inside a line adds to lineCharacters although
        // characters leaves it out.
        lineCharacters += CharacterCount(line->GetTextUnicode());
        for (int w = 0; w < line->GetWordCount(); ++w) {
            const CWord* word = line->GetWord(w);
            if (word->IsEmptyTemporary())
                continue;
            ++words;
            wordCharacters += CharacterCount(word->GetTextUnicode());
            for (int g = 0; g < word->GetGlyphCount(); ++g) {
                ++glyphs;
                glyphCharacters += CharacterCount(word->GetGlyph(g)->GetTextUnicode());
            }
        }
    }
}

QString CDocumentStatistics::GetText(const QString& title) const
{
    // Each arg call applies to the literal it follows and not to the joined string, so a title
    // that contains "%1" is shown as it is.
    QString text = QStringLiteral("Document Statistics for ") + title
                   + QStringLiteral("\n\nPage elements:\n   %1 regions\n        including %2 text "
                                    "regions ")
                         .arg(regions)
                         .arg(textRegions);
    // A pair of carriage return and line feed adds 1, so the total can be below the length of the
    // stored text. At 0 the content block is left out.
    const int total = characters + spacesAndTabs + lineBreaks;
    if (total > 0)
        text +=
            QStringLiteral("with content:\n            characters: %1\n            spaces/tabs: "
                           "%2\n            line breaks: %3\n            total: %4")
                .arg(characters)
                .arg(spacesAndTabs)
                .arg(lineBreaks)
                .arg(total);
    text += QStringLiteral("\n   %1 text lines (text content: %2 characters and white spaces)\n"
                           "   %3 words (text content: %4 characters)\n"
                           "   %5 glyphs (text content: %6 characters)\n")
                .arg(textLines)
                .arg(lineCharacters)
                .arg(words)
                .arg(wordCharacters)
                .arg(glyphs)
                .arg(glyphCharacters);
    return text;
}

} // namespace Ostrel
