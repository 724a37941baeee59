/*
 * Pins down a string class that compares with QString: appending and parsing numbers, searching,
 * splitting, conversion to and from narrow text, and sharing of characters between copies.
 * Malformed or extreme input gives a defined result instead of an error. Some calls, such as
 * DecodeUtf8 and ToUtf8C_Str, change the string they are called on, so the tests look at the
 * string again afterwards.
 */
#include "foundation/UniString.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

using Ostrel::CUniString;
using TestSupport::CommaLocale;

TEST(UniString, AppendFormatsNumbers)
{
    struct Case
    {
        double value;
        int precision;
        const char* text;
    };
    // A negative precision gives no decimals, as 0 does, and 1234567 is written out without an
    // exponent.
    for (const Case& c : {Case{1.236, 2, "1.24"}, Case{5.0, -3, "5"}, Case{-0.5, 1, "-0.5"},
                          Case{1234567.0, 0, "1234567"}}) {
        CUniString s;
        s.Append(c.value, c.precision);
        EXPECT_EQ(s, QString::fromLatin1(c.text)) << c.value;
    }
    CUniString s;
    s.Append(-7);
    s.Append(std::int64_t(9000000000LL));
    EXPECT_EQ(s, QStringLiteral("-79000000000"));
}

TEST(UniString, NumberTextIgnoresTheLocale)
{
    // In this locale the decimal sign is a comma: formatting that followed it would give "2,50",
    // and parsing would stop at the point and read "2.5e1" as 2.
    CommaLocale comma;
    ASSERT_TRUE(comma.IsSet()) << "the de_DE.UTF-8 locale is missing; scripts/setup.sh makes it";
    CUniString s;
    s.Append(2.5, 2);
    EXPECT_EQ(s, QStringLiteral("2.50"));
    EXPECT_DOUBLE_EQ(CUniString("2.5e1").ToDouble(), 25.0);
    EXPECT_DOUBLE_EQ(CUniString("0.125").ToDouble(), 0.125);
}

TEST(UniString, ToIntAndToDouble)
{
    // Values out of range are clamped, not wrapped; text after the number is ignored, and text
    // without one gives 0.
    EXPECT_EQ(CUniString(" 42x").ToInt(), 42);
    EXPECT_EQ(CUniString("abc").ToInt(), 0);
    EXPECT_EQ(CUniString("-17").ToInt(), -17);
    EXPECT_EQ(CUniString("99999999999999999999").ToInt(), INT_MAX);
    EXPECT_EQ(CUniString("-99999999999999999999").ToInt(), INT_MIN);
    EXPECT_EQ(CUniString("-2147483648").ToInt(), INT_MIN);
    EXPECT_DOUBLE_EQ(CUniString("2.5e1").ToDouble(), 25.0);
    EXPECT_DOUBLE_EQ(CUniString("  -3.5abc").ToDouble(), -3.5);
    EXPECT_DOUBLE_EQ(CUniString("x1").ToDouble(), 0.0);
}

TEST(UniString, FindAndFindLast)
{
    CUniString s("abcabc");
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.Find(static_cast<const char16_t*>(nullptr)), -1);
    EXPECT_EQ(s.Find(u"ca"), 2);
    EXPECT_EQ(s.FindLast(CUniString("bc")), 4);
    CUniString a("aaa");
    // Matches may overlap: "aa" is found at 1, not at 0. An empty string is found at the end, here
    // 3.
    EXPECT_EQ(a.FindLast(CUniString("aa")), 1);
    EXPECT_EQ(a.FindLast(CUniString("b")), -1);
    EXPECT_EQ(a.FindLast(CUniString("")), 3);
}

TEST(UniString, EndsWith)
{
    CUniString s("page.xml");
    EXPECT_TRUE(s.EndsWith(CUniString(".xml")));
    EXPECT_FALSE(s.EndsWith(CUniString(".tif")));
    EXPECT_FALSE(s.EndsWith(CUniString("longer than page.xml")));
    EXPECT_TRUE(s.EndsWith(CUniString("")));
}

TEST(UniString, Split)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<QString> parts;
    };
    const Case cases[] = {
        {"a,b,", ",", {"a", "b", ""}}, {"abc", ",", {"abc"}}, {"", ",", {""}},
        {"a::b", "::", {"a", "b"}},    {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        // Split appends: the item already there stays first, so part i is compared with parts[i +
        // 1].
        std::vector<CUniString> parts{CUniString("kept")};
        CUniString(c.text).Split(CUniString(c.separator), parts);
        ASSERT_EQ(parts.size(), c.parts.size() + 1) << c.text;
        EXPECT_EQ(parts[0], QStringLiteral("kept"));
        for (size_t i = 0; i < c.parts.size(); ++i)
            EXPECT_EQ(parts[i + 1], c.parts[i]) << c.text;
    }
}

TEST(UniString, NarrowConversionsKeepEveryCharacter)
{
    CUniString s(u"Κείμενο 文本 \U0001F600.tif");
    EXPECT_STREQ(s.ToC_Str(), "Κείμενο 文本 \xF0\x9F\x98\x80.tif");
    EXPECT_EQ(CUniString(std::string(s.ToC_Str())), s);

    CUniString lines("a\nb");
    // Turns the line feed into CR LF in the string itself, as the next check shows.
    EXPECT_STREQ(lines.ToUtf8C_Str(), "a\r\nb");
    EXPECT_EQ(lines, QStringLiteral("a\r\nb"));
}

TEST(UniString, Utf8ConstructorDecodesEntities)
{
    const unsigned char bytes[] = "caf\xC3\xA9 &amp; &lt;x&gt;";
    EXPECT_EQ(CUniString(bytes, true), QString::fromUtf8("café & <x>"));
    EXPECT_EQ(CUniString(bytes, false), QString::fromUtf8("café &amp; &lt;x&gt;"));

    CUniString engineText(std::string("&quot;q&quot;"));
    engineText.DecodeUtf8();
    EXPECT_EQ(engineText, QStringLiteral("\"q\""));
}

TEST(UniString, StdStringStopsAtNul)
{
    // The length 5 carries the NUL into the std::string; without it the literal itself would end
    // there.
    EXPECT_EQ(CUniString(std::string("ab\0cd", 5)), QStringLiteral("ab"));
    CUniString target;
    target = CUniString(QString::fromUtf16(u"xy\0z", 4));
    EXPECT_EQ(target, QStringLiteral("xy"));
}

TEST(UniString, CopiesShareCharactersUntilWritten)
{
    CUniString original("shared");
    CUniString copy(original);
    EXPECT_EQ(copy.constData(), original.constData());
    // Asking for a writable buffer separates the copy first, so the original keeps its text.
    copy.GetBuffer()[0] = u'S';
    EXPECT_EQ(original, QStringLiteral("shared"));
    EXPECT_EQ(copy, QStringLiteral("Shared"));
}

TEST(UniString, FirstUseFromManyThreadsIsSafe)
{
    CUniString s("concurrent");
    std::vector<std::thread> threads;
    // No call is made on s before the threads start, so whatever its first use sets up happens in
    // eight threads at once.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&s] {
            for (int k = 0; k < 200; ++k)
                s.FindLast(CUniString("c"));
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(s.FindLast(CUniString("c")), 3);
}
