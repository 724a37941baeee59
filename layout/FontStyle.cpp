/*
 * Sets up, copies and tests a set of font-style flags. Each of the three functions names the flags
 * one by one, with no table or loop behind them, so a new flag needs its own entry in all of them.
 */
#include "layout/FontStyle.h"

namespace Ostrel {

CFontStyle::CFontStyle()
    : m_Bold(0, "bold", "", false),
      m_Italic(0, "italic", "", false),
      m_Underlined(0, "underlined", "", false),
      m_Subscript(0, "subscript", "", false),
      m_Superscript(0, "superscript", "", false),
      m_Strikethrough(0, "strikethrough", "", false),
      m_SmallCaps(0, "small-caps", "", false),
      m_LetterSpaced(0, "letter-spaced", "", false)
{
}

void CFontStyle::CopyTo(CFontStyle* target) const
{
    // Writes into the target's existing parameters, so target must not be null.
    m_Bold.CopyTo(&target->m_Bold);
    m_Italic.CopyTo(&target->m_Italic);
    m_Underlined.CopyTo(&target->m_Underlined);
    m_Subscript.CopyTo(&target->m_Subscript);
    m_Superscript.CopyTo(&target->m_Superscript);
    m_Strikethrough.CopyTo(&target->m_Strikethrough);
    m_SmallCaps.CopyTo(&target->m_SmallCaps);
    m_LetterSpaced.CopyTo(&target->m_LetterSpaced);
}

bool CFontStyle::IsAnySet() const
{
    // Stops at the first set flag; an italic flag set to false still gives true.
    return m_Bold.IsSet() || m_Italic.IsSet() || m_Underlined.IsSet() || m_Subscript.IsSet()
           || m_Superscript.IsSet() || m_Strikethrough.IsSet() || m_SmallCaps.IsSet()
           || m_LetterSpaced.IsSet();
}

} // namespace Ostrel
