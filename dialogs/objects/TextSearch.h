#pragma once
// CTextSearch: the regions window's search through the text content of a layout. Matching is a
// case-insensitive substring test; texts are lower-cased one UTF-16 unit at a time, so that a
// match's offsets are offsets into the object's own text (a character whose lower case is
// longer, such as U+0130, keeps its one unit).
//
// The search keeps the last found object and the offset after its match, and the first match of
// the current pass through the levels, so that repeated searches walk through every match of a
// level in the layout's object order, wrap around, and move on to the next level once the pass
// is back at its first match. The layout is read, never changed. GUI thread.

#include "foundation/UniString.h"
#include "layout/RegionIdentifier.h"

#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CRegion;

class CTextSearch
{
public:
    // The text lower-cased unit by unit.
    static QString LowerCaseUnits(const QString& text);
    // The text content of a text region, text line, word or glyph; empty for other objects.
    static QString TextOf(CRegion* object);
    // The position, counted from offset, of the first match of text (lower case) in object's
    // text after its first offset units; -1 when there is none.
    static int FindTextInObject(const QString& text, CRegion* object, int offset);
    // The first object of a level (1 to 4; another level counts as 1) in iteration order, the
    // temporary object passed over; on a page whose level is only in regions nested in regions
    // (table cells), the first of those; null when there is none.
    static CRegion* FirstObjectOfLevel(CDocumentLayout* layout, int level);
    // The objects of a level (1 to 4) in navigation order, the regions nested in a layout region
    // (table cells, at any depth) with their lines, words and glyphs right after the region's
    // own; the temporary objects of the level passed over. Borrowed.
    static std::vector<CRegion*> SearchOrder(CDocumentLayout* layout, int level);

    // Searches from start (borrowed) at offset; on a match offset becomes the offset just after
    // it and the object is returned; otherwise null and offset 0. With allLevels the levels
    // after start's follow in the cycle 1, 2, 3, 4.
    CRegion* SearchObjects(CDocumentLayout* layout, CRegion* start, int& offset, bool allLevels,
                           const QString& text);

    // The search state: the last found object and the offset after its match.
    const CRegionIdentifier& GetLastFound() const { return m_LastFound; }
    int GetLastOffset() const { return m_LastOffset; }
    void SetLastFound(CRegion* object, int offset);
    // Starts again: no last found object, no first match.
    void Clear();

private:
    // One level from start at offset, around once, ending with start from its beginning.
    static CRegion* SearchLevel(CDocumentLayout* layout, CRegion* start, int& offset,
                                const QString& text);

    CRegionIdentifier m_LastFound;
    int m_LastOffset = 0;
    CRegionIdentifier m_FirstMatch;
    int m_FirstOffset = 0;
};

} // namespace Ostrel
