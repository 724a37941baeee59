#include "layout/TextContent.h"

namespace Ostrel {

CTextContent::CTextContent(int unicodeId, int confidenceId)
    : m_TextUnicode(unicodeId, "Unicode", "", ""),
      m_TextConfidence(confidenceId, "confidence", "", 0.0, 0.0, 1.0, 0.0)
{
}

CTextContent::~CTextContent() = default;

CParameterMap* CTextContent::GetTextStyleParameters()
{
    if (!m_TextStyle) {
        m_TextStyle = std::make_unique<CParameterMap>();
        MakeTextStyleParameters(m_TextStyle.get());
    }
    return m_TextStyle.get();
}

CFontStyle* CTextContent::GetFontStyle()
{
    if (!m_FontStyle)
        m_FontStyle = std::make_unique<CFontStyle>();
    return m_FontStyle.get();
}

const CFontStyle* CTextContent::GetFontStyle() const
{
    static const CFontStyle none;
    return m_FontStyle ? m_FontStyle.get() : &none;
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
    if (m_FontStyle)
        m_FontStyle->CopyTo(copy->GetFontStyle());
    else
        copy->m_FontStyle.reset();
    copy->SetTextUnicode(GetTextUnicode());
}

} // namespace Ostrel
