/*
 * Builds the text of a word, line or text region from the texts its direct children hold. The
 * overloads differ only in the separator and the child access they hand to Joined. Nothing
 * descends further, so words need their texts before their line is asked, and lines before their
 * region.
 */
#include "layoutfiles/ImportedText.h"

#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

namespace Ostrel {

namespace {

// The children's texts joined by the separator, those empty or blank left out.
template <typename Parent, typename CountOf, typename TextOf>
CUniString Joined(const Parent* parent, const char* separator, CountOf countOf, TextOf textOf)
{
    const int count = countOf(parent);
    CUniString text;
    bool first = true;
    for (int i = 0; i < count; ++i) {
        const CUniString part = textOf(parent, i);
        if (part.trimmed().isEmpty())
            continue;
        // The separator precedes every kept part but the first, so a skipped child leaves no
        // double one: "a", " ", "b" give "a b".
        if (!first)
            text.Append(separator);
        text.Append(part);
        first = false;
    }
    return text;
}

} // namespace

CUniString ImportedText(const CWord* word)
{
    return Joined(
        word, "", [](const CWord* w) { return w->GetGlyphCount(); },
        [](const CWord* w, int i) { return w->GetGlyph(i)->GetTextUnicode(); });
}

CUniString ImportedText(const CTextLine* line)
{
    return Joined(
        line, " ", [](const CTextLine* l) { return l->GetWordCount(); },
        [](const CTextLine* l, int i) { return l->GetWord(i)->GetTextUnicode(); });
}

CUniString ImportedText(const CTextRegionInfo* info)
{
    return Joined(
        info, "\r\n", [](const CTextRegionInfo* r) { return r->GetTextLineCount(); },
        [](const CTextRegionInfo* r, int i) { return r->GetTextLine(i)->GetTextUnicode(); });
}

} // namespace Ostrel
