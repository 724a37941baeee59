#pragma once
// The rules of a text filter. A rule text reads "left:=right" or "left:=right|levels": the
// right side (and the left side of a simple rule) is a list of hexadecimal UTF-16 code units
// separated by ','; the left side of a special rule is one of the white-space tokens
// "_MULTSPACE_", "_STARTSPACE_", "_ENDSPACE_", "_MULTBREAK_", "_STARTBREAK_", "_ENDBREAK_";
// the levels are the letters R, L, W and G (either case) of the text levels the rule applies
// to (all of them without '|').
//
// Text levels given to Apply: 0 any (the level letters are not consulted), 1 region,
// 2 text line, 3 word, 4 glyph; any other level applies no rule.

#include "foundation/UniString.h"

namespace Ostrel {

class CReplacementRule
{
public:
    CReplacementRule() = default;
    CReplacementRule(const CReplacementRule&) = delete;
    CReplacementRule& operator=(const CReplacementRule&) = delete;
    virtual ~CReplacementRule() = default;

    // All levels on and valid, then the rule text is parsed; a malformed text makes the rule
    // invalid.
    void Init(CUniString& ruleText);
    bool IsValid() const { return m_Valid; }
    // The left side exactly as written.
    CUniString GetInfoString() const { return m_Info; }

    // Replaces in the text when the level allows it; true when the rule took effect.
    virtual bool Apply(CUniString& text, int level) = 0;

protected:
    virtual void ParseLeftSide(CUniString& leftSide) = 0;
    bool IsLevelAllowed(int level) const;

    // The decoded right side.
    CUniString m_Replacement;
    CUniString m_Info;
    bool m_Region = true;
    bool m_TextLine = true;
    bool m_Word = true;
    bool m_Glyph = true;
    bool m_Valid = true;
};

// Replaces a character sequence.
class CSimpleReplacementRule : public CReplacementRule
{
public:
    // Every occurrence of the search text; true when at least one was replaced.
    bool Apply(CUniString& text, int level) override;

protected:
    void ParseLeftSide(CUniString& leftSide) override;

private:
    CUniString m_SearchText;
};

// Replaces one of the white-space patterns. A token that is none of the six gives a rule that
// never changes anything.
class CSpecialReplacementRule : public CReplacementRule
{
public:
    static constexpr int KIND_NONE = 0;
    static constexpr int KIND_MULTSPACE = 1;
    static constexpr int KIND_STARTSPACE = 2;
    static constexpr int KIND_ENDSPACE = 3;
    static constexpr int KIND_MULTBREAK = 4;
    static constexpr int KIND_STARTBREAK = 5;
    static constexpr int KIND_ENDBREAK = 6;

    // Runs of two or more blanks (or CR LF pairs) become one replacement; a leading or trailing
    // blank (or CR LF) becomes the replacement.
    bool Apply(CUniString& text, int level) override;

protected:
    void ParseLeftSide(CUniString& leftSide) override;

private:
    int m_Kind = KIND_NONE;
};

} // namespace Ostrel
