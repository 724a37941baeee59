#include "layout/TextContent.h"

namespace Ostrel {

CTextContent::CTextContent(int unicodeId, int confidenceId)
    : m_TextUnicode(unicodeId, "Unicode", "", ""),
      m_TextConfidence(confidenceId, "confidence", "", 0.0, 0.0, 1.0, 0.0)
{
}

void CTextContent::SetTextUnicode(const CUniString& text)
{
    m_TextUnicode.SetValue(text);
    if (text.isEmpty())
        m_TextUnicode.SetSet(false);
}

double CTextContent::GetTextConfidence() const
{
    return m_TextConfidence.IsSet() ? m_TextConfidence.GetValue() : 0.0;
}

void CTextContent::CopyTextContentTo(CTextContent* copy) const
{
    m_TextConfidence.CopyTo(&copy->m_TextConfidence);
    m_FontStyle.CopyTo(&copy->m_FontStyle);
    copy->SetTextUnicode(GetTextUnicode());
}

} // namespace Ostrel
