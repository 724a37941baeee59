/*
 * Translates the engine's block type numbers through fixed switches that keep no state. The region
 * type and the text type are looked up separately, and the two tables differ for captions: these
 * have the text type "caption" but no text region type, so IsTextBlock has to add them. A type
 * that gains a case in one switch needs a look at the others.
 */
#include "ocrbridge/BlockTypes.h"

#include "layout/LayoutRegion.h"

#include <tesseract/publictypes.h>

namespace Ostrel {

int MapBlockTypeToRegionType(int blockType)
{
    switch (blockType) {
    case tesseract::PT_FLOWING_TEXT:
    case tesseract::PT_HEADING_TEXT:
    case tesseract::PT_PULLOUT_TEXT:
    case tesseract::PT_VERTICAL_TEXT:
    // PT_COUNT is the engine's number of types rather than a kind of block; it is handled as
    // flowing text here and as "paragraph" below.
    case tesseract::PT_COUNT:
        return CLayoutRegion::TYPE_TEXT;
    case tesseract::PT_TABLE:
        return CLayoutRegion::TYPE_TABLE;
    case tesseract::PT_FLOWING_IMAGE:
    case tesseract::PT_HEADING_IMAGE:
    case tesseract::PT_PULLOUT_IMAGE:
        return CLayoutRegion::TYPE_IMAGE;
    case tesseract::PT_HORZ_LINE:
    case tesseract::PT_VERT_LINE:
        return CLayoutRegion::TYPE_SEPARATOR;
    case tesseract::PT_NOISE:
        return CLayoutRegion::TYPE_NOISE;
    // The engine's equation types have no case and end here too, so IsTextBlock is false for them.
    default:
        return CLayoutRegion::TYPE_UNKNOWN;
    }
}

CUniString MapBlockTypeToTextType(int blockType)
{
    switch (blockType) {
    case tesseract::PT_FLOWING_TEXT:
    case tesseract::PT_PULLOUT_TEXT:
    case tesseract::PT_VERTICAL_TEXT:
    case tesseract::PT_COUNT:
        return CUniString("paragraph");
    case tesseract::PT_HEADING_TEXT:
        return CUniString("heading");
    case tesseract::PT_CAPTION_TEXT:
        return CUniString("caption");
    // Tables, images, lines and noise get an empty text type.
    default:
        return CUniString();
    }
}

bool IsTextBlock(int blockType)
{
    return blockType == tesseract::PT_CAPTION_TEXT
           || MapBlockTypeToRegionType(blockType) == CLayoutRegion::TYPE_TEXT;
}

bool IsTableBlock(int blockType)
{
    // IsTextBlock is false for a table, so a caller that wants every block with text has to ask
    // both.
    return blockType == tesseract::PT_TABLE;
}

// The names are string literals: they stay valid for the whole run and must not be freed.
const char* PolyBlockTypeName(int blockType)
{
    switch (blockType) {
    case tesseract::PT_UNKNOWN:
        return "PT_UNKNOWN";
    case tesseract::PT_FLOWING_TEXT:
        return "PT_FLOWING_TEXT";
    case tesseract::PT_HEADING_TEXT:
        return "PT_HEADING_TEXT";
    case tesseract::PT_PULLOUT_TEXT:
        return "PT_PULLOUT_TEXT";
    case tesseract::PT_TABLE:
        return "PT_TABLE";
    case tesseract::PT_VERTICAL_TEXT:
        return "PT_VERTICAL_TEXT";
    case tesseract::PT_CAPTION_TEXT:
        return "PT_CAPTION_TEXT";
    case tesseract::PT_FLOWING_IMAGE:
        return "PT_FLOWING_IMAGE";
    case tesseract::PT_HEADING_IMAGE:
        return "PT_HEADING_IMAGE";
    case tesseract::PT_PULLOUT_IMAGE:
        return "PT_PULLOUT_IMAGE";
    case tesseract::PT_HORZ_LINE:
        return "PT_HORZ_LINE";
    case tesseract::PT_VERT_LINE:
        return "PT_VERT_LINE";
    case tesseract::PT_NOISE:
        return "PT_NOISE";
    case tesseract::PT_COUNT:
        return "PT_COUNT";
    default:
        return "???";
    }
}

} // namespace Ostrel
