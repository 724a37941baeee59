/*
 * Stores the text content of a text level and makes the confidence, the style map and the font
 * style only when a non-const caller first needs them. Const reads make none of these members and
 * fall back to 0 or to an unset font style.
 */
#include "layout/TextContent.h"

namespace Ostrel {

CTextContent::CTextContent(int unicodeId, int confidenceId)
    : m_TextUnicode(unicodeId, "Unicode", "", ""), m_ConfidenceId(confidenceId)
{
}

CTextContent::~CTextContent() = default;

CParameterMap* CTextContent::GetTextStyleParameters()
{
    if (!m_TextStyle) {
        // The map is stored before the virtual call fills it, so the level's override works on the
        // map the object already owns.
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
    // One object shared by every level without a font style, hence const.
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
    return IsTextConfidenceSet() ? m_TextConfidence->GetValue() : 0.0;
}

std::unique_ptr<CDoubleParameter> CTextContent::MakeTextConfidence() const
{
    return std::make_unique<CDoubleParameter>(m_ConfidenceId, "confidence", "", 0.0, 0.0, 1.0, 0.0);
}

CDoubleParameter& CTextContent::TextConfidenceParameter()
{
    if (!m_TextConfidence)
        m_TextConfidence = MakeTextConfidence();
    return *m_TextConfidence;
}

void CTextContent::CopyTextContentTo(CTextContent* copy) const
{
    // A confidence not made yet is a fresh one; the copy's, if made, may sit in its maps.
    if (m_TextConfidence)
        m_TextConfidence->CopyTo(&copy->TextConfidenceParameter());
    else if (copy->m_TextConfidence)
        MakeTextConfidence()->CopyTo(copy->m_TextConfidence.get());
    // A font style the copy already has is overwritten in place; without one here, the copy's is
    // freed and pointers to it become invalid.
    if (m_FontStyle)
        m_FontStyle->CopyTo(copy->GetFontStyle());
    else
        copy->m_FontStyle.reset();
    copy->SetTextUnicode(GetTextUnicode());
    copy->m_EmptyTextEquiv = m_EmptyTextEquiv;
    copy->m_EmptyPlainText = m_EmptyPlainText;
}

} // namespace Ostrel
