#pragma once
// CTextFilter: an ordered list of character replacement rules (see ReplacementRule.h) read from
// a parameter map, one rule per string parameter, applied in the order of the parameters' sort
// index. Parameters of other types and malformed rules are left out without a message.

#include "foundation/UniString.h"

#include <list>
#include <set>

namespace Ostrel {

class CParameterMap;
class CReplacementRule;

class CTextFilter
{
public:
    // Takes over the map and the parameters it owns (they are deleted with the filter) and
    // switches it to sorted. A null map gives a filter without rules.
    explicit CTextFilter(CParameterMap* rules);
    CTextFilter(const CTextFilter&) = delete;
    CTextFilter& operator=(const CTextFilter&) = delete;
    ~CTextFilter();

    // Every rule in order, each on the result of the one before; level as in ReplacementRule.h.
    void ApplyFilter(CUniString& text, int level);
    // The left sides (as written) of the rules that take effect when all rules are applied in
    // order, at any level, to a copy of the text.
    std::set<CUniString> CheckText(CUniString text);

    // The code units of a list such as "0066,0069"; units reading as 0 are left out and values
    // above FFFF keep their low 16 bits.
    static CUniString DecodeUnicodeCharacters(CUniString& codes);
    // The hexadecimal value of a text: an optional "0x" or "0X", then hexadecimal digits up to
    // the first other character. 0 for a null or empty text or one without leading digits.
    static int _httoi(const char16_t* text);

private:
    void ParseFilterRules();

    CParameterMap* m_RulesMap;
    std::list<CReplacementRule*> m_Rules;
};

} // namespace Ostrel
