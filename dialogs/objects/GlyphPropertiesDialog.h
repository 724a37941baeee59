#pragma once
// CGlyphPropertiesDialog: the modal question about a glyph's symbol and ligature states and its
// text, as the document asks it after a merge into a glyph. A state is 1 (set, true), -1 (set,
// false) or 0 (not set).

#include "foundation/UniString.h"

#include <optional>

namespace Ostrel {

struct CGlyphProperties
{
    int symbolState = 0;
    int ligatureState = 0;
    CUniString text;
};

class CGlyphPropertiesDialog
{
public:
    virtual ~CGlyphPropertiesDialog() = default;
    // The confirmed properties, or nothing when the user cancels.
    virtual std::optional<CGlyphProperties> Ask(const CGlyphProperties& current) = 0;
};

} // namespace Ostrel
