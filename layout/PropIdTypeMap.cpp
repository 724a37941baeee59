/*
 * Finds the schema type name for an attribute id by a linear search through a fixed table of id
 * ranges, both ends included. Ranges may overlap, so the order of the rows decides the result.
 */
#include "layout/PropIdTypeMap.h"

namespace Ostrel {

namespace {

struct IdRange
{
    int first;
    int last;
    const char* schemaType;
};

// Single ids inside a wider range come first: the first range that holds the id decides.
const IdRange ID_RANGES[] = {
    {1001, 1004, "TextRegionType"},
    {1005, 1006, "TextStyleType"},
    {1007, 1007, "TextRegionType"},
    {1008, 1009, "TextStyleType"},
    {1010, 1012, "TextRegionType"},
    {1014, 1015, "TextRegionType"},
    {1016, 1016, "TextStyleType"},
    {1017, 1018, "TextRegionType"},
    {1019, 1019, "TextEquivType"},
    {1020, 1020, "TextRegionType"},
    {1021, 1023, "TextStyleType"},
    {1024, 1024, "TextRegionType"},
    {1100, 1199, "ChartRegionType"},
    {1305, 1305, "TextEquivType"},
    {1306, 1312, "TextStyleType"},
    {1300, 1399, "GlyphType"},
    {1400, 1499, "GraphicRegionType"},
    {1500, 1599, "ImageRegionType"},
    {1600, 1699, "LineDrawingRegionType"},
    {1700, 1799, "MathsRegionType"},
    {1800, 1899, "SeparatorRegionType"},
    {1900, 1999, "TableRegionType"},
    {2000, 2099, "AdvertRegionType"},
    {2100, 2199, "ChemRegionType"},
    {2200, 2299, "MusicRegionType"},
    {2403, 2403, "TextEquivType"},
    {2404, 2411, "TextStyleType"},
    {2400, 2499, "TextLineType"},
    {2503, 2503, "TextEquivType"},
    {2504, 2511, "TextStyleType"},
    {2500, 2599, "WordType"},
};

} // namespace

CUniString CPropIdTypeMap::GetType(int id)
{
    // Id 1305 lies both in its own row and in 1300 to 1399; its own row comes first, so it gives
    // TextEquivType, while 1313 gets as far as GlyphType. Ids 1013 and 1025 are in no row and end
    // at the empty string.
    for (const IdRange& range : ID_RANGES) {
        if (id >= range.first && id <= range.last)
            return CUniString(range.schemaType);
    }
    return CUniString();
}

} // namespace Ostrel
