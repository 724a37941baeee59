// The text content that all four text levels share: Unicode text, plain text and confidence.

#include "layout/TextLevelTestSupport.h"

#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/Word.h"

using namespace Ostrel;
using namespace Ostrel::TextLevelTest;

namespace {

// Only declared: a type without a specialisation below fails to compile instead of running with
// wrong ids. Each specialisation says how to get an object of its level, where its attributes are
// and which ids and flags to expect.
template <typename T>
struct Level;

// The info needs no making, as the fixture already has it. It keeps its attributes in the region
// it belongs to, not in itself. It is the one level whose Unicode parameter is read-only.
template <>
struct Level<CTextRegionInfo>
{
    static CTextRegionInfo* Make(CTextRegionInfo* info) { return info; }
    static CParameterMap* Attributes(CTextRegionInfo* info)
    {
        return info->GetRegion()->GetParameters();
    }
    static constexpr int kUnicode = 1018;
    static constexpr int kConfidence = 1019;
    static constexpr bool kUnicodeReadOnly = true;
    static constexpr bool kConfidenceHidden = true;
};

// Differs from the region level in that its Unicode parameter can be edited, while the confidence
// stays hidden.
template <>
struct Level<CTextLine>
{
    static CTextLine* Make(CTextRegionInfo* info) { return info->AddTextLine(); }
    static CParameterMap* Attributes(CTextLine* line) { return line->GetParameters(); }
    static constexpr int kUnicode = 2402;
    static constexpr int kConfidence = 2403;
    static constexpr bool kUnicodeReadOnly = false;
    static constexpr bool kConfidenceHidden = true;
};

// Every call adds a new line with one new word, so it needs no earlier content on the page. From
// this level down the confidence is visible and can be edited.
template <>
struct Level<CWord>
{
    static CWord* Make(CTextRegionInfo* info) { return info->AddTextLine()->AddWord(); }
    static CParameterMap* Attributes(CWord* word) { return word->GetParameters(); }
    static constexpr int kUnicode = 2502;
    static constexpr int kConfidence = 2503;
    static constexpr bool kUnicodeReadOnly = false;
    static constexpr bool kConfidenceHidden = false;
};

// Builds the whole chain of line, word and glyph, since a glyph is added through its word.
template <>
struct Level<CGlyph>
{
    static CGlyph* Make(CTextRegionInfo* info)
    {
        return info->AddTextLine()->AddWord()->AddGlyph();
    }
    static CParameterMap* Attributes(CGlyph* glyph) { return glyph->GetParameters(); }
    static constexpr int kUnicode = 1302;
    static constexpr int kConfidence = 1305;
    static constexpr bool kUnicodeReadOnly = false;
    static constexpr bool kConfidenceHidden = false;
};

// Gives each test one object of the level under test.
template <typename T>
class TextContentTest : public TextPage
{
protected:
    void SetUp() override
    {
        // Must come first, because the next line uses info, which belongs to the base fixture.
        TextPage::SetUp();
        object = Level<T>::Make(info);
    }

    T* object = nullptr;
};

using Levels = testing::Types<CTextRegionInfo, CTextLine, CWord, CGlyph>;
// Runs every typed test below once for each of the four types.
TYPED_TEST_SUITE(TextContentTest, Levels);

} // namespace

TYPED_TEST(TextContentTest, AnEmptyUnicodeTextCountsAsAbsent)
{
    // The base class depends on the type parameter, so the member can only be reached through
    // this->.
    TypeParam* object = this->object;
    EXPECT_FALSE(object->IsTextUnicodeSet());
    object->SetTextUnicode("");
    EXPECT_FALSE(object->IsTextUnicodeSet());
    // Mixes letters outside ASCII with a character beyond the 16-bit range, which takes two units
    // in UTF-16, to show that the text comes back whole.
    object->SetTextUnicode("Grüße 𝔄");
    EXPECT_TRUE(object->IsTextUnicodeSet());
    EXPECT_EQ(object->GetTextUnicode(), CUniString("Grüße 𝔄"));
    object->SetTextUnicode("");
    EXPECT_FALSE(object->IsTextUnicodeSet());
    EXPECT_EQ(object->GetTextUnicode(), CUniString());

    CStringParameter* unicode = object->GetTextUniCodeParam();
    EXPECT_EQ(unicode->GetId(), Level<TypeParam>::kUnicode);
    EXPECT_EQ(unicode->GetName(), CUniString("Unicode"));
    EXPECT_EQ(unicode->IsReadOnly(), Level<TypeParam>::kUnicodeReadOnly);
    // The Unicode parameter is reached through its own getter only; the attribute map doesn't list
    // it under its id.
    EXPECT_EQ(Level<TypeParam>::Attributes(object)->GetParamForId(Level<TypeParam>::kUnicode),
              nullptr);
}

// Unlike the Unicode text, an empty plain text counts as set.
TYPED_TEST(TextContentTest, AnEmptyPlainTextIsStillSet)
{
    TypeParam* object = this->object;
    EXPECT_FALSE(object->IsTextPlainSet());
    object->SetTextPlain("");
    EXPECT_TRUE(object->IsTextPlainSet());
    object->SetTextPlain("plain");
    EXPECT_EQ(object->GetTextPlain(), CUniString("plain"));
    // This parameter is in the map, under its name, and read-only at every level. That doesn't
    // keep SetTextPlain from changing it.
    const CParameter* plain = Level<TypeParam>::Attributes(object)->Get("PlainText");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->IsReadOnly());
}

TYPED_TEST(TextContentTest, ConfidenceIsClampedAndReadsZeroWhenNotSet)
{
    TypeParam* object = this->object;
    EXPECT_FALSE(object->IsTextConfidenceSet());
    EXPECT_EQ(object->GetTextConfidence(), 0.0);

    // Values outside 0 to 1 are moved to the nearer end, so 1.7 becomes 1.0 and -0.25 becomes 0.0,
    // and both still count as set. 0.625 has an exact binary form, so it can be compared for
    // equality.
    const std::pair<double, double> cases[] = {{1.7, 1.0}, {-0.25, 0.0}, {0.625, 0.625}};
    for (const auto& [given, stored] : cases) {
        object->SetTextConfidence(given);
        EXPECT_TRUE(object->IsTextConfidenceSet());
        EXPECT_EQ(object->GetTextConfidence(), stored) << given;
    }

    // A value left behind by a cleared flag does not count.
    CParameter* confidence =
        Level<TypeParam>::Attributes(object)->GetParamForId(Level<TypeParam>::kConfidence);
    ASSERT_NE(confidence, nullptr);
    // The last case stored 0.625; with the flag cleared the getter must return 0.0 all the same.
    confidence->SetSet(false);
    EXPECT_EQ(object->GetTextConfidence(), 0.0);
    // One constant covers both properties: where the confidence is hidden, it is read-only as
    // well.
    EXPECT_EQ(confidence->IsReadOnly(), Level<TypeParam>::kConfidenceHidden);
    EXPECT_EQ(confidence->IsVisible(), !Level<TypeParam>::kConfidenceHidden);
}

// The confidence is made when first needed; the attributes map must hold the very parameter the
// object reads and sets, whichever of the two comes first.
TYPED_TEST(TextContentTest, TheMapsConfidenceIsTheOneTheObjectReads)
{
    TypeParam* object = this->object;
    // Asks the map before anything has read or set the confidence through the object. The cast
    // gives null both for a missing parameter and for one of another type, so the check below
    // covers both.
    auto* confidence = dynamic_cast<CDoubleParameter*>(
        Level<TypeParam>::Attributes(object)->GetParamForId(Level<TypeParam>::kConfidence));
    ASSERT_NE(confidence, nullptr);
    EXPECT_FALSE(confidence->IsSet());
    EXPECT_EQ(confidence->GetName(), CUniString("confidence"));

    // Written through the map's parameter and read through the object, then the other way round;
    // two separate parameters would fail one of the two.
    confidence->SetValue(0.75);
    EXPECT_TRUE(object->IsTextConfidenceSet());
    EXPECT_EQ(object->GetTextConfidence(), 0.75);
    object->SetTextConfidence(0.25);
    EXPECT_EQ(confidence->GetValue(), 0.25);
}
