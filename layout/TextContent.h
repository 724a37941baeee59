#pragma once
// CTextContent: the text content that every text level has (text region info, line, word,
// glyph): the Unicode text, the confidence 0..1, the text style map and the font style.
//
// An empty Unicode text counts as absent (its set flag is cleared), and the confidence reads 0
// while it is not set. The level fills the text style map with parameters of its own, enters
// the confidence into its attributes map and decides which parameters are read-only.

#include "foundation/ParameterMap.h"
#include "layout/FontStyle.h"

namespace Ostrel {

class CTextContent
{
public:
    CTextContent(const CTextContent&) = delete;
    CTextContent& operator=(const CTextContent&) = delete;

    CUniString GetTextUnicode() const { return m_TextUnicode.GetValue(); }
    // An empty text leaves the Unicode text not set.
    void SetTextUnicode(const CUniString& text);
    bool IsTextUnicodeSet() const { return m_TextUnicode.IsSet(); }
    // 0 while not set.
    double GetTextConfidence() const;
    // Clamped into [0, 1].
    void SetTextConfidence(double confidence) { m_TextConfidence.SetValue(confidence); }
    bool IsTextConfidenceSet() const { return m_TextConfidence.IsSet(); }

    // Still owned by the level.
    CStringParameter* GetTextUniCodeParam() { return &m_TextUnicode; }
    CParameterMap* GetTextStyleParameters() { return &m_TextStyle; }
    CFontStyle* GetFontStyle() { return &m_FontStyle; }

protected:
    // The ids are those of the level's Unicode text and confidence parameters.
    CTextContent(int unicodeId, int confidenceId);
    ~CTextContent() = default;

    // Copies the confidence, the font style and the Unicode text into copy. The parameters in
    // the text style map belong to the level, which copies them itself.
    void CopyTextContentTo(CTextContent* copy) const;

    CStringParameter m_TextUnicode;
    CDoubleParameter m_TextConfidence;
    CParameterMap m_TextStyle;

private:
    CFontStyle m_FontStyle;
};

} // namespace Ostrel
