#pragma once
// CGlyphProperties: what the glyph question shows and answers: the symbol and ligature flags as
// states, 1 set and true, -1 set and false, 0 not set, and the glyph's text.

#include "foundation/UniString.h"

namespace Ostrel {

struct CGlyphProperties
{
    int symbolState = 0;
    int ligatureState = 0;
    CUniString text;
};

} // namespace Ostrel
