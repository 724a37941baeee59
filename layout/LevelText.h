#pragma once
// The text content of the three levels below a text region, reached from the object alone: what
// a caller holding any CRegion asks when it needs the text of a line, word or glyph. A text
// region's text lives in its region info (TextRegionInfoOf).

#include <QStringView>

#include <vector>

namespace Ostrel {

class CRegion;
class CTextContent;
class CUniString;

// The text content of a text line, word or glyph, still owned by it; null for every other
// object and for null.
const CTextContent* LevelTextContentOf(const CRegion* object);
// Its Unicode text without a copy, an empty text for every other object; valid until the text
// is set again or the object is freed.
const CUniString& LevelTextUnicodeOf(const CRegion* object);

// A word's text as its glyphs share it, one Unicode character each: a surrogate pair stays
// together, a lone surrogate is a character of its own. When that does not give one part per
// glyph but whole letters with their combining marks do, those are the parts. The views point
// into text.
std::vector<QStringView> GlyphCharacters(QStringView text, int glyphs);

} // namespace Ostrel
