#pragma once
// The grid of the benchmarks' synthetic pages, in pixels: text regions of 20 lines of 10 words of
// 5 glyph boxes, set out in rows of 4 regions, 20 pixels apart and from the page's edges, with
// lines and words 10 pixels inside their region.

#include <algorithm>

namespace GlyphGrid {

constexpr int GLYPH_WIDTH = 16;
constexpr int GLYPH_HEIGHT = 24;
constexpr int GLYPHS_PER_WORD = 5;
constexpr int WORDS_PER_LINE = 10;
constexpr int LINES_PER_REGION = 20;
constexpr int GLYPHS_PER_REGION = GLYPHS_PER_WORD * WORDS_PER_LINE * LINES_PER_REGION;
constexpr int WORD_WIDTH = GLYPHS_PER_WORD * (GLYPH_WIDTH + 2);
constexpr int LINE_WIDTH = WORDS_PER_LINE * (WORD_WIDTH + 10);
constexpr int LINE_HEIGHT = GLYPH_HEIGHT + 8;
constexpr int REGION_WIDTH = LINE_WIDTH + 20;
constexpr int REGION_HEIGHT = LINES_PER_REGION * LINE_HEIGHT + 20;
constexpr int REGIONS_PER_ROW = 4;

// The size of a page that holds that many regions.
constexpr int PageWidth(int regions)
{
    return std::min(regions, REGIONS_PER_ROW) * (REGION_WIDTH + 20) + 20;
}
constexpr int PageHeight(int regions)
{
    return (regions + REGIONS_PER_ROW - 1) / REGIONS_PER_ROW * (REGION_HEIGHT + 20) + 20;
}

// The top left corner of the region with that index.
constexpr int RegionLeft(int region)
{
    return 20 + (region % REGIONS_PER_ROW) * (REGION_WIDTH + 20);
}
constexpr int RegionTop(int region)
{
    return 20 + (region / REGIONS_PER_ROW) * (REGION_HEIGHT + 20);
}
// Lines start 10 pixels inside their region; a line's words and glyphs share its top and
// bottom.
constexpr int LineTop(int regionTop, int line)
{
    return regionTop + 10 + line * LINE_HEIGHT;
}
constexpr int WordLeft(int regionLeft, int word)
{
    return regionLeft + 10 + word * (WORD_WIDTH + 10);
}
constexpr int GlyphLeft(int wordLeft, int glyph)
{
    return wordLeft + glyph * (GLYPH_WIDTH + 2);
}

} // namespace GlyphGrid
