#pragma once
// What a text line, word or glyph passes on to a copy of it or to a piece split from it, besides
// its text content and notes (custom, comments, user-defined element, which CRegion::CopyTo
// already gives a clone): the rows of its attribute, text style and unmapped tables. Each class
// has its own tables, walked alike.

#include "foundation/Parameter.h"

namespace Ostrel {

template <class TextObject>
void CopyTextObjectAttributes(TextObject& from, TextObject* copy)
{
    auto copyValue = [](CParameter& source, CParameter& target) { source.CopyTo(&target); };
    from.ForEachAttribute(*copy, copyValue);
    from.ForEachTextStyle(*copy, copyValue);
    from.ForEachUnmapped(*copy, copyValue);
}

} // namespace Ostrel
