#pragma once
// CTextContent: the text content that every text level has (text region info, line, word,
// glyph): the Unicode text, the confidence 0..1, the text style map and the font style.
//
// An empty Unicode text counts as absent (its set flag is cleared), and the confidence reads 0
// while it is not set. The level fills the text style map with parameters of its own, enters
// the confidence into its attributes map and decides which parameters are read-only.

#include "foundation/ParameterMap.h"
#include "layout/FontStyle.h"

#include <memory>

namespace Ostrel {

class CTextContent
{
public:
    CTextContent(const CTextContent&) = delete;
    CTextContent& operator=(const CTextContent&) = delete;

    CUniString GetTextUnicode() const { return m_TextUnicode.GetValue(); }
    // The same without a copy (a walk over many objects need not touch each text's share count);
    // valid until the text is set again or the level is freed.
    const CUniString& GetTextUnicodeRef() const { return m_TextUnicode.GetValueRef(); }
    // An empty text leaves the Unicode text not set.
    void SetTextUnicode(const CUniString& text);
    bool IsTextUnicodeSet() const { return m_TextUnicode.IsSet(); }
    // 0 while not set.
    double GetTextConfidence() const;
    // Clamped into [0, 1].
    void SetTextConfidence(double confidence) { TextConfidenceParameter().SetValue(confidence); }
    bool IsTextConfidenceSet() const { return m_TextConfidence && m_TextConfidence->IsSet(); }

    // A "TextEquiv" read without text, or an empty "PlainText" in one: a save writes them back
    // while the object has no text of that kind, as the file had them.
    bool HasEmptyTextEquiv() const { return m_EmptyTextEquiv; }
    void SetEmptyTextEquiv(bool empty) { m_EmptyTextEquiv = empty; }
    bool HasEmptyPlainText() const { return m_EmptyPlainText; }
    void SetEmptyPlainText(bool empty) { m_EmptyPlainText = empty; }

    // Still owned by the level.
    CStringParameter* GetTextUniCodeParam() { return &m_TextUnicode; }
    // Made when first asked for.
    CParameterMap* GetTextStyleParameters();
    // The font style is made when it is first asked for here; the const form makes nothing
    // and shows flags that are all unset while there is none.
    CFontStyle* GetFontStyle();
    const CFontStyle* GetFontStyle() const;

protected:
    // The ids are those of the level's Unicode text and confidence parameters.
    CTextContent(int unicodeId, int confidenceId);
    virtual ~CTextContent();

    // Fills the text style map the first time it is asked for; nothing here (a level may fill
    // it in its constructor instead).
    virtual void MakeTextStyleParameters(CParameterMap*) {}

    // Copies the confidence, the font style, the Unicode text and the empty elements read into
    // copy. The parameters in the text style map belong to the level, which copies them itself.
    void CopyTextContentTo(CTextContent* copy) const;

    // The confidence parameter, made when first needed: most words and glyphs never carry one,
    // and the page's objects are many. Still owned by the level.
    CDoubleParameter& TextConfidenceParameter();

    CStringParameter m_TextUnicode;

private:
    std::unique_ptr<CDoubleParameter> MakeTextConfidence() const;

    int m_ConfidenceId;
    bool m_EmptyTextEquiv = false;
    bool m_EmptyPlainText = false;
    std::unique_ptr<CDoubleParameter> m_TextConfidence;
    std::unique_ptr<CParameterMap> m_TextStyle;
    std::unique_ptr<CFontStyle> m_FontStyle;
};

} // namespace Ostrel
