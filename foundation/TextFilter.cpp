/*
 * Builds rule objects from the string parameters of a map once, in the constructor, and then runs
 * a text through them in list order. ApplyFilter changes the caller's text, while CheckText works
 * on a copy and reports which rules took effect. The static decoding functions also serve the
 * rules themselves while they are parsed.
 */
#include "foundation/TextFilter.h"

#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "foundation/ReplacementRule.h"

#include <cstdint>
#include <vector>

namespace Ostrel {

CTextFilter::CTextFilter(CParameterMap* rules) : m_RulesMap(rules)
{
    ParseFilterRules();
}

CTextFilter::~CTextFilter()
{
    for (CReplacementRule* rule : m_Rules)
        delete rule;
    if (m_RulesMap != nullptr)
        m_RulesMap->DeleteAll();
    delete m_RulesMap;
}

void CTextFilter::ParseFilterRules()
{
    if (m_RulesMap == nullptr)
        return;
    // Sorting has to be on before the loop, since the order of Get(i) becomes the order in which
    // the rules are applied.
    m_RulesMap->SetSorted(true);
    for (int i = 0; i < m_RulesMap->GetSize(); ++i) {
        CParameter* parameter = m_RulesMap->Get(i);
        if (parameter->GetType() != CParameter::TYPE_STRING)
            continue;
        CUniString ruleText = static_cast<CStringParameter*>(parameter)->GetValue();
        CReplacementRule* rule = nullptr;
        // An underscore anywhere in the rule text, not only on the left, selects a special rule;
        // lists of hexadecimal codes contain none.
        if (ruleText.Find("_") >= 0)
            rule = new CSpecialReplacementRule();
        else
            rule = new CSimpleReplacementRule();
        rule->Init(ruleText);
        if (rule->IsValid())
            m_Rules.push_back(rule);
        else
            delete rule;
    }
}

void CTextFilter::ApplyFilter(CUniString& text, int level)
{
    for (CReplacementRule* rule : m_Rules)
        rule->Apply(text, level);
}

std::set<CUniString> CTextFilter::CheckText(CUniString text)
{
    std::set<CUniString> triggered;
    for (CReplacementRule* rule : m_Rules) {
        // Level 0 passes whatever level letters a rule has. Rules with the same left side appear
        // once in the set.
        if (rule->Apply(text, 0))
            triggered.insert(rule->GetInfoString());
    }
    return triggered;
}

CUniString CTextFilter::DecodeUnicodeCharacters(CUniString& codes)
{
    std::vector<CUniString> units;
    codes.Split(CUniString(","), units);
    CUniString decoded;
    for (const CUniString& unit : units) {
        // "10041" is cut to 0041, 'A'. A character beyond FFFF has to be listed as its two
        // surrogates.
        const int value = _httoi(reinterpret_cast<const char16_t*>(unit.utf16())) & 0xFFFF;
        // Empty pieces, as in "0066,,0069", and pieces that start with a blank read as 0 and drop
        // out here.
        if (value != 0)
            decoded.append(QChar(static_cast<char16_t>(value)));
    }
    return decoded;
}

int CTextFilter::_httoi(const char16_t* text)
{
    if (text == nullptr)
        return 0;
    if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text += 2;
    // Unsigned, so that overlong texts wrap instead of overflowing; only the low bits are used.
    std::uint32_t value = 0;
    for (; *text != 0; ++text) {
        const char16_t c = *text;
        std::uint32_t digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        // For "0069" the value goes 0, 0, 6, then 6 * 16 + 9 = 105, 'i'.
        value = value * 16 + digit;
    }
    return static_cast<int>(value);
}

} // namespace Ostrel
