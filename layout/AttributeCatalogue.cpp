// The attribute catalogue of CRegion: titles and sort indexes of the PAGE attributes by
// "<schema type>.<attribute>", and the documentation texts by "<schema type>::<attribute>".

#include "layout/Region.h"

#include <mutex>

namespace Ostrel {

namespace {

// One row of the title table, held as plain C strings; FillTitles turns it into a map entry. An
// empty attribute still gets its separator, so the title of a type itself is stored under a key
// that ends in the dot, such as "TextRegionType.".
struct TitleEntry
{
    const char* schemaType;
    const char* attribute; // empty: the title of the schema type itself
    const char* title;
};

// A lookup matches the exact pair of type and attribute; nothing falls back from one schema type
// to another, so attributes that several types share, such as "id", are repeated for each of them.
// Should a pair stand here twice, the first row wins.
const TitleEntry TITLES[] = {
    {"TextRegionType", "", "Text Region"},
    {"TextRegionType", "id", "ID"},
    {"TextRegionType", "orientation", "Orientation"},
    {"TextRegionType", "type", "Text type"},
    {"TextRegionType", "leading", "Leading"},
    {"TextRegionType", "readingDirection", "Reading direction"},
    {"TextRegionType", "readingOrientation", "Reading orientation"},
    {"TextRegionType", "indented", "Indented"},
    {"TextRegionType", "align", "Align"},
    {"TextRegionType", "primaryLanguage", "Primary language"},
    {"TextRegionType", "secondaryLanguage", "Secondary language"},
    {"TextRegionType", "primaryScript", "Primary script"},
    {"TextRegionType", "secondaryScript", "Secondary script"},
    {"TextRegionType", "production", "Production type"},
    {"TextRegionType", "PlainText", "Plain text"},
    {"TextRegionType", "Unicode", "Unicode"},
    {"TextStyleType", "textColour", "Text colour"},
    {"TextStyleType", "bgColour", "Background colour"},
    {"TextStyleType", "reverseVideo", "Reverse video"},
    {"TextStyleType", "fontSize", "Font size"},
    {"TextStyleType", "kerning", "Kerning"},
    {"TextStyleType", "serif", "Serif"},
    {"TextStyleType", "monospace", "Monospace font"},
    {"TextEquivType", "confidence", "OCR Confidence"},
    {"TextLineType", "", "Text Line"},
    {"TextLineType", "id", "ID"},
    {"TextLineType", "PlainText", "Plain text"},
    {"TextLineType", "Unicode", "Unicode"},
    {"TextLineType", "confidence", "OCR Confidence"},
    {"TextLineType", "primaryLanguage", "Primary language"},
    {"WordType", "", "Word"},
    {"WordType", "id", "ID"},
    {"WordType", "PlainText", "Plain text"},
    {"WordType", "Unicode", "Unicode"},
    {"WordType", "confidence", "OCR Confidence"},
    {"WordType", "language", "Language"},
    {"GlyphType", "", "Glyph"},
    {"GlyphType", "id", "ID"},
    {"GlyphType", "ligature", "Ligature"},
    {"GlyphType", "symbol", "Symbol"},
    {"GlyphType", "PlainText", "Plain text"},
    {"GlyphType", "Unicode", "Unicode"},
    {"GlyphType", "confidence", "OCR Confidence"},
    {"ImageRegionType", "", "Image Region"},
    {"ImageRegionType", "id", "ID"},
    {"ImageRegionType", "orientation", "Orientation"},
    {"ImageRegionType", "bgColour", "Background colour"},
    {"ImageRegionType", "embText", "Embedded text"},
    {"ImageRegionType", "colourDepth", "Colour depth"},
    {"LineDrawingRegionType", "", "Line Drawing Region"},
    {"LineDrawingRegionType", "id", "ID"},
    {"LineDrawingRegionType", "orientation", "Orientation"},
    {"LineDrawingRegionType", "bgColour", "Background colour"},
    {"LineDrawingRegionType", "embText", "Embedded text"},
    {"LineDrawingRegionType", "penColour", "Pen colour"},
    {"GraphicRegionType", "", "Graphic Region"},
    {"GraphicRegionType", "id", "ID"},
    {"GraphicRegionType", "orientation", "Orientation"},
    {"GraphicRegionType", "embText", "Embedded text"},
    {"GraphicRegionType", "numColours", "Number of colours"},
    {"GraphicRegionType", "type", "Graphic type"},
    {"TableRegionType", "", "Table Region"},
    {"TableRegionType", "id", "ID"},
    {"TableRegionType", "orientation", "Orientation"},
    {"TableRegionType", "bgColour", "Background colour"},
    {"TableRegionType", "embText", "Embedded text"},
    {"TableRegionType", "rows", "Rows"},
    {"TableRegionType", "columns", "Columns"},
    {"TableRegionType", "lineColour", "Line colour"},
    {"TableRegionType", "lineSeparators", "Line separators"},
    {"ChartRegionType", "", "Chart Region"},
    {"ChartRegionType", "id", "ID"},
    {"ChartRegionType", "orientation", "Orientation"},
    {"ChartRegionType", "bgColour", "Background colour"},
    {"ChartRegionType", "embText", "Embedded text"},
    {"ChartRegionType", "numColours", "Number of colours"},
    {"ChartRegionType", "type", "Chart type"},
    {"SeparatorRegionType", "", "Separator Region"},
    {"SeparatorRegionType", "id", "ID"},
    {"SeparatorRegionType", "orientation", "Orientation"},
    {"SeparatorRegionType", "colour", "Colour"},
    {"MathsRegionType", "", "Maths Region"},
    {"MathsRegionType", "id", "ID"},
    {"MathsRegionType", "orientation", "Orientation"},
    {"MathsRegionType", "bgColour", "Background colour"},
    {"AdvertRegionType", "", "Advert Region"},
    {"AdvertRegionType", "id", "ID"},
    {"AdvertRegionType", "orientation", "Orientation"},
    {"AdvertRegionType", "bgColour", "Background colour"},
    {"ChemRegionType", "", "Chemical Formula Region"},
    {"ChemRegionType", "id", "ID"},
    {"ChemRegionType", "orientation", "Orientation"},
    {"ChemRegionType", "bgColour", "Background colour"},
    {"MusicRegionType", "", "Musical Notation Region"},
    {"MusicRegionType", "id", "ID"},
    {"MusicRegionType", "orientation", "Orientation"},
    {"MusicRegionType", "bgColour", "Background colour"},
    {"NoiseRegionType", "", "Noise Region"},
    {"NoiseRegionType", "id", "ID"},
    {"UnknownRegionType", "", "Unknown Region"},
    {"UnknownRegionType", "id", "ID"},
};

// One row of the sort index table. No row uses -1, because GetAttributeSortIndex returns that
// value for a pair it does not find.
struct SortIndexEntry
{
    const char* schemaType;
    const char* attribute;
    int sortIndex;
};

// The order of the rows has no effect, only the numbers count: "colourDepth" of an image region
// (305) stands after "embText" (502). A pair may have a title and no row here; "confidence" of
// WordType is one, and its parameter keeps the sort index it already has.
const SortIndexEntry SORT_INDEXES[] = {
    {"TextRegionType", "id", 0},
    {"TextRegionType", "orientation", 100},
    {"TextRegionType", "readingOrientation", 101},
    {"TextRegionType", "type", 200},
    {"TextRegionType", "readingDirection", 310},
    {"TextRegionType", "primaryLanguage", 320},
    {"TextRegionType", "secondaryLanguage", 321},
    {"TextRegionType", "primaryScript", 322},
    {"TextRegionType", "secondaryScript", 323},
    {"TextRegionType", "production", 324},
    {"TextRegionType", "leading", 401},
    {"TextRegionType", "indented", 501},
    {"TextRegionType", "align", 502},
    {"TextRegionType", "Unicode", 600},
    {"TextRegionType", "PlainText", 601},
    {"TextStyleType", "fontSize", 102},
    {"TextStyleType", "bgColour", 300},
    {"TextStyleType", "textColour", 301},
    {"TextStyleType", "kerning", 402},
    {"TextStyleType", "reverseVideo", 500},
    {"TextEquivType", "confidence", 610},
    {"TextLineType", "id", 0},
    {"TextLineType", "primaryLanguage", 601},
    {"TextLineType", "Unicode", 602},
    {"TextLineType", "PlainText", 603},
    {"WordType", "id", 0},
    {"WordType", "language", 601},
    {"WordType", "Unicode", 602},
    {"WordType", "PlainText", 603},
    {"GlyphType", "id", 0},
    {"GlyphType", "ligature", 505},
    {"GlyphType", "symbol", 506},
    {"GlyphType", "Unicode", 600},
    {"GlyphType", "PlainText", 601},
    {"ImageRegionType", "id", 0},
    {"ImageRegionType", "orientation", 100},
    {"ImageRegionType", "bgColour", 300},
    {"ImageRegionType", "embText", 502},
    {"ImageRegionType", "colourDepth", 305},
    {"LineDrawingRegionType", "id", 0},
    {"LineDrawingRegionType", "orientation", 100},
    {"LineDrawingRegionType", "bgColour", 300},
    {"LineDrawingRegionType", "embText", 502},
    {"LineDrawingRegionType", "penColour", 302},
    {"GraphicRegionType", "id", 0},
    {"GraphicRegionType", "orientation", 100},
    {"GraphicRegionType", "embText", 502},
    {"GraphicRegionType", "numColours", 400},
    {"GraphicRegionType", "type", 201},
    {"TableRegionType", "id", 0},
    {"TableRegionType", "orientation", 100},
    {"TableRegionType", "bgColour", 300},
    {"TableRegionType", "embText", 502},
    {"TableRegionType", "rows", 403},
    {"TableRegionType", "columns", 404},
    {"TableRegionType", "lineColour", 304},
    {"TableRegionType", "lineSeparators", 503},
    {"ChartRegionType", "id", 0},
    {"ChartRegionType", "orientation", 100},
    {"ChartRegionType", "bgColour", 300},
    {"ChartRegionType", "embText", 502},
    {"ChartRegionType", "numColours", 400},
    {"ChartRegionType", "type", 202},
    {"SeparatorRegionType", "id", 0},
    {"SeparatorRegionType", "orientation", 100},
    {"SeparatorRegionType", "colour", 303},
    {"MathsRegionType", "id", 0},
    {"MathsRegionType", "orientation", 100},
    {"MathsRegionType", "bgColour", 300},
    {"AdvertRegionType", "id", 0},
    {"AdvertRegionType", "orientation", 100},
    {"AdvertRegionType", "bgColour", 300},
    {"ChemRegionType", "id", 0},
    {"ChemRegionType", "orientation", 100},
    {"ChemRegionType", "bgColour", 300},
    {"MusicRegionType", "id", 0},
    {"MusicRegionType", "orientation", 100},
    {"MusicRegionType", "bgColour", 300},
    {"NoiseRegionType", "id", 0},
    {"UnknownRegionType", "id", 0},
};

// Builds the lookup key on a copy of the schema type, leaving the arguments as they were. With
// "TextRegionType", "." and "id" it gives "TextRegionType.id"; with "::" it gives the form the
// documentation map uses. Filling and finding both go through here, so the two cannot drift apart.
CUniString Key(const CUniString& schemaType, const char* separator, const CUniString& attribute)
{
    CUniString key(schemaType);
    key.Append(separator);
    key.Append(attribute);
    return key;
}

} // namespace

// Both maps start empty and are filled by the first lookup that needs them. They are shared by all
// regions, so they are read and changed only under the catalogue lock.
std::map<CUniString, CUniString> CRegion::m_AttributeTitles;
std::map<CUniString, int> CRegion::m_AttributeSortIndexes;
CPropIdTypeMap CRegion::m_PropIdTypeMap;

// The lock is a local static, made on the first call. It therefore exists even when a lookup runs
// during the start-up of another source file, before the statics of this one would be ready.
CCriticalSection& CRegion::GetCatalogueLock()
{
    static CCriticalSection lock;
    return lock;
}

// Expects the caller to hold the catalogue lock, as GetAttributeTitle does; it takes none itself.
// Since emplace leaves an existing key alone, filling a map that already has entries would add the
// absent ones and change no title.
void CRegion::FillTitles()
{
    for (const TitleEntry& entry : TITLES)
        m_AttributeTitles.emplace(Key(entry.schemaType, ".", entry.attribute), entry.title);
}

// Works as FillTitles does, on the other map and under the same lock, held by
// GetAttributeSortIndex.
void CRegion::FillSortIndexes()
{
    for (const SortIndexEntry& entry : SORT_INDEXES)
        m_AttributeSortIndexes.emplace(Key(entry.schemaType, ".", entry.attribute),
                                       entry.sortIndex);
}

// Returns a pointer into the map, or null for an unknown pair. The map keeps ownership, so the
// caller must not delete the title, and the pointer outlives the lock taken here: it is good only
// until DeleteMaps clears the map.
CUniString* CRegion::GetAttributeTitle(const CUniString& schemaType, const CUniString& attribute)
{
    CSingleLock lock(GetCatalogueLock());
    // Emptiness serves as the mark for "not filled yet". The test stands under the lock so that
    // two threads cannot fill the map at once, and after DeleteMaps the next lookup simply fills
    // it again.
    if (m_AttributeTitles.empty())
        FillTitles();
    const auto it = m_AttributeTitles.find(Key(schemaType, ".", attribute));
    return it == m_AttributeTitles.end() ? nullptr : &it->second;
}

// Returns -1 for an unknown pair, since 0 is a real index, the one of each "id". The number is
// returned by value, so unlike a title it stays good after DeleteMaps.
int CRegion::GetAttributeSortIndex(const CUniString& schemaType, const CUniString& attribute)
{
    CSingleLock lock(GetCatalogueLock());
    if (m_AttributeSortIndexes.empty())
        FillSortIndexes();
    const auto it = m_AttributeSortIndexes.find(Key(schemaType, ".", attribute));
    return it == m_AttributeSortIndexes.end() ? -1 : it->second;
}

// Empties the catalogue and the documentation texts. Titles obtained earlier from
// GetAttributeTitle dangle afterwards, so no one may still be using them; the two maps come back
// on the next lookup.
void CRegion::DeleteMaps()
{
    {
        // The inner block ends the lock before the documentation is cleared, so the catalogue lock
        // is not held during that call.
        CSingleLock lock(GetCatalogueLock());
        m_AttributeSortIndexes.clear();
        m_AttributeTitles.clear();
    }
    CAttributeDocumentation::Clear();
}

// Fills only descriptions that are still empty, from one source per call: the documentation texts
// or the titles. The source used first therefore wins. Called with true and then with false, a
// parameter with a documentation text keeps it, and one without gets its title.
void CRegion::InitParameterDescriptions(bool fromDocumentation)
{
    const CParameterMap& attributes = *GetParameters();
    // Only the first schema type of the map is looked up, for all of its parameters.
    const CUniString schemaType = attributes.GetSchemaType(0);
    if (fromDocumentation) {
        // Held over the whole loop, because the iterator found below and the text it points to are
        // used after the search.
        CSingleLock lock(GetDocumentationLock());
        for (int i = 0; i < attributes.GetSize(); ++i) {
            CParameter* parameter = attributes.Get(i);
            if (!parameter->GetDescription().isEmpty())
                continue;
            const auto it =
                GetDocumentationMap()->find(Key(schemaType, "::", parameter->GetName()));
            // An empty text counts as none, so the description stays empty and a later call for
            // the titles can still fill it.
            if (it != GetDocumentationMap()->end() && !it->second.isEmpty())
                parameter->SetDescription(it->second);
        }
        // There is no fallback to the titles within this call.
        return;
    }
    for (int i = 0; i < attributes.GetSize(); ++i) {
        CParameter* parameter = attributes.Get(i);
        if (!parameter->GetDescription().isEmpty())
            continue;
        // GetAttributeTitle takes the catalogue lock for each lookup, so none is held here; the
        // title is used at once and the pointer is not kept.
        if (const CUniString* title = GetAttributeTitle(schemaType, parameter->GetName()))
            parameter->SetDescription(*title);
    }
}

// Unlike the descriptions, a sort index found in the catalogue replaces whatever the parameter
// had, so a second call gives the same result.
void CRegion::InitParameterSortIndexes()
{
    const CParameterMap& attributes = *GetParameters();
    const CUniString schemaType = attributes.GetSchemaType(0);
    for (int i = 0; i < attributes.GetSize(); ++i) {
        CParameter* parameter = attributes.Get(i);
        const int sortIndex = GetAttributeSortIndex(schemaType, parameter->GetName());
        // A parameter the catalogue does not know keeps its own index instead of being given -1.
        if (sortIndex != -1)
            parameter->SetSortIndex(sortIndex);
    }
}

} // namespace Ostrel
