/*
 * Holds the string helpers to exact results, mostly through tables of input and expected output.
 * repl, XMLDecode and ConvertLineEndings change their argument in place, so those tests build a
 * fresh CUniString for each case and look at it after the call. The cases share no state and can
 * be reordered freely.
 */
#include "foundation/ExtraString.h"
#include "foundation/UniString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

using Ostrel::CExtraString;
using Ostrel::CUniString;

TEST(ExtraString, CharacterClassesAreAsciiOnly)
{
    // Runs through the 256 values of a char. Bytes 128 to 255 come in as -128 to -1 and must fall
    // into no class, whether plain char is signed or not.
    for (int c = -128; c < 128; ++c) {
        const char ch = static_cast<char>(c);
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        EXPECT_EQ(CExtraString::IsAlpha(ch), alpha) << c;
        EXPECT_EQ(CExtraString::IsNumeric(ch), digit) << c;
        EXPECT_EQ(CExtraString::IsAlphaNumeric(ch), alpha || digit) << c;
        EXPECT_EQ(CExtraString::IsWSpace(ch), c == ' ' || c == '\t') << c;
    }
}

TEST(ExtraString, StrlenCountsPrintedCharacters)
{
    struct IntCase
    {
        int value;
        int length;
    };
    // The minus sign counts: INT_MIN prints as -2147483648, ten digits and a sign, which makes 11.
    for (const IntCase& c :
         {IntCase{0, 1}, IntCase{7, 1}, IntCase{-5, 2}, IntCase{12345, 5}, IntCase{INT_MIN, 11}})
        EXPECT_EQ(CExtraString::strlen(c.value), c.length) << c.value;
    struct DoubleCase
    {
        double value;
        int length;
    };
    // The lengths are those of printing with six decimals: 123.25 gives 123.250000, so 10, and 1e6
    // gives 1000000.000000, so 14.
    for (const DoubleCase& c : {DoubleCase{0.0, 8}, DoubleCase{0.5, 8}, DoubleCase{-1.5, 9},
                                DoubleCase{123.25, 10}, DoubleCase{1e6, 14}})
        EXPECT_EQ(CExtraString::strlen(c.value), c.length) << c.value;
}

TEST(ExtraString, StrrstrFindsTheLastOccurrence)
{
    char text[] = "abcabcab";
    EXPECT_EQ(CExtraString::strrstr(text, "ab"), text + 6);
    EXPECT_EQ(CExtraString::strrstr(text, "abc"), text + 3);
    EXPECT_EQ(CExtraString::strrstr(text, "abcabcab"), text);
    // An empty pattern matches last at the terminating null, index 8.
    EXPECT_EQ(CExtraString::strrstr(text, ""), text + 8);
    EXPECT_EQ(CExtraString::strrstr(text, "x"), nullptr);
    EXPECT_EQ(CExtraString::strrstr(text, "abcabcabc"), nullptr);
    char empty[] = "";
    EXPECT_EQ(CExtraString::strrstr(empty, ""), empty);
    EXPECT_EQ(CExtraString::strrstr(empty, "a"), nullptr);
}

TEST(ExtraString, ReplCountsWhatItReplaces)
{
    struct Case
    {
        const char* text;
        const char* old;
        const char* replacement;
        int count;
        const char* result;
    };
    for (const Case& c :
         {Case{"a-b-c", "-", "+", 2, "a+b+c"},
          Case{"aaa", "aa", "b", 1, "ba"},           // left to right, no overlap
          Case{"abab", "ab", "abab", 2, "abababab"}, // the replacement is not searched again
          Case{"Abc", "a", "x", 0, "Abc"},           // case matters
          Case{"x", "x", "x", 0, "x"},               // old equals the replacement
          Case{"abc", "", "x", 0, "abc"},            // empty old
          Case{"", "a", "b", 0, ""}}) {
        CUniString text(c.text);
        EXPECT_EQ(CExtraString::repl(text, CUniString(c.old), CUniString(c.replacement)), c.count)
            << c.text << " / " << c.old;
        EXPECT_EQ(text, QString::fromUtf8(c.result)) << c.text << " / " << c.old;
    }
}

TEST(ExtraString, XMLDecodeDecodesTheFiveEntitiesInOrder)
{
    struct Case
    {
        const char* text;
        const char* result;
    };
    // The ampersand step has to come before the less-than step for the second case to end as a
    // single character. Numeric references, other names and upper-case spellings stay as written.
    for (const Case& c :
         {Case{"a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;", "a <b> & \"c\" 'd'"},
          Case{"&amp;lt;", "<"},      // decoded again by the later steps
          Case{"&amp;amp;", "&amp;"}, // the ampersand step runs once
          Case{"&#65; &nbsp; &AMP;", "&#65; &nbsp; &AMP;"}}) {
        CUniString text(c.text);
        CExtraString::XMLDecode(text);
        EXPECT_EQ(text, QString::fromUtf8(c.result)) << c.text;
    }
}

TEST(ExtraString, ConvertLineEndingsGivesCrLf)
{
    struct Case
    {
        QString text;
        QString result;
    };
    // A line feed gains a carriage return only if none stands before it. In the last case the
    // second carriage return already belongs to the line feed, so nothing is added.
    for (const Case& c :
         {Case{"a\r\nb\nc\rd", "a\r\nb\r\nc\rd"}, Case{QStringLiteral("x\u2028y\u2029z"), QStringLiteral("x\u2028y\u2029z")},
          Case{"\n\n", "\r\n\r\n"}, Case{"\r\r\n", "\r\r\n"}}) {
        CUniString text(c.text);
        CExtraString::ConvertLineEndings(text);
        EXPECT_EQ(text, c.result) << c.text.toStdString();
    }
}

TEST(ExtraString, CStringToCharArrayKeepsTextOutsideLatin1)
{
    for (const QString& text :
         {QStringLiteral("plain.tif"), QStringLiteral("Ελληνικά/σελίδα.tif"),
          QStringLiteral("中文页面.png"), QStringLiteral("Größe"), QString()}) {
        // The caller owns the returned array and must free it with delete[], as this unique_ptr
        // does. A null QString also has to give an array, holding just the terminator.
        const std::unique_ptr<char[]> narrow(CExtraString::CStringToCharArray(text));
        ASSERT_NE(narrow, nullptr);
        const QByteArray expected = text.toUtf8();
        // Counts UTF-8 bytes, not characters: Größe has 5 characters and 7 bytes.
        EXPECT_EQ(std::strlen(narrow.get()), std::size_t(expected.size()));
        EXPECT_EQ(QString::fromUtf8(narrow.get()), text);
    }
}
