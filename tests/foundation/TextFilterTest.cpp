/*
 * Checks a text filter whose rules are written as "from:=to", with an optional "|" and letters
 * that choose the levels a rule works at. Both sides are lists of hexadecimal UTF-16 units, and
 * names such as _MULTSPACE_ on the left stand for patterns. Rules reach the filter as string
 * parameters in a map, built by hand or read from an XML file; ApplyFilter then changes a string
 * in place, while CheckText reports the rules that take effect.
 */
#include "foundation/MsXmlParameterReader.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "foundation/TextFilter.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Ostrel;
using TestSupport::TempFolder;

namespace {

// A filter whose rules are string parameters in the given order.
CTextFilter* MakeFilter(const std::vector<const char*>& rules)
{
    auto* map = new CParameterMap();
    for (const char* rule : rules)
        map->Add(new CStringParameter("rule", "", CUniString(rule)));
    // The caller deletes the filter.
    return new CTextFilter(map);
}

CUniString Filtered(CTextFilter& filter, const QString& text, int level)
{
    // ApplyFilter works on its argument, so the text is copied into a string of its own first.
    CUniString result(text);
    filter.ApplyFilter(result, level);
    return result;
}

struct FilterCase
{
    const char* rule;
    int level;
    QString text;
    QString expected;
};

TEST(TextFilterTest, RulesReplaceAtTheirLevels)
{
    const QString nbsp = QStringLiteral("a\u00a0b\u00a0");
    // Without a "|" the rule works at levels 0, 1 and 4 but not at -1 or 5. With "|W" it turns
    // "fi" into the ligature at 0 and 3 but not at 1, 2 or 4, and a "|" with nothing after it
    // leaves the rule out at level 1. An empty right side deletes: "ABA" becomes "B". The start
    // and end patterns take one blank or break only, so "  a " keeps its second blank, while the
    // MULT patterns take a whole run.
    const FilterCase cases[] = {
        {"00A0:=0020", 0, nbsp, QStringLiteral("a b ")},
        {"00A0:=0020", 1, nbsp, QStringLiteral("a b ")},
        {"00A0:=0020", 4, nbsp, QStringLiteral("a b ")},
        {"00A0:=0020", 5, nbsp, nbsp},
        {"00A0:=0020", -1, nbsp, nbsp},
        {"0066,0069:=FB01|W", 3, QStringLiteral("fifi"), QStringLiteral("\ufb01\ufb01")},
        {"0066,0069:=FB01|W", 0, QStringLiteral("fi"), QStringLiteral("\ufb01")},
        {"0066,0069:=FB01|W", 1, QStringLiteral("fi"), QStringLiteral("fi")},
        {"0066,0069:=FB01|W", 2, QStringLiteral("fi"), QStringLiteral("fi")},
        {"0066,0069:=FB01|W", 4, QStringLiteral("fi"), QStringLiteral("fi")},
        {"0041:=0042|rL", 1, QStringLiteral("A"), QStringLiteral("B")},
        {"0041:=0042|rL", 2, QStringLiteral("A"), QStringLiteral("B")},
        {"0041:=0042|rL", 3, QStringLiteral("A"), QStringLiteral("A")},
        {"0041:=0042|", 1, QStringLiteral("A"), QStringLiteral("A")},
        {"0041:=", 0, QStringLiteral("ABA"), QStringLiteral("B")},
        {"0x41,0X42:=0063,0x0064", 0, QStringLiteral("ABAB"), QStringLiteral("cdcd")},
        // Low 16 bits of a larger value; a unit with a blank in front counts for nothing.
        {"1000041:=0042", 0, QStringLiteral("A"), QStringLiteral("B")},
        {"0041, 0042:=0043", 0, QStringLiteral("AB"), QStringLiteral("CB")},
        {"_MULTSPACE_:=0020", 0, QStringLiteral("a     b  c d"), QStringLiteral("a b c d")},
        {"_MULTSPACE_:=002D", 0, QStringLiteral("a    b"), QStringLiteral("a-b")},
        {"_STARTSPACE_:=", 0, QStringLiteral("  a "), QStringLiteral(" a ")},
        {"_ENDSPACE_:=0021", 0, QStringLiteral(" a  "), QStringLiteral(" a !")},
        {"_MULTBREAK_:=000D,000A", 0, QStringLiteral("a\r\n\r\n\r\nb\r\n\r\nc\r\nd"),
         QStringLiteral("a\r\nb\r\nc\r\nd")},
        {"_STARTBREAK_:=0020", 0, QStringLiteral("\r\n\r\nx"), QStringLiteral(" \r\nx")},
        {"_ENDBREAK_:=", 0, QStringLiteral("a\r\n\r\n"), QStringLiteral("a\r\n")},
        {"_ENDBREAK_:=", 0, QStringLiteral("a\n"), QStringLiteral("a\n")},
        {"_TAB_:=0020", 0, QStringLiteral("a  \tb"), QStringLiteral("a  \tb")},
        {"_MULTSPACE_:=0020|G", 3, QStringLiteral("a  b"), QStringLiteral("a  b")},
    };
    for (const FilterCase& c : cases) {
        CTextFilter* filter = MakeFilter({c.rule});
        EXPECT_EQ(Filtered(*filter, c.text, c.level), c.expected)
            << c.rule << " at level " << c.level;
        delete filter;
    }
}

TEST(TextFilterTest, MalformedRulesAreDropped)
{
    for (const char* rule : {"0041:=0042:=0043", "0041:=0042|R|L", "0041=0042", ""}) {
        CTextFilter* filter = MakeFilter({rule});
        // The text holds an A, so a rule accepted by mistake would show as a change.
        EXPECT_EQ(Filtered(*filter, QStringLiteral("AB"), 0), QStringLiteral("AB")) << rule;
        EXPECT_TRUE(filter->CheckText(CUniString("AB")).empty()) << rule;
        delete filter;
    }
}

TEST(TextFilterTest, RulesApplyInSortIndexOrderAndOtherParametersAreIgnored)
{
    auto* map = new CParameterMap();
    auto* second = new CStringParameter("second", "", CUniString("0041:=0042"));
    second->SetSortIndex(2);
    auto* first = new CStringParameter("first", "", CUniString("0042:=0043"));
    first->SetSortIndex(1);
    // Added in the reverse of their sort order. In the order of the map, A would become B and then
    // C, giving "CC"; by sort index, B becomes C first and A then becomes B, giving "BC".
    map->Add(second);
    map->Add(first);
    map->Add(new CIntParameter("not a rule", "", 5));
    map->Add(new CBoolParameter("not a rule either", "", true));
    CTextFilter filter(map);
    // "B -> C" comes first, so the B made from A stays.
    EXPECT_EQ(Filtered(filter, QStringLiteral("AB"), 0), QStringLiteral("BC"));
}

TEST(TextFilterTest, CheckTextNamesTheRulesThatTakeEffect)
{
    // A rule is reported by its left side as written, so the prefix in 0x0066 stays in the name.
    CTextFilter* filter =
        MakeFilter({"00A0:=0020", "0x0066,0069:=FB01|W", "_MULTSPACE_:=0020", "_TAB_:=0020"});
    EXPECT_TRUE(filter->CheckText(CUniString("plain text")).empty());
    EXPECT_EQ(filter->CheckText(CUniString(QStringLiteral("a\u00a0b"))),
              (std::set<CUniString>{CUniString("00A0")}));
    // Each rule sees the text as the rules before it left it: the no-break spaces become
    // blanks, which then form a run.
    EXPECT_EQ(filter->CheckText(CUniString(QStringLiteral("fi \u00a0x"))),
              (std::set<CUniString>{CUniString("00A0"), CUniString("0x0066,0069"),
                                    CUniString("_MULTSPACE_")}));
    delete filter;
}

TEST(TextFilterTest, RulesFromAParameterFile)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    // The file lists the ligature rule before the no-break space rule, against their sortIndex,
    // and adds a number and a rule with two ":=" that must both be passed over.
    const std::string path = folder.Write("implicit_character_replacements.xml",
                                          R"(<?xml version="1.0" encoding="UTF-8"?>
<Parameters>
	<Parameter type="4" id="2" sortIndex="2" name="ligature" value="0066,0069:=FB01|W"><Description/></Parameter>
	<Parameter type="3" id="3" sortIndex="0" name="count" value="7"><Description/></Parameter>
	<Parameter type="4" id="1" sortIndex="1" name="nbsp" value="00A0:=0020"><Description/></Parameter>
	<Parameter type="4" id="4" sortIndex="3" name="broken" value="0041:=0042:=0043"><Description/></Parameter>
</Parameters>
)");

    CMsXmlParameterReader reader;
    CTextFilter filter(reader.ReadParameters(path.c_str()));
    EXPECT_EQ(Filtered(filter, QStringLiteral("fi\u00a0A"), 3), QStringLiteral("\ufb01 A"));
    EXPECT_EQ(Filtered(filter, QStringLiteral("fi\u00a0A"), 2), QStringLiteral("fi A"));
    // CheckText is given no level, and it names the ligature rule too; the A stays because the
    // broken rule was dropped.
    EXPECT_EQ(filter.CheckText(CUniString(QStringLiteral("fi\u00a0A"))),
              (std::set<CUniString>{CUniString("00A0"), CUniString("0066,0069")}));
}

TEST(TextFilterTest, FilterWithoutRuleMapChangesNothing)
{
    CTextFilter filter(nullptr);
    EXPECT_EQ(Filtered(filter, QStringLiteral("a  b"), 0), QStringLiteral("a  b"));
    EXPECT_TRUE(filter.CheckText(CUniString("a  b")).empty());
}

TEST(TextFilterTest, HexadecimalUnitsAndLists)
{
    // An optional 0x or 0X comes first, then digits are read until a character that is not
    // hexadecimal, so "12g4" gives 0x12. A blank or a sign in front ends it at once with 0. Of too
    // many digits the last eight count: 123456789 gives 0x23456789.
    const struct
    {
        const char16_t* text;
        int value;
    } units[] = {{u"", 0},
                 {u"0041", 0x41},
                 {u"0x1f", 0x1f},
                 {u"0XAbC", 0xabc},
                 {u"ff", 0xff},
                 {u"12g4", 0x12},
                 {u" 41", 0},
                 {u"0x", 0},
                 {u"x41", 0},
                 {u"-1", 0},
                 {u"123456789", 0x23456789}};
    for (const auto& unit : units)
        EXPECT_EQ(CTextFilter::_httoi(unit.text), unit.value)
            << QString::fromUtf16(unit.text).toStdString();
    EXPECT_EQ(CTextFilter::_httoi(nullptr), 0);

    // Units with the value 0 are left out, whether empty, unreadable or a plain 0, so
    // "0041,,zz,0,0042," gives "AB". Larger values keep their low 16 bits: 1FB01 gives FB01. A
    // character beyond 16 bits is written as its two surrogates.
    const struct
    {
        const char* codes;
        QString decoded;
    } lists[] = {{"", QString()},
                 {"0041,0042", QStringLiteral("AB")},
                 {"0041,,zz,0,0042,", QStringLiteral("AB")},
                 {"FB01", QStringLiteral("\ufb01")},
                 {"1FB01", QStringLiteral("\ufb01")},
                 {"D83D,DE00", QStringLiteral("\U0001F600")}};
    for (const auto& list : lists) {
        CUniString codes(list.codes);
        EXPECT_EQ(CTextFilter::DecodeUnicodeCharacters(codes), list.decoded) << list.codes;
    }
}

} // namespace
