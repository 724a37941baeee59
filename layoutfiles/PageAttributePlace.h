#pragma once
// Where a PAGE file keeps an attribute of a text object: the plain text as the text of
// "TextEquiv/PlainText", the style attributes on "TextStyle", every other attribute on the
// object's own element. The attribute tables of the text levels list them all by their PAGE
// names; the reader and the writer walk those tables and place each attribute by its name.

#include "foundation/UniString.h"

#include <QLatin1String>

namespace Ostrel::PageAttributePlace {

inline bool IsTextEquiv(const CUniString& name)
{
    return name == QLatin1String("PlainText");
}

// The "TextStyle" attributes other than the font style flags.
inline bool IsTextStyle(const CUniString& name)
{
    static constexpr const char* STYLE[] = {"fontFamily", "serif",       "monospace",
                                            "fontSize",   "kerning",     "textColour",
                                            "bgColour",   "reverseVideo"};
    for (const char* style : STYLE) {
        if (name == QLatin1String(style))
            return true;
    }
    return false;
}

inline bool IsOnOwnElement(const CUniString& name)
{
    return !IsTextEquiv(name) && !IsTextStyle(name);
}

// Calls visit(parameter) for each row of a text object's tables: attributes, text style and,
// where the level has one, unmapped.
template <typename Object, typename Visit>
void ForEachTableParameter(Object* object, const Visit& visit)
{
    object->ForEachAttribute(visit);
    object->ForEachTextStyle(visit);
    if constexpr (requires { object->ForEachUnmapped(visit); })
        object->ForEachUnmapped(visit);
}

} // namespace Ostrel::PageAttributePlace
