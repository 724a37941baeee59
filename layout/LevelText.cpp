/*
 * Finds the text of a line, word or glyph from its type id, and splits a word's text into one part
 * per glyph.
 */
#include "layout/LevelText.h"

#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/Word.h"

#include <QTextBoundaryFinder>

namespace Ostrel {

const CTextContent* LevelTextContentOf(const CRegion* object)
{
    if (object == nullptr)
        return nullptr;
    switch (object->GetTypeId()) {
    case CRegion::TYPE_TEXT_LINE:
        return static_cast<const CTextLine*>(object);
    case CRegion::TYPE_WORD:
        return static_cast<const CWord*>(object);
    case CRegion::TYPE_GLYPH:
        return static_cast<const CGlyph*>(object);
    default:
        return nullptr;
    }
}

const CUniString& LevelTextUnicodeOf(const CRegion* object)
{
    // Static, so that the returned reference stays valid after the call.
    static const CUniString none;
    const CTextContent* content = LevelTextContentOf(object);
    return content != nullptr ? content->GetTextUnicodeRef() : none;
}

std::vector<QStringView> GlyphCharacters(QStringView text, int glyphs)
{
    std::vector<QStringView> characters;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        characters.push_back(text.mid(i, length));
        i += length;
    }
    // An e followed by a combining accent is two characters: two glyphs get one each, while a
    // single glyph gets the whole letter from the second pass. If neither count fits, the
    // characters are returned, so callers must compare the size with glyphs.
    if (static_cast<int>(characters.size()) == glyphs)
        return characters;
    std::vector<QStringView> letters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    // toNextBoundary returns -1 past the end, which also ends the loop at once for an empty text.
    for (qsizetype start = 0, end = finder.toNextBoundary(); end > 0;
         start = end, end = finder.toNextBoundary())
        letters.push_back(text.mid(start, end - start));
    return static_cast<int>(letters.size()) == glyphs ? letters : characters;
}

} // namespace Ostrel
