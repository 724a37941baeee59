#pragma once
// CFontStyle: the eight yes/no font-style attributes of text regions, lines, words and glyphs.
// A flag is present when its parameter is set; its value is the parameter's value.

#include "foundation/Parameter.h"

namespace Ostrel {

class CFontStyle
{
public:
    CFontStyle();
    CFontStyle(const CFontStyle& other) = default;
    CFontStyle& operator=(const CFontStyle& other) = default;
    ~CFontStyle() = default;

    // Copies each flag into the target's flag of the same place (CBoolParameter::CopyTo).
    void CopyTo(CFontStyle* target) const;
    // Whether at least one flag is set, whatever its value.
    bool IsAnySet() const;

    CBoolParameter m_Bold;
    CBoolParameter m_Italic;
    CBoolParameter m_Underlined;
    CBoolParameter m_Subscript;
    CBoolParameter m_Superscript;
    CBoolParameter m_Strikethrough;
    CBoolParameter m_SmallCaps;
    CBoolParameter m_LetterSpaced;
};

} // namespace Ostrel
