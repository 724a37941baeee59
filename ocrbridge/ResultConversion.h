#pragma once
// Turns the engine's iterator into a page layout: regions for the engine's blocks and
// paragraphs, text lines, words and glyphs with outlines and text down to the recognition
// level, the temporary objects for elements without a parent, an optional reading order built
// from the paragraphs, and the optional text filter.
//
// Every function takes the engine iterator as borrowed and may move it; a null iterator counts
// as an empty result. Objects made are owned by the layout; what a function returns is the
// layout's unless it says otherwise.

#include "foundation/UniString.h"

#include <tesseract/publictypes.h>

namespace tesseract {
class PageIterator;
class ResultIterator;
} // namespace tesseract

namespace Ostrel {

class CDocumentLayout;
class CLayoutRegion;
class CReadingOrderGroup;
class CTextFilter;
class CTextLine;
class CWord;

// The levels the conversion keeps.
constexpr int RECOGNITION_LEVEL_REGIONS = 0;
constexpr int RECOGNITION_LEVEL_TEXT_LINES = 1;
constexpr int RECOGNITION_LEVEL_WORDS = 2;
constexpr int RECOGNITION_LEVEL_GLYPHS = 3;

// The new layout of a recognised page (caller owns): the non-text blocks as regions, then by
// level the paragraphs, lines, words and glyphs, then the filter (may be null) on every text.
CDocumentLayout* CreatePageFromResult(tesseract::ResultIterator* iterator, CTextFilter* filter,
                                      int level, bool readingOrder, bool useMasks, int width,
                                      int height, const CUniString& imageName);

// A new empty page of the size with the image name as its colour image (caller owns).
CDocumentLayout* CreatePage(int width, int height, const CUniString& imageName);

// Every engine block as a region without text; with skipText the text blocks are left out.
void ConvertBlocks(CDocumentLayout* layout, tesseract::PageIterator* iterator, bool useMasks,
                   bool skipText);

// The paragraphs of the text blocks as text regions, then by the recognition level also their
// lines, words and glyphs; the text of each table block goes into one text region over the
// table (CreateTableTextRegion) with its lines, words and glyphs. An unknown level converts
// nothing. listGroup is the reading-order
// group of the current run of list paragraphs, null when there is none; it is read and updated.
void ConvertParagraphs(CReadingOrderGroup*& listGroup, CDocumentLayout* layout,
                       tesseract::ResultIterator* iterator, int level, bool useMasks,
                       bool readingOrder);

// A new region of the layout for the element at the iterator's level: its type from the
// block type, its outline from the element's mask (with useMasks) or box, and for a text
// region its text type and, with withText, the element's text as the engine gives it. When the
// engine reports neither a usable mask nor a box, the region is left without outline.
CLayoutRegion* CreateRegionFromBlock(CDocumentLayout* layout, tesseract::PageIterator* iterator,
                                     tesseract::PageIteratorLevel level, bool useMasks,
                                     bool withText);
// A new text region for the text of the table block at the iterator, outlined like the table
// region (from the block's mask with useMasks, else its box) and with withText the block's
// text; it lies over the table region that ConvertBlocks makes for the block.
CLayoutRegion* CreateTableTextRegion(CDocumentLayout* layout, tesseract::PageIterator* iterator,
                                     bool useMasks, bool withText);
// A new line of the text region with the engine's line box and trimmed text; null when the
// engine gives no box or the region holds no text.
CTextLine* CreateTextLine(tesseract::ResultIterator* iterator, CLayoutRegion* region);
// A new word of the line with the engine's word box and trimmed text; null without a box.
CWord* CreateWord(CTextLine* line, tesseract::ResultIterator* iterator);

// Adds the paragraph region to the reading order: a list item to the group of the current
// run of list items (made and appended to the root when there is none), any other paragraph
// or heading to the root; captions are left out.
void AddParagraphToReadingOrder(CReadingOrderGroup*& listGroup, CDocumentLayout* layout,
                                CLayoutRegion* region, tesseract::ResultIterator* iterator);

// Runs the filter over the text of every text region, line, word and glyph, each at its level.
void ApplyTextFilter(CDocumentLayout* layout, CTextFilter* filter);

} // namespace Ostrel
