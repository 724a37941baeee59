/*
 * Turns a rule text into a search and a replacement and applies it to strings in place. Init
 * splits the text and hands the left side to the derived class through ParseLeftSide, then reads
 * the level letters and decodes the right side. Apply first asks IsLevelAllowed and then edits the
 * text, so Init has to run, and IsValid be checked, before a rule is used.
 */
#include "foundation/ReplacementRule.h"

#include "foundation/ExtraString.h"
#include "foundation/TextFilter.h"

#include <vector>

namespace Ostrel {

namespace {

constexpr int LEVEL_ANY = 0;
constexpr int LEVEL_REGION = 1;
constexpr int LEVEL_TEXTLINE = 2;
constexpr int LEVEL_WORD = 3;
constexpr int LEVEL_GLYPH = 4;

// Runs of two or more of the unit become one replacement; true when a pair was replaced.
bool ReplaceRuns(CUniString& text, const QString& unit, const CUniString& replacement)
{
    // Shrinking triples to pairs until none is left brings a run of any length down to exactly one
    // pair. Replacing pairs at once would turn four blanks into two replacements instead of one.
    const CUniString three(unit + unit + unit);
    const CUniString two(unit + unit);
    while (CExtraString::repl(text, three, two) > 0) {
    }
    return CExtraString::repl(text, two, replacement) > 0;
}

} // namespace

// Works on a finished object, not in a constructor, because ParseLeftSide is virtual. The left
// side is parsed before the right one is checked, so a rule that turns out invalid may already
// have its info string.
void CReplacementRule::Init(CUniString& ruleText)
{
    m_Region = m_TextLine = m_Word = m_Glyph = true;
    m_Valid = true;

    std::vector<CUniString> sides;
    ruleText.Split(CUniString(":="), sides);
    // Exactly one ":=" gives two sides. "0066:=" still counts: its right side is empty, and the
    // rule deletes what it matches.
    if (sides.size() != 2) {
        m_Valid = false;
        return;
    }
    ParseLeftSide(sides[0]);

    CUniString rightSide = sides[1];
    if (rightSide.Find("|") >= 0) {
        std::vector<CUniString> pieces;
        rightSide.Split(CUniString("|"), pieces);
        if (pieces.size() != 2) {
            m_Valid = false;
            return;
        }
        rightSide = pieces[0];
        const CUniString& levels = pieces[1];
        // With '|' present only the named levels stay on: "0020|lw" leaves text line and word.
        // Nothing after the '|' switches all four off, and the rule then works at level 0 only.
        m_Region = levels.contains(QLatin1Char('R'), Qt::CaseInsensitive);
        m_TextLine = levels.contains(QLatin1Char('L'), Qt::CaseInsensitive);
        m_Word = levels.contains(QLatin1Char('W'), Qt::CaseInsensitive);
        m_Glyph = levels.contains(QLatin1Char('G'), Qt::CaseInsensitive);
    }
    m_Replacement = CTextFilter::DecodeUnicodeCharacters(rightSide);
}

bool CReplacementRule::IsLevelAllowed(int level) const
{
    switch (level) {
    case LEVEL_ANY:
        return true;
    case LEVEL_REGION:
        return m_Region;
    case LEVEL_TEXTLINE:
        return m_TextLine;
    case LEVEL_WORD:
        return m_Word;
    case LEVEL_GLYPH:
        return m_Glyph;
    default:
        return false;
    }
}

void CSimpleReplacementRule::ParseLeftSide(CUniString& leftSide)
{
    m_Info = leftSide;
    m_SearchText = CTextFilter::DecodeUnicodeCharacters(leftSide);
}

bool CSimpleReplacementRule::Apply(CUniString& text, int level)
{
    if (!IsLevelAllowed(level))
        return false;
    return CExtraString::repl(text, m_SearchText, m_Replacement) > 0;
}

void CSpecialReplacementRule::ParseLeftSide(CUniString& leftSide)
{
    m_Info = leftSide;
    static const char* const tokens[] = {"_MULTSPACE_", "_STARTSPACE_", "_ENDSPACE_",
                                         "_MULTBREAK_", "_STARTBREAK_", "_ENDBREAK_"};
    // The match is exact, so another case or a stray blank leaves KIND_NONE; the rule still counts
    // as valid.
    m_Kind = KIND_NONE;
    for (int i = 0; i < 6; ++i) {
        if (leftSide == QLatin1String(tokens[i]))
            m_Kind = KIND_MULTSPACE + i;
    }
}

bool CSpecialReplacementRule::Apply(CUniString& text, int level)
{
    if (!IsLevelAllowed(level))
        return false;
    const QString blank = QStringLiteral(" ");
    const QString lineBreak = QStringLiteral("\r\n");
    switch (m_Kind) {
    case KIND_MULTSPACE:
        return ReplaceRuns(text, blank, m_Replacement);
    case KIND_MULTBREAK:
        return ReplaceRuns(text, lineBreak, m_Replacement);
    case KIND_STARTSPACE:
    case KIND_STARTBREAK: {
        // Only one unit is taken, not the whole run: with an empty replacement, three leading
        // blanks become two. A line break is two code units long, and a lone LF does not match.
        const QString& start = m_Kind == KIND_STARTSPACE ? blank : lineBreak;
        if (!text.startsWith(start))
            return false;
        text.replace(0, start.size(), m_Replacement);
        return true;
    }
    case KIND_ENDSPACE:
    case KIND_ENDBREAK: {
        const QString& end = m_Kind == KIND_ENDSPACE ? blank : lineBreak;
        if (!text.endsWith(end))
            return false;
        text.replace(text.size() - end.size(), end.size(), m_Replacement);
        return true;
    }
    default:
        return false;
    }
}

} // namespace Ostrel
